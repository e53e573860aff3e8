// Every menu item and button the window's design makes either runs a command, opens a sub-menu or
// is left out by one of the named rules below; an item that does nothing when chosen is a fault.
#include "AppTestSupport.h"
#include "app/SystemToolCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace designed_items_tests {

using namespace app_test;

namespace {

// QObject::receivers is protected; this reads it for any object.
class Receivers : public QObject {
public:
    static int Of(QObject* object, const char* signal) {
        return static_cast<Receivers*>(object)->receivers(signal);
    }
};

// How many connections to an action's signals Qt itself makes for one holder of that kind (a
// menu listens to its items; a widget that only carries the action for its key does not).
int QtOwnListeners(QObject* holder) {
    static std::map<std::string, int> counts;
    const std::string kind = holder->metaObject()->className();
    auto found = counts.find(kind);
    if (found != counts.end()) return found->second;
    QAction probe(QStringLiteral("probe"));
    const int before = Receivers::Of(&probe, SIGNAL(triggered(bool))) +
                       Receivers::Of(&probe, SIGNAL(toggled(bool)));
    // A holder of the same kind, with the probe, measured beside the real one.
    QMenu menu;
    QMenuBar bar;
    QToolButton button;
    QWidget plain;
    if (qobject_cast<QMenu*>(holder))
        menu.addAction(&probe);
    else if (qobject_cast<QMenuBar*>(holder))
        bar.addAction(&probe);
    else if (qobject_cast<QToolButton*>(holder))
        button.setDefaultAction(&probe);
    else
        plain.addAction(&probe);
    const int after = Receivers::Of(&probe, SIGNAL(triggered(bool))) +
                      Receivers::Of(&probe, SIGNAL(toggled(bool)));
    return counts[kind] = after - before;
}

// What listens to an item beyond the menus, tool buttons and group that hold it.
int CommandsOf(QAction* item) {
    int own =
        Receivers::Of(item, SIGNAL(triggered(bool))) + Receivers::Of(item, SIGNAL(toggled(bool)));
    for (QObject* holder : item->associatedObjects())
        own -= QtOwnListeners(holder);
    if (item->actionGroup() != nullptr) own -= 1;
    return own;
}

int CommandsOf(QAbstractButton* button) {
    return Receivers::Of(button, SIGNAL(clicked(bool))) +
           Receivers::Of(button, SIGNAL(toggled(bool))) + Receivers::Of(button, SIGNAL(pressed())) +
           Receivers::Of(button, SIGNAL(released()));
}

// Items built on another branch at the same time, listed until both meet.
const std::set<std::string> kPendingOnAnotherBranch = {
    "msettings",        "pmrselect", "MenuItemOpen_up", "MenuItemOpen_saveas", "pmspold",
    "pmdelfromarchive", "mbksp"};

// The "Cancel" items of the drop menus.
const std::set<std::string> kClosesItsMenu = {"pma2s_cancel", "pma2s_cancel1", "pms2a_cancel",
                                              "pmintddcancel"};

bool PendingOnAnotherBranch(const std::string& name) {
    if (name.rfind("MenuItemOpen_saveas", 0) == 0) return true;
    return kPendingOnAnotherBranch.count(name) > 0;
}

// The rule that leaves a control out, or none when it must run a command.
std::string RuleLeavingOut(const std::string& name, QObject* control,
                           const NamedMenuStates& capabilities) {
    if (PendingOnAnotherBranch(name)) return "pending on another branch";
    if (capabilities.IsVisible(name) == false) return "hidden by the capability table";
    if (auto* item = qobject_cast<QAction*>(control)) {
        if (item->isSeparator()) return "a separator";
        if (item->menu() != nullptr) return "opens a sub-menu";
        // Section titles ("Session history", "Breadcrumb") and items the state does not offer.
        if (!item->isEnabled()) return "not offered in this state";
        if (kClosesItsMenu.count(name) > 0) return "closes its menu, its whole command";
        if (name == "pmintdddest") return "the drop menu's title, named at each drop";
    }
    // Check boxes and radio buttons are settings: the option model stores what they show.
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
        return "a setting, stored by the option model";
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        if (button->isHidden()) return "never shown (a measuring control)";
    if (auto* button = qobject_cast<QToolButton*>(control))
        if (button->menu() != nullptr || button->defaultAction() != nullptr)
            return "opens a sub-menu or runs its action";
    if (auto* button = qobject_cast<QPushButton*>(control))
        if (button->menu() != nullptr) return "opens a sub-menu";
    return {};
}

} // namespace

TEST(DesignedItems, EveryItemAndButtonRunsACommandOrOpensAMenu) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const NamedMenuStates capabilities = SystemToolItemStates();
    std::map<std::string, std::string> dead;
    for (auto it = form->designed.byName.cbegin(); it != form->designed.byName.cend(); ++it) {
        const std::string name = it.key().toStdString();
        QObject* control = it.value();
        int commands = 0;
        if (auto* item = qobject_cast<QAction*>(control))
            commands = CommandsOf(item);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            commands = CommandsOf(button);
        else
            continue; // pictures, labels, lists and fields are no items or buttons
        if (commands > 0 || !RuleLeavingOut(name, control, capabilities).empty()) continue;
        std::string flags = control->metaObject()->className();
        if (auto* item = qobject_cast<QAction*>(control))
            flags += std::string(item->isEnabled() ? "" : " disabled") +
                     (item->isVisible() ? "" : " hidden") + " \"" + item->text().toStdString() +
                     "\"";
        dead[name] = flags;
    }
    std::string report;
    for (const auto& [name, kind] : dead)
        report += name + " (" + kind + ")\n";
    EXPECT_EQ(report, "");
}

} // namespace designed_items_tests
