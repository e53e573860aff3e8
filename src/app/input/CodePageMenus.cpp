/*
 * Keeps the code-page option, the ticks in three menus and the controls of the settings page in
 * step. The option in the settings is the one source: a menu click or the settings page writes it
 * first, and SetCodePageMenus then redraws the ticks from it. ConnectCodePageMenus fills the menus
 * and routes their clicks to CodePageItemClick.
 */
#include "app/input/CodePageMenus.h"

#include "app/input/FunctionsMenu.h"
#include "app/input/KeyboardActions.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

namespace {

// Menu prefix plus item name gives the control's name, so one item table serves all three menus.
QString ItemName(const char* prefix, const CodePageItem& item) {
    return QString::fromLatin1(prefix) + QString::fromLatin1(item.name);
}

} // namespace

void SetCodePageMenus(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    if (auto* edit = form.designed.Get<QLineEdit>("EditEncoding"))
        edit->setVisible(settings.ZipNameCharset == 3);
    for (const char* prefix : kCodePageMenuPrefixes)
        for (const CodePageItem& item : CodePageItems())
            if (auto* action = form.designed.Get<QAction>(ItemName(prefix, item))) {
                // Items with a negative choice open the settings and never take a tick. Checkable
                // is set before the tick, which shows only on a checkable action.
                action->setCheckable(item.choice >= 0);
                action->setChecked(
                    CodePageItemMatches(item, settings.ZipNameCharset, settings.ZipCustomCodePage));
            }
}

// The choice is stored before the code page is looked at, because the second test reads the new
// value. With no entry selected (index -1) the old choice stays, and for choices other than 3 the
// custom page is kept.
void ApplyCodePageSelection(TFormKivch& form) {
    Settings& settings = form.state.settings;
    if (auto* choice = form.designed.Get<QComboBox>("cbEncoding");
        choice && choice->currentIndex() >= 0)
        settings.ZipNameCharset = uint8_t(choice->currentIndex());
    if (auto* edit = form.designed.Get<QLineEdit>("EditEncoding");
        edit && settings.ZipNameCharset == 3)
        settings.ZipCustomCodePage = edit->text().toStdString();
    SetCodePageMenus(form);
}

void CodePageItemClick(TFormKivch& form, const CodePageItem& item) {
    // This item is a way to the settings page only; the option stays unchanged and nothing is
    // re-read.
    if (item.choice < 0) {
        ShowSettingsOnPage(form, 2);
        return;
    }
    Settings& settings = form.state.settings;
    settings.ZipNameCharset = uint8_t(item.choice);
    if (item.choice == 3) settings.ZipCustomCodePage = item.number;
    // The settings page shows the same choice; its own handlers do not run for it.
    if (auto* choice = form.designed.Get<QComboBox>("cbEncoding")) {
        // Without the blocker, setting the index would signal a change and run the page's handlers
        // as if the user had chosen it.
        const QSignalBlocker quiet(choice);
        choice->setCurrentIndex(item.choice);
    }
    if (auto* edit = form.designed.Get<QLineEdit>("EditEncoding"); edit && item.choice == 3) {
        const QSignalBlocker quiet(edit);
        edit->setText(QString::fromLatin1(item.number));
    }
    // Qt flips a checkable action when it is clicked, so clicking the ticked item would clear it;
    // redrawing from the option restores it. The refresh comes last so that it runs with the new
    // option.
    SetCodePageMenus(form);
    f5refreshExecute(form);
}

void ConnectCodePageMenus(TFormKivch& form) {
    // The three parents, each with its 26 items in the same order.
    const char* parents[] = {"mtenc", "pmtextenc", "MenuItemTextEncoding"};
    // Parent m and prefix m belong together, so both arrays must keep the same order.
    for (size_t m = 0; m < 3; ++m) {
        QMenu* menu = SubmenuOf(form, parents[m]);
        for (const CodePageItem& item : CodePageItems()) {
            const QString name = ItemName(kCodePageMenuPrefixes[m], item);
            QAction* action = form.designed.Get<QAction>(name);
            if (action)
                MoveInto(form, name, menu, nullptr);
            else
                action = MakeItem(form, name, menu, nullptr);
            action->setVisible(true);
            // Items with a language text take it from the window's text map.
            if (item.captionText == 0) action->setText(QString::fromLatin1(item.caption));
            // The handler refers to the table's own element, not to a copy, so the table must
            // outlive the menus.
            QObject::connect(action, &QAction::triggered, &form,
                             [&form, &item] { CodePageItemClick(form, item); });
        }
    }
}
