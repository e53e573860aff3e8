#include "app/start/EndedRunsRecovery.h"

#include "app/frame/MainWindow.h"
#include "app/jobpages/TaskLaunch.h"
#include "create/ArchiveUpdate.h"
#include "create/Conversion.h"
#include "extract/ExtractStaging.h"
#include "extract/UnfinishedEntries.h"
#include "platform/RunJournal.h"
#include "util/FolderDeletion.h"
#include "util/ToolResolver.h"
#include "util/UnitDlg.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the start did with one record: what the user is told (empty when it concerned no data of
// theirs), and whether the record stays for a later start.
struct PutRightOutcome {
    std::string told;
    bool keep = false;
};

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A folder of this user's, never a link.
bool IsOwnFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(WithoutTrailingSeparators(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(WithoutTrailingSeparators(path).c_str(), &info) == 0;
}

// The whole text as a number; false for anything else.
bool ReadUnsigned(const std::string& text, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

// The identity a record gives (device and inode fields); unknown when they are no numbers.
platform::FileIdentity IdentityFrom(const std::string& device, const std::string& inode) {
    platform::FileIdentity identity;
    identity.known = ReadUnsigned(device, identity.device) && ReadUnsigned(inode, identity.inode);
    return identity;
}

// The archive a temporary of 7-Zip's is written for ("<archive>.tmp", "<archive>.tmp1" ...).
std::string ArchiveOfTemporary(const std::string& temporary) {
    return temporary.substr(0, temporary.rfind(".tmp"));
}

// The identity of the temporary a record gives: device, inode, then birth time (ns) when known.
platform::FileIdentity TemporaryIdentity(const std::vector<std::string>& fields) {
    if (fields.size() < 4) return {};
    platform::FileIdentity identity = IdentityFrom(fields[2], fields[3]);
    if (fields.size() >= 5 && !ReadUnsigned(fields[4], identity.bornNs)) identity.bornNs = 0;
    return identity;
}

// A file a killed run made for its own use: removed wherever it still is, and only that file.
void RemoveIntermediateFile(const std::vector<std::string>& fields) {
    if (fields.size() < 5) return;
    platform::FileIdentity identity = IdentityFrom(fields[0], fields[1]);
    uint64_t modified = 0;
    if (!identity.known || !ReadUnsigned(fields[3], modified)) return;
    if (!ReadUnsigned(fields[2], identity.bornNs)) identity.bornNs = 0;
    for (size_t i = 4; i < fields.size(); ++i) {
        struct stat info {};
        if (!IsRegularFile(fields[i]) || platform::IdentityOf(fields[i]) != identity ||
            ::lstat(fields[i].c_str(), &info) != 0)
            continue;
        // An inode number freed by one file is soon given to the next: the run's own file was
        // last written when the record says.
        if (uint64_t(info.st_mtim.tv_sec) * 1000000000u + uint64_t(info.st_mtim.tv_nsec) ==
            modified)
            ::unlink(fields[i].c_str());
    }
}

PutRightOutcome PutRightArchiverTemporary(const std::vector<std::string>& fields) {
    const std::string& temporary = fields[0];
    // A record without the second field came from a run that did not say: the archive is
    // taken to have existed, so its only copy is never removed.
    const bool existed = fields.size() < 2 || fields[1] != "0";
    const platform::FileIdentity identity = TemporaryIdentity(fields);
    const std::string archive = ArchiveOfTemporary(temporary);
    switch (platform::RemoveArchiverTemporary(temporary, existed, identity)) {
    case platform::TemporaryOutcome::Removed:
    case platform::TemporaryOutcome::Absent:
        return {};
    case platform::TemporaryOutcome::KeptOnlyCopy:
        return {"A run of 7-Zip on " + archive +
                " was interrupted before its end; its temporary file was kept, since the archive "
                "is missing and it may be its only copy: " +
                temporary};
    case platform::TemporaryOutcome::KeptNotTheRuns:
        break;
    }
    return {"A run of 7-Zip on " + archive +
            " was interrupted before its end; this file was kept, since it is not known to be "
            "the one that run made: " +
            temporary};
}

// The staging folder an extraction made: ".qetmp" and a token, directly in its output folder.
bool IsStagingFolderOf(const std::string& staging, const std::string& output) {
    const std::string folder = output.empty() || output.back() == '/' ? output : output + "/";
    const std::string prefix = folder + ".qetmp";
    if (staging.size() <= prefix.size() + 1 || staging.compare(0, prefix.size(), prefix) != 0 ||
        staging.back() != '/')
        return false;
    const std::string token = staging.substr(prefix.size(), staging.size() - prefix.size() - 1);
    return token.find('/') == std::string::npos;
}

PutRightOutcome PutRightExtractionStaging(const std::vector<std::string>& fields) {
    const std::string& staging = fields[0];
    const std::string& output = fields[1];
    if (!Exists(staging)) return {};
    if (!IsStagingFolderOf(staging, output) || !IsOwnFolder(staging))
        return {"An extraction into " + output +
                " was interrupted before its end; this was left as it is, since it is not a "
                "staging folder that run made: " +
                staging};
    DeleteFolderTree(WithoutTrailingSeparators(staging));
    return {"An extraction into " + output +
            " was interrupted before its end; the partly extracted files were removed: " + staging};
}

std::string KeptNames(const create::ConversionLeftovers& left) {
    std::string names;
    for (const std::string& name : left.kept)
        names += "\r\n " + name;
    if (left.moreKept) names += "\r\n ...";
    return names;
}

PutRightOutcome PutRightConversion(TFormKivch& form, const std::vector<std::string>& fields) {
    std::string told;
    for (const create::LeftConversionFolder& left : create::LeftConversionFolders(fields)) {
        // A folder made since under the same name is none of the job's.
        if (!left.sameFolder || !IsOwnFolder(left.folder)) continue;
        std::string text = "A conversion of " + left.archive + " was interrupted before its end; ";
        const extract::ListedEntrySizes listed =
            extract::ListSevenZipEntrySizes(ToolLocationsOf(form), left.archive, "");
        if (!listed.known) {
            text += "its extraction folder was kept, since the archive's listing cannot tell the "
                    "files it extracted: " +
                    left.folder;
        } else {
            const create::ConversionLeftovers removed =
                create::RemoveConvertedFiles(left.folder, left.archive, listed);
            if (removed.folderRemoved)
                text += "its extraction folder was removed: " + left.folder;
            else
                text += "the files it extracted were removed from " + left.folder +
                        "; what it holds besides is not the conversion's and stays:" +
                        KeptNames(removed);
        }
        told += (told.empty() ? "" : "\r\n\r\n") + text;
    }
    return {told};
}

std::string StagedNames(const create::StagingRecord& staging) {
    std::string names;
    for (const std::string& entry : staging.staged)
        names += "\r\n " + staging.stagingName + "/" + entry;
    return names;
}

// The files the killed runs' 7-Zip wrote each archive through, by archive.
using OwnWrites = std::map<std::string, std::vector<platform::FileIdentity>>;

OwnWrites OwnWritesOf(const std::vector<platform::JournalRecord>& records) {
    OwnWrites writes;
    for (const platform::JournalRecord& record : records) {
        if (record.kind != platform::kArchiverTemporaryRecord || record.fields.empty()) continue;
        const platform::FileIdentity identity = TemporaryIdentity(record.fields);
        if (identity.known) writes[ArchiveOfTemporary(record.fields[0])].push_back(identity);
    }
    return writes;
}

PutRightOutcome PutRightArchiveUpdate(TFormKivch& form, platform::EndedRuns& ended,
                                      const platform::JournalRecord& record,
                                      create::StagingRecord& staging, const OwnWrites& writes) {
    if (!IsRegularFile(staging.archive)) return {};
    const std::string head =
        "An update of " + staging.archive + " was interrupted before its end; ";
    static const std::vector<platform::FileIdentity> kNone;
    const auto written = writes.find(staging.archive);
    const auto write = [&ended, &record](const create::StagingRecord& progress) {
        return ended.Update(record, create::kArchiveUpdateRecord,
                            create::StagingRecordFields(progress));
    };
    const create::UndoOutcome undone =
        create::UndoArchiveStaging(ResolveSevenZip(ToolLocationsOf(form)).path, staging, write,
                                   written == writes.end() ? kNone : written->second);
    if (undone.unreadable)
        return {head + "the archive cannot be read, so the entries moved aside stay inside it:" +
                StagedNames(staging)};
    if (undone.changed)
        return {head +
                "the archive was changed since, so it was not rewritten; the entries "
                "moved aside stay inside it:" +
                StagedNames(staging)};
    if (undone.steps.end == create::StepsEnd::NotRecorded)
        return {head + "the entries moved aside could not all be put back, since the steps "
                       "cannot be recorded; the next start goes on with them.",
                true};
    if (undone.steps.left.empty()) return {head + "the entries moved aside were put back."};
    return {head + "these entries could not be put back:\r\n" + undone.steps.left};
}

PutRightOutcome PutRight(TFormKivch& form, platform::EndedRuns& ended,
                         const platform::JournalRecord& record, const OwnWrites& writes) {
    if (record.kind == platform::kTemporaryFileRecord) {
        for (const std::string& path : record.fields)
            if (IsRegularFile(path)) ::unlink(path.c_str());
        return {};
    }
    if (record.kind == platform::kIntermediateFileRecord) {
        RemoveIntermediateFile(record.fields);
        return {};
    }
    if (record.kind == platform::kArchiverTemporaryRecord && !record.fields.empty())
        return PutRightArchiverTemporary(record.fields);
    if (record.kind == extract::kExtractionStagingRecord && record.fields.size() >= 2)
        return PutRightExtractionStaging(record.fields);
    if (record.kind == create::kConversionFoldersRecord)
        return PutRightConversion(form, record.fields);
    create::StagingRecord staging;
    if (create::ParseStagingRecord(record.kind, record.fields, staging))
        return PutRightArchiveUpdate(form, ended, record, staging, writes);
    return {};
}

// The order in which records are put right: temporaries and staging folders first (a
// conversion's folder may hold an extraction's staging folder), unknown kinds last.
int RankOf(const std::string& kind) {
    const std::string order[] = {
        platform::kTemporaryFileRecord,     platform::kIntermediateFileRecord,
        platform::kArchiverTemporaryRecord, extract::kExtractionStagingRecord,
        create::kArchiveStagingRecord,      create::kArchiveUpdateRecord,
        create::kConversionFoldersRecord};
    const auto found = std::find(std::begin(order), std::end(order), kind);
    return int(found - std::begin(order));
}

} // namespace

void PutRightEndedRuns(TFormKivch& form) {
    platform::EndedRuns ended;
    std::vector<const platform::JournalRecord*> records;
    for (const platform::JournalRecord& record : ended.Records())
        records.push_back(&record);
    std::stable_sort(records.begin(), records.end(), [](const auto* a, const auto* b) {
        return RankOf(a->kind) < RankOf(b->kind);
    });
    // Taken before the temporaries' records are handled and forgotten.
    const OwnWrites writes = OwnWritesOf(ended.Records());
    std::string told;
    for (const platform::JournalRecord* record : records) {
        const PutRightOutcome outcome = PutRight(form, ended, *record, writes);
        if (!outcome.told.empty()) told += (told.empty() ? "" : "\r\n\r\n") + outcome.told;
        if (!outcome.keep) ended.Forget(*record);
    }
    if (!told.empty()) form.windows.FormDlg->ShowWarningMessage(told);
}
