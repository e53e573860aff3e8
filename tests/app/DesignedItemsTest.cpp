// Every menu item and button the window's design makes either runs a command, opens a sub-menu or
// is left out by one of the named rules below; an item that does nothing when chosen is a fault.
#include "AppTestSupport.h"
#include "app/filetools/SystemToolCommands.h"
#include "app/input/BrowsingModeRules.h"
#include "app/input/BrowsingModeWindow.h"
#include "app/window/WindowColours.h"
#include "support/DialogDriver.h"
#include "support/MouseClicks.h"
#include "util/SmallWindowParts.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace designed_items_tests {

using namespace app_test;
using testing_support::ClickWidget;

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

// Each is a designed item still without its routine.
const std::set<std::string> kNotYetBuilt = {};

// The "Cancel" items of the drop menus.
const std::set<std::string> kClosesItsMenu = {"pma2s_cancel", "pma2s_cancel1", "pms2a_cancel",
                                              "pmintddcancel"};

// The rule that leaves a control out, or none when it must run a command.
std::string RuleLeavingOut(const std::string& name, QObject* control,
                           const NamedMenuStates& capabilities) {
    if (kNotYetBuilt.count(name) > 0) return "not yet built";
    if (auto* item = qobject_cast<QAction*>(control);
        item && HasNoRoutine(name) && !item->isVisible())
        return "no command stands behind it: never shown";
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

// Items no command stands behind stay hidden in every state that would show them.
TEST(DesignedItems, ItemsWithoutACommandNeverShow) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    ASSERT_FALSE(ItemsWithoutRoutine().empty());
    auto shown = [&](const std::string& name) {
        auto* item = form->designed.Get<QAction>(QString::fromStdString(name));
        EXPECT_NE(item, nullptr) << name;
        return item != nullptr && item->isVisible();
    };
    for (const std::string& name : ItemsWithoutRoutine())
        EXPECT_FALSE(shown(name)) << name << " at the start";
    // Inside an archive the more-functions menu's rules show its delete item.
    for (const char* key : {"UN7Z", "UNARC", "FILEBROWSER"}) {
        ApplyControlChanges(*form, FileActionsMenuChanges(key, 1));
        for (const std::string& name : ItemsWithoutRoutine())
            EXPECT_FALSE(shown(name)) << name << " with " << key;
    }
    // A rule that shows an ordinary item still does.
    SetControlShown(*form, "pmrecycle", true);
    EXPECT_TRUE(shown("pmrecycle"));
}

namespace {

// What a click on a label runs: the action OnLabelClick gave it, or what listens to its link or
// click signal.
int CommandsOfLabel(QWidget* label) {
    int commands = HasLabelClick(label) ? 1 : 0;
    if (qobject_cast<QLabel*>(label) != nullptr)
        commands += Receivers::Of(label, SIGNAL(linkActivated(QString)));
    if (qobject_cast<TLinkLabel*>(label) != nullptr)
        commands += Receivers::Of(label, SIGNAL(clicked()));
    return commands;
}

} // namespace

// A caption in the link colour promises a command: each one of every window runs one, unless it
// never shows.
TEST(DesignedItems, EveryLinkColouredLabelRunsACommand) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const auto isLink = [](QWidget* widget) {
        const auto& links = LinkColouredLabels();
        return std::any_of(links.begin(), links.end(), [widget](const LinkLabel& link) {
            return widget->objectName() == QLatin1String(link.name) &&
                   widget->window()->objectName() == QLatin1String(link.window);
        });
    };
    std::map<std::string, int> found;
    std::string report;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!isLink(widget)) continue;
        const std::string name = widget->objectName().toStdString();
        ++found[name];
        if (CommandsOfLabel(widget) > 0 || widget->isHidden()) continue;
        report += name + " (" + widget->window()->objectName().toStdString() + ")\n";
    }
    EXPECT_EQ(report, "");
    // The four links of the task pages are among those checked.
    for (const char* name :
         {"LabelGoExtract", "Labelsetwork", "LabelmoreoptAdd", "LabelmoreoptExt"})
        EXPECT_EQ(found[name], 1) << name;
}

// Controls that had no handler at all: each now opens its window or shows its message.
TEST(DesignedItems, FormerlyDeadControlsOpenWhatTheyShould) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const struct {
        const char* control;
        std::string opens; // the modal window's name, or the message it shows
    } cases[] = {
        {"BtnPassword", "FormPW"},
        {"MenuItemOpen_archive", "QFileDialog"},
        {"ImageInfoCustomExt", form->state.language.Text(1271)},
    };
    for (const auto& c : cases) {
        std::string opened;
        testing_support::WhenModalOpens([&opened](QWidget* modal) {
            auto* label = modal->findChild<QLabel*>("LabelDlg");
            opened = label != nullptr                ? label->text().toStdString()
                     : modal->objectName().isEmpty() ? std::string(modal->metaObject()->className())
                                                     : modal->objectName().toStdString();
            if (label != nullptr)
                testing_support::ClickButton(modal, "bok");
            else
                static_cast<QDialog*>(modal)->reject();
        });
        QObject* control = form->designed.Find(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        if (auto* item = qobject_cast<QAction*>(control))
            item->trigger();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->click();
        else
            ClickWidget(qobject_cast<QWidget*>(control));
        EXPECT_EQ(opened, c.opens) << c.control;
    }

    // The side bar's picture switches the navigation side bar off and on.
    auto* picture = form->designed.Get<QWidget>("Imagesp");
    ASSERT_NE(picture, nullptr);
    const bool shownBefore = form->state.settings.NavigationBarMode != 3;
    ClickWidget(picture);
    EXPECT_EQ(form->state.settings.NavigationBarMode != 3, !shownBefore);
    ClickWidget(picture);
    EXPECT_EQ(form->state.settings.NavigationBarMode != 3, shownBefore);
}

} // namespace designed_items_tests
