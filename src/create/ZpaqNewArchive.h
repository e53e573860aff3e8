#pragma once

#include "create/CreateCommand.h"
#include "platform/RunJournal.h"

#include <string>
#include <vector>

namespace create {

// zpaq writes an archive in place as it goes, so a run that is killed or fails would leave a cut
// archive under the new archive's name. A new archive is made under a temporary name beside it
// instead (written down while it exists, so a start after a kill removes it) and takes its name
// only once zpaq succeeded. An archive that exists is appended to as zpaq does: zpaq itself drops
// an update cut short, and the user's archive is never removed.
class ZpaqNewArchive {
public:
    // words: the command's words; the archive's word is replaced when the archive is new and the
    // command runs zpaq.
    ZpaqNewArchive(const CreateCommand& command, std::vector<std::string>& words);
    ~ZpaqNewArchive();
    ZpaqNewArchive(const ZpaqNewArchive&) = delete;
    ZpaqNewArchive& operator=(const ZpaqNewArchive&) = delete;

    // After the run: on exit code 0 the archive takes its name, else the temporary goes. Empty
    // when nothing is to be told; else why the archive was not made under its name.
    std::string End(int exitCode);

private:
    std::string archive_;
    std::string temporary_; // empty when zpaq writes the archive itself
    platform::JournalEntry record_;
};

} // namespace create
