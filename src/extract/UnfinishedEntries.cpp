#include "extract/UnfinishedEntries.h"

#include "extract/ExtractStaging.h"
#include "listing/LineSplitter.h"
#include "listing/ListingRunner.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "util/PathTextHelpers.h"

#include <charconv>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace extract {

namespace {

// The value of a "key = value" line when its key is key.
bool ValueOf(std::string_view line, std::string_view key, std::string_view& value) {
    if (line.size() < key.size() + 3 || line.compare(0, key.size(), key) != 0 ||
        line.compare(key.size(), 3, " = ") != 0)
        return false;
    value = line.substr(key.size() + 3);
    return true;
}

std::string LeafOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder a run wrote into: its output folder, or the folder of the file a single-stream
// tool names; "" unless it lies inside a staging folder, the only place this check removes from.
std::string FolderWritten(const ExtractResult& run) {
    std::string folder = run.OutDir;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty() && !IsRealFolder(folder)) folder = PathBeforeDelimiter(folder);
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (folder.find("/.qetmp") == std::string::npos || !IsRealFolder(folder)) return "";
    return folder;
}

// What the listing says of the entries a failed run was writing.
ListedEntrySizes ListedSizesOf(const ExtractResult& run, const std::string& folder,
                               const std::string& archive, const ToolLocations& tools) {
    if (!run.FeederCmd.empty()) return {}; // a TAR read from a pipe has no listing
    if (run.ToolLabel == "un7z")
        return ListSevenZipEntrySizes(tools, archive, run.ArchiverStdinText);
    if (run.ToolLabel != "7z") return {};
    // The TAR stage names its TAR last.
    const std::vector<std::string> words = platform::SplitCommandWords(run.Cmd, false);
    if (words.empty() || words.back().compare(0, folder.size(), folder) != 0) return {};
    const std::string& tar = words.back();
    ListedEntrySizes listed = ListSevenZipEntrySizes(tools, tar, "");
    listed.inputs.insert(tar.substr(folder.size()));
    return listed;
}

} // namespace

bool ListedEntrySizes::SizeOf(const std::string& relative, uint64_t& size) const {
    if (auto found = fileSizes.find(relative); found != fileSizes.end()) {
        size = found->second;
        return true;
    }
    const std::string leaf = LeafOf(relative);
    if (leaf != relative || ambiguousLeaves.count(leaf)) return false;
    if (auto found = leafSizes.find(leaf); found != leafSizes.end()) {
        size = found->second;
        return true;
    }
    return false;
}

void SevenZipSizeReader::Line(std::string_view line) {
    if (line == "----------") {
        // Records above a later separator came from an archive comment.
        sizes_ = {};
        inRecords_ = true;
        sizes_.known = true;
        path_.clear();
        return;
    }
    if (!inRecords_) return;
    if (line.empty()) {
        EndRecord();
        return;
    }
    std::string_view value;
    if (ValueOf(line, "Path", value)) {
        EndRecord();
        // A name that climbs out is never a file of the folder the tool wrote into.
        if (!EntryPathBelow(std::string(value), path_)) path_.clear();
    } else if (ValueOf(line, "Size", value)) {
        size_.assign(value);
    } else if (ValueOf(line, "Folder", value)) {
        folder_ = folder_ || value == "+";
    } else if (ValueOf(line, "Attributes", value)) {
        folder_ = folder_ || (!value.empty() && value[0] == 'D');
    }
}

void SevenZipSizeReader::EndRecord() {
    if (!path_.empty() && folder_) {
        sizes_.folders.insert(path_);
    } else if (!path_.empty()) {
        sizes_.files.push_back(path_);
        uint64_t size = 0;
        const char* end = size_.data() + size_.size();
        if (!size_.empty() && std::from_chars(size_.data(), end, size).ptr == end) {
            sizes_.fileSizes[path_] = size;
            const std::string leaf = LeafOf(path_);
            if (!sizes_.leafSizes.emplace(leaf, size).second) sizes_.ambiguousLeaves.insert(leaf);
        }
    }
    path_.clear();
    size_.clear();
    folder_ = false;
}

ListedEntrySizes SevenZipSizeReader::Finish() {
    EndRecord();
    return std::move(sizes_);
}

ListedEntrySizes SevenZipListedSizes(std::string_view output) {
    SevenZipSizeReader reader;
    for (std::string_view line : listing::SplitLineViews(output))
        reader.Line(line);
    return reader.Finish();
}

ListedEntrySizes ListSevenZipEntrySizes(const ToolLocations& tools, const std::string& archive,
                                        const std::string& password) {
    platform::ChildProcess child;
    child.executable = ResolveSevenZip(tools).path;
    // The archive's name is taken literally, never as a switch or a pattern.
    child.parameters = {"l", "-slt", "-spd", "--", archive};
    child.output = platform::OutputMode::CaptureMerged;
    child.inputPipe = true;
    if (child.executable.empty() || !child.Start()) return {};
    child.WriteInput(listing::StdinPayload({password, false}));
    child.CloseInput();
    SevenZipSizeReader reader;
    listing::LineSplitter splitter;
    const auto feed = [&](const std::string& bytes) {
        splitter.Feed(bytes, [&](std::string_view line) { reader.Line(line); });
    };
    std::string chunk;
    while (child.OutputOpen() || child.Running()) {
        if (!child.WaitForOutput(100) && !child.OutputOpen()) child.WaitForEnd(100);
        chunk.clear();
        child.ReadAvailable(chunk);
        feed(chunk);
    }
    chunk.clear();
    child.WaitForExit(&chunk);
    feed(chunk);
    splitter.Finish([&](std::string_view line) { reader.Line(line); });
    return reader.Finish();
}

LeaveOutCheck MakeLeaveOutCheck(const ExtractResult& run, const std::string& archive,
                                const ToolLocations& tools) {
    auto checked = std::make_shared<std::optional<std::vector<std::string>>>();
    return [checked, run, archive, tools](int exitCode, const std::vector<std::string>& named) {
        if (*checked) return **checked;
        const std::string folder = FolderWritten(run);
        if (exitCode == platform::kExitStoppedByUser || folder.empty()) return named;
        const bool failed = exitCode != 0;
        const ListedEntrySizes listed =
            failed ? ListedSizesOf(run, folder, archive, tools) : ListedEntrySizes{};
        *checked = LeaveOutUnfinishedEntries(folder, failed, named, listed, run.Asked);
        return **checked;
    };
}

ToolRun RunBuiltCommandLeavingOut(const ExtractResult& built, const std::string& archive,
                                  const ToolLocations& tools,
                                  const std::function<void(int)>& waitEvents) {
    const LeaveOutCheck leaveOut = MakeLeaveOutCheck(built, archive, tools);
    ToolRun run = RunBuiltCommand(built, waitEvents);
    run.failedEntries = leaveOut(run.exitCode, run.failedEntries);
    return run;
}

} // namespace extract
