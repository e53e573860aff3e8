#pragma once

#include "listing/FolderIndex.h"
#include "listing/LineSplitter.h"
#include "listing/ListingRows.h"
#include "listing/ListingSort.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace listing {

// The ruler of the 7z plain listing, above and below the item lines.
inline constexpr std::string_view kSevenZipRuler =
    "------------------- ----- ------------ ------------  ------------------------";
// The line before the first record of the 7z technical listing.
inline constexpr std::string_view kSevenZipRecordSeparator = "----------";

// The fields of an item line of the 7z plain listing, as ItemLine cuts them out of it.
struct PlainItem {
    std::string_view modified;   // characters 1 to 19
    std::string_view attributes; // characters 21 to 25
    std::string_view size;       // characters 27 to 38, without leading blanks
    std::string_view packed;     // characters 40 to 51, without leading blanks
    std::string_view path;       // from character 54 on
};

// The key of a "key = value" line (the text before the first " = "), or "new_record".
std::string_view SplitKeyEquals(std::string_view line);

// Finds the separator of a technical listing: 1 and the header line count (its index + 2), or -1.
int FindSltHeaderEnd(const std::vector<std::string_view>& lines, ListingState& state);

// The "WARNINGS:" and "ERRORS:" blocks of an archive header: the title line and the line after
// it reach the listing state, and the window is told to show them.
class HeaderNotices {
public:
    void Line(std::string_view line, ListingState& state, const ListingOptions& options);
    // A title on the last line shows the errors all the same.
    void Finish(ListingState& state, const ListingOptions& options);

private:
    std::string* pending_ = nullptr;
    std::string_view title_;
};

// The archive header of the 7z plain listing, between "--" and the ruler: its type and first
// method ("7z, LZMA2:24"), an encryption method, and its warnings and errors.
class SevenZipArchiveHeader {
public:
    void Line(std::string_view line, ListingState& state, const ListingOptions& options);
    // Sets the type and method text once the ruler is reached.
    void End(ListingState& state) const;
    void Finish(ListingState& state, const ListingOptions& options) {
        notices_.Finish(state, options);
    }

private:
    HeaderNotices notices_;
    // The archive comment, printed raw, comes after the archive's own fields: what follows it
    // is not read as fields.
    bool commentSeen_ = false;
    std::string type_;
    std::string method_;
};

// The header finder of the plain listing on a whole output: 1 and the header line count (the
// ruler's index + 1) and the header's fields, or -1 when there is no ruler with lines after it.
int ParseSevenZipHeader(const std::vector<std::string>& lines, ListingState& state,
                        const ListingOptions& options);

// The 7z plain listing ("l"), read line by line while the tool writes it: the archive header
// with its type, method, warnings and errors, then one row per item line between the rulers.
// Finish builds the folder index (mode silent), the summary and the order.
class SevenZipListParser {
public:
    SevenZipListParser(ListingTables& tables, ListingState& state, const ListingOptions& options,
                       ListingMode mode);
    void Feed(std::string_view bytes) {
        splitter_.Feed(bytes, [this](std::string_view line) { FeedLine(line); });
    }
    void FeedLine(std::string_view line);
    // An item line given by its fields instead of its text, which spares the caller laying the
    // line out and this parser cutting it up again. Only between the rulers: false (and nothing
    // done) before the first ruler.
    bool FeedItem(const PlainItem& item);
    // 1 when the ruler was found with lines after it, else -1 (the header finder's result).
    int Finish();

private:
    enum class Phase {
        Banner,
        Header,
        Items
    };
    void ItemLine(std::string_view line);
    void AddItem(const PlainItem& item);
    void Ruler();
    void KeepLastSpan();

    ListingTables& tables_;
    ListingState& state_;
    const ListingOptions& options_;
    ListingMode mode_;
    LineSplitter splitter_;
    Phase phase_ = Phase::Banner;
    size_t lineIndex_ = 0;
    size_t rulerIndex_ = 0;
    bool rulerFound_ = false;
    // An archive comment is printed inside the header and may hold rulers and item lines of its
    // own: the items are those between the last two rulers. Rows since each ruler are kept
    // until the next one shows which span that was.
    size_t rulers_ = 0;
    size_t spanFirstRow_ = 1; // the first row after the last ruler
    size_t openingRulerIndex_ = 0;
    size_t closedFirstRow_ = 1; // the rows between the last two rulers
    size_t closedEndRow_ = 1;
    size_t closedOpeningIndex_ = 0;
    SevenZipArchiveHeader header_;
    ItemFields item_;
    ListingTotals totals_;
    std::optional<SortPreparation> sortPreparation_; // for the sort after the listing
};

// The 7z technical listing ("-slt"): one record of "key = value" lines per item.
class SevenZipTechListParser {
public:
    SevenZipTechListParser(ListingTables& tables, ListingState& state,
                           const ListingOptions& options, ListingMode mode);
    void Feed(std::string_view bytes) {
        splitter_.Feed(bytes, [this](std::string_view line) { FeedLine(line); });
    }
    void FeedLine(std::string_view line);
    // 1 when the separator was found before the last line, else -1.
    int Finish();

private:
    void HeaderLine(std::string_view line);
    void RecordLine(std::string_view line);
    void EndRecord();
    void StartRecords();
    void CopyFolderTotals();

    ListingTables& tables_;
    ListingState& state_;
    const ListingOptions& options_;
    ListingMode mode_;
    LineSplitter splitter_;
    bool inRecords_ = false;
    bool afterHeaderMark_ = false;
    bool commentSeen_ = false; // what follows the archive comment is not read as fields
    size_t lineIndex_ = 0;
    size_t separatorIndex_ = 0;
    // The encrypted mark as it stood when the records began: an archive comment may hold a
    // separator and records of its own, which the real separator after them throws away.
    bool encryptedAtSeparator_ = false;
    std::string informationAtSeparator_;
    HeaderNotices notices_;
    ItemFields item_;
    ListingTotals totals_;
    std::optional<SortPreparation> sortPreparation_; // for the sort after the listing
    // Folder paths already given a row: a folder listed twice takes one row.
    std::unordered_map<std::string_view, size_t> folderRows_;
};

// Whole outputs, as the runner hands them over once the tool has ended.
int ParseSevenZipList(std::string_view output, ListingMode mode, ListingTables& tables,
                      ListingState& state, const ListingOptions& options);
int ParseSevenZipTechList(std::string_view output, ListingMode mode, ListingTables& tables,
                          ListingState& state, const ListingOptions& options);

} // namespace listing
