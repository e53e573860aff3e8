#pragma once

#include "ArchiveFormat.h"

#include <cstdint>
#include <string>

// The lines of "UNKIV archive target ... EXTRACT2LIST" (and EXTRACT2LISTV, with details): one
// line per entry, as the archive holds them, between a header and a summary, in the way 7-Zip
// lays out its own list.
namespace kiv {

struct ListTotals {
    uint64_t files = 0, folders = 0, links = 0, bytes = 0;
};

// The lines before the entries: the archive, and with details its header's words.
std::string ListHead(const std::string& archive, const ArchiveHeader& header, bool details);
// One entry: local date and time, kind (D folder, L link, . file), size, [mode,] path, and a
// link's target.
std::string ListLine(const EntryRecord& record, uint64_t size, bool details);
void CountListed(const EntryRecord& record, uint64_t size, ListTotals& totals);
// The ruler and the counts after the entries.
std::string ListTail(const ListTotals& totals);

} // namespace kiv
