#include "AppTestSupport.h"

#include <QAction>
#include <QActionGroup>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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
    std::vector<std::string> twice;
    for (QAction* action : form->findChildren<QAction*>()) {
        if (action->objectName().isEmpty()) continue;
        const int ownGroup = action->actionGroup() ? 1 : 0;
        if (ReceiverCount::Triggered(action) > 1 + ownGroup)
            twice.push_back(action->objectName().toStdString() + " (" +
                            std::to_string(ReceiverCount::Triggered(action)) + ")");
    }
    EXPECT_TRUE(twice.empty()) << ::testing::PrintToString(twice);
    form->close();
}
