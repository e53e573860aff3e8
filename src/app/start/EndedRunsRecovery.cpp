#include "app/start/EndedRunsRecovery.h"

#include "app/frame/MainWindow.h"
#include "create/ArchiveUpdate.h"
#include "create/Conversion.h"
#include "extract/ExtractStaging.h"
#include "platform/RunJournal.h"
#include "util/FolderDeletion.h"
#include "util/ToolResolver.h"
#include "util/UnitDlg.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolderNoLink(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string SevenZipProgram(const AppState& state) {
    ToolLocations tools;
    tools.BinFolder = state.folders.BinFolder;
    tools.ProgramFolder = state.folders.ProgramFolder;
    tools.UseSystem7z = state.settings.UseSystem7z;
    tools.SevenZipAlias = state.settings.SevenZipAlias;
    return ResolveSevenZip(tools).path;
}

// What the user is told about a record; empty when it concerned no data of theirs.
std::string PutRight(const TFormKivch& form, const platform::JournalRecord& record) {
    if (record.kind == platform::kTemporaryFileRecord) {
        for (const std::string& path : record.fields)
            if (IsRegularFile(path)) ::unlink(path.c_str());
        return "";
    }
    if (record.kind == platform::kArchiverTemporaryRecord && !record.fields.empty()) {
        // A record without the second field came from a run that did not say: the archive is
        // taken to have existed, so its only copy is never removed.
        const bool existed = record.fields.size() < 2 || record.fields[1] != "0";
        platform::RemoveArchiverTemporary(record.fields[0], existed);
        return "";
    }
    if (record.kind == extract::kExtractionStagingRecord && record.fields.size() >= 2) {
        const std::string& staging = record.fields[0];
        if (!IsFolderNoLink(staging)) return "";
        DeleteFolderTree(staging.substr(0, staging.size() - 1));
        return "An extraction into " + record.fields[1] +
               " was interrupted before its end; the partly extracted files were removed: " +
               staging;
    }
    if (record.kind == create::kConversionFoldersRecord) {
        std::string told;
        for (const create::LeftConversionFolder& left :
             create::LeftConversionFolders(record.fields)) {
            if (!left.sameFolder) continue;
            DeleteFolderTree(left.folder);
            told += std::string(told.empty() ? "" : "\r\n\r\n") + "A conversion of " +
                    left.archive +
                    " was interrupted before its end; its extraction folder was removed: " +
                    left.folder;
        }
        return told;
    }
    create::StagingRecord staging;
    if (record.kind == create::kArchiveStagingRecord &&
        create::ParseStagingRecord(record.fields, staging)) {
        if (!IsRegularFile(staging.archive)) return "";
        const std::string left = create::UndoArchiveStaging(SevenZipProgram(form.state), staging);
        if (left.empty())
            return "An update of " + staging.archive +
                   " was interrupted before its end; the entries moved aside were put back.";
        return "An update of " + staging.archive +
               " was interrupted before its end; these entries could not be put back:\r\n" + left;
    }
    return "";
}

} // namespace

void PutRightEndedRuns(TFormKivch& form) {
    platform::EndedRuns ended;
    std::string told;
    for (const platform::JournalRecord& record : ended.Records()) {
        const std::string text = PutRight(form, record);
        if (!text.empty()) told += (told.empty() ? "" : "\r\n\r\n") + text;
        ended.Forget(record);
    }
    if (!told.empty()) form.windows.FormDlg->ShowWarningMessage(told);
}
