#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace listing {

// A line without the CR of a CR LF end.
inline std::string_view WithoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Cuts a byte stream into lines as it arrives: LF and CR LF end a line, and a last line without
// an end counts once Finish is called. Lines are handed over without their ends.
class LineSplitter {
public:
    template <class OnLine> void Feed(std::string_view bytes, OnLine&& onLine) {
        while (!bytes.empty()) {
            const void* found = std::memchr(bytes.data(), '\n', bytes.size());
            if (!found) {
                partial_.append(bytes);
                return;
            }
            size_t length = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
            if (partial_.empty()) {
                onLine(WithoutCr(bytes.substr(0, length)));
            } else {
                partial_.append(bytes.substr(0, length));
                onLine(WithoutCr(partial_));
                partial_.clear();
            }
            bytes.remove_prefix(length + 1);
        }
    }

    template <class OnLine> void Finish(OnLine&& onLine) {
        if (!partial_.empty()) onLine(WithoutCr(partial_));
        partial_.clear();
    }

private:
    std::string partial_;
};

// The lines of a whole text by the same rules, as views into it.
inline std::vector<std::string_view> SplitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const void* found = std::memchr(text.data(), '\n', text.size());
        const size_t length =
            found ? size_t(static_cast<const char*>(found) - text.data()) : text.size();
        lines.push_back(WithoutCr(text.substr(0, length)));
        text.remove_prefix(found ? length + 1 : length);
    }
    return lines;
}

} // namespace listing
