/*
 * Parses the text output of archive tools into rows of the listing grid, by fixed character
 * positions or by marker texts around the numbers. The public readers share one course: cut the
 * grid back to row 0, fill one ItemFields per item and append it through AddRow, sum into
 * ReaderCounts, then let FinishRows sort and select, and at the end write the summary into the
 * state. Rows must be complete before FinishRows, since sorting moves them.
 */
#include "listing/ToolListReaders.h"

#include "listing/ListingRows.h"
#include "listing/ListingSort.h"
#include "listing/SortKeys.h"
#include "util/SizeFormatting.h"

namespace listing {

namespace {

std::string_view TrimLeadingBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string WithoutChars(std::string_view text, std::string_view remove) {
    std::string out;
    for (char c : text)
        if (remove.find(c) == std::string_view::npos) out += c;
    return out;
}

void RemoveOneTrailingSlash(std::string& path) {
    if (!path.empty() && path.back() == '/') path.pop_back();
}

size_t AddRow(ListingGrid& grid, const ItemFields& item, const ListingState& state,
              const ListingOptions& options) {
    // The totals the row writer gathers are dropped, because the readers keep their own sums in
    // ReaderCounts.
    ListingTotals ignored;
    size_t row = grid.AppendRow();
    WriteItemRow(grid, row, item, RowStyle{}, state, options, ignored);
    return row;
}

// Sort by the saved column and select the first row; an empty listing keeps one empty row.
void FinishRows(ListingGrid& grid, const ListingState& state, const ListingOptions& options,
                bool sortWhenEmpty) {
    // Row 0 holds no item: the readers set the row count to 1 before they append, so fewer than 2
    // rows means nothing was read.
    if (grid.RowCount() < 2) {
        KeepOneItemRow(grid);
        // The ARC reader stops here when it has no items; the zpaq and unace readers go on and
        // sort even then.
        if (!sortWhenEmpty) return;
    }
    ResortList(grid, options.sortColumn, state);
    // The path test keeps the placeholder row of an empty listing from being selected.
    if (grid.RowCount() > 1 && !grid.Path(1).empty()) grid.SetCell(1, column::kSelection, "1");
}

// Takes the fields from fixed places, counted from 1: time 3 to 21, size 23 to 34, attributes 36
// to 41, path from 42 on. Lines that do not start with "-" are passed over.
void ReadPlainZpaq(const std::vector<std::string>& lines, ListingGrid& grid,
                   const ListingState& state, const ListingOptions& options, ReaderCounts& counts) {
    ItemFields item;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty() || line[0] != '-') continue;
        item.Reset();
        item.hasPath = true;
        item.path = std::string(Characters(line, 42));
        // zpaq prints a line break of a name as it is: the lines up to the next item belong to
        // the name, which is listed whole; after the last item, those up to the blank line before
        // the totals.
        size_t next = i + 1;
        while (next < lines.size() && lines[next].rfind("- ", 0) != 0)
            ++next;
        if (next == lines.size()) {
            size_t blank = lines.size();
            while (blank > i + 1 && !lines[blank - 1].empty())
                --blank;
            next = blank > i + 1 ? blank - 1 : i + 1;
        }
        for (size_t k = i + 1; k < next; ++k)
            item.path += '\n' + lines[k];
        // The loop's own ++i then lands on next, so joined lines are not looked at as items.
        i = next - 1;
        std::string_view attributes = Characters(line, 36, 41);
        item.modified = std::string(Characters(line, 3, 21));
        item.attributes = std::string(attributes);
        // Right-aligned in its field; the number itself is the size.
        item.size = std::string(TrimLeadingBlanks(Characters(line, 23, 34)));
        item.folder = attributes == "D     " || (!attributes.empty() && attributes[0] == 'd') ||
                      (!item.path.empty() && item.path.back() == '/');
        if (item.folder) {
            RemoveOneTrailingSlash(item.path);
            // Emptied ahead of AddSize below, so the total never sees the figure printed for a
            // folder.
            item.size.clear();
            ++counts.folders;
        }
        ListingTotals::AddSize(counts.size, item.size);
        AddRow(grid, item, state, options);
        ++counts.items;
    }
}

