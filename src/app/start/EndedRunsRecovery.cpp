#include "app/start/EndedRunsRecovery.h"

#include "app/archive/PresetMenuCommands.h"
#include "app/frame/MainWindow.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/places/NavigationEntryPoints.h"
#include "create/ArchiveUpdate.h"
#include "create/Conversion.h"
#include "extract/ArchiveRewrite.h"
#include "extract/ExtractStaging.h"
#include "extract/UnfinishedEntries.h"
#include "platform/ArchiveWriterLock.h"
#include "platform/FolderTreeRemoval.h"
#include "platform/LockFiles.h"
#include "platform/PathParts.h"
#include "platform/RunJournal.h"
#include "platform/RunToolLocks.h"
#include "platform/TemporaryVolumes.h"
#include "util/ArchiveRewriteCheck.h"
#include "util/FolderDeletion.h"
#include "util/ToolResolver.h"
#include "util/UnitDlg.h"
#include "util/WorkFolderItems.h"

#include <QTimer>
#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <set>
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

// The record a start leaves of what it told while its message shows: a start ended meanwhile
// leaves it to the next, which tells it again. Field: the text.
constexpr const char* kStartMessageRecord = "start-message";

// The whole text as a number; false for anything else.
bool ReadUnsigned(const std::string& text, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

// A file a killed run made for its own use: removed wherever it still is, and only that file.
void RemoveIntermediateFile(const std::vector<std::string>& fields) {
    if (fields.size() < 3) return;
    const platform::FileIdentity identity = platform::IdentityFromText(fields[0]);
    uint64_t modified = 0;
    if (!identity.known || !ReadUnsigned(fields[1], modified)) return;
    for (size_t i = 2; i < fields.size(); ++i)
        platform::RemoveIfTheRunsFile(fields[i], identity, modified);
}

// found: told of the file a run's record did not name yet, once it is found.
PutRightOutcome PutRightArchiverTemporary(
    const std::vector<std::string>& fields, const std::string& sevenZip,
    const std::function<void(const std::string&, const platform::FileIdentity&)>& found) {
    std::string temporary = fields[0];
    // A record without the second field came from a run that did not say: the archive is
    // taken to have existed, so its only copy is never removed.
    const bool existed = fields.size() < 2 || fields[1] != "0";
    platform::FileIdentity identity = platform::ArchiverTemporaryIdentity(fields);
    const std::string archive = platform::ArchiveOfTemporary(temporary);
    // Killed before its record named the file it wrote (before or after the old archive went):
    // its file is the one made since it started.
    if (!identity.known && existed &&
        platform::FindUnrecordedTemporary(fields, temporary, identity))
        found(archive, identity);
    const std::string head = "A run of 7-Zip on " + archive + " was interrupted before its end; ";
    switch (platform::SettleArchiverTemporary(temporary, existed, identity,
                                              extract::SevenZipWholeCheck(sevenZip))) {
    case platform::TemporaryOutcome::Removed:
    case platform::TemporaryOutcome::Absent:
        return {};
    case platform::TemporaryOutcome::NamedBack:
        return {head +
                "it was replacing the archive with the one it had written, which is whole "
                "and was given the archive's name: " +
                archive};
    case platform::TemporaryOutcome::KeptOnlyCopy:
        // Written down still: each start tells it until the archive has its name again.
        return {head +
                    "the archive is missing, and the file it wrote was kept, since it may be "
                    "the archive's only copy (7-Zip does not find it whole, or the name could "
                    "not be given to it): " +
                    temporary,
                true};
    case platform::TemporaryOutcome::KeptNotTheRuns:
        break;
    }
    return {head +
            "this file was kept, since it is not known to be the one that run made: " + temporary};
}

// The staging folder an extraction made: its mark and a token, directly in its output folder.
bool IsStagingFolderOf(const std::string& staging, const std::string& output) {
    const std::string folder = output.empty() || output.back() == '/' ? output : output + "/";
    const std::string prefix = folder + std::string(extract::kStagingMark);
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
        const platform::FileIdentity identity = platform::ArchiverTemporaryIdentity(record.fields);
        if (identity.known)
            writes[platform::ArchiveOfTemporary(record.fields[0])].push_back(identity);
    }
    return writes;
}

