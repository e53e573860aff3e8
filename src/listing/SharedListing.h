#pragma once

#include "listing/LineSplitter.h"
#include "listing/SevenZipListParsers.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// One complete technical listing of a 7z archive serving the whole opening: the pre-scan reads it
// as the plain listing 7z would have printed, the top level of the browse view is kept as the
// filtered listing would have printed it, and the encryption probe's verdict is taken from it.
// So 7z lists a large archive once instead of three times.
namespace listing {

// Turns the technical listing, line by line, into the plain listing of the same archive: the
// banner and the archive's header as they are, the column title and ruler, one item line per
// record, then the closing ruler, the totals line and what 7z printed after the records.
class TechToPlainText {
public:
    // Takes an item line as fields; true when taken, else the line is laid out as text.
    using ItemTaker = bool (*)(void* context, const PlainItem& item);

    // Appends the plain text that the line stands for (maybe none) to out.
    void Line(std::string_view line, std::string& out) { Line(line, line.find(" = "), out); }
    // The same with the place of the line's first " = " (npos: none).
    void Line(std::string_view line, size_t equals, std::string& out);
    void Finish(std::string& out);
    void SetItemTaker(ItemTaker taker, void* context) {
        taker_ = taker;
        takerContext_ = context;
    }
    // False once the text was not as expected (a second separator, as an archive comment may
    // hold): the plain text is then not to be trusted.
    bool Regular() const { return regular_; }

private:
    void EndRecord(std::string& out);

    bool inRecords_ = false;
    bool finished_ = false;
    bool regular_ = true;
    bool hasPath_ = false;
    bool folder_ = false;
    std::string path_, size_, packed_, modified_, letters_;
    std::string trailer_; // lines after the records: printed after the totals
    ItemTaker taker_ = nullptr;
    void* takerContext_ = nullptr;
    uint64_t files_ = 0, folders_ = 0;
};

// The probe's judgement of a technical 7z listing (see JudgeProbeListing), made line by line:
// encrypted when no separator comes before the last line, or when a line from the separator on,
// the last excepted, marks an encrypted item or names AES.
class TechListVerdict {
public:
    void Line(std::string_view line) { Line(line, line.find(" = ")); }
    // The same with the place of the line's first " = " (npos: none).
    void Line(std::string_view line, size_t equals);
    // exitCode of the tool; headerEncryption: IsHeaderEncryptionFormat of the archive.
    bool Encrypted(int exitCode, bool headerEncryption) const;

private:
    bool anyLine_ = false;
    bool pending_ = false; // a line waits: it counts only when another follows
    bool pendingMarks_ = false;
    bool pendingSeparator_ = false;
    bool separatorSeen_ = false; // the first separator, with a line after it
    bool marked_ = false;
};

// The lines of the technical listing that the browse listing of the top level ("-x!*/*"
// "-ir!*") prints: everything up to the separator, the records whose path holds no "/", and what
// follows the records. At most cap + 1 bytes are kept (0: no cap), as the runner would read.
class TopLevelCapture {
public:
    explicit TopLevelCapture(uint64_t cap) : cap_(cap) {}
    void Line(std::string_view line);
    void Finish();
    const std::string& Output() const { return output_; }
    std::string TakeOutput() { return std::move(output_); }
    bool CapExceeded() const { return cap_ != 0 && total_ > cap_; }
    // False when a path was met that the program cannot judge as 7z would (empty or rooted),
    // or a second separator: the view is then listed by 7z itself.
    bool Usable() const { return usable_; }

private:
    void Append(std::string_view text);

    uint64_t cap_;
    uint64_t total_ = 0;
    std::string output_;
    bool inRecords_ = false;
    // A group of lines (up to an empty one) is kept or dropped whole, as its first line says:
    // a record kept when its path is at the top level, anything else kept.
    bool inGroup_ = false;
    bool keepGroup_ = false;
    bool usable_ = true;
};

// What the opening's one listing left: the browse view's output to stand in for its own run, and
// the encryption verdict.
struct OpeningListing {
    std::string viewCommandLine; // the command the top-level browse view will build
    uint64_t cap = 0;            // the output cap of the speed setting
    bool headerEncryption = false;
    // Filled by the run.
    bool ran = false;      // the tool ran to its end (not stopped, not refused)
    bool regular = false;  // the pre-scan rows are those of the plain listing
    int exitStatus = -1;   // the tool's own
    std::string errorTail; // its last error output
    TopLevelCapture view{0};
    TechListVerdict verdict;
    bool encrypted = false; // the probe's verdict on the whole listing
};

// The runner's sink for the opening's listing: feeds the plain text to the pre-scan parser as a
// capped plain run would have read it, and the same lines to the view capture and the verdict.
class OpeningListingSink {
public:
    OpeningListingSink(ListingTables& tables, ListingState& state, const ListingOptions& options,
                       OpeningListing& opening);
    OpeningListingSink(const OpeningListingSink&) = delete; // its converter points back at it
    OpeningListingSink& operator=(const OpeningListingSink&) = delete;
    void Feed(std::string_view bytes);
    void Finish(); // ends the parse of the pre-scan
    void EndOfOutput();
    bool PlainCapExceeded() const { return opening_.cap != 0 && plainTotal_ > opening_.cap; }
    uint64_t PlainLines() const;

private:
    void FeedPlain(std::string_view text);
    void TechLine(std::string_view line);
    static bool TakeItem(void* sink, const PlainItem& item);

    OpeningListing& opening_;
    SevenZipListParser parser_;
    LineSplitter splitter_;
    TechToPlainText plain_;
    TechListVerdict verdict_;
    std::string pending_;
    uint64_t plainTotal_ = 0;
    uint64_t plainFed_ = 0;
    uint64_t newlines_ = 0;
    char lastByte_ = 0;
    bool ended_ = false;
};

} // namespace listing
