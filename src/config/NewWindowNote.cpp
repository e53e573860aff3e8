/*
 * Passes a window's place and an optional shown path to a newly started instance through a small
 * file in the marker folder. Writer and reader both derive the file name from a hash of the opened
 * path, so they must use exactly the same path text. The file also holds that path in full, which
 * lets the reader reject a note whose name merely collides. Two helpers without state test whether
 * a path lies in a folder and place the second window.
 */
#include "config/NewWindowNote.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

// 64-bit FNV-1a over the bytes, as 16 hex digits, which gives a name of fixed length without
// separators whatever the path holds. Writer and reader must agree on it.
std::string HashText(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

} // namespace

std::string NewWindowNotePath(const ProgramFolders& folders, const std::string& openedPath) {
    const std::string folder = MarkerFolder(folders);
    return folder.empty() ? folder : folder + ".qwindow-" + HashText(openedPath);
}

bool WriteNewWindowNote(const ProgramFolders& folders, const std::string& openedPath,
                        const NewWindowNote& note) {
    const std::string path = NewWindowNotePath(folders, openedPath);
    if (path.empty()) return false;
    // First line: the window; then the opened path and the shown path, each ended by a NUL, as
    // names may hold line breaks.
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %d %d %d\n", note.window.x, note.window.y,
                  note.window.width, note.window.height, note.maximized ? 1 : 0);
    std::string content = line;
    content += openedPath;
    content += '\0';
    content += note.shownPath;
    content += '\0';
    return platform::WriteFileAtomicallyWithMode(path, content, 0600);
}

std::optional<NewWindowNote> TakeNewWindowNote(const ProgramFolders& folders,
                                               const std::string& openedPath) {
    const std::string path = NewWindowNotePath(folders, openedPath);
    if (path.empty()) return std::nullopt;
    const std::optional<std::string> content = platform::ReadRegularFile(path);
    if (!content) return std::nullopt;
    std::error_code ignored;
    // Removed before it is parsed, so a damaged or foreign note is gone too and cannot be met
    // again.
    std::filesystem::remove(path, ignored);
    NewWindowNote note;
    int maximized = 0;
    const size_t lineEnd = content->find('\n');
    // Only the first line goes to sscanf, so digits in a path cannot stand in for a missing
    // number.
    if (lineEnd == std::string::npos ||
        std::sscanf(content->substr(0, lineEnd).c_str(), "%d %d %d %d %d", &note.window.x,
                    &note.window.y, &note.window.width, &note.window.height, &maximized) != 5)
        return std::nullopt;
    note.maximized = maximized != 0;
    const size_t openedEnd = content->find('\0', lineEnd + 1);
    if (openedEnd == std::string::npos) return std::nullopt;
    // A note for another path that happens to share the name is not this one's.
    if (content->compare(lineEnd + 1, openedEnd - lineEnd - 1, openedPath) != 0)
        return std::nullopt;
    const size_t shownEnd = content->find('\0', openedEnd + 1);
    // A missing closing NUL marks a note that was cut short.
    if (shownEnd == std::string::npos) return std::nullopt;
    note.shownPath = content->substr(openedEnd + 1, shownEnd - openedEnd - 1);
    return note;
}

// Compares text only, so both paths must be in the same form. The folder itself does not count as
// inside, and "/a/bc" is not in "/a/b/".
bool PathInsideFolder(const std::string& path, const std::string& folder) {
    return !folder.empty() && folder.back() == '/' && path.size() > folder.size() &&
           path.compare(0, folder.size(), folder) == 0;
}

WindowBox CascadedWindowBox(const WindowBox& first, const WindowBox& available, int step) {
    WindowBox box;
    box.width = std::min(first.width, available.width);
    box.height = std::min(first.height, available.height);
    box.x = first.x + step;
    box.y = first.y + step;
    const bool leaves = box.x < available.x || box.y < available.y ||
                        box.x + box.width > available.x + available.width ||
                        box.y + box.height > available.y + available.height;
    if (leaves) {
        // The smaller of step and free space keeps the box inside. For an area of 1000x700 at 0,0,
        // a window of 800x600 at 100,100 and step 30, the bottom would reach 730, so the box moves
        // to 30,30; at full width x would be 0.
        box.x = available.x + std::min(step, available.width - box.width);
        box.y = available.y + std::min(step, available.height - box.height);
    }
    return box;
}
