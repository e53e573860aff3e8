#include "create/ArchiveUpdate.h"

#include "platform/ChildProcess.h"
#include "util/EditableTypes.h"
#include "util/ProcessLaunch.h"

#include <optional>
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

std::vector<std::string> StagingRecordFields(const StagingRecord& record) {
    std::vector<std::string> fields = {record.archive, record.stagingName, record.folder,
                                       record.phase, std::to_string(record.inputs.size())};
    fields.insert(fields.end(), record.inputs.begin(), record.inputs.end());
    fields.insert(fields.end(), record.staged.begin(), record.staged.end());
    return fields;
}

bool ParseStagingRecord(const std::vector<std::string>& fields, StagingRecord& record) {
    if (fields.size() < 5) return false;
    record.archive = fields[0];
    record.stagingName = fields[1];
    record.folder = fields[2];
    record.phase = fields[3];
    const std::string& count = fields[4];
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos ||
        count.size() > 6)
        return false;
    const size_t inputs = size_t(std::stoul(count));
    if (fields.size() < 5 + inputs || record.archive.empty() || record.stagingName.empty())
        return false;
    record.inputs.assign(fields.begin() + 5, fields.begin() + 5 + long(inputs));
    record.staged.assign(fields.begin() + 5 + long(inputs), fields.end());
    return true;
}

namespace {

// The entry paths of the archive, from 7z's technical listing; nullopt when it cannot be read.
std::optional<std::unordered_set<std::string>> ArchivePaths(const std::string& sevenZip,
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

bool SevenZipRun(const std::string& sevenZip, const std::vector<std::string>& words) {
    std::vector<std::string> argv = {sevenZip};
    argv.insert(argv.end(), words.begin(), words.end());
    // An encrypted archive gets an empty password line instead of a wait at a prompt.
    return platform::RunAndCapture(argv, "\n").exitCode == 0;
}

} // namespace

std::string UndoArchiveStaging(const std::string& sevenZip, const StagingRecord& record) {
    const auto paths = ArchivePaths(sevenZip, record.archive);
    if (!paths) return record.archive;
    const std::string& archive = record.archive;
    std::string left;
    // Names reach 7z exactly: "-spd" keeps wildcards literal, "--" ends the switches.
    if (record.phase == "run" && !record.folder.empty()) {
        for (const std::string& name : record.inputs) {
            if (paths->count(name) == 0) continue;
            const std::string target = record.folder + name;
            if (paths->count(target) != 0)
                SevenZipRun(sevenZip, {"d", "-spd", "--", archive, target});
            if (!SevenZipRun(sevenZip, {"rn", "-spd", "--", archive, name, target}))
                left += name + "\r\n";
        }
    }
    for (const std::string& entry : record.staged) {
        const std::string staged = record.stagingName + "/" + entry;
        if (paths->count(staged) == 0) continue;
        if (!SevenZipRun(sevenZip, {"rn", "-spd", "--", archive, staged, entry}))
            left += staged + "\r\n";
    }
    return left;
}

} // namespace create
