#pragma once

#include "listing/FolderIndex.h"
#include "listing/LineSplitter.h"
#include "listing/ListingRows.h"
#include "listing/ListingSort.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace listing {

// The key of a "key: value" line, trimmed of blanks and control characters, with the place of
// its ": " counted from 1 (0 and "new_record" when the line has none).
std::string_view SplitKeyColon(std::string_view line, size_t& position);

// Finds the line that begins with "Details: RAR 5": 1 and the header line count (its index + 2),
// or -1.
int FindRarHeaderEnd(const std::vector<std::string_view>& lines, ListingState& state);

// The technical listing of the unrar tool ("lt"): after the "Details: RAR 5" line, one record of
// "key: value" lines per item, records separated by empty lines.
class RarTechListParser {
public:
    RarTechListParser(ListingTables& tables, ListingState& state, const ListingOptions& options,
                      ListingMode mode);
    void Feed(std::string_view bytes) {
        splitter_.Feed(bytes, [this](std::string_view line) { FeedLine(line); });
    }
    void FeedLine(std::string_view line);
    // 1 when the details line was found before the last line, else -1.
    int Finish();

private:
    void RecordLine(std::string_view line);
    void EndRecord();

    ListingTables& tables_;
    ListingState& state_;
    const ListingOptions& options_;
    ListingMode mode_;
    LineSplitter splitter_;
    bool inRecords_ = false;
    size_t lineIndex_ = 0;
    size_t detailsIndex_ = 0;
    ItemFields item_;
    bool directoryType_ = false;
    bool folderAttributes_ = false;
    ListingTotals totals_;
    std::optional<SortPreparation> sortPreparation_; // for the sort after the listing
};

int ParseRarTechList(std::string_view output, ListingMode mode, ListingTables& tables,
                     ListingState& state, const ListingOptions& options);

} // namespace listing
