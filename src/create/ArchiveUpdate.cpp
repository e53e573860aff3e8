#include "create/ArchiveUpdate.h"

#include "extract/ArchiveRewrite.h"
#include "platform/ChildProcess.h"
#include "platform/RunJournal.h"
#include "util/EditableTypes.h"
#include "util/ProcessLaunch.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sys/stat.h>
#include <unordered_set>

namespace create {

std::string UpdateFormatOf(const std::string& archive, int forceType,
                           const std::string& selfExtractingText, const std::string& customText) {
    const std::string extension = editable::UpperExtension(archive);
    if (extension == ".7Z") return "7Z";
    if (extension == ".EXE") return selfExtractingText + " 7Z";
    if (extension == ".RAR") return customText + "/RAR";
    if (extension == ".TAR") return "TAR";
    if (extension == ".ZIP" || extension == ".ZIPX") return "ZIP";
    if (extension == ".WIM") return "WIM";
    if (extension == ".ARC") return "ARC";
    if (extension == ".ZPAQ") return "*PAQ";
    return forceType == 1 ? "7Z" : forceType == 2 ? "TAR" : forceType == 3 ? "WIM" : "ZIP";
}

bool TakesStaging(const std::string& archive, bool forceEdit) {
    const std::string extension = editable::UpperExtension(archive);
    for (const char* staged : {".7Z", ".TAR", ".ZIP", ".WIM", ".RAR"})
        if (extension == staged) return true;
    return forceEdit;
}

std::string MakeStagingName() {
    return MakeRandomToken().substr(0, 6) + ".qtmpdir";
}

bool SameNameInFolder(const std::vector<std::string>& entries, const std::string& folder,
                      const std::vector<std::string>& names) {
    std::unordered_set<std::string> wanted;
    for (const std::string& name : names)
        wanted.insert(folder + name);
    for (const std::string& entry : entries)
        if (wanted.count(entry) != 0) return true;
    return false;
}

std::vector<std::string> RootEntriesNamed(const std::vector<std::string>& entries,
                                          const std::vector<std::string>& names) {
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    std::vector<std::string> found;
    for (const std::string& entry : entries)
        if (wanted.count(entry) != 0) found.push_back(entry);
    return found;
}

ArchiveStamp StampOf(const std::string& archive) {
    struct stat info {};
    if (::stat(archive.c_str(), &info) != 0) return {};
    return {static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

namespace {

// The whole text as a number (a count when it may not be negative); false for anything else.
bool ReadNumber(const std::string& text, long long& value, bool count) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end && (!count || value >= 0);
}

bool ReadCount(const std::string& text, size_t& value) {
    long long read = 0;
    if (!ReadNumber(text, read, true)) return false;
    value = size_t(read);
    return true;
}

// The record of earlier builds: archive, staging name, folder, "staging" or "run", the count of
// inputs, the inputs, the staged entries.
bool ParseEarlierStagingRecord(const std::vector<std::string>& fields, StagingRecord& record) {
    size_t inputs = 0;
    if (fields.size() < 5 || !ReadCount(fields[4], inputs) || fields.size() - 5 < inputs)
        return false;
    record.archive = fields[0];
    record.stagingName = fields[1];
    record.folder = fields[2];
    record.inputs.assign(fields.begin() + 5, fields.begin() + 5 + long(inputs));
    record.staged.assign(fields.begin() + 5 + long(inputs), fields.end());
    // Any staged entry may have been moved aside already.
    if (fields[3] == "staging") {
        record.phase = kPhaseAside;
        record.done = record.staged.size();
    } else {
        record.phase = kPhaseAdding;
        record.done = 0;
    }
    record.stamp = {};
    return true;
}

} // namespace

std::vector<std::string> StagingRecordFields(const StagingRecord& record) {
    std::vector<std::string> fields = {record.archive,
                                       record.stagingName,
                                       record.folder,
                                       record.phase,
                                       std::to_string(record.done),
                                       std::to_string(record.stamp.size),
                                       std::to_string(record.stamp.modifiedNs),
                                       std::to_string(record.inputs.size())};
    fields.insert(fields.end(), record.inputs.begin(), record.inputs.end());
    fields.insert(fields.end(), record.staged.begin(), record.staged.end());
    return fields;
}

bool ParseStagingRecord(const std::string& kind, const std::vector<std::string>& fields,
                        StagingRecord& record) {
    record = StagingRecord{};
    bool parsed = false;
    if (kind == kArchiveStagingRecord) {
        parsed = ParseEarlierStagingRecord(fields, record);
    } else if (kind == kArchiveUpdateRecord && fields.size() >= 8) {
        size_t inputs = 0;
        if (ReadCount(fields[4], record.done) && ReadNumber(fields[5], record.stamp.size, false) &&
            ReadNumber(fields[6], record.stamp.modifiedNs, false) && ReadCount(fields[7], inputs) &&
            fields.size() - 8 >= inputs) {
            record.archive = fields[0];
            record.stagingName = fields[1];
            record.folder = fields[2];
            record.phase = fields[3];
            record.inputs.assign(fields.begin() + 8, fields.begin() + 8 + long(inputs));
            record.staged.assign(fields.begin() + 8 + long(inputs), fields.end());
            parsed = record.phase == kPhaseAside || record.phase == kPhaseAdding ||
                     record.phase == kPhasePlacing || record.phase == kPhaseClearing ||
                     record.phase == kPhaseBack;
        }
    }
    // A staging name is one name inside the archive, never a path.
    return parsed && !record.archive.empty() && !record.stagingName.empty() &&
           record.stagingName.find('/') == std::string::npos;
}

namespace {

std::string StagedPath(const StagingRecord& record, const std::string& entry) {
    return record.stagingName + "/" + entry;
}

bool Has(const StagingSteps& steps, const std::string& path) {
    return steps.paths->count(path) != 0;
}

// The entry path and the paths below it, taken out of paths; what was found.
std::vector<std::string> TakePaths(std::unordered_set<std::string>& paths,
                                   const std::string& path) {
    std::vector<std::string> taken;
    const std::string below = path + "/";
    for (auto it = paths.begin(); it != paths.end();) {
        if (*it == path || it->rfind(below, 0) == 0) {
            taken.push_back(*it);
            it = paths.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

// One rename in the archive (7-Zip moves what lies below a folder with it), followed in paths.
bool Rename(const StagingSteps& steps, const std::string& from, const std::string& to,
            bool replace) {
    if (!steps.rename(from, to, replace)) return false;
    if (replace) TakePaths(*steps.paths, to);
    for (const std::string& path : TakePaths(*steps.paths, from))
        steps.paths->insert(to + path.substr(from.size()));
    return true;
}

bool Record(StagingRecord& record, const StagingSteps& steps) {
    record.stamp = StampOf(record.archive);
    return steps.write(record);
}

void StartPhase(StagingRecord& record, const StagingSteps& steps, const char* phase) {
    record.phase = phase;
    record.done = 0;
    if (steps.phaseStarted) steps.phaseStarted(phase);
}

} // namespace

StepsOutcome MoveEntriesAside(StagingRecord& record, const StagingSteps& steps) {
    StepsOutcome outcome;
    record.phase = kPhaseAside;
    while (record.done < record.staged.size()) {
        const std::string& entry = record.staged[record.done];
        const std::string target = StagedPath(record, entry);
        if (Has(steps, entry) && !Has(steps, target) && !Rename(steps, entry, target, false)) {
            outcome.end = StepsEnd::Failed;
            return outcome;
        }
        ++record.done;
        if (!Record(record, steps)) {
            outcome.end = StepsEnd::NotRecorded;
            return outcome;
        }
    }
    StartPhase(record, steps, kPhaseAdding);
    if (!Record(record, steps)) outcome.end = StepsEnd::NotRecorded;
    return outcome;
}

StepsOutcome PutEntriesBack(StagingRecord& record, const StagingSteps& steps, bool placeAdded) {
    StepsOutcome outcome;
    const auto notRecorded = [&outcome] {
        outcome.end = StepsEnd::NotRecorded;
        return outcome;
    };
    if (record.phase == kPhaseAside) {
        // Moving aside stopped: the entries up to the one under way may be in the staging folder.
        record.staged.resize(std::min(record.done + 1, record.staged.size()));
        StartPhase(record, steps, kPhaseBack);
        if (!Record(record, steps)) return notRecorded();
    } else if (record.phase == kPhaseAdding) {
        StartPhase(record, steps, placeAdded ? kPhasePlacing : kPhaseBack);
        if (!Record(record, steps)) return notRecorded();
    } else if (steps.phaseStarted) {
        steps.phaseStarted(record.phase);
    }
    if (record.phase == kPhasePlacing || record.phase == kPhaseClearing) {
        while (record.done < record.inputs.size()) {
            const std::string& name = record.inputs[record.done];
            const std::string target = record.folder + name;
            // An input missing at the root was not added, or is in its folder already.
            if (Has(steps, name)) {
                const bool replace = Has(steps, target);
                // A replacement is recorded as such first: a start that finds the folder's entry
                // gone then knows this step deleted it.
                if (replace && record.phase != kPhaseClearing) {
                    record.phase = kPhaseClearing;
                    if (!Record(record, steps)) return notRecorded();
                }
                if (!Rename(steps, name, target, replace)) outcome.left += name + "\r\n";
            }
            record.phase = kPhasePlacing;
            ++record.done;
            if (!Record(record, steps)) return notRecorded();
        }
        StartPhase(record, steps, kPhaseBack);
        if (!Record(record, steps)) return notRecorded();
    }
    if (record.phase == kPhaseBack) {
        while (record.done < record.staged.size()) {
            const std::string& entry = record.staged[record.done];
            const std::string staged = StagedPath(record, entry);
            // Back already, or never moved; a root entry of that name keeps the staged one away.
            if (Has(steps, staged) && (Has(steps, entry) || !Rename(steps, staged, entry, false)))
                outcome.left += staged + "\r\n";
            ++record.done;
            if (!Record(record, steps)) return notRecorded();
        }
    }
    if (!outcome.left.empty()) outcome.end = StepsEnd::Failed;
    return outcome;
}

namespace {
bool SevenZipRun(const std::string& sevenZip, const std::vector<std::string>& words) {
    std::vector<std::string> argv = {sevenZip};
    argv.insert(argv.end(), words.begin(), words.end());
    // An encrypted archive gets an empty password line instead of a wait at a prompt.
    return platform::RunAndCapture(argv, "\n").exitCode == 0;
}

// One run of 7-Zip that rewrites the archive, its temporary recorded while it runs. A run stopped
// once its new archive was whole has done its work.
bool SevenZipRewrite(const std::string& sevenZip, const std::string& archive,
                     const std::vector<std::string>& words) {
    platform::ArchiverTemporary temporary(archive, extract::SevenZipWholeCheck(sevenZip));
    const bool done = SevenZipRun(sevenZip, words);
    return temporary.End(done ? 0 : 1).outcome == platform::TemporaryOutcome::NamedBack || done;
}

// Whether the archive shows the outcome of the step the record had under way (then the archive
// was written by that step, not by someone else since).
bool StepUnderWayDone(const StagingRecord& record, const std::unordered_set<std::string>& paths) {
    const auto has = [&paths](const std::string& path) { return paths.count(path) != 0; };
    if (record.phase == kPhaseAdding) {
        for (const std::string& name : record.inputs)
            if (has(name)) return true;
        return false;
    }
    const bool clearing = record.phase == kPhaseClearing;
    if ((clearing || record.phase == kPhasePlacing) && record.done < record.inputs.size()) {
        const std::string& name = record.inputs[record.done];
        const bool target = has(record.folder + name), root = has(name);
        // Replacing: the folder's entry deleted, or the rename done too. Else the rename is done
        // (a root entry of that name that is still there was written by someone else).
        return clearing ? !target || !root : target && !root;
    }
    const bool back = record.phase == kPhaseBack;
    if ((back || record.phase == kPhaseAside) && record.done < record.staged.size()) {
        const std::string& entry = record.staged[record.done];
        const bool inStaging = has(StagedPath(record, entry));
        return back ? !inStaging && has(entry) : inStaging && !has(entry);
    }
    return false;
}

} // namespace

std::optional<std::unordered_set<std::string>> ArchiveEntryPaths(const std::string& sevenZip,
                                                                 const std::string& archive) {
    const platform::ProcessOutcome listed =
        platform::RunAndCapture({sevenZip, "l", "-ba", "-slt", "--", archive}, "\n");
    if (listed.exitCode != 0) return std::nullopt;
    std::unordered_set<std::string> paths;
    size_t at = 0;
    const std::string& text = listed.output;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Path = ", 0) == 0) paths.insert(line.substr(7));
        at = end + 1;
    }
    return paths;
}

UndoOutcome UndoArchiveStaging(const std::string& sevenZip, StagingRecord& record,
                               const std::function<bool(const StagingRecord&)>& write,
                               const std::vector<platform::FileIdentity>& ownWrites) {
    UndoOutcome outcome;
    auto paths = ArchiveEntryPaths(sevenZip, record.archive);
    if (!paths) {
        outcome.unreadable = true;
        return outcome;
    }
    if (record.stamp.Known() && StampOf(record.archive) != record.stamp) {
        // 7-Zip renames the file it wrote over the archive: an archive that is none of the
        // killed runs' files was written by someone else, whatever its entries' names say.
        const platform::FileIdentity now = platform::IdentityOf(record.archive);
        const bool ours = std::find(ownWrites.begin(), ownWrites.end(), now) != ownWrites.end();
        if (ownWrites.empty() ? !StepUnderWayDone(record, *paths) : !ours) {
            outcome.changed = true;
            return outcome;
        }
    }
    const std::string& archive = record.archive;
    StagingSteps steps;
    steps.paths = &*paths;
    steps.write = write;
    // Names reach 7z exactly: "-spd" keeps wildcards literal, "--" ends the switches.
    steps.rename = [&](const std::string& from, const std::string& to, bool replace) {
        return (!replace || SevenZipRewrite(sevenZip, archive, {"d", "-spd", "--", archive, to})) &&
               SevenZipRewrite(sevenZip, archive, {"rn", "-spd", "--", archive, from, to});
    };
    outcome.steps = PutEntriesBack(record, steps, true);
    return outcome;
}

} // namespace create
