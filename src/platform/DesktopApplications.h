#pragma once

#include <string>
#include <vector>

// The desktop's applications for a type of file, read from the freedesktop .desktop files and
// the mimeapps.list files of the user's and the system's data and configuration folders.
namespace platform {

struct DesktopApplication {
    std::string id;        // the desktop file id, e.g. "org.gnome.gedit.desktop"
    std::string name;      // Name= of the entry
    std::string exec;      // Exec= of the entry
    bool terminal = false; // Terminal=true: the program runs inside a terminal
};

// The MIME type of the file at path, by its name and content ("application/octet-stream" when
// nothing better is known).
std::string MimeTypeOfFile(const std::string& path);

// The applications that declare mimeType (or one of its parent types), the user's default first,
// then the added associations, then the others by name; removed associations, hidden entries and
// entries that are no applications are left out.
std::vector<DesktopApplication> ApplicationsForMimeType(const std::string& mimeType);

// The arguments that start an entry's Exec line for file: the line split by the desktop-entry
// quoting rules, %f %F %u %U replaced by the file as one argument (appended when the line has
// none), %c by the name, %% by "%", the other field codes dropped. Nothing ever goes through a
// shell. Empty when the line is malformed or puts a field code inside a quoted argument.
std::vector<std::string> DesktopExecArguments(const std::string& exec, const std::string& name,
                                              const std::string& file);

} // namespace platform