// What a start learns while it puts the records right one after the other.
struct StartProgress {
    OwnWrites writes; // taken before the temporaries' records are handled and forgotten
    // Archives that are missing while the only copy a killed 7-Zip wrote is kept beside them.
    std::set<std::string> awaitingName;
};

PutRightOutcome PutRightArchiveUpdate(TFormKivch& form, platform::EndedRuns& ended,
                                      const platform::JournalRecord& record,
                                      create::StagingRecord& staging,
                                      const StartProgress& progress) {
    const std::string head =
        "An update of " + staging.archive + " was interrupted before its end; ";
    if (!IsRegularFile(staging.archive)) {
        if (progress.awaitingName.count(staging.archive) != 0)
            return {head + "the archive is missing, so the entries moved aside are put back once "
                           "it has its name again.",
                    true};
        return {head + "the archive is missing, so the entries moved aside could not be put back."};
    }
    const OwnWrites& writes = progress.writes;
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
                         const platform::JournalRecord& record, StartProgress& progress) {
    if (record.kind == platform::kTemporaryFileRecord) {
        for (const std::string& path : record.fields)
            if (IsRegularFile(path)) ::unlink(path.c_str());
        return {};
    }
    if (record.kind == platform::kIntermediateFileRecord) {
        RemoveIntermediateFile(record.fields);
        return {};
    }
    if (record.kind == platform::kWriterLockRecord) {
        // The lock a tool of a killed run held to its end: gone now that no one holds it.
        for (const std::string& path : record.fields)
            platform::RemoveLockIfFree(path, platform::LockSharing::Shared);
        return {};
    }
    if (record.kind == platform::kTemporaryFolderRecord) {
        // Its own folder, never a link put in its place.
        for (const std::string& path : record.fields)
            platform::RemoveFolderTree(path);
        return {};
    }
    if (record.kind == platform::kTemporaryVolumesRecord) {
        // Volumes that had their names already were seen under them: that they went is said.
        if (!platform::RemoveLeftVolumes(record.fields) || record.fields.size() < 2) return {};
        return {"A creation of " + record.fields[1] +
                ".001 was interrupted while its volumes took their names; the volumes it had "
                "named were removed."};
    }
    if (record.kind == platform::kArchiverTemporaryRecord && !record.fields.empty()) {
        // An update's put-back then knows the archive as the run's own writing.
        const auto found = [&progress](const std::string& archive,
                                       const platform::FileIdentity& identity) {
            progress.writes[archive].push_back(identity);
        };
        PutRightOutcome outcome = PutRightArchiverTemporary(
            record.fields, ResolveSevenZip(ToolLocationsOf(form)).path, found);
        if (outcome.keep)
            progress.awaitingName.insert(platform::ArchiveOfTemporary(record.fields[0]));
        return outcome;
    }
    if (record.kind == kStartMessageRecord && !record.fields.empty()) return {record.fields[0]};
    if (record.kind == extract::kExtractionStagingRecord && record.fields.size() >= 2)
        return PutRightExtractionStaging(record.fields);
    if (record.kind == create::kConversionFoldersRecord)
        return PutRightConversion(form, record.fields);
    create::StagingRecord staging;
    if (create::ParseStagingRecord(record.kind, record.fields, staging))
        return PutRightArchiveUpdate(form, ended, record, staging, progress);
    return {};
}

// The order in which records are put right: temporaries and staging folders first (a
// conversion's folder may hold an extraction's staging folder), unknown kinds last.
int RankOf(const std::string& kind) {
    const std::string order[] = {
        platform::kTemporaryFileRecord,     platform::kIntermediateFileRecord,
        platform::kTemporaryFolderRecord,   platform::kTemporaryVolumesRecord,
        platform::kArchiverTemporaryRecord, extract::kExtractionStagingRecord,
        create::kArchiveStagingRecord,      create::kArchiveUpdateRecord,
        create::kConversionFoldersRecord,   kStartMessageRecord};
    const auto found = std::find(std::begin(order), std::end(order), kind);
    return int(found - std::begin(order));
}

// The archive a record's run rewrites; empty for a record that names none.
std::string ArchiveRewrittenBy(const platform::JournalRecord& record) {
    if (record.kind == platform::kArchiverTemporaryRecord && !record.fields.empty())
        return platform::ArchiveOfTemporary(record.fields[0]);
    create::StagingRecord staging;
    if (create::ParseStagingRecord(record.kind, record.fields, staging)) return staging.archive;
    return "";
}

