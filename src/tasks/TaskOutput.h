#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A tool's captured output, kept once: the bytes as they arrived, in blocks that never move once
// filled (a long listing grows to hundreds of megabytes, and growing one buffer would copy it all
// on the window's thread), and an index of where each line starts and ends. A line never spans
// two blocks. CR LF, LF and CR each end a line, also when a CR LF pair is split between two reads.
class TaskOutput {
public:
    void Append(std::string_view bytes);
    // The last line, when it has no line end, counts from now on.
    void Finish();
    void Clear();

    size_t LineCount() const { return lines_.size(); }
    std::string_view Line(size_t index) const;

private:
    struct Span {
        uint32_t block;
        uint32_t start;
        uint32_t end;
    };
    // Moves the unfinished line into a new block when the current one is full.
    void StartBlockIfFull(size_t incoming);

    std::vector<std::string> blocks_;
    std::vector<Span> lines_;
    size_t lineStart_ = 0; // in the last block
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

// True when every byte sequence of the text is valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

// Splits a text into lines at CR LF, LF or CR; a last line without an end counts.
std::vector<std::string> SplitOutputLines(std::string_view text);
