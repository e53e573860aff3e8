#pragma once

#include <string>
#include <vector>

class QWidget;

// The program's file and folder dialogs, all through here. While test steps run, no dialog opens:
// each call takes the next answer the steps queued (none queued: cancelled).

struct FileDialogRequest {
    std::string title;
    std::string folder;   // where the dialog starts; empty: the dialog's own choice
    std::string fileName; // the name offered (save dialogs)
    std::string filter;   // Qt's filter text, e.g. "Archives (*.7z *.zip);;All files (*)"
};

// The chosen file; empty when cancelled.
std::string AskFileToOpen(QWidget* parent, const FileDialogRequest& request);
// The chosen files; none when cancelled.
std::vector<std::string> AskFilesToOpen(QWidget* parent, const FileDialogRequest& request);
// The chosen file name to write; empty when cancelled.
std::string AskFileToSave(QWidget* parent, const FileDialogRequest& request);
// The chosen folder, ending with "/"; empty when cancelled.
std::string AskFolder(QWidget* parent, const FileDialogRequest& request);
