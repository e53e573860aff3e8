#include "app/CodePageMenus.h"

#include "app/GeneralOptions.h"
#include "app/UnitKivch.h"
#include "options/CodePages.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

void SetCodePageMenus(TFormKivch& form) {
    const Settings& s = form.state.settings;
    const std::string ticked = CodePageItemToTick(s.ZipNameCharset, s.ZipCustomCodePage);
    for (const char* prefix : kCodePageMenuPrefixes) {
        for (const CodePageItem& item : CodePageItems()) {
            const std::string name = std::string(prefix) + item.suffix;
            auto* action = form.designed.Get<QAction>(QString::fromStdString(name));
            if (action == nullptr) continue;
            action->setCheckable(true);
            action->setChecked(item.suffix == ticked);
        }
    }
}

void CodePageItemClick(TFormKivch& form, const std::string& itemName) {
    for (const char* prefix : kCodePageMenuPrefixes) {
        const std::string p = prefix;
        if (itemName.compare(0, p.size(), p) != 0) continue;
        const std::string suffix = itemName.substr(p.size());
        for (const CodePageItem& item : CodePageItems()) {
            if (suffix != item.suffix) continue;
            if (item.choice == 3) {
                form.state.settings.ZipCustomCodePage = item.number;
                if (auto* edit = form.designed.Get<QLineEdit>("EditEncoding")) {
                    const QSignalBlocker blocker(edit);
                    edit->setText(QString::fromLatin1(item.number));
                }
            }
            if (auto* combo = form.designed.Get<QComboBox>("cbEncoding")) {
                const QSignalBlocker blocker(combo);
                combo->setCurrentIndex(item.choice);
            }
            ApplyCodePageSelection(form);
            return;
        }
    }
}