// Skips everything up to the ruler of dashes, takes the column layout from that ruler, and reads
// items until the first empty line.
void ReadZpaqfranz(const std::vector<std::string>& lines, ListingGrid& grid,
                   const ListingState& state, const ListingOptions& options, ReaderCounts& counts) {
    enum {
        Before,
        Body
    } phase = Before;
    size_t n = 10;
    ItemFields item;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (phase == Before) {
            if (Characters(line, 1, 10) == "----------") {
                phase = Body;
                size_t at = line.find("- ----- -----");
                // n is the character at which the path starts, and the size and attribute fields
                // are placed back from it. A marker found at offset 30 gives n = 41: size in 23 to
                // 32, attributes in 33 to 37. Without the marker n is 10, and the size range 23 to
                // 1 is empty.
                n = (at == std::string_view::npos ? 0 : at + 1) + 10;
            }
            continue;
        }
        if (line.empty()) break;
        item.Reset();
        item.hasPath = true;
        item.path = std::string(Characters(line, n));
        // Dots and blanks are taken out so that plain digits remain: " 1.234.567" becomes
        // "1234567".
        item.size = n > 9 ? WithoutChars(Characters(line, 23, n - 9), ". ") : std::string();
        std::string_view attributes = n > 8 ? Characters(line, n - 8, n - 4) : std::string_view();
        item.modified = std::string(Characters(line, 1, 19));
        if (attributes == "  dir") {
            item.folder = true;
            RemoveOneTrailingSlash(item.path);
            item.size.clear();
            ++counts.folders;
        }
        ListingTotals::AddSize(counts.size, item.size);
        AddRow(grid, item, state, options);
        ++counts.items;
    }
}

