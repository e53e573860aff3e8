#include "util/ToolErrorLines.h"

#include <algorithm>

namespace {

constexpr size_t kLongestLine = 64 * 1024;

// 7-Zip's messages for an entry that did not come out whole; each is followed by " : " and the
// entry's name.
constexpr std::string_view kFailureKinds[] = {
    "CRC Failed in encrypted file. Wrong password?",
    "CRC Failed",
    "Data Error in encrypted file. Wrong password?",
    "Data Error",
    "Unsupported Method",
    "Unavailable data",
    "Unexpected end of data",
    "Headers Error",
    "Wrong password",
};

std::string_view TrimFront(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

} // namespace

std::string FailedEntryOfToolLine(std::string_view line) {
    const size_t erased = line.find_last_of('\b');
    if (erased != std::string_view::npos) line = line.substr(erased + 1);
    line = TrimFront(line);
    constexpr std::string_view kError = "ERROR:";
    if (line.substr(0, kError.size()) == kError) line = TrimFront(line.substr(kError.size()));
    for (std::string_view kind : kFailureKinds) {
        if (line.size() <= kind.size() + 3 || line.substr(0, kind.size()) != kind ||
            line.substr(kind.size(), 3) != " : ")
            continue;
        std::string_view name = line.substr(kind.size() + 3);
        while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
            name.remove_suffix(1);
        return std::string(name);
    }
    return "";
}

void FailedEntryCollector::Append(std::string_view bytes) {
    for (char c : bytes) {
        if (c == '\n' || c == '\r' || c == '\b') {
            EndLine();
        } else if (line_.size() < kLongestLine) {
            line_ += c;
        } else {
            overlong_ = true;
        }
    }
}

std::vector<std::string> FailedEntryCollector::Finish() {
    EndLine();
    return names_;
}

void FailedEntryCollector::EndLine() {
    if (!overlong_ && !line_.empty()) {
        std::string name = FailedEntryOfToolLine(line_);
        if (!name.empty() && std::find(names_.begin(), names_.end(), name) == names_.end())
            names_.push_back(std::move(name));
    }
    line_.clear();
    overlong_ = false;
}
