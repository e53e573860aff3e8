#include "util/FileDialogs.h"

#include "platform/Environment.h"
#include "platform/FolderListing.h"
#include "util/ScriptedRun.h"
#include "util/ShownBytes.h"

#include <QFileDialog>
#include <QMessageBox>
#include <functional>
#include <optional>

namespace {

// How many names of the start folder are looked at for names the dialog leaves out.
constexpr size_t kNamesLooked = 10000;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The scripted answer when steps run (an empty answer when none is queued), else nothing.
std::optional<std::string> ScriptedAnswer(const FileDialogRequest& request) {
    if (!scripted_run::Active()) return std::nullopt;
    scripted_run::ReportFileDialog(request.title);
    return scripted_run::TakeFileAnswer().value_or(std::string());
}

std::vector<std::string> SplitAnswer(const std::string& answer) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= answer.size()) {
        const size_t bar = std::min(answer.find('|', start), answer.size());
        if (bar > start) names.push_back(answer.substr(start, bar - start));
        start = bar + 1;
    }
    return names;
}

// The dialog lists and returns names as text: a name that is not UTF-8 comes back with U+FFFD.
// Each component is taken back to the entry of its folder shown that way; for a file to save,
// chosen is its folder and newName the name's bytes. An answer that names no single item is
// refused, and the user is told.
std::string OnDisk(QWidget* parent, const FileDialogRequest& request, const std::string& chosen,
                   const std::optional<std::string>& newName = std::nullopt) {
    if (std::optional<std::string> path = PathShownAs(chosen))
        return newName ? *path + *newName : *path;
    const std::string message = UnusablePathMessage(chosen + TextOfBytes(newName.value_or("")));
    if (scripted_run::Active())
        scripted_run::ReportFileDialog(request.title + ": " + message);
    else
        QMessageBox::warning(parent, Q(request.title), Q(message));
    return std::string();
}

// Qt's dialogs list only names that are UTF-8 (others are left out, and a folder so named cannot
// be entered): a dialog starts in the deepest folder of its start path it can show, and its title
// says so when that folder leaves names out.
struct DialogStart {
    QString title;
    QString path;
};

DialogStart StartOf(const FileDialogRequest& request) {
    std::string folder = request.folder;
    bool leftOut = false;
    while (!IsUtf8Text(folder)) {
        leftOut = true;
        const size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    }
    if (!leftOut && !folder.empty())
        if (const auto entries =
                platform::ListFolder(folder, {.limit = kNamesLooked, .namesOnly = true}))
            for (const platform::ItemInfo& entry : *entries)
                leftOut = leftOut || !IsUtf8Text(entry.name);
    DialogStart start;
    start.title = Q(request.title + (leftOut ? " (names that are not UTF-8 are not listed)" : ""));
    start.path = Q(request.fileName.empty()
                       ? folder
                       : platform::WithTrailingSeparator(folder) + TextOfBytes(request.fileName));
    return start;
}

// The scripted answer while steps run, else what the user chose in the dialog ask opens.
std::string Answer(const FileDialogRequest& request,
                   const std::function<QString(const DialogStart&)>& ask) {
    if (auto answer = ScriptedAnswer(request)) return *answer;
    return ask(StartOf(request)).toStdString();
}

} // namespace

std::string AskFileToOpen(QWidget* parent, const FileDialogRequest& request) {
    const std::string chosen = Answer(request, [&](const DialogStart& start) {
        return QFileDialog::getOpenFileName(parent, start.title, start.path, Q(request.filter));
    });
    return chosen.empty() ? chosen : OnDisk(parent, request, chosen);
}

std::vector<std::string> AskFilesToOpen(QWidget* parent, const FileDialogRequest& request) {
    std::vector<std::string> chosen;
    if (auto answer = ScriptedAnswer(request)) {
        chosen = SplitAnswer(*answer);
    } else {
        const DialogStart start = StartOf(request);
        for (const QString& name :
             QFileDialog::getOpenFileNames(parent, start.title, start.path, Q(request.filter)))
            chosen.push_back(name.toStdString());
    }
    std::vector<std::string> names;
    for (const std::string& name : chosen) {
        std::string path = OnDisk(parent, request, name);
        if (path.empty()) return {};
        names.push_back(std::move(path));
    }
    return names;
}

std::string AskFileToSave(QWidget* parent, const FileDialogRequest& request) {
    const std::string chosen = Answer(request, [&](const DialogStart& start) {
        return QFileDialog::getSaveFileName(parent, start.title, start.path, Q(request.filter));
    });
    if (chosen.empty()) return chosen;
    // The name offered keeps its bytes where the user left it as it was.
    const size_t slash = chosen.rfind('/') + 1;
    std::string name = chosen.substr(slash);
    if (IsUtf8Text(name)) name = EditedBytes(request.fileName, name);
    return OnDisk(parent, request, chosen.substr(0, slash), name);
}

std::string AskFolder(QWidget* parent, const FileDialogRequest& request) {
    std::string folder = Answer(request, [&](const DialogStart& start) {
        return QFileDialog::getExistingDirectory(parent, start.title, start.path);
    });
    if (!folder.empty()) folder = OnDisk(parent, request, folder);
    return folder.empty() ? folder : platform::WithTrailingSeparator(folder);
}
