#pragma once

#include "create/MadeArchive.h"
#include "platform/ArchiveWriterLock.h"
#include "platform/RunJournal.h"

#include <memory>
#include <string>
#include <vector>

class MessageDialogs;

// What a creation run takes before its tool starts, in the order every road takes it (OK's run,
// a script's): the refusal of a name that is no archive, the archive's writer lock with the one
// check every writer calls (util/ArchiveRewriteCheck.h), the new archive's temporary beside its
// name (MadeArchive.h) and 7-Zip's own temporary. All of it is held until the run was settled.
namespace create {

class CreationHold {
public:
    // words: the words that run, the archive's made to name the temporary where one is written.
    // sevenZip: the 7-Zip that tests a temporary it left whole. A refusal is said through dialogs.
    CreationHold(const CreateCommand& command, std::vector<std::string>& words,
                 const std::string& sevenZip, MessageDialogs& dialogs);
    CreationHold(const CreationHold&) = delete;
    CreationHold& operator=(const CreationHold&) = delete;

    // The run must not start; the reason was said.
    bool Refused() const { return !temporary_; }
    MadeArchive& Made() { return *made_; }
    platform::ArchiverTemporary& Temporary() { return *temporary_; }

private:
    std::unique_ptr<platform::ArchiveWriter> writer_;
    std::unique_ptr<MadeArchive> made_;
    std::unique_ptr<platform::ArchiverTemporary> temporary_;
};

} // namespace create
