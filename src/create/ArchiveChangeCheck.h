#pragma once

#include "create/TarEntryRewrite.h"
#include "create/TarStreamRewrite.h"
#include "platform/RunJournal.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A change made inside an archive (entries deleted, renamed, added) counts only once the archive
// is read back and holds exactly it: the entries it held less those removed, with those renamed
// under their new names (a hard link following its target) and those added, every other entry
// with its size and CRC where listed, and no hard link of a TAR before the file it links to. An
// archiver's exit code and "Everything is Ok" prove nothing (7-Zip matches no stored "./x" name
// and says so). Where the archive read back differs it is put back as it was. Every road that
// changes an archive the user opened goes through here.
namespace create {

// An entry as 7-Zip's technical listing gives it.
struct ReadBackEntry {
    std::string path;
    bool folder = false;
    std::string size; // as listed; empty where the listing gives none
    std::string crc;
    std::string hardLink; // the entry a TAR's hard link links to
};

struct ArchiveReadBack {
    bool read = false;                  // listed whole
    std::string problem;                // else why not, in the tool's words
    std::string type;                   // 7-Zip's word for its kind: "tar", "7z", "zip"...
    std::vector<ReadBackEntry> entries; // in stored order
};

// The entries and the type of a "7z l -slt" listing.
ArchiveReadBack ReadBackOfListing(const std::string& listing);

// What a change must make of an archive.
struct ArchiveChangeMade {
    std::vector<std::string> removed;                         // each with all below it
    std::vector<std::pair<std::string, std::string>> renamed; // each with all below it
    std::vector<std::string> added; // there after the change, whatever held the name before
    // For each of added, the file or folder on disk it is made of, where the program writes it
    // itself (into a TAR).
    std::vector<std::string> addedFrom = {};
};

// Whether an entry's stored name begins with "./" (or is "." itself), as tar -C dir -cf t.tar .
// writes every name.
bool IsDotNamed(std::string_view path);

// The name an entry added as folder + name is stored under beside the archive's others: "./x"
// at the root of a TAR whose names all begin with "./" (as tar -C dir -cf t.tar . writes them).
std::string AddedEntryName(const std::vector<ReadBackEntry>& entries, const std::string& folder,
                           const std::string& name);

// Where after differs from what change makes of before, in words naming the entries (a few);
// empty when it holds exactly that.
std::string ChangeDifference(const std::vector<ReadBackEntry>& before,
                             const ArchiveChangeMade& change,
                             const std::vector<ReadBackEntry>& after);

// The change a TAR's own rewrite makes for it; empty with why set when an added file cannot be
// looked at.
TarEntryChange TarChangeOf(const ArchiveChangeMade& change, std::string& why);

// One change of one archive, from before its tool runs until it is read back. The archive's
// writer lock is the caller's, held throughout.
class CheckedArchiveChange {
public:
    // sevenZip: the program that lists it; password: the secret 7-Zip reads on standard input
    // ("" for none); whileWaiting: called while a listing runs (a window stays live).
    CheckedArchiveChange(std::string archive, std::string sevenZip, std::string password,
                         std::function<void()> whileWaiting = {});
    ~CheckedArchiveChange();
    CheckedArchiveChange(const CheckedArchiveChange&) = delete;
    CheckedArchiveChange& operator=(const CheckedArchiveChange&) = delete;

    // Reads the archive as it is before the change, and keeps a second name of the file (the
    // way back, written down in the run journal) for an archiver that replaces it. Empty when
    // the change may go on; else why not, in words for the user (nothing changed).
    std::string Begin();
    // A TAR is changed by its own rewrite (ChangeTar), which keeps its order; another kind by
    // its archiver, then Settle.
    bool IsTar() const { return before_.type == "tar"; }
    const ArchiveReadBack& Before() const { return before_; }

    // After the archiver: reads the archive back. Empty when it holds exactly change (or, when
    // the tool said it failed, exactly what it held); else the archive is put back as it was,
    // where it can be, and the words say what did not happen.
    std::string Settle(const ArchiveChangeMade& change, bool toolFailed = false);
    // A TAR's change, written into a temporary beside it that takes its place only once read
    // back whole; a staged TAR given a write-through (WriteThrough) is changed straight into its
    // compressed archive instead. Empty when done; else why not (the archive as it was).
    std::string ChangeTar(const ArchiveChangeMade& change);
    // The archive is a staged TAR whose change goes straight into its compressed archive
    // (nullptr: none, the TAR itself is changed).
    void WriteThrough(TarWriteThrough* through) { through_ = through; }

private:
    ArchiveReadBack List(const std::string& path) const;
    // Why the TAR written for change does not hold it, read back; empty when it does.
    std::string WhyTarIsNot(const std::string& tar, const ArchiveChangeMade& change) const;
    void DropWayBack();

    std::string archive_;
    std::string sevenZip_;
    std::string password_;
    std::function<void()> whileWaiting_;
    ArchiveReadBack before_;
    TarWriteThrough* through_ = nullptr;
    std::string wayBack_; // a second name of the archive as it was; empty when none
    platform::JournalEntry wayBackRecord_;
};

} // namespace create
