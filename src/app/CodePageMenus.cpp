/*
 * Keeps the three encoding menus, cbEncoding and EditEncoding in step with one option, held in
 * ZipNameCharset and ZipCustomCodePage. The CodePageItems table drives everything: an action is
 * found by a menu prefix plus the item's name, and its tick follows from the item's choice and
 * number. A menu click enters at CodePageItemClick and a change of the edit controls at
 * ApplyCodePageSelection; both store the option first and then call SetCodePageMenus.
 * ConnectCodePageMenus creates or moves the actions but ticks none, so SetCodePageMenus has to run
 * after it.
 */
#include "app/CodePageMenus.h"

#include "app/FunctionsMenu.h"
#include "app/KeyboardActions.h"
#include "app/MainWindowAccess.h"
#include "app/NamedMenuItems.h"
#include "app/UnitKivch.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

namespace {

// The prefix "a" and the item "zenc932" give "azenc932"; the empty prefix gives the main menu's
// own name.
QString ItemName(const char* prefix, const CodePageItem& item) {
    return QString::fromLatin1(prefix) + QString::fromLatin1(item.name);
}

// The item matching the option: the choice for 0..2, the code page's own item for 3.
bool Matches(const CodePageItem& item, int choice, const std::string& codePage) {
    // For choice 3 the code page is compared as text, so "0932" would not match "932". The
    // "zencmore" item has -1, which none of the choices 0 to 3 equals.
    if (item.choice != choice) return false;
    return choice != 3 || codePage == item.number;
}

} // namespace

// Built on the first call and never changed afterwards, so references to its items stay valid. The
// click handlers depend on that.
const std::vector<CodePageItem>& CodePageItems() {
    static const std::vector<CodePageItem> items = {
        {"zenclocalutf8", 246, "", 0, ""},
        {"zencutf8", 244, "", 1, ""},
        {"zenclocal", 243, "", 2, ""},
        {"zenc1252", 0, "1252 Western", 3, "1252"},
        {"zenc65001", 0, "65001 UTF-8", 3, "65001"},
        {"zenc437", 0, "437 IBM PC", 3, "437"},
        {"zenc850", 0, "850 DOS Latin", 3, "850"},
        {"zenc852", 0, "852 DOS Latin II", 3, "852"},
        {"zenc858", 0, "858 DOS Euro", 3, "858"},
        {"zenc866", 0, "866 DOS Russian", 3, "866"},
        {"zenc874", 0, "874 Thai", 3, "874"},
        {"zenc932", 0, "932 Japanese", 3, "932"},
        {"zenc936", 0, "936 Chinese Simplified", 3, "936"},
        {"zenc949", 0, "949 Korean", 3, "949"},
        {"zenc950", 0, "950 Chinese Traditional", 3, "950"},
        {"zenc1250", 0, "1250 Central Europe", 3, "1250"},
        {"zenc1251", 0, "1251 Cyrillic", 3, "1251"},
        {"zenc1253", 0, "1253 Greek", 3, "1253"},
        {"zenc1254", 0, "1254 Turkish", 3, "1254"},
        {"zenc1255", 0, "1255 Hebrew", 3, "1255"},
        {"zenc1256", 0, "1256 Arabic", 3, "1256"},
        {"zenc1257", 0, "1257 Baltic", 3, "1257"},
        {"zenc1258", 0, "1258 Vietnamese", 3, "1258"},
        {"zenc20866", 0, "20866 Russian", 3, "20866"},
        {"zenc21866", 0, "21866 Ukrainian", 3, "21866"},
        // The settings page takes any other code page.
        {"zencmore", 722, "...", -1, ""},
    };
    return items;
}

void SetCodePageMenus(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    if (auto* edit = form.designed.Get<QLineEdit>("EditEncoding"))
        edit->setVisible(settings.ZipNameCharset == 3);
    for (const char* prefix : kCodePageMenuPrefixes)
        for (const CodePageItem& item : CodePageItems())
            if (auto* action = form.designed.Get<QAction>(ItemName(prefix, item))) {
                // "zencmore" opens a page instead of standing for a choice, so it cannot be
                // ticked. With option 3 and "932", "zenc932", "azenc932" and "mzenc932" get the
                // tick; with "28592" no item does.
                action->setCheckable(item.choice >= 0);
                action->setChecked(
                    Matches(item, settings.ZipNameCharset, settings.ZipCustomCodePage));
            }
}

// The index is stored before the edit is looked at, because that test reads the new choice. An
// index of -1, no selection, leaves the option as it was. The text is taken only for choice 3, so
// the last custom page is kept while another choice is active.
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
    // The option, the controls and the ticks stay untouched on this path.
    if (item.choice < 0) {
        ShowSettingsOnPage(form, 2);
        return;
    }
    Settings& settings = form.state.settings;
    settings.ZipNameCharset = uint8_t(item.choice);
    // The other choices leave the last custom page stored.
    if (item.choice == 3) settings.ZipCustomCodePage = item.number;
    // The settings page shows the same choice; its own handlers do not run for it.
    if (auto* choice = form.designed.Get<QComboBox>("cbEncoding")) {
        // The blocker works until the end of this block, so only this one change goes without
        // signals.
        const QSignalBlocker quiet(choice);
        choice->setCurrentIndex(item.choice);
    }
    if (auto* edit = form.designed.Get<QLineEdit>("EditEncoding"); edit && item.choice == 3) {
        const QSignalBlocker quiet(edit);
        edit->setText(QString::fromLatin1(item.number));
    }
    // Qt toggles a checkable action on a click, so choosing the current item again would clear its
    // tick. This sets it again and brings the other two menus into line.
    SetCodePageMenus(form);
    // Comes last because the names must be read again with the new option already stored.
    f5refreshExecute(form);
}

void ConnectCodePageMenus(TFormKivch& form) {
    // The three parents, each with its 26 items in the same order.
    const char* parents[] = {"mtenc", "pmtextenc", "MenuItemTextEncoding"};
    // Parents and prefixes are paired by index: "mtenc" with "", "pmtextenc" with "a",
    // "MenuItemTextEncoding" with "m". Reordering one array alone would put items under the wrong
    // menu.
    for (size_t m = 0; m < 3; ++m) {
        QMenu* menu = SubmenuOf(form, parents[m]);
        for (const CodePageItem& item : CodePageItems()) {
            const QString name = ItemName(kCodePageMenuPrefixes[m], item);
            QAction* action = form.designed.Get<QAction>(name);
            // An action that already exists is moved into the submenu; a missing one is created
            // under the same name, so later lookups by name can find it.
            if (action)
                MoveInto(form, name, menu, nullptr);
            else
                action = MakeItem(form, name, menu, nullptr);
            action->setVisible(true);
            // Items with a language text take it from the window's text map.
            if (item.captionText == 0) action->setText(QString::fromLatin1(item.caption));
            // item is captured by reference, which holds only because the table is static. With
            // form as the context object, Qt drops the connection when the form is destroyed.
            QObject::connect(action, &QAction::triggered, &form,
                             [&form, &item] { CodePageItemClick(form, item); });
        }
    }
}
