#pragma once

#include "create/ArchiveChangeCheck.h"

#include <memory>
#include <string>

class TFormKivch;

// Files added to the archive the browser shows (from the archive page, or the edited files
// taken back) count only once the archive is read back holding them under their names, with
// every other entry as it was. A TAR (a staged one too) takes them from the program's own
// writer, after its last member, so its stored order stays; another kind takes them from its
// archiver and is put back as it was where the read-back differs.
class OpenArchiveAdd {
public:
    explicit OpenArchiveAdd(TFormKivch& form);
    ~OpenArchiveAdd();
    OpenArchiveAdd(const OpenArchiveAdd&) = delete;
    OpenArchiveAdd& operator=(const OpenArchiveAdd&) = delete;

    // Reads the archive before the add (nothing to do outside an update of the open archive);
    // false after the user was told why nothing was added.
    bool Begin();
    // Whether the program writes the add itself (into a TAR).
    bool WritesItself() const;
    const std::string& Archive() const { return archive_; }
    // The add written into the TAR (through: where a staged TAR's change goes straight to;
    // nullptr: none): 0, else 2 after words (the TAR as it was).
    int AddToTar(create::TarWriteThrough* through);
    // After the archiver's run (exitCode: the run's): 0 when the archive holds the add, or
    // holds what it held after a run said failed; else 2 after words (put back as it was).
    int Settle(int exitCode);

private:
    // words said about the archive the user opened; 2.
    int Failed(const std::string& words);

    TFormKivch& form_;
    std::string archive_;
    std::string secret_;
    std::unique_ptr<create::CheckedArchiveChange> checked_;
    create::ArchiveChangeMade change_;
};
