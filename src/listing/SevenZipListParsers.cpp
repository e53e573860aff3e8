/*
 * Reads the two listings of 7-Zip, the plain table and the technical "key = value" records, into
 * the same grid, state and totals. Each parser empties the grid when it is built, takes lines from
 * its splitter through FeedLine, writes a row as soon as an item is complete, and leaves the
 * summary, the folder index or sort and the result code to Finish, which must come last. Both cope
 * with an archive comment that imitates the listing: the plain parser keeps the rows between the
 * last two rulers, the technical one starts over at each further separator. The header notices are
 * shared by both.
 */
#include "listing/SevenZipListParsers.h"

#include "listing/ListingSort.h"

#include <algorithm>
#include <climits>

namespace listing {

namespace {

constexpr std::string_view kNewRecord = "new_record";

// Characters first to last of a line, counted from 1 and cut at its end.
std::string_view Columns(std::string_view line, size_t first, size_t last) {
    // Columns 21 to 25 of a full line are substr(20, 5); of a line of 23 characters they are the 3
    // that exist. A line that ends before the first column gives an empty view, which also keeps
    // substr from throwing.
    if (line.size() < first) return {};
    return line.substr(first - 1, std::min(last, line.size()) - (first - 1));
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
    size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

void ProgressStep(ListingState& state, const ListingOptions& options, int percent,
                  const char* step) {
    state.listingProgressPercent = percent;
    if (options.progressStep)
        options.progressStep(percent, options.texts.parsingArchiveContent + step);
}

void MarkEncrypted(ListingState& state, const ListingOptions& options) {
    state.encrypted = true;
    MarkListingEncrypted(state, options.texts);
}

int32_t ClampedCount(uint64_t count) {
    return count > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
}

} // namespace

// The key is returned untrimmed, because callers find the value at key.size() + 3.
std::string_view SplitKeyEquals(std::string_view line) {
    size_t equals = line.find(" = ");
    return equals == std::string_view::npos ? kNewRecord : line.substr(0, equals);
}

// A separator at index 12 leaves i at 13 and the count at 14. If it is missing or is the last
// line, i reaches the size and the result is -1.
int FindSltHeaderEnd(const std::vector<std::string_view>& lines, ListingState& state) {
    size_t i = 0;
    do {
        bool separator = i < lines.size() && lines[i] == kSevenZipRecordSeparator;
        ++i;
        if (separator) break;
    } while (i < lines.size());
    state.headerLineCount = ClampedCount(i + 1);
    return i < lines.size() ? 1 : -1;
}

void HeaderNotices::Line(std::string_view line, ListingState& state,
                         const ListingOptions& options) {
    // The line after a title is taken whatever it holds, and is then itself tested as a title, so
    // "ERRORS:" straight after "WARNINGS:" becomes the warning text and still opens the errors
    // block. pending_ points into the caller's state, so the same state must be passed until the
    // text has arrived.
    if (pending_) {
        *pending_ = std::string(title_) + "\n" + std::string(line);
        pending_ = nullptr;
        ShowListingErrors(state, options.texts);
    }
    if (line == "WARNINGS:") {
        pending_ = &state.ListingWarnings;
        title_ = "WARNINGS:";
    } else if (line == "ERRORS:") {
        pending_ = &state.ListingErrors;
        title_ = "ERRORS:";
    }
}

// Clearing pending_ makes a second call do nothing.
void HeaderNotices::Finish(ListingState& state, const ListingOptions& options) {
    if (pending_) ShowListingErrors(state, options.texts);
    pending_ = nullptr;
}

// ---- plain listing ----

void SevenZipArchiveHeader::Line(std::string_view line, ListingState& state,
                                 const ListingOptions& options) {
    if (commentSeen_) return;
    std::string_view key = SplitKeyEquals(line);
    if (key == "Comment") {
        commentSeen_ = true;
        return;
    }
    notices_.Line(line, state, options);
    if (key == kNewRecord) return;
    std::string_view value = line.substr(key.size() + 3);
    if (key == "Type") {
        type_ = value;
    } else if (key == "Method") {
        // The first method is the one shown, but every Method line up to the comment is searched
        // for AES, so a later encrypted block still marks the archive.
        if (method_.empty()) method_ = value;
        if (Contains(line, "AES")) MarkEncrypted(state, options);
    }
}

// With just one of the two known, it stands alone without the comma.
void SevenZipArchiveHeader::End(ListingState& state) const {
    if (type_.empty())
        state.ArchiveTypeAndMethod = method_;
    else
        state.ArchiveTypeAndMethod = method_.empty() ? type_ : type_ + ", " + method_;
}

// Works on the first "--" and the first ruler. With the ruler at index 20 of 100 lines the count
// is 21 and the result 1; with no ruler, or with the ruler as the last line, the count is clamped
// to the number of lines and the result is -1. The type and method text is emptied even then, so
// nothing of an earlier archive stays.
int ParseSevenZipHeader(const std::vector<std::string>& lines, ListingState& state,
                        const ListingOptions& options) {
    auto find = [&](std::string_view wanted) {
        size_t i = 0;
        while (i < lines.size() && lines[i] != wanted)
            ++i;
        return i;
    };
    size_t first = std::min(find("--") + 1, lines.size());
    size_t headerLines = find(kSevenZipRuler) + 1;
    if (headerLines > lines.size()) headerLines = lines.size();
    state.headerLineCount = ClampedCount(headerLines);
    int result = headerLines < lines.size() ? 1 : -1;
    state.ArchiveTypeAndMethod.clear();
    if (first < headerLines && result == 1) {
        SevenZipArchiveHeader header;
        // The range includes the ruler itself, as in the streaming parser, which passes it to the
        // header before acting on it.
        for (size_t k = first; k < headerLines; ++k)
            header.Line(lines[k], state, options);
        header.End(state);
        header.Finish(state, options);
    }
    return result;
}

// Sort keys are gathered only for modes that sort at the end; silent mode builds the folder index
// instead and reports progress in three steps.
SevenZipListParser::SevenZipListParser(ListingTables& tables, ListingState& state,
                                       const ListingOptions& options, ListingMode mode)
    : tables_(tables), state_(state), options_(options), mode_(mode) {
    tables_.StringGridList.Clear();
    tables_.SetFolderText(options_.texts.folder);
    state_.ArchiveTypeAndMethod.clear();
    state_.preScanEntryCount = 0;
    if (mode_ == ListingMode::Silent)
        ProgressStep(state_, options_, 25, " 1/3");
    else
        sortPreparation_.emplace(options_.sortColumn, state_);
}

// Phases only move forward: "--" leads from banner to header, and the first ruler leads to the
// items, even when no "--" came before it. Later rulers are handled within the items phase.
void SevenZipListParser::FeedLine(std::string_view line) {
    if (options_.processEvents && lineIndex_ > 0 && lineIndex_ % 16384 == 0)
        options_.processEvents();
    switch (phase_) {
    case Phase::Banner:
        if (line == "--") {
            phase_ = Phase::Header;
        } else if (line == kSevenZipRuler) {
            Ruler();
        }
        break;
    case Phase::Header:
        header_.Line(line, state_, options_);
        if (line == kSevenZipRuler) {
            header_.End(state_);
            Ruler();
        }
        break;
    case Phase::Items:
        if (line == kSevenZipRuler)
            Ruler();
        else
            ItemLine(line);
        break;
    }
    // Counted last, because Ruler needs lineIndex_ to be the index of the current line.
    ++lineIndex_;
}

void SevenZipListParser::Ruler() {
    size_t rows = tables_.StringGridList.RowCount();
    if (rulers_++ == 0) {
        rulerFound_ = true;
        phase_ = Phase::Items;
    } else {
        // The old span must be saved before the lines below overwrite its start and its opening
        // ruler.
        closedFirstRow_ = spanFirstRow_;
        closedEndRow_ = rows;
        closedOpeningIndex_ = openingRulerIndex_;
    }
    spanFirstRow_ = rows;
    openingRulerIndex_ = lineIndex_;
    rulerIndex_ = rulers_ == 1 ? lineIndex_ : closedOpeningIndex_;
}

// Drops the rows outside the last closed span. With a single ruler, as in output that was cut
// short, there is no closed span and all rows stay.
void SevenZipListParser::KeepLastSpan() {
    ListingGrid& list = tables_.StringGridList;
    // Usually the last span holds every row, and the lines after the closing ruler (the totals)
    // none.
    if (rulers_ < 2 || (closedFirstRow_ == 1 && closedEndRow_ == list.RowCount())) return;
    // Row 0 is not an item row, so items start at 1. A span from row 3 up to 8 holds 5 rows: they
    // are copied to 1 to 5 and the row count becomes 6. Copying upwards is right because each
    // source row lies below its target in the grid and is read before it is overwritten.
    size_t kept = closedEndRow_ - closedFirstRow_;
    if (closedFirstRow_ > 1)
        for (size_t i = 0; i < kept; ++i)
            list.CopyRowFrom(list, closedFirstRow_ + i, 1 + i);
    list.SetRowCount(kept + 1);
    // The totals were summed over the dropped rows too, so they are counted again from the rows
    // that remain.
    totals_ = ListingTotals();
    for (size_t row = 1; row < list.RowCount(); ++row) {
        ++(list.IsFolderRow(row) ? totals_.dirs : totals_.files);
        ListingTotals::AddSize(totals_.size, list.Cell(row, column::kSize));
        ListingTotals::AddSize(totals_.packed, list.Cell(row, column::kPacked));
    }
    sortPreparation_.reset(); // gathered for rows that moved: the sort makes its keys itself
}

// The fields are views into line, so they are used up within this call.
void SevenZipListParser::ItemLine(std::string_view line) {
    std::string_view attributes = Columns(line, 21, 25);
    // Lines without attributes are no items: they get no row.
    if (attributes.empty() || attributes == "     ") return;
    AddItem(PlainItem{Columns(line, 1, 19), attributes, WithoutLeadingBlanks(Columns(line, 27, 38)),
                      WithoutLeadingBlanks(Columns(line, 40, 51)), Columns(line, 54, line.size())});
}

// Does the same bookkeeping as FeedLine, so text lines and ready-made fields can be mixed. An item
// with blank attributes takes no row but still counts as a line, which keeps lineIndex_ and the
// result of Finish in step.
bool SevenZipListParser::FeedItem(const PlainItem& item) {
    if (phase_ != Phase::Items) return false;
    if (options_.processEvents && lineIndex_ > 0 && lineIndex_ % 16384 == 0)
        options_.processEvents();
    if (!item.attributes.empty() && item.attributes != "     ") AddItem(item);
    ++lineIndex_;
    return true;
}

// The attributes must not be empty, since their first character is read; both callers check that.
// "D...." is a folder, "....A" a file.
void SevenZipListParser::AddItem(const PlainItem& fields) {
    item_.Reset();
    item_.path = fields.path;
    MaskExtendedCharacters(item_.path, options_.nameEncoding);
    item_.hasPath = true;
    item_.folder = fields.attributes[0] == 'D';
    item_.attributes = fields.attributes;
    item_.size = fields.size;
    item_.packed = fields.packed;
    item_.modified = fields.modified;
    ListingGrid& list = tables_.StringGridList;
    size_t row = list.AppendRow();
    // ":" is an ordinary name character here: the name starts after the last folder separator.
    WriteItemRow(list, row, item_, RowStyle{false, mode_ == ListingMode::Silent}, state_, options_,
                 totals_);
    if (sortPreparation_) sortPreparation_->AddRow(list, row);
    ++(item_.folder ? totals_.dirs : totals_.files);
}

// The order matters: the splitter may still deliver the closing ruler, KeepLastSpan needs that
// ruler, and the index, the summary and the path list need the rows it leaves.
int SevenZipListParser::Finish() {
    splitter_.Finish([this](std::string_view line) { FeedLine(line); });
    header_.Finish(state_, options_);
    KeepLastSpan();
    size_t lines = lineIndex_;
    state_.headerLineCount = ClampedCount(rulerFound_ ? rulerIndex_ + 1 : lines);
    // With the ruler at index 20 and 33 lines in all, the header count is 21 and the result 1. If
    // the ruler is the last of 21 lines, 21 < 21 fails and the result is -1.
    int result = rulerFound_ && rulerIndex_ + 1 < lines ? 1 : -1;

    ListingGrid& list = tables_.StringGridList;
    if (mode_ == ListingMode::Silent) {
        ProgressStep(state_, options_, 50, " 2/3");
        BuildFolderIndex(tables_, state_, options_, totals_.dirs);
        ProgressStep(state_, options_, 65, " 3/3");
    } else if (list.RowCount() > 1) {
        // KeepLastSpan may have dropped the gathered keys, hence the null case.
        ResortList(list, options_.sortColumn, state_,
                   sortPreparation_ ? &*sortPreparation_ : nullptr);
    }
    state_.summaryText =
        state_.ArchiveTypeAndMethod.empty() ? std::string() : state_.ArchiveTypeAndMethod + " | ";
    state_.summaryText += MakeListingSummary(totals_, options_);
    state_.preScanEntryCount = ClampedCount(totals_.dirs + totals_.files);

    // The path list joins the listed items and the folders that the archive implies but does not
    // list, all held in the store of the item grid.
    if (mode_ == ListingMode::Silent) {
        ArchivePathList& paths = tables_.StringGridArchive;
        paths.Clear(list.SharedStore());
        const ListingGrid& omitted = tables_.StringGridAddressOmittedFolders;
        // Each grid counts its row 0, hence the 2: ten items and three omitted folders give 11 + 4
        // - 2 = 13.
        paths.Reserve(list.RowCount() + omitted.RowCount() - 2);
        for (size_t row = 1; row < list.RowCount(); ++row)
            paths.Append(list.Row(row).path);
        // A stored path can be passed on as it is only within one store; otherwise its text is
        // stored anew in the list's store.
        bool shared = omitted.SharedStore() == list.SharedStore();
        for (size_t row = 1; row < omitted.RowCount(); ++row)
            paths.Append(shared ? omitted.Row(row).path : list.Store().Store(omitted.Path(row)));
    }
    // Comes after the path list is built, so a change it makes to the rows does not reach the
    // paths.
    KeepOneItemRow(list);
    return result;
}

// ---- technical listing ----

SevenZipTechListParser::SevenZipTechListParser(ListingTables& tables, ListingState& state,
                                               const ListingOptions& options, ListingMode mode)
    : tables_(tables), state_(state), options_(options), mode_(mode) {
    tables_.StringGridList.Clear();
    tables_.SetFolderText(options_.texts.folder);
    state_.emptyListing = false;
    state_.modeLabel = options_.texts.searching;
    state_.summaryText = options_.texts.pleaseWait;
    if (mode_ != ListingMode::Silent) sortPreparation_.emplace(options_.sortColumn, state_);
}

// Once the records have begun, a further separator goes through RecordLine, which closes the open
// record before it starts over.
void SevenZipTechListParser::FeedLine(std::string_view line) {
    if (inRecords_) {
        RecordLine(line);
    } else if (line == kSevenZipRecordSeparator) {
        StartRecords();
    } else {
        HeaderLine(line);
    }
    ++lineIndex_;
}

void SevenZipTechListParser::HeaderLine(std::string_view line) {
    // The archive's properties follow "--"; their warnings and errors are shown as in the plain
    // listing.
    if (line == "--") afterHeaderMark_ = true;
    if (!afterHeaderMark_ || commentSeen_) return;
    if (SplitKeyEquals(line) == "Comment") {
        // The comment is printed raw and may hold lines that look like the archive's own
        // fields; 7z prints the type, warnings and errors before it, so nothing after it counts.
        commentSeen_ = true;
        return;
    }
    notices_.Line(line, state_, options_);
}

void SevenZipTechListParser::StartRecords() {
    if (inRecords_) {
        // A second separator: what came before it was the text of an archive comment.
        ListingGrid& list = tables_.StringGridList;
        list.Clear();
        totals_ = ListingTotals();
        folderRows_.clear();
        if (sortPreparation_) sortPreparation_.emplace(options_.sortColumn, state_);
        // The snapshots are restored but not taken again, so a third separator also returns to the
        // state before the first record.
        state_.encrypted = encryptedAtSeparator_;
        state_.archiveInformationText = informationAtSeparator_;
    } else {
        inRecords_ = true;
        encryptedAtSeparator_ = state_.encrypted;
        informationAtSeparator_ = state_.archiveInformationText;
    }
    // Follows the latest separator, so the header count in Finish includes a comment that held
    // earlier ones.
    separatorIndex_ = lineIndex_;
    item_.Reset();
}

// Collects one field per line in item_. A line without " = ", normally the empty one between
// records, ends the record. For "Size = 42" the " = " is at index 4 and the value starts at 7.
void SevenZipTechListParser::RecordLine(std::string_view line) {
    size_t equals = line.find(" = ");
    if (equals == std::string_view::npos) {
        EndRecord();
        if (line == kSevenZipRecordSeparator) StartRecords();
        if (options_.processEvents && lineIndex_ % 16384 == 0) options_.processEvents();
        return;
    }
    std::string_view key = line.substr(0, equals);
    std::string_view value = line.substr(equals + 3);
    // Reading the last character is valid because the line holds at least " = ". "Folder = +"
    // gives true, "Folder = -" false.
    bool plus = line.back() == '+';
    // Keys are sorted by length first, so a new key must go under the case of its exact length or
    // it is never matched.
    switch (key.size()) {
    case 3:
        if (key == "CRC") item_.hash = value;
        break;
    case 4:
        // Path clears the folder mark, so the Folder, Type and Attributes lines can only set it
        // when they come after Path. None of those three clears it again.
        if (key == "Path") {
            item_.path = value;
            MaskExtendedCharacters(item_.path, options_.nameEncoding);
            item_.hasPath = true;
            item_.folder = false;
        } else if (key == "Size") {
            item_.size = value;
        } else if (key == "Type") {
            if (value == "directory") item_.folder = true;
        }
        break;
    case 5:
        // CRC is taken whatever the hash holds, while SHA-1 and Checksum only fill an empty one:
        // after "CRC = " with no value, a SHA-1 line still supplies the hash.
        if (key == "SHA-1" && item_.hash.empty()) item_.hash = value;
        break;
    case 6:
        if (key == "Folder") {
            if (plus) item_.folder = true;
        } else if (key == "Method") {
            item_.method = value;
            if (Contains(line, "AES")) {
                item_.encrypted = true;
                MarkEncrypted(state_, options_);
            }
        }
        break;
    case 7:
        if (key == "Created")
            item_.created = value;
        else if (key == "Comment")
            item_.comment = value;
        break;
    case 8:
        if (key == "Modified")
            item_.modified = value;
        else if (key == "Accessed")
            item_.accessed = value;
        else if (key == "Checksum" && item_.hash.empty())
            item_.hash = value;
        break;
    case 9:
        if (key == "Encrypted" && plus) {
            item_.encrypted = true;
            MarkEncrypted(state_, options_);
        }
        break;
    case 10:
        if (key == "Attributes") {
            item_.attributes = value;
            if (Contains(value, "D")) item_.folder = true;
        }
        break;
    case 11:
        if (key == "Packed Size") item_.packed = value;
        break;
    default:
        break;
    }
}

// Writes the gathered record as a row and leaves item_ empty on every path out. Only folders are
// checked for repeats: the first one keeps its row, while files with the same path each get their
// own.
void SevenZipTechListParser::EndRecord() {
    // A record without a path (the archive's own details) takes no row.
    if (!item_.hasPath) {
        item_.Reset();
        return;
    }
    // A folder listed twice takes one row and counts once.
    if (item_.folder && folderRows_.count(item_.path)) {
        item_.Reset();
        return;
    }
    ListingGrid& list = tables_.StringGridList;
    size_t row = list.AppendRow();
    WriteItemRow(list, row, item_, RowStyle{false, false}, state_, options_, totals_);
    if (sortPreparation_) sortPreparation_->AddRow(list, row);
    if (item_.folder) {
        // The map's key is a view, so it is taken from the grid's path and not from item_, which
        // is reset below.
        folderRows_.emplace(list.Path(row), row);
        ++totals_.dirs;
    } else {
        ++totals_.files;
    }
    item_.Reset();
}

// Fills in size, packed size and hash of the listed folders from the folder contents grid, matched
// by path. It does nothing unless the folder sizes are ready and no omitted folders were found; a
// folder without a match keeps its cells.
void SevenZipTechListParser::CopyFolderTotals() {
    if (!state_.FolderSizesReady || state_.OmittedFoldersFound) return;
    const ListingGrid& content = tables_.StringGridAddressAllFoldersContent;
    if (content.RowCount() < 2 || folderRows_.empty()) return;
    std::unordered_map<std::string_view, size_t> contentRows;
    for (size_t row = 1; row < content.RowCount(); ++row)
        contentRows.emplace(content.Path(row), row);
    ListingGrid& list = tables_.StringGridList;
    for (const auto& [path, row] : folderRows_) {
        auto found = contentRows.find(path);
        if (found == contentRows.end()) continue;
        std::string size = content.Cell(found->second, column::kSize);
        std::string packed = content.Cell(found->second, column::kPacked);
        list.SetSizeText(row, column::kSize, size);
        list.SetSizeText(row, column::kPacked, packed);
        list.SetCell(row, column::kHash, content.Cell(found->second, column::kHash));
        // One folder level shows what lies below its folders; a flat listing already counted
        // every item, so adding the folders' contents there would count them twice.
        if (mode_ == ListingMode::Browse) {
            ListingTotals::AddSize(totals_.size, size);
            ListingTotals::AddSize(totals_.packed, packed);
        }
    }
}

int SevenZipTechListParser::Finish() {
    splitter_.Finish([this](std::string_view line) { FeedLine(line); });
    EndRecord();
    notices_.Finish(state_, options_);
    ListingGrid& list = tables_.StringGridList;
    size_t lines = lineIndex_;
    // Without a single line there is nothing to summarise or sort: the empty mark is set and the
    // rest is skipped.
    if (lines == 0) {
        state_.headerLineCount = 2;
        state_.emptyListing = true;
        KeepOneItemRow(list);
        return -1;
    }
    // A separator at index 12 of 40 lines gives a count of 14 and the result 1, the same as
    // FindSltHeaderEnd.
    state_.headerLineCount = ClampedCount(inRecords_ ? separatorIndex_ + 2 : lines + 1);
    int result = inRecords_ && separatorIndex_ + 1 < lines ? 1 : -1;

    if (mode_ == ListingMode::Silent) BuildFolderIndex(tables_, state_, options_, totals_.dirs);
    // Must run before the summary, which shows the totals it may raise, and before the sort, after
    // which the row numbers in folderRows_ no longer fit.
    CopyFolderTotals();
    state_.summaryText = MakeListingSummary(totals_, options_);
    state_.modeLabel = options_.texts.sorting;
    KeepOneItemRow(list);
    if (options_.processEvents) options_.processEvents();
    // Unlike the plain parser, this one never drops its sort preparation, only renews it, so
    // outside silent mode it is there to dereference.
    if (mode_ != ListingMode::Silent)
        ResortList(list, options_.sortColumn, state_, &*sortPreparation_);
    // Put in front last, so that a set of three volumes starts its summary with "3 " and the
    // volumes text.
    if (state_.ArchiveVolumeCount > 1)
        state_.summaryText = std::to_string(state_.ArchiveVolumeCount) + " " +
                             options_.texts.volumes + " | " + state_.summaryText;
    folderRows_.clear();
    return result;
}

int ParseSevenZipList(std::string_view output, ListingMode mode, ListingTables& tables,
                      ListingState& state, const ListingOptions& options) {
    SevenZipListParser parser(tables, state, options, mode);
    parser.Feed(output);
    return parser.Finish();
}

int ParseSevenZipTechList(std::string_view output, ListingMode mode, ListingTables& tables,
                          ListingState& state, const ListingOptions& options) {
    SevenZipTechListParser parser(tables, state, options, mode);
    parser.Feed(output);
    return parser.Finish();
}

} // namespace listing
