/*
 * Turns lists of paths and filter masks into the text of a layout file, and the file back into
 * lines. FormatLayout builds the bytes that WriteLayoutFile saves; ReadLayoutLines gives back the
 * lines, and ClassifyLayoutLine tells from a line's beginning which of the three kinds it is.
 * Nothing is escaped, so the format rests on one value filling one line. FormatLayout and
 * ValuesLayoutLeavesOut share one test for this, so what the first skips is what the second
 * returns.
 */
#include "options/JobListLayouts.h"

#include "platform/FileSystem.h"
#include "util/BoundedLines.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    // With a start of 0, rfind can match at the beginning only, so the rest of a long line is not
    // searched.
    return text.rfind(prefix, 0) == 0;
}

bool HoldsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

LayoutLine ClassifyLayoutLine(const std::string& line) {
    const std::string exclude = kLayoutExcludePrefix, include = kLayoutIncludePrefix;
    if (StartsWith(line, kLayoutExcludePrefix))
        return {LayoutLine::Kind::Exclude, line.substr(exclude.size())};
    if (StartsWith(line, kLayoutIncludePrefix))
        return {LayoutLine::Kind::Include, line.substr(include.size())};
    return {LayoutLine::Kind::Path, line};
}

std::string FormatLayout(const std::vector<std::string>& paths,
                         const std::vector<std::string>& excludes,
                         const std::vector<std::string>& includes) {
    std::string text = "\xEF\xBB\xBF";
    auto put = [&text](const std::string& prefix, const std::vector<std::string>& values) {
        for (const std::string& value : values)
            if (!HoldsLineBreak(value)) text += prefix + value + "\n";
    };
    put("", paths);
    put(kLayoutExcludePrefix, excludes);
    put(kLayoutIncludePrefix, includes);
    return text;
}

std::vector<std::string> ValuesLayoutLeavesOut(const std::vector<std::string>& values) {
    std::vector<std::string> left;
    for (const std::string& value : values)
        if (HoldsLineBreak(value)) left.push_back(value);
    return left;
}

std::optional<std::vector<std::string>> ReadLayoutLines(const std::string& path,
                                                        size_t* droppedLines) {
    std::optional<BoundedTextLines> text = ReadBoundedTextLines(path, LongestKeptLine(), true);
    if (!text) return std::nullopt;
    // Set only after a successful read; on failure the caller's value stays as it was.
    if (droppedLines) *droppedLines = text->dropped.size();
    std::vector<std::string> lines;
    for (std::string& line : text->lines)
        if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

bool WriteLayoutFile(const std::string& path, const std::string& content) {
    return platform::WriteFileAtomically(path, content);
}

std::string LayoutFolder(const std::string& confFolder) {
    return confFolder + "Layouts/";
}

std::vector<std::string> MemoLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    // "a\n\nb" gives "a", "" and "b": empty lines inside the text are kept, unlike in
    // ReadLayoutLines. After "a\n" start equals the size, so nothing more is added.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
