#pragma once

#include "listing/ListingGrid.h"

#include <string>
#include <string_view>

namespace browser {

// The saved listing: a text table of the listing's rows for a spreadsheet or an editor.
struct ListingExportFormat {
    std::string kind;      // "txt", "tsv" or "csv"
    std::string separator; // TAB for txt and tsv
};

// The format of a save command: txt and tsv always separate by TAB.
ListingExportFormat ListingExportFormatFor(const std::string& kind, const std::string& separator);

// One field as written: in csv quoted when it holds the separator, a quote, CR or LF (inner
// quotes doubled); in txt and tsv a TAB, CR or LF becomes a blank, so each line keeps its fields.
std::string ListingExportField(std::string_view text, const ListingExportFormat& format);

// The whole file: the UTF-8 byte-order mark, then per data row the columns name, type, size,
// packed, modified, created, accessed and method, each followed by the separator. No header.
std::string ListingExportText(const listing::ListingGrid& grid, const ListingExportFormat& format);

// The proposed file name: the window caption in the file browser, the archive's file name
// inside an archive; one trailing blank dropped, " | " turned into ", ", then "." + kind.
std::string ListingExportName(const std::string& caption, const std::string& kind);

} // namespace browser
