#include "util/CommentText.h"

#include "platform/FileSystem.h"
#include "util/InputTextActions.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Appends a chunk, turning CR, LF and CR LF into "\n". pendingCr carries a CR that ended the
// previous chunk, so a CR LF split between two chunks counts once.
void AppendLines(std::string& text, const char* data, size_t size, bool& pendingCr) {
    for (size_t i = 0; i < size; ++i) {
        char c = data[i];
        if (pendingCr) {
            pendingCr = false;
            if (c == '\n') continue;
        }
        if (c == '\r') {
            text += '\n';
            pendingCr = true;
        } else {
            text += c;
        }
    }
}

} // namespace

CommentLoad LoadCommentText(const std::string& path, std::string& text) {
    platform::ScopedFd fd = platform::OpenRegularFileForReading(path);
    if (!fd.valid()) return CommentLoad::Unusable;
    std::string loaded;
    bool pendingCr = false;
    bool atEnd = false;
    char buffer[65536];
    // One byte past the limit plus the line break that may be dropped decides the cut.
    while (loaded.size() <= kCommentLimit + 1) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return CommentLoad::Unusable;
        if (got == 0) {
            atEnd = true;
            break;
        }
        AppendLines(loaded, buffer, static_cast<size_t>(got), pendingCr);
    }
    if (atEnd && !loaded.empty()) {
        // Every line ends with one line break; the last one goes unless it is all there is.
        if (loaded.back() != '\n') loaded += '\n';
        if (loaded.size() > 1) loaded.pop_back();
    }
    text = CutUtf8(loaded, kCommentLimit);
    return CommentLoad::Loaded;
}

bool SaveCommentText(const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    return platform::WriteFileAtomically(path, CutUtf8(text, kCommentLimit) + "\n");
}
