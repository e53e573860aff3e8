#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A tool's captured output, kept once: the bytes as they arrived and an index of where each line
// starts and ends. CR LF, LF and CR each end a line, also when a CR LF pair is split between two
// reads.
class TaskOutput {
public:
    void Append(std::string_view bytes);
    // The last line, when it has no line end, counts from now on.
    void Finish();
    void Clear();

    size_t LineCount() const { return lines_.size(); }
    std::string_view Line(size_t index) const;
    const std::string& Bytes() const { return bytes_; }

private:
    struct Span {
        uint64_t start;
        uint64_t end;
    };
    std::string bytes_;
    std::vector<Span> lines_;
    uint64_t lineStart_ = 0;
    uint64_t scanned_ = 0;
    bool afterCarriageReturn_ = false;
    bool finished_ = false;
};

// Keeps only the last `limit` bytes of a stream (a tool's error output), cut at a line start when
// one lies in the kept part.
class OutputTail {
public:
    explicit OutputTail(size_t limit = 64 * 1024) : limit_(limit) {}
    void Append(std::string_view bytes);
    void Clear() { text_.clear(); }
    const std::string& Text() const { return text_; }

private:
    size_t limit_;
    std::string text_;
};

// Untrusted tool text made safe to show and to save: invalid UTF-8 becomes U+FFFD, control
// characters other than tab become the visible control pictures (U+2400 ...), so nothing can act
// as a terminal escape.
std::string DisplayText(std::string_view bytes);

// Splits a text into lines at CR LF, LF or CR; a last line without an end counts.
std::vector<std::string> SplitOutputLines(std::string_view text);
