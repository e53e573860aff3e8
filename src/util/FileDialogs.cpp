#include "util/FileDialogs.h"

#include "platform/Environment.h"
#include "util/ScriptedRun.h"

#include <QFileDialog>
#include <optional>

namespace {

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

QString StartPath(const FileDialogRequest& request) {
    if (request.fileName.empty()) return Q(request.folder);
    return Q(platform::WithTrailingSeparator(request.folder) + request.fileName);
}

} // namespace

std::string AskFileToOpen(QWidget* parent, const FileDialogRequest& request) {
    if (auto answer = ScriptedAnswer(request)) return *answer;
    return QFileDialog::getOpenFileName(parent, Q(request.title), StartPath(request),
                                        Q(request.filter))
        .toStdString();
}

std::vector<std::string> AskFilesToOpen(QWidget* parent, const FileDialogRequest& request) {
    if (auto answer = ScriptedAnswer(request)) return SplitAnswer(*answer);
    std::vector<std::string> names;
    for (const QString& name : QFileDialog::getOpenFileNames(parent, Q(request.title),
                                                             StartPath(request), Q(request.filter)))
        names.push_back(name.toStdString());
    return names;
}

std::string AskFileToSave(QWidget* parent, const FileDialogRequest& request) {
    if (auto answer = ScriptedAnswer(request)) return *answer;
    return QFileDialog::getSaveFileName(parent, Q(request.title), StartPath(request),
                                        Q(request.filter))
        .toStdString();
}

std::string AskFolder(QWidget* parent, const FileDialogRequest& request) {
    std::string folder;
    if (auto answer = ScriptedAnswer(request))
        folder = *answer;
    else
        folder = QFileDialog::getExistingDirectory(parent, Q(request.title), Q(request.folder))
                     .toStdString();
    return folder.empty() ? folder : platform::WithTrailingSeparator(folder);
}
