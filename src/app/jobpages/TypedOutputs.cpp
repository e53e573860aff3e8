#include "app/jobpages/TypedOutputs.h"

#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "platform/Environment.h"
#include "util/ShownBytes.h"
#include "util/UnitDlg.h"

#include <QLineEdit>

namespace {

constexpr int kTextPathTooLong = 608;
// The longest Output a page takes: past it no system call takes the path.
constexpr size_t kLongestOutputPath = 16383;

} // namespace

std::optional<std::string> TakeTypedOutput(TFormKivch& form, QLineEdit* edit,
                                           const std::optional<std::string>& bytes) {
    if (!bytes) {
        form.windows.FormDlg->ShowWarningMessage(UnusablePathMessage(edit->text().toStdString()));
        return std::nullopt;
    }
    std::string path = platform::WithHomeExpanded(*bytes);
    if (path.size() > kLongestOutputPath) {
        edit->clear();
        form.windows.FormDlg->ShowWarningMessage(Text(form, kTextPathTooLong));
        return std::nullopt;
    }
    // Where the program was started, as a shell takes a relative path: the tools and the
    // folders the run makes must never read it from another folder.
    if (!path.empty() && path.front() != '/') path = platform::CurrentFolder() + path;
    return path;
}