// What a record's run works on, as the user knows it: the archive it writes, the folder it
// extracts into, the file or folder it makes.
std::vector<std::string> WhatARecordWorksOn(const platform::JournalRecord& record) {
    const std::vector<std::string>& fields = record.fields;
    if (const std::string archive = ArchiveRewrittenBy(record); !archive.empty()) return {archive};
    if (record.kind == extract::kExtractionStagingRecord && fields.size() >= 2) return {fields[1]};
    if (record.kind == platform::kTemporaryVolumesRecord && !fields.empty())
        return {fields.size() >= 2 ? fields[1] + ".001" : fields[0]};
    if (record.kind == platform::kIntermediateFileRecord && fields.size() >= 3)
        return {fields.begin() + 2, fields.end()};
    if (record.kind == platform::kTemporaryFileRecord ||
        record.kind == platform::kTemporaryFolderRecord)
        return fields;
    if (record.kind == create::kConversionFoldersRecord) {
        std::vector<std::string> archives;
        for (const create::LeftConversionFolder& left : create::LeftConversionFolders(fields))
            archives.push_back(left.archive);
        return archives;
    }
    return {};
}

// What the user is told of ended runs whose tool is still at work, naming what each works on.
std::string StillAtWorkText(const std::vector<platform::JournalRecord>& atWork) {
    std::set<std::string> named;
    for (const platform::JournalRecord& record : atWork)
        for (const std::string& what : WhatARecordWorksOn(record))
            if (!what.empty()) named.insert(what);
    std::string text = "An earlier run of the program is still at work: the program has ended, "
                       "but a tool it started still runs. What that run works on is left as it "
                       "is, and put right once the tool has ended";
    if (named.empty()) return text + ".";
    text += ":";
    for (const std::string& what : named)
        text += "\r\n " + what;
    return text;
}

// What the start could not look at in the journal, left as it is.
std::string UncheckedText(const std::vector<platform::UncheckedRecord>& unchecked) {
    if (unchecked.empty()) return "";
    std::string text = "These files of the program's journal were left as they are, since "
                       "they cannot be looked at:";
    for (const platform::UncheckedRecord& item : unchecked)
        text += "\r\n " + item.file + " (" + item.reason + ")";
    return text;
}

// The question of one ended window's kept edits: what they are, and what each answer does.
std::string KeptEditsQuestion(const LeftEdits& edits) {
    std::string text = "Files opened from " + edits.archive +
                       " were changed in a window of the program that has ended, and were not "
                       "put into the archive:";
    for (const std::string& file : edits.files)
        text += "\r\n " + file;
    return text + "\r\n\r\nUpdate archive: the changed files are put into " + edits.archive +
           ", and these copies go once it holds them.\r\nKeep, open folder: they stay where "
           "they are until you remove them, shown in this window; no start asks about them "
           "again.\r\nDiscard: these copies are removed now, and the archive stays as it "
           "is.\r\nClosed without an answer, they stay, and the next start asks again.";
}

// Files that windows of ended instances saved in their preview folders: each set named once,
// with the archive it came from, and put into it, kept for the user or let go, as answered.
void AskAboutEndedInstancesEdits(TFormKivch& form) {
    const ProgramFolders& folders = form.state.folders;
    std::vector<std::string> works = {folders.WorkFolder};
    if (folders.DefaultWorkFolder != folders.WorkFolder) works.push_back(folders.DefaultWorkFolder);
    for (const std::string& work : works) {
        if (work.empty()) continue;
        for (const LeftEdits& edits : EndedInstancesEdits(work)) {
            switch (form.windows.FormDlg->AskAboutKeptEdits(KeptEditsQuestion(edits))) {
            case mrYes:
                PutKeptEditsIntoArchive(form, edits.folder, edits.archive);
                break;
            case mrNo:
                if (KeepPreviewFolderForUser(edits.folder))
                    BrowseFolder(form, edits.folder);
                else
                    form.windows.FormDlg->ShowWarningMessage(
                        "The changed files stay in " + edits.folder +
                        ", but the program cannot note that you keep them there: the next "
                        "start asks about them again.");
                break;
            case mrYesToAll:
                platform::RemoveFolderTree(edits.folder);
                RemovePreviewNote(edits.folder);
                break;
            default:
                break;
            }
        }
    }
}

