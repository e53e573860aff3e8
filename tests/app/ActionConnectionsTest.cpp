#include "AppTestSupport.h"

#include <QAction>
#include <QActionGroup>
#include <gtest/gtest.h>
#include <string>

namespace action_connections_tests {

using namespace app_test;

namespace {

// QObject::receivers is protected; this reads it for any object.
class ReceiverCount : public QObject {
public:
    static int Triggered(QAction* action) {
        return static_cast<ReceiverCount*>(static_cast<QObject*>(action))
            ->receivers(SIGNAL(triggered(bool)));
    }
};

} // namespace

// Commands are wired by the feature that owns them; an item wired twice runs its command twice
// (a toggle then undoes itself, a copy happens twice).
TEST(ActionConnections, EveryMenuCommandIsConnectedOnce) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    std::string twice;
    for (QAction* action : form->findChildren<QAction*>()) {
        if (action->objectName().isEmpty()) continue;
        // Menus, tool buttons and an action group each listen to the actions they hold.
        const int holders =
            int(action->associatedObjects().size()) + (action->actionGroup() ? 1 : 0);
        if (ReceiverCount::Triggered(action) > 1 + holders)
            twice += action->objectName().toStdString() + " ";
    }
    EXPECT_EQ(twice, "");
    form->close();
}

} // namespace action_connections_tests