// A missing start marker gives an empty text, while a missing end marker gives everything after
// the start.
std::string_view Between(std::string_view text, std::string_view after, std::string_view before) {
    size_t start = text.find(after);
    if (start == std::string_view::npos) return {};
    start += after.size();
    size_t end = text.find(before, start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

} // namespace

std::string_view Characters(std::string_view line, size_t first, size_t last) {
    // A line too short for a field gives an empty field; without this test substr would throw for
    // a start beyond the end. Characters("abcdef", 2, 4) is "bcd".
    if (first < 1 || first > line.size() || last < first) return {};
    size_t count = last == std::string::npos ? std::string_view::npos : last - first + 1;
    return line.substr(first - 1, count);
}

ReaderCounts ReadZpaqListing(const std::vector<std::string>& lines, ListingGrid& grid,
                             ListingState& state, const ListingOptions& options,
                             const OtherListingTexts& texts) {
    // Rows of an earlier listing go, while row 0 stays.
    grid.SetRowCount(1);
    ReaderCounts counts;
    bool franz = !lines.empty() && Characters(lines[0], 1, 9) == "zpaqfranz";
    if (franz)
        ReadZpaqfranz(lines, grid, state, options, counts);
    else
        ReadPlainZpaq(lines, grid, state, options, counts);
    FinishRows(grid, state, options, true);
    // The two zpaq parsers count items and folders, and the files are what is left.
    counts.files = counts.items - counts.folders;
    SetListingSummary(state, options, texts, counts.folders, counts.files, counts.size, 0);
    return counts;
}

ReaderCounts ReadUnaceListing(const std::vector<std::string>& lines, ListingGrid& grid,
                              ListingState& state, const ListingOptions& options,
                              const OtherListingTexts& texts) {
    grid.SetRowCount(1);
    ReaderCounts counts;
    ItemFields item;
    // Lines 4 to n - 2 are items; a listing shorter than header and trailer has none.
    for (size_t i = 3; lines.size() >= 5 && i + 2 < lines.size(); ++i) {
        std::string_view t = Characters(lines[i], 9);
        item.Reset();
        item.hasPath = true;
        size_t open = t.find("  (");
        // When "  (" is not found, open is npos and the whole text becomes the path.
        item.path = std::string(t.substr(0, open));
        // From "a.txt  (123 byte uncompressed, 45 byte compressed)" the size is "123" and the
        // packed size "45".
        item.size = std::string(Between(t, "  (", " byte uncompressed, "));
        item.packed = std::string(Between(t, " byte uncompressed, ", " byte compressed)"));
        ListingTotals::AddSize(counts.size, item.size);
        ListingTotals::AddSize(counts.packed, item.packed);
        std::string_view name = NamePartOf(item.path, false);
        // A folder is told by name and size alone: "docs" with size "0" is one, "a.txt" with size
        // "0" is a file.
        item.folder = ExtensionOf(name).empty() && item.size == "0";
        if (item.folder)
            ++counts.folders;
        else
            ++counts.files;
        size_t row = AddRow(grid, item, state, options);
        if (item.folder) grid.SetSizeText(row, column::kSize, item.size); // a folder keeps "0"
        ++counts.items;
    }
    FinishRows(grid, state, options, true);
    SetListingSummary(state, options, texts, counts.folders, counts.files, counts.size,
                      counts.packed);
    return counts;
}

ReaderCounts ReadUnarcListing(const std::vector<std::string>& lines, ListingGrid& grid,
                              ListingState& state, const ListingOptions& options,
                              const OtherListingTexts& texts, uint64_t archiveSize) {
    grid.SetRowCount(1);
    ReaderCounts counts;
    if (lines.size() < 5) {
        state.encrypted = true;
        MarkListingEncrypted(state, options.texts);
    } else {
        size_t header = lines[3].rfind('A', 0) == 0 ? 4 : 2;
        ItemFields item;
        // Lines header + 2 to n - 4 (counted from 1) are items.
        for (size_t number = header + 2; number + 4 <= lines.size(); ++number) {
            std::string_view line = lines[number - 1];
            // The encrypted mark sticks: from the first line with "*" at character 69, that item
            // and those after it are marked encrypted, and the state is marked once.
            if (Characters(line, 69, 69) == "*" && !state.encrypted) {
                state.encrypted = true;
                MarkListingEncrypted(state, options.texts);
            }
            item.Reset();
            item.hasPath = true;
            item.path = RepairUtf8(Characters(line, 70));
            MaskExtendedCharacters(item.path, options.nameEncoding);
            item.encrypted = state.encrypted;
            item.folder = Characters(line, 22, 22) == "D";
            item.size = std::string(TrimLeadingBlanks(Characters(line, 29, 43)));
            item.packed = std::string(TrimLeadingBlanks(Characters(line, 45, 59)));
            item.modified = std::string(Characters(line, 1, 19));
            item.attributes = std::string(Characters(line, 21, 27));
            item.hash = std::string(Characters(line, 61, 68));
            if (item.folder)
                ++counts.folders;
            else
                ++counts.files;
            // Both sums depend on a readable size, so the packed total covers the same items as
            // the unpacked one and the ratio below compares like with like.
            if (DecimalValue(item.size)) {
                ListingTotals::AddSize(counts.size, item.size);
                ListingTotals::AddSize(counts.packed, item.packed);
            }
            AddRow(grid, item, state, options);
            ++counts.items;
        }
    }
    FinishRows(grid, state, options, false);
    // With fewer than five lines the placeholder row goes too, which leaves row 0 alone.
    if (counts.items == 0 && lines.size() < 5) grid.SetRowCount(1);
    if (counts.packed == 0) counts.packed = archiveSize;
    state.modeLabel = texts.flatView;
    if (counts.items == 0) {
        state.summaryText = texts.noMatch + texts.possibleSolutions;
    } else {
        std::string summary = std::to_string(counts.folders) + " " + options.texts.dirs + " " +
                              std::to_string(counts.files) + " " + options.texts.files + " " +
                              FormatByteSize(std::to_string(counts.size), options.byteUnit) +
                              " > " +
                              FormatByteSize(std::to_string(counts.packed), options.byteUnit);
        // The product is formed in 128 bits, since packed * 100 passes 64 bits from about 1.8e17
        // bytes on. 50 packed of 200 gives 25; a size of 0 gives 0, which the range test below
        // keeps out of the summary.
        uint64_t ratio =
            counts.size == 0
                ? 0
                : uint64_t(static_cast<unsigned __int128>(counts.packed) * 100 / counts.size);
        if (ratio >= 2 && ratio <= 199) summary += " (" + std::to_string(ratio) + "%)";
        state.summaryText = summary;
    }
    return counts;
}

} // namespace listing
