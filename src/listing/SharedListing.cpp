/*
 * Turns the byte stream of one technical 7z listing into three results in a single pass. The sink
 * cuts the stream into lines and hands each to the encryption verdict, the top-level view and the
 * plain-text converter, in that order. The converter gathers a record's fields until a line
 * without " = " closes it, then offers the item to the pre-scan parser as fields or lays it out as
 * text for that same parser. The sink's byte and line counters treat both routes alike, so the cap
 * falls at the same place.
 */
#include "listing/SharedListing.h"

#include <algorithm>
#include <cstring>

namespace listing {

namespace {

constexpr std::string_view kPlainTitle =
    "   Date      Time    Attr         Size   Compressed  Name";

// A value wider than its column is written whole and pushes the rest of the line to the right;
// "1234" in a width of 12 gets 8 blanks before it.
void AppendRightAligned(std::string& out, std::string_view value, size_t width) {
    if (value.size() < width) out.append(width - value.size(), ' ');
    out.append(value);
}

bool Holds(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

} // namespace

// ---- the plain listing

void TechToPlainText::Line(std::string_view line, size_t equals, std::string& out) {
    if (finished_) return;
    if (!inRecords_) {
        if (line == kSevenZipRecordSeparator) {
            inRecords_ = true;
            out.append(kPlainTitle);
            out += '\n';
            out.append(kSevenZipRuler);
            out += '\n';
            return;
        }
        out.append(line);
        out += '\n';
        return;
    }
    if (equals == std::string_view::npos) {
        // Nothing has been added to out for this line yet, so an item handed over as fields keeps
        // its place among the text fed before and after it.
        EndRecord(out);
        if (line == kSevenZipRecordSeparator)
            regular_ = false;
        else if (!line.empty())
            trailer_.append(line).push_back('\n');
        return;
    }
    const std::string_view key = line.substr(0, equals);
    // equals must come from a search of this same line: the three characters of " = " are then
    // present, and equals + 3 is at most the line's length. "Size = 42" has equals 4 and its value
    // at 7.
    const std::string_view value = line.substr(equals + 3);
    // Most keys differ in length: one comparison of the size first.
    switch (key.size()) {
    case 4:
        if (key == "Path") {
            path_ = value;
            hasPath_ = true;
        } else if (key == "Size") {
            size_ = value;
        }
        break;
    case 6:
        if (key == "Folder") folder_ = value == "+";
        break;
    case 8:
        // 19 characters hold the date and time down to the second, so "2024-05-06
        // 07:08:09.1234567" loses its fraction.
        if (key == "Modified") modified_ = value.substr(0, std::min<size_t>(19, value.size()));
        break;
    case 10:
        // The Windows letters come first; a Unix mode may follow after a blank.
        if (key == "Attributes")
            letters_ = value.substr(0, std::min(value.find(' '), value.size()));
        break;
    case 11:
        if (key == "Packed Size") packed_ = value;
        break;
    default:
        break;
    }
}

// Emits an item only if a Path line was seen, and resets the fields either way. Finish calls it
// too, so a last record without a blank line after it still comes out, while a second blank line
// in a row emits nothing.
void TechToPlainText::EndRecord(std::string& out) {
    if (hasPath_) {
        const bool folder = Holds(letters_, 'D') || folder_;
        // There is no terminating null, which is why the length 5 goes along wherever the letters
        // are used.
        const char attributes[5] = {
            folder ? 'D' : '.', Holds(letters_, 'R') ? 'R' : '.', Holds(letters_, 'H') ? 'H' : '.',
            Holds(letters_, 'S') ? 'S' : '.', Holds(letters_, 'A') ? 'A' : '.'};
        // The date is blank-filled to its column's width, as the line shows it.
        if (modified_.size() < 19) modified_.append(19 - modified_.size(), ' ');
        const auto trimmed = [](std::string_view text) {
            const size_t start = text.find_first_not_of(' ');
            return start == std::string_view::npos ? std::string_view() : text.substr(start);
        };
        // A size wider than its column, or a path whose last character the line reader would
        // take for the CR of a CR LF end, is read back from the text itself.
        const bool fits =
            size_.size() <= 12 && packed_.size() <= 12 && (path_.empty() || path_.back() != '\r');
        // The taker is asked only about an item that fits its columns. When it returns false it
        // must have kept nothing, because the same item then follows as text.
        if (!fits || !taker_ ||
            !taker_(takerContext_, PlainItem{modified_, std::string_view(attributes, 5),
                                             trimmed(size_), trimmed(packed_), path_})) {
            out.append(modified_);
            out += ' ';
            out.append(attributes, 5);
            out += ' ';
            AppendRightAligned(out, size_, 12);
            out += ' ';
            AppendRightAligned(out, packed_, 12);
            out += "  ";
            out.append(path_);
            out += '\n';
        }
        ++(folder ? folders_ : files_);
    }
    hasPath_ = false;
    folder_ = false;
    // Cleared after the taker has returned, since its item is built from these strings. A key
    // missing from the next record then reads as empty instead of keeping this record's value.
    for (std::string* field : {&path_, &size_, &packed_, &modified_, &letters_})
        field->clear();
}

void TechToPlainText::Finish(std::string& out) {
    if (finished_) return;
    if (inRecords_) {
        EndRecord(out);
        out.append(kSevenZipRuler);
        out += '\n';
        // The totals line has no attributes: no parser reads it as an item.
        out.append(19 + 1 + 5 + 1 + 12 + 1 + 12 + 2 - 4, ' ');
        // 53 columns precede a name in an item line. The 49 blanks above and the 4 characters of
        // "0 0 " fill them, so the counts start in the name column.
        out +=
            "0 0 " + std::to_string(files_) + " files, " + std::to_string(folders_) + " folders\n";
    }
    out += trailer_;
    trailer_.clear();
    finished_ = true;
}

// ---- the probe's verdict

void TechListVerdict::Line(std::string_view line, size_t equals) {
    // Each line is judged when its successor arrives. A separator that ends the listing is
    // therefore never counted, and Encrypted then answers true for a run with exit code 0.
    if (pending_) {
        // The waiting line is not the last one: it counts.
        if (pendingSeparator_)
            separatorSeen_ = true;
        else if (separatorSeen_ && pendingMarks_)
            marked_ = true;
    }
    anyLine_ = true;
    pending_ = true;
    pendingSeparator_ = line == kSevenZipRecordSeparator;
    // A line without " = " gets a key that equals neither name tested below, so free text cannot
    // mark an item.
    const std::string_view key =
        equals == std::string_view::npos ? std::string_view("new_record") : line.substr(0, equals);
    pendingMarks_ = (key == "Encrypted" && !line.empty() && line.back() == '+') ||
                    (key == "Method" && line.find("AES") != std::string_view::npos);
}

bool TechListVerdict::Encrypted(int exitCode, bool headerEncryption) const {
    if (exitCode != 0 || !anyLine_) return headerEncryption;
    if (!separatorSeen_) return true;
    return marked_;
}

// ---- the top level of the browse view

void TopLevelCapture::Append(std::string_view text) {
    // Counts the bytes that do not fit as well, so CapExceeded still turns true after output_ has
    // stopped growing.
    total_ += text.size();
    if (cap_ == 0) {
        output_.append(text);
        return;
    }
    // One byte beyond the cap is kept: with a cap of 10 and 8 bytes stored, room is 3 and the
    // output ends at 11. The test before the subtraction keeps the unsigned value from wrapping.
    const uint64_t room = cap_ + 1 > output_.size() ? cap_ + 1 - output_.size() : 0;
    output_.append(text.substr(0, size_t(std::min<uint64_t>(room, text.size()))));
}

void TopLevelCapture::Line(std::string_view line) {
    if (!inRecords_) {
        Append(line);
        Append("\n");
        if (line == kSevenZipRecordSeparator) inRecords_ = true;
        return;
    }
    if (line == kSevenZipRecordSeparator) usable_ = false;
    // Only the first line of a group decides: "Path = docs" keeps the record, "Path = docs/a.txt"
    // drops it.
    if (!inGroup_) {
        inGroup_ = true;
        keepGroup_ = true;
        if (line.rfind("Path = ", 0) == 0) {
            const std::string_view path = line.substr(7);
            keepGroup_ = !Holds(path, '/');
            if (path.empty() || path.front() == '/') usable_ = false;
        }
    }
    if (keepGroup_) {
        Append(line);
        Append("\n");
    }
    // Tested after the line was written or dropped, so the blank line shares the fate of the
    // record it closes.
    if (line.empty()) inGroup_ = false;
}

void TopLevelCapture::Finish() {
    inGroup_ = false;
}

// ---- the sink

OpeningListingSink::OpeningListingSink(ListingTables& tables, ListingState& state,
                                       const ListingOptions& options, OpeningListing& opening)
    : opening_(opening), parser_(tables, state, options, ListingMode::Silent) {
    // The view copies the cap here while FeedPlain reads it on each call, so the cap must be set
    // before the sink is built.
    opening_.view = TopLevelCapture(opening_.cap);
    opening_.verdict = TechListVerdict();
    plain_.SetItemTaker(&OpeningListingSink::TakeItem, this);
}

void OpeningListingSink::FeedPlain(std::string_view text) {
    plainTotal_ += text.size();
    if (opening_.cap != 0) {
        const uint64_t room = opening_.cap + 1 > plainFed_ ? opening_.cap + 1 - plainFed_ : 0;
        text = text.substr(0, size_t(std::min<uint64_t>(room, text.size())));
    }
    // back() below needs at least one byte; text is empty here once the cap has been used up.
    if (text.empty()) return;
    plainFed_ += text.size();
    for (const char *at = text.data(), *end = text.data() + text.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))); ++at)
        ++newlines_;
    lastByte_ = text.back();
    parser_.Feed(text);
}

