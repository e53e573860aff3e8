#include "util/BoundedLines.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

const std::string kMark = "\xEF\xBB\xBF";

// Collects lines as the bytes come, holding at most maxLine + 1 bytes of the current line (room
// for the CR of a CR LF end), and 3 more for the first line's byte-order mark.
class LineCollector {
public:
    LineCollector(BoundedTextLines& out, size_t maxLine, bool crEndsLine)
        : out_(out), maxLine_(maxLine), crEndsLine_(crEndsLine) {}

    void Take(const char* data, size_t size) {
        for (size_t at = 0; at < size;) {
            if (afterCr_) {
                afterCr_ = false;
                if (data[at] == '\n') { // the LF of a CR LF that already ended the line
                    ++at;
                    continue;
                }
            }
            const size_t end = LineEnd(data, at, size);
            Append(data + at, end - at);
            if (end == size) break;
            afterCr_ = data[end] == '\r';
            EndLine();
            at = end + 1;
        }
    }

    void Finish() {
        // A file of the byte-order mark alone holds no line.
        const bool markOnly = out_.lines.empty() && !tooLong_ && current_ == kMark;
        if (started_ && !markOnly) EndLine();
    }

private:
    // Where the line that starts at `at` ends in this block (size when it goes on).
    size_t LineEnd(const char* data, size_t at, size_t size) const {
        if (!crEndsLine_) {
            const void* found = std::memchr(data + at, '\n', size - at);
            return found ? size_t(static_cast<const char*>(found) - data) : size;
        }
        size_t end = at;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        return end;
    }

    void Append(const char* data, size_t size) {
        if (size > 0) started_ = true;
        if (tooLong_) return;
        const size_t room = maxLine_ + 1 + (out_.lines.empty() ? 3 : 0);
        if (current_.size() + size > room) {
            tooLong_ = true;
            current_.clear();
            current_.shrink_to_fit();
            return;
        }
        current_.append(data, size);
    }

    void EndLine() {
        if (!tooLong_ && !current_.empty() && current_.back() == '\r') current_.pop_back();
        if (out_.lines.empty() && current_.rfind(kMark, 0) == 0) current_.erase(0, 3);
        if (tooLong_ || current_.size() > maxLine_) {
            out_.dropped.push_back(out_.lines.size());
            out_.lines.emplace_back();
        } else {
            out_.lines.push_back(std::move(current_));
        }
        current_.clear();
        tooLong_ = false;
        started_ = false;
    }

    BoundedTextLines& out_;
    const size_t maxLine_;
    const bool crEndsLine_;
    std::string current_;
    bool tooLong_ = false;
    bool started_ = false; // the current line has bytes (a last line without an end counts)
    bool afterCr_ = false;
};

} // namespace

size_t LongestKeptLine() {
    return PATH_MAX;
}

std::optional<BoundedTextLines> ReadBoundedTextLines(const std::string& path, size_t maxLine,
                                                     bool crEndsLine) {
    platform::ScopedFd fd = platform::OpenRegularFileForReading(path);
    if (!fd.valid()) return std::nullopt;
    BoundedTextLines out;
    LineCollector collector(out, maxLine, crEndsLine);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        collector.Take(buffer, size_t(got));
    }
    collector.Finish();
    return out;
}

std::string LinesLeftOutMessage(const std::string& path, size_t count, size_t maxLine) {
    return std::to_string(count) + (count == 1 ? " line" : " lines") + " longer than " +
           std::to_string(maxLine) + " bytes left out of " + path;
}