constexpr int kToolEndCheckMs = 1000;

// Once the tools of ended runs have all ended, what their runs left is put right in this
// session, at a moment it has no recorded work of its own under way (which could meet the same
// archives); a start after this session ends does it otherwise.
void PutRightWhenToolsHaveEnded(TFormKivch& form,
                                const std::vector<platform::JournalRecord>& atWork) {
    auto* timer = new QTimer(&form);
    QObject::connect(timer, &QTimer::timeout, &form, [&form, timer, atWork] {
        for (const platform::JournalRecord& record : atWork)
            if (platform::StillAtWork(record)) return;
        if (platform::AnyRunHeldForTools()) return;
        timer->stop();
        timer->deleteLater();
        PutRightEndedRuns(form);
    });
    timer->start(kToolEndCheckMs);
}

} // namespace

void PutRightEndedRuns(TFormKivch& form) {
    platform::EndedRuns ended;
    // The archives a tool of an ended run still rewrites: nothing else touches them meanwhile.
    std::set<std::string> busy;
    for (const platform::JournalRecord& record : ended.AtWork())
        if (const std::string archive = ArchiveRewrittenBy(record); !archive.empty())
            busy.insert(archive);
    // Nor an archive another run of the program writes now: its records wait for a later start.
    std::map<std::string, std::unique_ptr<platform::ArchiveWriter>> writers;
    const auto writable = [&writers](const std::string& archive) {
        if (archive.empty()) return true;
        auto& writer = writers[archive];
        if (!writer) writer = std::make_unique<platform::ArchiveWriter>(archive);
        return !writer->Busy();
    };
    std::vector<const platform::JournalRecord*> records;
    for (const platform::JournalRecord& record : ended.Records()) {
        const std::string archive = ArchiveRewrittenBy(record);
        if (busy.count(archive) == 0 && writable(archive)) records.push_back(&record);
    }
    std::stable_sort(records.begin(), records.end(), [](const auto* a, const auto* b) {
        return RankOf(a->kind) < RankOf(b->kind);
    });
    StartProgress progress;
    progress.writes = OwnWritesOf(ended.Records());
    std::string told;
    for (const std::string& text :
         {ended.AtWork().empty() ? std::string() : StillAtWorkText(ended.AtWork()),
          UncheckedText(ended.Unchecked())})
        if (!text.empty()) told += (told.empty() ? "" : "\r\n\r\n") + text;
    // Records whose work is done but whose words the user has not seen yet.
    std::vector<const platform::JournalRecord*> toldOnly;
    for (const platform::JournalRecord* record : records) {
        const PutRightOutcome outcome = PutRight(form, ended, *record, progress);
        if (!outcome.told.empty()) told += (told.empty() ? "" : "\r\n\r\n") + outcome.told;
        if (outcome.keep) continue;
        if (outcome.told.empty()) {
            ended.Forget(*record);
        } else {
            // Left as the words alone until the message is closed: a start ended while it shows
            // leaves them to the next.
            ended.Update(*record, kStartMessageRecord, {outcome.told});
            toldOnly.push_back(record);
        }
    }
    // The archives settled are another run's to write again while the message waits for OK.
    writers.clear();
    // The writer locks the ended runs left beside what they worked on go, once free.
    std::set<std::string> folders;
    for (const platform::JournalRecord* record : records)
        for (const std::string& field : record->fields)
            if (!field.empty() && field.front() == '/')
                folders.insert(platform::PathBeforeDelimiter(field));
    for (const std::string& folder : folders)
        platform::RemoveIdleWriterLocks(folder);
    // Where the records of runs go is looked at now: a journal folder passed over is said here.
    platform::JournalFolder();
    // What cannot be locked where every party looks, this start's own lock among it.
    if (const std::string problems = LockProblemsText(); !problems.empty())
        told = problems + (told.empty() ? "" : "\r\n\r\n") + told;
    if (!told.empty()) form.windows.FormDlg->ShowWarningMessage(told);
    for (const platform::JournalRecord* record : toldOnly)
        ended.Forget(*record);
    if (!ended.AtWork().empty()) PutRightWhenToolsHaveEnded(form, ended.AtWork());
}

void TakeOverEndedWindowsEdits(TFormKivch& form) {
    AskAboutEndedInstancesEdits(form);
}
