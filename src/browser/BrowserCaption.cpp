/*
 * Composes the texts around the file list from values handed in, plus the colour list of the
 * address and search bars. Nothing is stored between calls, so the caller has to ask again when an
 * input changes. SelectionSummary walks the grid's row records and passes its totals to
 * FolderSummary, which also serves a whole folder; sizes go through FormatByteSize in the caller's
 * unit mode.
 */
#include "browser/BrowserCaption.h"

#include "listing/SortKeys.h"
#include "util/SizeFormatting.h"

#include <optional>

namespace browser {

namespace column = listing::column;

std::string LocationCaption(const CaptionInputs& in, const BrowserTexts& texts) {
    std::string s = in.location;
    // "/home/docs/" loses its final "/" and is cut to "docs". The root "/" is kept by both length
    // tests, which would otherwise leave an empty caption.
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    const size_t slash = s.rfind('/');
    if (slash != std::string::npos && slash + 1 < s.size()) s = s.substr(slash + 1);
    if (in.modeLabel == texts.flatView) s += " | " + texts.flatShowAll;

    std::string detail;
    if (!in.listingNotice.empty()) {
        if (in.listingNotice == texts.noMatch + texts.noMatchHelp)
            detail = "| " + in.listingNotice;
        else if (in.archiveEncrypted)
            detail = "(" + texts.encrypted + ") | " + in.listingNotice;
        else
            detail = "| " + in.listingNotice;
    }
    // The archive tag goes in front of whatever the notice produced: tag ".zip/ZIP" and notice "N"
    // give "| .zip/ZIP | N", or "| .zip/ZIP (encrypted) | N" when the encrypted text was added
    // above.
    if (in.backendKey != "FILEBROWSER" && !in.archiveTypeTag.empty())
        detail = "| " + in.archiveTypeTag + (detail.empty() ? "" : " " + detail);
    // No blank after the last part: the desktop joins its own " — Tessaro" to the title.
    return detail.empty() ? s : s + " " + detail;
}

std::string FolderSummary(uint64_t dirs, uint64_t files, uint64_t size, int unitMode,
                          const BrowserTexts& texts) {
    return std::to_string(dirs) + " " + texts.dirs + " " + std::to_string(files) + " " +
           texts.files + " " + FormatByteSize(std::to_string(size), unitMode);
}

std::string SelectionSummary(const listing::ListingGrid& grid, bool computerView, int unitMode,
                             const BrowserTexts& texts) {
    uint64_t dirs = 0, files = 0, size = 0, packed = 0;
    if (!computerView) {
        using listing::ListingRow;
        // Row 0 is the header, so the data starts at row 1.
        for (size_t row = 1; row < grid.RowCount(); ++row) {
            // Marks are read from the record: a million rows are summed at every click.
            const ListingRow& record = grid.Row(row);
            // The mark is a two-bit field in the row's flags, and the value 2 is the one counted
            // as selected. Rows without a name are left out even when marked.
            const uint32_t mark = (record.flags >> ListingRow::kSelectionShift) & 3u;
            if (mark != 2 || grid.NamePart(row).empty()) continue;
            if (record.Has(ListingRow::kFolder))
                ++dirs;
            else
                ++files;
            const auto sizeState = record.SizeStateOf(ListingRow::kSizeShift);
            // The row is already counted as a folder or file here; only its bytes are left out.
            // Leaving the loop early also skips its packed size, so packed bytes are added only
            // for rows with a usable size.
            if (sizeState == ListingRow::kSizeEmpty) continue;
            // The number kept in the record is used directly; the cell text is parsed only when
            // the size is held as text.
            const auto sizeValue = sizeState == ListingRow::kSizeNumber
                                       ? std::optional<uint64_t>(record.size)
                                       : listing::DecimalValue(grid.Cell(row, column::kSize));
            if (!sizeValue) continue; // a size that is no number ends this row's additions
            size += *sizeValue;
            const auto packedState = record.SizeStateOf(ListingRow::kPackedShift);
            if (packedState == ListingRow::kSizeNumber)
                packed += record.packed;
            else if (packedState == ListingRow::kSizeText)
                if (const auto value = listing::DecimalValue(grid.Cell(row, column::kPacked)))
                    packed += *value;
        }
    }
    if (dirs == 0 && files == 0) return {};
    std::string text = texts.selected + " " + FolderSummary(dirs, files, size, unitMode, texts);
    if (packed != 0) text += " > " + FormatByteSize(std::to_string(packed), unitMode);
    // Whole percent, rounded down: 50 packed of 200 gives 25. Testing size first avoids a division
    // by zero.
    const uint64_t ratio = size != 0 ? packed * 100 / size : 0;
    // Above 100 the percentage is dropped, as when packing made the data larger; the packed size
    // itself still appears.
    if (ratio < 101 && packed != 0) text += " (" + std::to_string(ratio) + "%)";
    return text;
}

MachineTexts ComposeMachineTexts(const platform::MemoryStatus& memory, long processors,
                                 int unitMode, const BrowserTexts& texts) {
    auto bytes = [unitMode](uint64_t value) {
        return FormatByteSize(std::to_string(value), unitMode);
    };
    // The blank and the brackets belong to the result, so a total of 0 leaves no stray characters
    // behind. The division rounds down: 9 free of 16 gives " (56%)".
    auto percent = [](uint64_t available, uint64_t total) {
        return total == 0 ? std::string() : " (" + std::to_string(available * 100 / total) + "%)";
    };
    MachineTexts out;
    out.cpu = (processors > 0 ? std::to_string(processors) : std::string()) + " CPU";
    out.ram = bytes(memory.totalPhysical) + " RAM, " + bytes(memory.availablePhysical) + " " +
              texts.free + percent(memory.availablePhysical, memory.totalPhysical);
    out.memory = bytes(memory.totalPageFile) + " " + texts.totalMemory + " " +
                 bytes(memory.availablePageFile) + " " + texts.free +
                 percent(memory.availablePageFile, memory.totalPageFile);
    return out;
}

// Returns pairs of control name and colour in the order they are added; the names must match the
// controls exactly for the caller to find them.
std::vector<std::pair<std::string, uint32_t>> AddressBarColoring(uint32_t barColor,
                                                                 uint32_t listBarColor,
                                                                 uint32_t idleColor,
                                                                 int addressBarShape) {
    std::vector<std::pair<std::string, uint32_t>> colours;
    const auto add = [&colours](const std::string& name, uint32_t colour) {
        colours.emplace_back(name, colour);
    };
    // Both bounds are included: stem "PanelAddress" with 0 and 7 gives eight names,
    // "PanelAddress0" to "PanelAddress7".
    const auto addNumbered = [&add](const std::string& stem, int first, int last, uint32_t colour) {
        for (int i = first; i <= last; ++i)
            add(stem + std::to_string(i), colour);
    };
    for (const char* name : {"PanelAddress", "ShapeListBar", "PanelClickAddress", "EditOpenIn",
                             "EditOpenInInteractive", "PanelListRoot"})
        add(name, barColor);
    const uint32_t search = addressBarShape == 1 ? listBarColor : barColor;
    for (const char* name : {"PanelListSearch", "PanelSearch", "EditUn7zaFilter",
                             "EditUn7zaFilterInteractive", "PanelListResetSearch"})
        add(name, search);
    addNumbered("PanelAddress", 0, 7, barColor);
    add("PanelAdArchive4", barColor);
    // Number 4 is added separately above because it takes the bar colour whatever the shape; only
    // 0 to 3 depend on it.
    addNumbered("PanelAdArchive", 0, 3, addressBarShape > 0 ? barColor : idleColor);
    addNumbered("PanelLCA", 1, 8, barColor);
    addNumbered("PanelLCAa", 1, 4, barColor);
    return colours;
}

} // namespace browser
