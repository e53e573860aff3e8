#pragma once

#include <optional>
#include <string>

// While a started program is checked by test steps, the program's questions are answered by the
// steps instead of by a person: file and folder dialogs take queued answers, and every message
// dialog reports itself on standard error. Nothing here is active in an ordinary run.
namespace scripted_run {

// Turned on once, at start, when test steps are set.
void Activate();
bool Active();

// The next file or folder dialog answers path; an empty path is a cancelled dialog. For a dialog
// that picks several files, the names are separated by "|".
void QueueFileAnswer(const std::string& path);
// The oldest queued answer, removed; none when nothing is queued.
std::optional<std::string> TakeFileAnswer();

// A text on one line: a line break is written "\n", a carriage return "\r", a tab "\t", a
// backslash "\\".
std::string OneLineText(const std::string& text);

// Writes "dialog: TITLE: MESSAGE" (one line) to standard error when active.
void ReportMessageDialog(const std::string& title, const std::string& message);
// Writes "file dialog: TITLE" (one line) to standard error when active.
void ReportFileDialog(const std::string& title);

} // namespace scripted_run
