#include "util/ToolErrorLines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {

constexpr size_t kLongestLine = 64 * 1024;

// 7-Zip's messages for an entry that did not come out whole; each is followed by " : " and the
// entry's name, for a link also by " : " and its target.
struct FailureKind {
    std::string_view message;
    bool linkTarget;
};
constexpr FailureKind kFailureKinds[] = {
    {"CRC Failed in encrypted file. Wrong password?", false},
    {"CRC Failed", false},
    {"Data Error in encrypted file. Wrong password?", false},
    {"Data Error", false},
    {"Unsupported Method", false},
    {"Unavailable data", false},
    {"Unexpected end of data", false},
    {"Headers Error", false},
    {"Wrong password", false},
    {"Dangerous link path was ignored", true},
};

std::string_view TrimFront(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// 7-Zip's progress: "42%", "42% 3 + a.txt", and "0M Scan /folder/" while it reads the drive.
bool IsProgressLine(std::string_view line) {
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (digits == 0) return false;
    const std::string_view rest = line.substr(digits);
    return rest.starts_with("%") || rest.starts_with("M Scan");
}

// The system's own words for an error number, as a tool that reports a failed write prints
// them ("No space left on device"); in English whatever the program's locale.
bool IsSystemErrorText(std::string_view text) {
    static const std::unordered_set<std::string_view> texts = [] {
        std::unordered_set<std::string_view> known;
        for (int number = 1; number < 256; ++number)
            if (const char* description = ::strerrordesc_np(number)) known.insert(description);
        return known;
    }();
    return texts.count(text) > 0;
}

// "/path/of/a.txt: No space left on device": the path of the file the tool could not write.
std::string_view FileOfSystemErrorLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    const size_t colon = line.rfind(": ");
    if (colon == std::string_view::npos || colon < 2 || line[0] != '/') return {};
    return IsSystemErrorText(line.substr(colon + 2)) ? line.substr(0, colon) : std::string_view();
}

// zpaq's list of the files it did not extract whole, under "Failed (extracted/total fragments,
// file):": "32/45 /out/dir/a.bin", the fragments it wrote of the file's, then the path it wrote.
// A file it wrote all of is never in that list.
std::string_view FileOfZpaqFailedLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    const auto number = [&line](uint64_t& value) {
        size_t digits = 0;
        value = 0;
        while (digits < line.size() && digits < 12 && line[digits] >= '0' && line[digits] <= '9')
            value = value * 10 + uint64_t(line[digits++] - '0');
        line.remove_prefix(digits);
        return digits > 0;
    };
    uint64_t extracted = 0, total = 0;
    if (!number(extracted) || line.empty() || line.front() != '/') return {};
    line.remove_prefix(1);
    if (!number(total) || extracted >= total || line.size() < 2 || line.front() != ' ') return {};
    return line.substr(1);
}

} // namespace

std::string FailedEntryOfToolLine(std::string_view line) {
    const size_t erased = line.find_last_of('\b');
    if (erased != std::string_view::npos) line = line.substr(erased + 1);
    line = TrimFront(line);
    constexpr std::string_view kError = "ERROR:";
    if (line.substr(0, kError.size()) == kError) line = TrimFront(line.substr(kError.size()));
    for (const FailureKind& kind : kFailureKinds) {
        const size_t size = kind.message.size();
        if (line.size() <= size + 3 || line.substr(0, size) != kind.message ||
            line.substr(size, 3) != " : ")
            continue;
        std::string_view name = line.substr(size + 3);
        while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
            name.remove_suffix(1);
        if (kind.linkTarget) {
            const size_t target = name.rfind(" : ");
            name = target == std::string_view::npos ? std::string_view() : name.substr(0, target);
        }
        return std::string(name);
    }
    if (const std::string_view file = FileOfSystemErrorLine(line); !file.empty())
        return std::string(file);
    return std::string(FileOfZpaqFailedLine(line));
}

std::string UnreadInputOfToolLine(std::string_view line) {
    constexpr std::string_view kErrno = " : errno=";
    const size_t at = line.find(kErrno);
    if (at == 0 || at == std::string_view::npos) return "";
    std::string_view rest = line.substr(at + kErrno.size());
    const size_t digits = rest.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string_view::npos || rest.substr(digits, 3) != " : ")
        return "";
    std::string_view reason = rest.substr(digits + 3);
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
        reason.remove_suffix(1);
    return std::string(line.substr(0, at)) + ": " + std::string(reason);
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
        if (!name.empty() && seen_.insert(name).second) names_.push_back(std::move(name));
    }
    line_.clear();
    overlong_ = false;
}

std::string ToolReportTail(std::string_view output, size_t maxLines) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= output.size(); ++i) {
        if (i < output.size() && output[i] != '\n' && output[i] != '\r' && output[i] != '\b')
            continue;
        std::string_view line = output.substr(start, i - start);
        start = i + 1;
        const std::string_view trimmed = TrimFront(line);
        if (trimmed.empty() || IsProgressLine(trimmed)) continue;
        lines.push_back(line);
    }
    const size_t first = lines.size() > maxLines ? lines.size() - maxLines : 0;
    std::string report;
    for (size_t i = first; i < lines.size(); ++i)
        report += (report.empty() ? "" : "\r\n") + std::string(lines[i]);
    return report;
}

namespace {

bool HoldsFolded(std::string_view text, std::string_view sign) {
    if (sign.size() > text.size()) return false;
    for (size_t at = 0; at + sign.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < sign.size()) {
            char c = text[at + i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != sign[i]) break;
            ++i;
        }
        if (i == sign.size()) return true;
    }
    return false;
}

} // namespace

