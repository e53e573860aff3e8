/*
 * Finds, makes and orders menu items by name. ArrangeMenu and ArrangeFamily go through their names
 * in order, making an item when FindItem has none and moving it into the menu otherwise, so the
 * order of names and of calls decides the order shown. ConnectTaskPageMenus starts the set-up of
 * the three menu groups.
 */
#include "app/jobpages/TaskPageMenus.h"

#include "app/frame/NamedMenuItems.h"
#include "app/frame/MainWindow.h"

#include <QAction>
#include <QMenu>

// The named item, also one its owner made outside the design (then entered in the name table).
QAction* FindItem(TFormKivch& form, const QString& name) {
    if (QAction* item = form.designed.Get<QAction>(name)) return item;
    QAction* item = form.findChild<QAction*>(name);
    // Entering the item in the table lets the next lookup succeed without searching the form's
    // children again.
    if (item) form.designed.byName.insert(name, item);
    return item;
}

void ArrangeMenu(TFormKivch& form, QMenu* menu, std::initializer_list<const char*> names) {
    if (menu == nullptr) return;
    for (const char* name : names) {
        const std::string text = name;
        if (text.empty()) continue;
        if (text.front() == '-') {
            // "-" alone adds an unnamed separator, while "-sepA" makes an item named "sepA" and
            // turns it into one.
            QAction* separator =
                text.size() > 1
                    ? MakeItem(form, QString::fromStdString(text.substr(1)), menu, nullptr)
                    : menu->addSeparator();
            separator->setSeparator(true);
            separator->setVisible(true);
            continue;
        }
        const QString itemName = QString::fromStdString(text);
        if (FindItem(form, itemName) == nullptr) {
            MakeItem(form, itemName, menu, nullptr)->setVisible(true);
            continue;
        }
        MoveInto(form, itemName, menu, nullptr);
    }
}

void ArrangeFamily(TFormKivch& form, QMenu* menu, const char* family, int first, int last) {
    if (menu == nullptr) return;
    // Both ends are included: 1 to 3 handles three items, and a first above last handles none.
    for (int k = first; k <= last; ++k) {
        const QString name = Numbered(family, k);
        if (FindItem(form, name) == nullptr)
            MakeItem(form, name, menu, nullptr);
        else
            MoveInto(form, name, menu, nullptr);
    }
}

void ConnectTaskPageMenus(TFormKivch& form) {
    ConnectJobListMenu(form);
    ConnectOutputFolderMenus(form);
    ConnectTaskSideMenus(form);
}
