// A cell of the custom applications grid edited in place: the grid keeps the bytes of what the
// edit left as it was shown, so a program path that is not UTF-8 still names its program.
#include "AppTestSupport.h"
#include "app/frame/OptionsPages.h"
#include "tools/CustomApps.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

namespace custom_apps_grid_window_tests {

namespace {

// Edits row 1's command in the view's own editor: the editor's text goes through change, then
// Return hands it to the grid as the view does.
std::string EditedInPlace(TFormKivch& form, const std::string& bytes,
                          const std::function<void(QLineEdit*)>& change) {
    QTableView* view = form.options->StringGridCustEdit;
    StringGrid& grid = form.state.customApps.StringGridCustEdit;
    grid.Cell(2, 1) = bytes;
    view->reset(); // the view shows the grid again
    const QModelIndex cell = view->model()->index(0, 2);
    view->edit(cell);
    auto* editor = view->findChild<QLineEdit*>();
    if (editor == nullptr) return "<no editor>";
    change(editor);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    // The delegate hands the text over from the event loop; the closed editor goes then too, so
    // that the next edit finds its own.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return grid.Cell(2, 1);
}

TEST(CustomAppsGrid, AnEditInPlaceKeepsTheBytesOfWhatItLeft) {
    app_test::ScratchUser user;
    auto form = app_test::ShownProgram();
    ASSERT_NE(form, nullptr);
    const std::string program = "/opt/caf\xe9/app";
    EXPECT_EQ(EditedInPlace(*form, program, [](QLineEdit*) {}), program);
    // What the application runs follows the grid.
    EXPECT_EQ(form->state.customApps.apps.commands[1], program);
    EXPECT_EQ(EditedInPlace(*form, program,
                            [](QLineEdit* editor) { editor->setText(editor->text() + " -x"); }),
              program + " -x");
}

} // namespace

} // namespace custom_apps_grid_window_tests