// An item the pre-scan parser takes as fields when its whole line fits under the cap: the
// counts are those of the line it stands for.
bool OpeningListingSink::TakeItem(void* context, const PlainItem& item) {
    auto& sink = *static_cast<OpeningListingSink*>(context);
    // The length the line would have as text: 53 columns, the path and the LF, so "a.txt" gives
    // 59. It holds because EndRecord offers only sizes of at most 12 characters.
    const uint64_t length = 19 + 1 + 5 + 1 + 12 + 1 + 12 + 2 + item.path.size() + 1;
    if (sink.opening_.cap != 0 && sink.plainFed_ + length > sink.opening_.cap + 1) return false;
    // The counters change only after the parser has accepted the item. A refused one goes through
    // FeedPlain, which counts it there.
    if (!sink.parser_.FeedItem(item)) return false;
    sink.plainTotal_ += length;
    sink.plainFed_ += length;
    ++sink.newlines_;
    sink.lastByte_ = '\n';
    return true;
}

void OpeningListingSink::TechLine(std::string_view line) {
    const size_t equals = line.find(" = ");
    opening_.verdict.Line(line, equals);
    opening_.view.Line(line);
    pending_.clear();
    plain_.Line(line, equals, pending_);
    if (!pending_.empty()) FeedPlain(pending_);
}

void OpeningListingSink::Feed(std::string_view bytes) {
    splitter_.Feed(bytes, [this](std::string_view line) { TechLine(line); });
}

void OpeningListingSink::EndOfOutput() {
    if (ended_) return;
    ended_ = true;
    // The splitter may still hold a last line without its end. It has to reach the converter
    // before plain_.Finish, after which the converter ignores lines.
    splitter_.Finish([this](std::string_view line) { TechLine(line); });
    pending_.clear();
    plain_.Finish(pending_);
    FeedPlain(pending_);
    opening_.view.Finish();
    opening_.regular = plain_.Regular();
}

void OpeningListingSink::Finish() {
    EndOfOutput();
    parser_.Finish();
}

uint64_t OpeningListingSink::PlainLines() const {
    // A last line without LF counts as one: "ab" LF "cd" gives 1 + 1 = 2. lastByte_ is 0 while
    // nothing has been fed, which gives 0 lines.
    return newlines_ + (lastByte_ != '\n' && lastByte_ != 0 ? 1 : 0);
}

} // namespace listing
