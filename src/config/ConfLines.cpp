/*
 * Reads and writes values by line position alone. The reader's calls all go through NextLine,
 * which gives nothing once a failure or Stop() has been recorded, so one test after a block is
 * enough.
 */
#include "config/ConfLines.h"

bool ConfLineReader::NextLine(std::string& line) {
    if (failed_ || stopped_) return false;
    line = position_ < lines_.size() ? lines_[position_] : std::string();
    // Advances past the end too, so line numbers stay right for a short file.
    ++position_;
    return true;
}

bool ConfLineReader::ReadText(std::string& value) {
    return NextLine(value);
}

bool ConfLineReader::ReadInt(int32_t& value) {
    std::string line;
    if (!NextLine(line)) return false;
    if (!ParseDecimalInt(line, value)) failed_ = true;
    return !failed_;
}

bool ConfLineReader::ReadByte(uint8_t& value) {
    // Read into a local first, so a line holding 300 fails the reader and leaves value as it was.
    int32_t number = 0;
    if (!ReadInt(number)) return false;
    if (number < 0 || number > 255) {
        failed_ = true;
        return false;
    }
    value = static_cast<uint8_t>(number);
    return true;
}

bool ConfLineReader::ReadFlag(bool& value) {
    int32_t number = 0;
    if (!ReadInt(number)) return false;
    value = number == 1;
    return true;
}

bool ConfLineReader::Skip(size_t count) {
    std::string ignored;
    for (size_t i = 0; i < count; ++i)
        if (!NextLine(ignored)) return false;
    return true;
}

void ConfLineWriter::Text(const std::string& value) {
    text_ += value;
    text_ += '\n';
    ++lines_;
}

void ConfLineWriter::ValueText(const std::string& value) {
    Text(value.find_first_of("\r\n") == std::string::npos ? value : std::string());
}

void ConfLineWriter::Int(int64_t value) {
    Text(std::to_string(value));
}
