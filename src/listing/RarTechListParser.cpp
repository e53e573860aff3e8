/*
 * Turns the technical listing of the unrar tool into grid rows and listing state. Bytes pass
 * through the line splitter to FeedLine, which only counts the lines ahead of the details line and
 * hands the rest to RecordLine; there the fields gather in item_ until a line without a key makes
 * EndRecord write the row. The constructor empties the grid, Feed then takes the output piece by
 * piece, and Finish comes last to close the open record, make the summary and sort. Tables, state
 * and options are held by reference, so they must outlive the parser.
 */
#include "listing/RarTechListParser.h"

#include "listing/ListingSort.h"

#include <climits>

namespace listing {

namespace {

constexpr std::string_view kDetailsMark = "Details: RAR 5";

std::string_view TrimBlanksAndControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// A count above 2147483647 stops there instead of turning negative in the 32-bit field.
int32_t ClampedCount(uint64_t count) {
    return count > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
}

} // namespace

// For "  Size: 42" the ": " is at index 6, so position becomes 7, the key is "Size" and the value
// starts at position + 1 = 8. Zero can only mean that there is no ": ", since a line that begins
// with it gives 1.
std::string_view SplitKeyColon(std::string_view line, size_t& position) {
    size_t colon = line.find(": ");
    position = colon == std::string_view::npos ? 0 : colon + 1;
    return TrimBlanksAndControls(colon == std::string_view::npos ? std::string_view("new_record")
                                                                 : line.substr(0, colon));
}

// With the details line at index 4, i ends at 5 and the count is 6. When that line is missing or
// is the last one, i reaches the size and the result is -1.
int FindRarHeaderEnd(const std::vector<std::string_view>& lines, ListingState& state) {
    size_t i = 0;
    do {
        bool details = i < lines.size() && lines[i].starts_with(kDetailsMark);
        ++i;
        if (details) break;
    } while (i < lines.size());
    state.headerLineCount = ClampedCount(i + 1);
    return i < lines.size() ? 1 : -1;
}

RarTechListParser::RarTechListParser(ListingTables& tables, ListingState& state,
                                     const ListingOptions& options, ListingMode mode)
    : tables_(tables), state_(state), options_(options), mode_(mode) {
    tables_.StringGridList.Clear();
    tables_.SetFolderText(options_.texts.folder);
    state_.modeLabel = options_.texts.searching;
    state_.summaryText = options_.texts.pleaseWait;
    if (mode_ != ListingMode::Silent) sortPreparation_.emplace(options_.sortColumn, state_);
}

void RarTechListParser::FeedLine(std::string_view line) {
    if (!inRecords_ && line.starts_with(kDetailsMark)) {
        inRecords_ = true;
        detailsIndex_ = lineIndex_;
    }
    // The details line itself opens the first record, which has no name and takes no row.
    if (inRecords_) RecordLine(line);
    ++lineIndex_;
}

void RarTechListParser::RecordLine(std::string_view line) {
    size_t position = 0;
    std::string_view key = SplitKeyColon(line, position);
    // An empty line is the usual end of a record, but whatever line lacks a ": " ends it too.
    if (position == 0) {
        EndRecord();
        if (options_.processEvents) options_.processEvents();
        return;
    }
    std::string_view value = line.substr(position + 1);
    if (key == "Name") {
        item_.path = value;
        MaskExtendedCharacters(item_.path, options_.nameEncoding);
        item_.hasPath = true;
    } else if (key == "Type") {
        directoryType_ = value == "Directory";
    } else if (key == "Size") {
        item_.size = value;
    } else if (key == "Packed size") {
        item_.packed = value;
    } else if (key == "mtime") {
        item_.modified = value;
    } else if (key == "CRC32 MAC" || key == "CRC32") {
        item_.hash = value;
    } else if (key == "Attributes") {
        item_.attributes = value;
        // Windows attributes hold "D" for a folder; archives made on Unix show "drwxr-xr-x".
        folderAttributes_ = value.find('D') != std::string_view::npos || value.starts_with('d');
    } else if (key == "Flags") {
        if (value.find("encrypted") != std::string_view::npos) {
            item_.encrypted = true;
            state_.encrypted = true;
            MarkListingEncrypted(state_, options_.texts);
        }
    }
}

// The two folder marks meet only here, so the order of the Type and Attributes lines within a
// record does not matter. A record without a name, as after two empty lines in a row, is just
// reset.
void RarTechListParser::EndRecord() {
    if (item_.hasPath) {
        item_.folder = directoryType_ || folderAttributes_;
        ListingGrid& list = tables_.StringGridList;
        size_t row = list.AppendRow();
        // ":" is an ordinary name character here: the name starts after the last separator.
        WriteItemRow(list, row, item_, RowStyle{false, false}, state_, options_, totals_);
        if (sortPreparation_) sortPreparation_->AddRow(list, row);
        ++(item_.folder ? totals_.dirs : totals_.files);
    }
    item_.Reset();
    directoryType_ = false;
    folderAttributes_ = false;
}

int RarTechListParser::Finish() {
    // The splitter can still hand over a line here, so this goes before EndRecord, which writes a
    // last record that no empty line closed, and before lineIndex_ is read as the line total.
    splitter_.Finish([this](std::string_view line) { FeedLine(line); });
    EndRecord();
    size_t lines = lineIndex_;
    state_.headerLineCount = ClampedCount(inRecords_ ? detailsIndex_ + 2 : lines + 1);
    int result = inRecords_ && detailsIndex_ + 1 < lines ? 1 : -1;
    ListingGrid& list = tables_.StringGridList;
    state_.summaryText = MakeListingSummary(totals_, options_);
    state_.modeLabel = options_.texts.sorting;
    KeepOneItemRow(list);
    if (options_.processEvents) options_.processEvents();
    // The constructor fills sortPreparation_ under this same condition, which is what makes the
    // dereference valid.
    if (mode_ != ListingMode::Silent)
        ResortList(list, options_.sortColumn, state_, &*sortPreparation_);
    return result;
}

int ParseRarTechList(std::string_view output, ListingMode mode, ListingTables& tables,
                     ListingState& state, const ListingOptions& options) {
    RarTechListParser parser(tables, state, options, mode);
    parser.Feed(output);
    return parser.Finish();
}

} // namespace listing
