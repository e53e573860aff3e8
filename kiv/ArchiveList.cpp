/*
 * Builds the text of an archive listing as strings and prints nothing itself. The caller takes
 * ListHead once, then ListLine and CountListed with the same record and size for each entry, and
 * ListTail at the end. The counts live in a ListTotals that the caller owns. Ruler, heading and
 * ListLine share their column widths only by hand, so they must change together.
 */
#include "ArchiveList.h"

#include <cstdio>
#include <ctime>

namespace kiv {

namespace {

constexpr const char* kRuler = "------------------- - ------------  ------------------------\n";

std::string LocalTime(int64_t ns) {
    // A time before 1970 is shown as second 0.
    const time_t seconds = static_cast<time_t>(ns >= 0 ? ns / 1000000000 : 0);
    std::tm local{};
    char text[32] = {};
    if (!::localtime_r(&seconds, &local) ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return "                   ";
    // The blanks returned above are as wide as a date and time, so the later columns stay in
    // place.
    return text;
}

char KindLetter(EntryKind kind) {
    switch (kind) {
    case EntryKind::Folder:
        return 'D';
    case EntryKind::Link:
        return 'L';
    default:
        return '.';
    }
}

} // namespace

std::string ListHead(const std::string& archive, const ArchiveHeader& header, bool details) {
    std::string head = "Listing archive: " + archive + "\n";
    if (details) {
        head += "Encrypted = " + std::string(header.flags & 1 ? "+" : "-") + "\n";
        head += "Stream = " + header.streamWord + "\n";
        head += "Object check = " + header.objectCheck + "\n";
        head += "Volume check = " + header.volumeCheck + "\n";
        head += "Compression = " + std::to_string(header.compression) + "\n";
        head += "Volume size = " + std::to_string(header.volumeSize) + "\n";
    }
    head +=
        std::string("\nDate       Time     K         Size  ") + (details ? "Mode " : "") + "Name\n";
    return head + kRuler;
}

std::string ListLine(const EntryRecord& record, uint64_t size, bool details) {
    char sizeText[32] = {};
    // A size of more than 12 digits is not cut; it pushes the rest of the line right.
    std::snprintf(sizeText, sizeof sizeText, "%12llu", static_cast<unsigned long long>(size));
    std::string line =
        LocalTime(record.mtimeNs) + " " + KindLetter(record.kind) + " " + sizeText + "  ";
    if (details) {
        char mode[16] = {};
        // The mask keeps set-id and sticky bits, so 0104755 shows as 4755, although extraction
        // drops those bits.
        std::snprintf(mode, sizeof mode, "%04o ", static_cast<unsigned>(record.mode & 07777));
        line += mode;
    }
    line += record.path;
    if (record.kind == EntryKind::Link) line += " -> " + record.linkTarget;
    return line + "\n";
}

void CountListed(const EntryRecord& record, uint64_t size, ListTotals& totals) {
    if (record.kind == EntryKind::Folder)
        ++totals.folders;
    else if (record.kind == EntryKind::Link)
        ++totals.links;
    else
        ++totals.files;
    // RunUnkiv's entries pass 0 for folders and links, so this sums file data.
    totals.bytes += size;
}

std::string ListTail(const ListTotals& totals) {
    std::string tail = kRuler;
    tail += std::to_string(totals.files) + " files, " + std::to_string(totals.folders) + " folders";
    if (totals.links > 0) tail += ", " + std::to_string(totals.links) + " links";
    return tail + ", " + std::to_string(totals.bytes) + " bytes\n";
}

} // namespace kiv
