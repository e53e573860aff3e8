/*
 * Looks up the window's actions by object name in form.designed, makes those that are not there
 * yet, and moves them between menus.
 */
#include "app/frame/NamedMenuItems.h"

#include "app/frame/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

QAction* MakeItem(TFormKivch& form, const QString& name, QMenu* menu, QAction* before) {
    QAction* item = form.designed.Get<QAction>(name);
    if (item == nullptr) {
        item = new QAction(&form);
        item->setObjectName(name);
        // Entered under its name as the designed items are, so that code asking for the name later
        // can find it.
        form.designed.byName.insert(name, item);
    }
    if (menu) menu->insertAction(before, item);
    item->setVisible(false);
    return item;
}

void MoveInto(TFormKivch& form, const QString& name, QMenu* menu, QAction* before) {
    QAction* item = form.designed.Get<QAction>(name);
    if (item == nullptr || menu == nullptr) return;
    // associatedObjects returns its list by value, so taking the item out of a holder does not
    // disturb the loop.
    for (QObject* holder : item->associatedObjects())
        if (auto* widget = qobject_cast<QWidget*>(holder)) widget->removeAction(item);
    menu->insertAction(before, item);
}

QMenu* SubmenuOf(TFormKivch& form, const char* owner) {
    QAction* item = form.designed.Get<QAction>(QString::fromLatin1(owner));
    if (item == nullptr) return nullptr;
    // setMenu does not take ownership; the form as parent deletes the menu.
    if (item->menu() == nullptr) item->setMenu(new QMenu(&form));
    return item->menu();
}

QMenu* MenuHolding(QAction* item) {
    if (item == nullptr) return nullptr;
    for (QObject* holder : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder)) return menu;
    return nullptr;
}

QString Numbered(const char* family, int k, const char* suffix) {
    return QString::fromLatin1(family) + QString::number(k) + QString::fromLatin1(suffix);
}
