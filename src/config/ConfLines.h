#pragma once

#include "util/PathTextHelpers.h"

#include <cstdint>
#include <string>
#include <vector>

// Positional line files (conf.txt, the theme block of theme.txt): values are read and written by
// their place, one line each. The reader turns the first bad value into a failed state: every
// read after it fails too, so a caller can read a whole block and test once.
class ConfLineReader {
public:
    explicit ConfLineReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // The next line as text. Past the end of the file the line reads as empty text, as a short
    // file is read; false only once the reader has failed.
    bool ReadText(std::string& value);
    // The next line as an optionally signed decimal whole number; anything else fails.
    bool ReadInt(int32_t& value);
    // A decimal number in 0..255.
    bool ReadByte(uint8_t& value);
    // A number stored as a flag: 1 gives true, any other number false.
    bool ReadFlag(bool& value);
    // The next line, ignored (headers and the empty line after an entry).
    bool Skip(size_t count = 1);

    bool failed() const { return failed_; }
    // 1-based number of the next line to read.
    size_t nextLineNumber() const { return position_ + 1; }
    // True when every line of the file has been read.
    bool atEnd() const { return position_ >= lines_.size(); }
    // Marks the read as failed from here on (a value out of the caller's range).
    void Fail() { failed_ = true; }
    // True when the next line is the file's last line and holds text.
    bool NextIsLastLine(const std::string& text) const {
        return position_ + 1 == lines_.size() && lines_[position_] == text;
    }
    // Ends the read without a failure: every later read gives nothing and stores nothing.
    void Stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

private:
    bool NextLine(std::string& line);

    std::vector<std::string> lines_;
    size_t position_ = 0;
    bool failed_ = false;
    bool stopped_ = false;
};

// Builds a positional line file; each value is one line ended by LF.
class ConfLineWriter {
public:
    void Text(const std::string& value);
    // A stored text value. One holding a line break would shift every later line, so it is
    // written as an empty line instead.
    void ValueText(const std::string& value);
    void Int(int64_t value);
    void Flag(bool value) { Text(value ? "1" : "0"); }
    void Empty() { Text(""); }

    const std::string& text() const { return text_; }
    size_t lineCount() const { return lines_; }

private:
    std::string text_;
    size_t lines_ = 0;
};
