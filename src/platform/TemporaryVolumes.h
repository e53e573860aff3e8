#pragma once

#include "platform/FileTransfer.h"
#include "platform/RunJournal.h"

#include <string>
#include <string_view>
#include <vector>

// An archive split into volumes is a numbered set of files ("<base>.001", "<base>.002", ...), the
// numbers added by the tool to the one name it is given. The set is written under a temporary
// base beside the archive's (TemporaryNameBeside), written down in the run journal while it
// exists, and takes the archive's names only once it is whole.
namespace platform {

// The volumes of base that exist: base + "." + a number of three digits or more, plain files
// only, in the order of their numbers.
std::vector<std::string> NumberedVolumes(const std::string& base);

class TemporaryVolumes {
public:
    TemporaryVolumes() = default;
    // target: the archive's base, to which each volume's number is added; ending as for
    // TemporaryNameBeside.
    TemporaryVolumes(const std::string& target, std::string_view ending);
    ~TemporaryVolumes();
    TemporaryVolumes(TemporaryVolumes&& other) noexcept;
    TemporaryVolumes& operator=(TemporaryVolumes&& other) noexcept;
    TemporaryVolumes(const TemporaryVolumes&) = delete;
    TemporaryVolumes& operator=(const TemporaryVolumes&) = delete;

    // The temporary base the tool is given; empty when none.
    const std::string& Path() const { return path_; }
    const std::string& Target() const { return target_; }
    bool Active() const { return !path_.empty(); }

    // The set is whole: each volume takes the archive's name with its number, never replacing
    // what holds it (RenameNoReplace). Nothing is renamed while a name is taken. Anything but
    // Done leaves the whole set under the temporary base, which no later start removes then:
    // failed names the volume name that could not be had, errno holds the reason.
    TransferResult GiveNames(std::string& failed);
    // Removes every volume under the temporary base, also one the tool was still writing
    // ("<base>.003.tmp"), and forgets it.
    void Remove();
    // Keeps what is there and forgets it: no later start removes it.
    void Keep();

private:
    std::string target_;
    std::string path_;
    JournalEntry record_;
};

// Puts right what a killed run's volumes record names (its fields): every volume under the
// temporary base goes, and each volume that had already taken the archive's name while it is
// still the run's file. True when one under the archive's name was removed.
bool RemoveLeftVolumes(const std::vector<std::string>& fields);

} // namespace platform
