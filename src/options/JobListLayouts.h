#pragma once

#include <optional>
#include <string>
#include <vector>

// Saved job-list layouts: the full paths of a job list and the masks of the advanced filters, one
// a line. Users write them by hand too, so the reader takes any line order and line end.

inline constexpr const char* kLayoutExcludePrefix = "*filter* ";
inline constexpr const char* kLayoutIncludePrefix = "*filter_include* ";

struct LayoutLine {
    enum class Kind {
        Path,
        Exclude,
        Include
    };
    Kind kind = Kind::Path;
    std::string text; // the path, or the mask after its prefix
};

// A line by its beginning (case-sensitive): an exclusion mask, an inclusion mask or a path.
LayoutLine ClassifyLayoutLine(const std::string& line);

// The file's bytes: the byte-order mark, the paths, the exclusion lines, the inclusion lines, each
// line ended by LF. A value holding CR or LF is left out, so that every other line keeps its kind.
std::string FormatLayout(const std::vector<std::string>& paths,
                         const std::vector<std::string>& excludes,
                         const std::vector<std::string>& includes);

// The values FormatLayout leaves out: those holding CR or LF.
std::vector<std::string> ValuesLayoutLeavesOut(const std::vector<std::string>& values);

// The non-empty lines of a layout file (a byte-order mark skipped; CR LF, LF or CR end a line);
// nothing when the file cannot be read. A line longer than any path is never held: it is left
// out and counted in droppedLines.
std::optional<std::vector<std::string>> ReadLayoutLines(const std::string& path,
                                                        size_t* droppedLines = nullptr);

// Writes a layout through a temporary file renamed over path, so that a failed save leaves any old
// file whole. False on any failure.
bool WriteLayoutFile(const std::string& path, const std::string& content);

// The folder the layout dialogs open in: the configuration folder's "Layouts/".
std::string LayoutFolder(const std::string& confFolder);

// The lines of a memo's text as the memo shows them: no text is no line, and a last line break
// opens no new line.
std::vector<std::string> MemoLines(const std::string& text);
