#pragma once

#include "platform/FileTransfer.h"
#include "platform/RunJournal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a run writes is written under a temporary name beside its target and takes the target's
// name only once it is whole. Every such temporary is named here, with one fixed short length
// that never depends on the target's name: a target whose name is as long as the file system
// allows still has a temporary beside it.
namespace platform {

// The longest ending a temporary takes (the tool's own extension, where the tool needs one).
inline constexpr size_t kTemporaryEndingMax = 8;
// The mark a temporary beside a target begins with.
inline constexpr std::string_view kTemporaryMark = ".tsr";
// The random letters and digits after the mark.
inline constexpr size_t kTemporaryRandomLength = 10;
// The length of a temporary's name without its ending: the mark and the random letters.
inline constexpr size_t kTemporaryStemLength = kTemporaryMark.size() + kTemporaryRandomLength;

// A name for a temporary beside target: its folder, kTemporaryMark, ten random letters and
// digits, then ending (cut to kTemporaryEndingMax bytes). Nothing is made: the name is free when
// told, as far as random names go (one that exists is never given).
std::string TemporaryNameBeside(const std::string& target, std::string_view ending = ".tmp");
// The same in folder (with its trailing separator; empty: the working folder) under a mark of
// the caller's, for the temporaries other parts of the program know by their own mark (an
// extraction's staging folder, the probe of a folder's room).
std::string TemporaryNameIn(const std::string& folder, std::string_view mark,
                            std::string_view ending = "");

// Why a name of extra bytes more than the target's own cannot be had beside it (the folder's
// longest name, or the longest path, would be passed), in the system's words; empty when it can.
// extra 0 asks about the target's own name.
std::string WhyNoRoomFor(const std::string& target, size_t extra = 0);
// Why no temporary with this ending can be had beside target (a folder whose path leaves no room
// for one); empty when it can. suffix: the bytes the tool adds after each name it is given (the
// number of a volume), on the target and on the temporary alike.
std::string WhyNoTemporaryBeside(const std::string& target, std::string_view ending = ".tmp",
                                 size_t suffix = 0);

// A temporary beside a target, written down in the run journal while it exists so that a start
// after a kill removes it. It is the tool's to make; whatever is left under its name when the
// object ends, or on Remove, is removed.
class TemporaryBeside {
public:
    TemporaryBeside() = default;
    explicit TemporaryBeside(const std::string& target, std::string_view ending = ".tmp");
    // A temporary in folder named under mark (TemporaryNameIn), for a run's own use only: it
    // has no target to take the name of.
    static TemporaryBeside In(const std::string& folder, std::string_view mark);
    ~TemporaryBeside();
    TemporaryBeside(TemporaryBeside&& other) noexcept;
    TemporaryBeside& operator=(TemporaryBeside&& other) noexcept;
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    // The temporary's path; empty when none (no target, or the object was moved from).
    const std::string& Path() const { return path_; }
    const std::string& Target() const { return target_; }
    bool Active() const { return !path_.empty(); }

    // The work is whole: the temporary takes the target's name, never replacing what holds it
    // (RenameNoReplace). Anything but Done keeps the work under the temporary's name, which no
    // later start removes then (errno holds the reason).
    TransferResult GiveName();
    // Removes what is under the temporary's name and forgets it.
    void Remove();
    // Keeps what is there and forgets it: no later start removes it.
    void Keep();

private:
    std::string target_;
    std::string path_;
    JournalEntry record_;
};

// Why a file named as target cannot be had inside a folder beside it (TemporaryFolderBeside):
// its name is too long for the folder, or the path would pass the longest path; empty when it
// can.
std::string WhyNoFolderBeside(const std::string& target);

// A folder of the run's own beside a target, made here (owner only) and written down in the run
// journal while it exists: the run keeps a file in it under the name it needs without taking
// that name among the user's files (the TAR of a TAR stage is named as the archive that
// compresses it stores it). Remove, the end of the object, or a start after a kill removes the
// folder with all it holds.
class TemporaryFolderBeside {
public:
    TemporaryFolderBeside() = default;
    // Makes the folder; Active() tells whether it was made (errno says why not).
    explicit TemporaryFolderBeside(const std::string& target);
    ~TemporaryFolderBeside();
    TemporaryFolderBeside(TemporaryFolderBeside&& other) noexcept;
    TemporaryFolderBeside& operator=(TemporaryFolderBeside&& other) noexcept;
    TemporaryFolderBeside(const TemporaryFolderBeside&) = delete;
    TemporaryFolderBeside& operator=(const TemporaryFolderBeside&) = delete;

    // The folder's path, without a trailing separator; empty when none.
    const std::string& Path() const { return path_; }
    bool Active() const { return !path_.empty(); }
    // The path of the file of that name inside the folder.
    std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
    // Removes the folder with all it holds and forgets it.
    void Remove();

private:
    std::string path_;
    JournalEntry record_;
};

} // namespace platform
