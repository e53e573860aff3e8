/*
 * Turns the data rows of a listing grid into delimited text and proposes a name for the saved
 * file. A format pairs a kind with its separator; the text builder passes each cell through the
 * field writer, which blanks or quotes whatever would break a row. Nothing here writes to disk.
 */
#include "browser/ListingExport.h"

namespace browser {

ListingExportFormat ListingExportFormatFor(const std::string& kind, const std::string& separator) {
    if (kind == "txt" || kind == "tsv") return {kind, "\t"};
    return {kind, separator};
}

std::string ListingExportField(std::string_view text, const ListingExportFormat& format) {
    if (format.kind != "csv") {
        std::string out(text);
        for (char& c : out)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        return out;
    }
    // An empty separator is left out of the search because find would report it at position 0 of
    // every text and so quote every field.
    const bool quote = text.find_first_of("\"\r\n") != std::string_view::npos ||
                       (!format.separator.empty() && text.find(format.separator) != text.npos);
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        // With the doubling, the text a "b" is written as "a ""b""".
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string ListingExportText(const listing::ListingGrid& grid, const ListingExportFormat& format) {
    std::string out = "\xEF\xBB\xBF";
    // Row 0 is the header, so a grid without data rows yields the byte-order mark alone.
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        for (int column = 1; column <= 8; ++column) {
            out += ListingExportField(grid.Cell(row, column), format);
            out += format.separator;
        }
        out += '\n';
    }
    return out;
}

std::string ListingExportName(const std::string& caption, const std::string& kind) {
    std::string name = caption;
    if (!name.empty() && name.back() == ' ') name.pop_back();
    // Resuming at + 2 steps over the ", " just written: "a | b | c" becomes "a, b, c".
    for (size_t at = name.find(" | "); at != std::string::npos; at = name.find(" | ", at + 2))
        name.replace(at, 3, ", ");
    return name + "." + kind;
}

} // namespace browser