// As 7-Zip, zstd, lzip, brotli, zpaq and kiv name damage. zpaq's listing of an archive cut after
// a data block ends "all OK" with only a note that the bytes do not add up; its extraction of one
// cut before its first whole version says the archive is not found.
constexpr std::string_view kDamageSigns[] = {"unexpected end",
                                             "premature end",
                                             "ends unexpectedly",
                                             "crc failed",
                                             "crc mismatch",
                                             "data error",
                                             "headers error",
                                             "corrupt",
                                             "decoding error",
                                             "decoder error",
                                             "doesn't match checksum",
                                             "bad magic",
                                             "is not archive",
                                             "cannot open the file as",
                                             "skipping block",
                                             "compressed bytes are in archive",
                                             "error: archive not found",
                                             "cut short",
                                             "damaged archive",
                                             "is damaged",
                                             "damaged entry"};

std::span<const std::string_view> DamageSigns() {
    return kDamageSigns;
}

ToolFailure ClassifyToolFailure(std::string_view words, std::string_view archive) {
    // The archive's own name says nothing ("corrupt.zip").
    std::string text(words);
    const size_t slash = archive.rfind('/');
    for (const std::string_view name :
         {archive,
          slash == std::string_view::npos ? std::string_view() : archive.substr(slash + 1)})
        if (!name.empty())
            for (size_t at; (at = text.find(name)) != std::string::npos;)
                text.erase(at, name.size());
    words = text;
    for (std::string_view sign :
         {"wrong password", "password incorrect", "encrypted file", "encrypted archive"})
        if (HoldsFolded(words, sign)) return ToolFailure::Password;
    for (std::string_view sign : kDamageSigns)
        if (HoldsFolded(words, sign)) return ToolFailure::Damage;
    return ToolFailure::Other;
}

std::string DiskFailureReason(std::string_view output) {
    static const int kDiskFailures[] = {ENOSPC, EDQUOT, EFBIG, EROFS, EIO};
    size_t start = 0;
    for (size_t i = 0; i <= output.size(); ++i) {
        if (i < output.size() && output[i] != '\n' && output[i] != '\r' && output[i] != '\b')
            continue;
        std::string_view line = output.substr(start, i - start);
        start = i + 1;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        for (const int number : kDiskFailures) {
            const std::string_view reason = ::strerrordesc_np(number);
            if (line.size() > reason.size() + 1 && line.ends_with(reason) &&
                line.substr(0, line.size() - reason.size()).ends_with(": "))
                return std::string(reason);
        }
    }
    return {};
}

namespace {

// zpaq's note on an archive whose block headers announce data its index does not account for
// ("Note: 200157 of 0 compressed bytes are in archive", where the cut file may be far shorter)
// in words that say what it means; other lines as they are.
std::string ReadableDamageLine(std::string_view line) {
    unsigned long long announced = 0, indexed = 0;
    char tail[64] = {};
    const std::string text(line);
    if (std::sscanf(text.c_str(), "Note: %llu of %llu compressed bytes are in %63[^\n]", &announced,
                    &indexed, tail) == 3 &&
        std::string_view(tail) == "archive")
        return "The archive announces " + std::to_string(announced) +
               " bytes of compressed data where its index accounts for " + std::to_string(indexed) +
               ": it is cut short or damaged";
    return text;
}

} // namespace

std::string DamageLines(std::string_view output, size_t maxLines, std::string_view archive) {
    // A self-extracting archive is opened as the archive it holds: the type 7-Zip tried first
    // (the program part, "[PE]") is no damage.
    const bool openedAsAnother = HoldsFolded(output, "the file is open as");
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= output.size(); ++i) {
        if (i < output.size() && output[i] != '\n' && output[i] != '\r' && output[i] != '\b')
            continue;
        const std::string_view line = TrimFront(output.substr(start, i - start));
        start = i + 1;
        if (line.empty()) continue;
        const ToolFailure failure = ClassifyToolFailure(line, archive);
        if (failure == ToolFailure::Password) return "";
        if (openedAsAnother && HoldsFolded(line, "cannot open the file as")) continue;
        if (failure == ToolFailure::Damage && lines.size() < maxLines &&
            std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(line);
    }
    std::string report;
    for (const std::string_view line : lines)
        report += (report.empty() ? "" : "\r\n") + ReadableDamageLine(line);
    return report;
}

int ExitCodeWithDamageWords(int exitCode, DamageWordsTool tool,
                            const std::vector<std::string_view>& lines) {
    if (tool == DamageWordsTool::Stream) {
        if (exitCode != 1) return exitCode;
        for (const std::string_view line : lines)
            if (ClassifyToolFailure(line) == ToolFailure::Damage) return 2;
        return exitCode;
    }
    if (exitCode != 0 || tool == DamageWordsTool::Other) return exitCode;
    bool inWarnings = false;
    for (std::string_view line : lines) {
        const size_t erased = line.find_last_of("\r\b");
        if (erased != std::string_view::npos) line.remove_prefix(erased + 1);
        line = TrimFront(line);
        if (tool == DamageWordsTool::Zpaq) {
            if (ClassifyToolFailure(line) == ToolFailure::Damage) return 2;
            continue;
        }
        if (line.empty()) {
            inWarnings = false;
        } else if (line == "WARNINGS:" || line == "WARNING:") {
            inWarnings = true;
        } else if (inWarnings && !HoldsFolded(line, "cannot open the file as") &&
                   ClassifyToolFailure(line) == ToolFailure::Damage) {
            // A run that ended well opened its archive: a type it could not open it as (the
            // program part of a self-extracting archive) is no fault of the archive.
            return 1;
        }
    }
    return exitCode;
}
