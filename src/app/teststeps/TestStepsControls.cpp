/*
 * Turns the names used in test steps into live Qt objects by searching the application's top-level
 * windows and their child trees on each call. Nothing is cached, so a result reflects the windows
 * that exist at that moment. One recursive walk underlies both listing and lookup, so a name can
 * be found only if the walk would also visit it. The main window is treated apart throughout: it
 * comes first, takes in menus and tray icons that no window owns, and is held back from lookup
 * while its start is pending.
 */
#include "app/teststeps/TestStepsControls.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>

namespace {

bool IsQtInternalName(const QString& name) {
    return name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1String("qtooltip"));
}

bool IsProgramWindow(QWidget* widget) {
    return widget->isWindow() && !qobject_cast<QMenu*>(widget) && !widget->objectName().isEmpty() &&
           !IsQtInternalName(widget->objectName()) && !widget->inherits("QTipLabel");
}

bool IsDumpedKind(QObject* object) {
    return object->isWidgetType() || qobject_cast<QAction*>(object) ||
           qobject_cast<QSystemTrayIcon*>(object);
}

// Visits a parent before its children. The loop runs over Qt's live child list, so visit must not
// add or delete children of the objects being walked.
void Walk(QObject* parent, const std::function<void(QObject*)>& visit) {
    for (QObject* child : parent->children()) {
        // Skips an owned window with its whole subtree, but lets menus through, since Qt counts a
        // menu as a window too.
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget && widget->isWindow() && !qobject_cast<QMenu*>(widget))
            continue;
        const QString name = child->objectName();
        if (!name.isEmpty() && !IsQtInternalName(name) && IsDumpedKind(child)) visit(child);
        // Descends even when the child itself was not visited, so a named button inside an unnamed
        // container is still reached.
        Walk(child, visit);
    }
}

QObject* FindIn(QWidget* window, const std::string& name) {
    if (!window) return nullptr;
    const QString wanted = QString::fromStdString(name);
    QObject* found = nullptr;
    // The walk cannot be stopped early; the test on found makes the first of several equal names
    // win.
    ForEachNamedControl(window, [&](QObject* control) {
        if (!found && control->objectName() == wanted) found = control;
    });
    return found;
}

} // namespace

QWidget* TestMainWindow() {
    QWidget* fallback = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("Formkivch")) return widget;
        if (!fallback && qobject_cast<QMainWindow*>(widget)) fallback = widget;
    }
    return fallback;
}

std::vector<QWidget*> TestWindows() {
    QWidget* main = TestMainWindow();
    std::vector<QWidget*> others;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != main && IsProgramWindow(widget)) others.push_back(widget);
    std::sort(others.begin(), others.end(),
              [](QWidget* a, QWidget* b) { return a->objectName() < b->objectName(); });
    // Added after the sort, and left out of the loop above, so the main window is first and
    // appears once.
    if (main) others.insert(others.begin(), main);
    return others;
}

void ForEachNamedControl(QWidget* window, const std::function<void(QObject*)>& visit) {
    Walk(window, visit);
    if (window != TestMainWindow()) return;
    // Menus without an owner window (a tray icon's) and tray icons owned by the application are
    // the main window's.
    std::vector<QWidget*> loose;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(widget) && !widget->parentWidget() &&
            !widget->objectName().isEmpty() && !IsQtInternalName(widget->objectName()))
            loose.push_back(widget);
    std::sort(loose.begin(), loose.end(),
              [](QWidget* a, QWidget* b) { return a->objectName() < b->objectName(); });
    for (QWidget* menu : loose) {
        visit(menu);
        Walk(menu, visit);
    }
    for (QObject* child : QApplication::instance()->children())
        if (qobject_cast<QSystemTrayIcon*>(child) && !child->objectName().isEmpty()) visit(child);
}

std::string DumpName(QWidget* window, QObject* control) {
    const std::string name = control->objectName().toStdString();
    if (window == TestMainWindow()) return name;
    return window->objectName().toStdString() + "/" + name;
}

QWidget* ShownActiveWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return active;
    return TestMainWindow();
}

QObject* FindTestControl(const ControlPath& path, bool shownOnly) {
    QWidget* main = TestMainWindow();
    auto usable = [&](QWidget* window) {
        // An unset property reads as false, so only an explicit startPending blocks the main
        // window, whatever shownOnly says.
        if (window && window == main) return !window->property("startPending").toBool();
        return window && (!shownOnly || window->isVisible());
    };
    if (!path.window.empty()) {
        for (QWidget* window : TestWindows())
            if (window->objectName().toStdString() == path.window)
                return usable(window) ? FindIn(window, path.name) : nullptr;
        return nullptr;
    }
    std::vector<QWidget*> order;
    // The modal window may occur again below; the repeat only searches it a second time.
    if (QWidget* modal = QApplication::activeModalWidget()) order.push_back(modal->window());
    for (QWidget* window : TestWindows())
        order.push_back(window);
    for (QWidget* window : order)
        if (usable(window))
            if (QObject* found = FindIn(window, path.name)) return found;
    return nullptr;
}
