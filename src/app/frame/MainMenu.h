#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

// The main menu and the context menus the pages use. Items are actions named as the program
// knows them; a sub-menu is reached by the name of the menu.
class MainMenu {
public:
    explicit MainMenu(QMainWindow* window);

    QMenuBar* MainMenu1 = nullptr;
    QMenu* mFeatures = nullptr; // File
    QMenu* mEdit = nullptr;
    QMenu* mBrowse = nullptr;
    QMenu* mOrganize = nullptr;
    QMenu* mLayout = nullptr;
    QMenu* mOptionsMenu = nullptr; // Tools
    QMenu* mOptions = nullptr;
    QMenu* mHelp = nullptr;
    QMenu* mroot = nullptr; // shown while the user has administrator rights

    QMenu* PopupLayout = nullptr;      // the layout functions menu
    QMenu* PopupPathArchive = nullptr; // the output path menu with the session history

    // The action of an item or of a sub-menu with that name; nullptr when there is none.
    QAction* Item(const QString& name) const;
    void SetItemVisible(const QString& name, bool visible) const;
    void SetItemEnabled(const QString& name, bool enabled) const;

private:
    // The window's menus and actions by name, the first of each name in the order a search of
    // the window's children finds it: thousands of controls make each search slow, and the start
    // alone looks up hundreds of items.
    struct NameIndex {
        QHash<QString, QPointer<QMenu>> menus;
        QHash<QString, QPointer<QAction>> actions;
    };
    void RebuildIndex() const;
    template <class T>
    T* Indexed(const QHash<QString, QPointer<T>>& table, const QString& name) const;

    QMainWindow* window_;
    mutable NameIndex index_;
};
