#include "extract/UnfinishedEntries.h"

#include "extract/EntryNameCheck.h"
#include "extract/ExtractStaging.h"
#include "listing/LineSplitter.h"
#include "listing/ListingRunner.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "platform/HeldFolder.h"
#include "platform/MachineReadings.h"
#include "util/PathTextHelpers.h"
#include "util/ProcessLaunch.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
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

std::string_view LeafOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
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
    std::string rest;
    const bool staged = folder.find("/" + std::string(kStagingMark)) != std::string::npos ||
                        platform::HeldFolderOf(folder, rest) >= 0;
    if (!staged || !IsRealFolder(folder)) return "";
    return folder;
}

// Keeps the whole lines of a listing cut by a stop: the last one may end part way.
void KeepWholeLines(std::string& output) {
    const size_t end = output.rfind('\n');
    output.erase(end == std::string::npos ? 0 : end + 1);
}

// The standard output of a listing tool (its error output apart: zpaq's timing goes there);
// nothing when it cannot start or does not end well. A stop ends it: its whole lines by then come
// back, and stopped is set.
std::optional<std::string> ListingOutput(const std::string& executable,
                                         const std::vector<std::string>& parameters,
                                         const ListingControl& control, bool& stopped) {
    platform::ChildProcess child;
    child.executable = executable;
    child.parameters = parameters;
    child.output = platform::OutputMode::CaptureSeparately;
    int launched = -1;
    StepOnWindow(control.onWindow, [&] {
        ProcessOptions options;
        if (!executable.empty()) launched = LaunchPreparedProcess(child, options);
    });
    if (launched != 0) return std::nullopt;
    const std::atomic<bool> never{false};
    const std::atomic<bool>& stop = control.stop ? *control.stop : never;
    std::string output, errors;
    const int exitCode = ReadListingToEnd(child, stop, output, errors);
    stopped = exitCode == platform::kExitStoppedByUser && stop;
    if (stopped) KeepWholeLines(output);
    if (exitCode != 0 && !stopped) return std::nullopt;
    return output;
}

// zpaq's listing of what its run "zpaq x ARCHIVE ... [-all] [-key K] ..." extracts: the archive
// it ran on (a private copy of the user's), every version where it wrote every version, and its
// key. A key typed in a console is not there to give.
ListedEntrySizes ListZpaqEntrySizes(const ExtractResult& run, const ListingControl& control) {
    const std::vector<std::string> words = platform::SplitCommandWords(run.Cmd, false);
    if (words.size() < 3 || words[1] != "x" || run.PasswordTypedInConsole) return {};
    std::vector<std::string> parameters{"l", words[2]};
    bool allVersions = false;
    for (size_t i = 3; i < words.size(); ++i) {
        if (words[i] == "-all") {
            allVersions = true;
            parameters.push_back(words[i]);
        } else if (words[i] == "-key" && i + 1 < words.size()) {
            parameters.push_back(words[i]);
            parameters.push_back(words[++i]);
        }
    }
    bool stopped = false;
    const std::optional<std::string> output = ListingOutput(words[0], parameters, control, stopped);
    // Only a whole listing of zpaq's reads: a cut one gives no sizes.
    ListedEntrySizes sizes = output ? ZpaqListedSizes(*output, allVersions) : ListedEntrySizes{};
    sizes.stopped = stopped;
    return sizes;
}

// cabextract's listing of the cabinet its run "cabextract [OPTIONS] -d FOLDER CABINET" extracts,
// lowercased where the run lowercases names.
ListedEntrySizes ListCabinetEntrySizes(const std::vector<std::string>& words,
                                       const ListingControl& control) {
    std::vector<std::string> parameters{"-l"};
    for (size_t i = 1; i + 1 < words.size(); ++i)
        if (words[i] == "-L" || words[i] == "--lowercase") parameters.push_back("-L");
    parameters.push_back("--");
    parameters.push_back(words.back());
    bool stopped = false;
    const std::optional<std::string> output = ListingOutput(words[0], parameters, control, stopped);
    ListedEntrySizes sizes = output ? CabinetListedSizes(*output) : ListedEntrySizes{};
    sizes.stopped = stopped;
    return sizes;
}

bool RunsCabextract(const std::vector<std::string>& words) {
    return words.size() >= 2 && NameAfterDelimiter(words[0]) == "cabextract";
}

// A listing of the archive to be run as control says.
using SizeListing = std::function<ListedEntrySizes(const ListingControl& control)>;

// The listing that says what of the entries the run was writing; none when nothing is to be
// listed. 7-Zip ends with an error whenever a write fails, so its archive is listed only then;
// zpaq ends with 0 on a full disk, and a cabinet's listing costs no more than its headers, so
// theirs are read after every run. It refers to run and tools: it runs while they are there.
SizeListing ListingAfterRun(const ExtractResult& run, bool failed, const std::string& folder,
                            const std::string& archive, const ToolLocations& tools) {
    if (run.ToolLabel == "unzpaq")
        return [&run](const ListingControl& control) { return ListZpaqEntrySizes(run, control); };
    std::vector<std::string> words = platform::SplitCommandWords(run.Cmd, false);
    if (run.ToolLabel == "uncustom" && RunsCabextract(words))
        return [words = std::move(words)](const ListingControl& control) {
            return ListCabinetEntrySizes(words, control);
        };
    if (!failed) return {};
    if (run.ToolLabel == "un7z")
        return [&run, &tools, archive](const ListingControl& control) {
            return ListSevenZipEntrySizes(tools, archive, run.ArchiverStdinText, control);
        };
    // The TAR stage lists the TAR it read: staged apart, or, where it could not be moved out,
    // the TAR its first tool wrote into the folder, which is its input and never its output.
    if (run.ToolLabel != "7z" || run.StagedTar.empty()) return {};
    const bool inFolder = run.StagedTar.compare(0, folder.size(), folder) == 0;
    return [&tools, tar = run.StagedTar,
            input = inFolder ? run.StagedTar.substr(folder.size())
                             : std::string()](const ListingControl& control) {
        ListedEntrySizes listed = ListSevenZipEntrySizes(tools, tar, "", control);
        if (!input.empty()) listed.inputs.insert(input);
        return listed;
    };
}

// The names a tool gave, with a path inside the folder it wrote into (cabextract names the file
// it could not write) as the entry below the folder. A tool that writes one file has that file as
// its one entry, whatever path its words give (lzip names its archive), and named when it failed
// even where its words name none that can be read (brotli's "failed to write output [...]").
std::vector<std::string> EntriesNamed(const ExtractResult& run, bool failed,
                                      const std::vector<std::string>& named,
                                      const std::string& folder) {
    if (run.WritesOneFile && (failed || !named.empty()) && run.OutDir.size() > folder.size() &&
        run.OutDir.compare(0, folder.size(), folder) == 0)
        return {run.OutDir.substr(folder.size())};
    std::vector<std::string> entries;
    entries.reserve(named.size());
    for (const std::string& name : named)
        entries.push_back(name.compare(0, folder.size(), folder) == 0 ? name.substr(folder.size())
                                                                      : name);
    return entries;
}

// "0002/ +1 -3 -> 4096": the line that opens a version in a listing of every version.
bool IsZpaqVersionLine(const std::string& name) {
    size_t at = 0;
    const auto number = [&] {
        const size_t start = at;
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])))
            ++at;
        return at > start;
    };
    const auto text = [&](std::string_view expected) {
        if (name.compare(at, expected.size(), expected) != 0) return false;
        at += expected.size();
        return true;
    };
    return number() && text("/ +") && number() && text(" -") && number() && text(" -> ") &&
           number() && at == name.size();
}

} // namespace

std::string AbsentEntryReason(const std::string& toolLabel, const std::string& name) {
    std::string reason = name + ": not extracted, the tool found no entry of this name";
    if (toolLabel == "un7z" && name.find('_') != std::string::npos)
        reason += " (7-Zip lists a line break in a name as \"_\", and an entry whose name holds "
                  "one cannot be named to it: extract the whole archive, or the folder above it)";
    return reason;
}

ListedFileIndex& ListedFileIndex::operator=(const ListedFileIndex&) {
    builtFor_ = 0;
    leavesBuilt_ = false;
    byPath_.clear();
    byLeaf_.clear();
    return *this;
}

void ListedFileIndex::Build(const std::vector<ListedFile>& files) {
    byPath_.clear();
    byLeaf_.clear();
    leavesBuilt_ = false;
    byPath_.reserve(files.size());
    for (const ListedFile& file : files)
        if (file.sized) byPath_[file.path] = file.size;
    builtFor_ = files.size();
}

void ListedFileIndex::BuildLeaves(const std::vector<ListedFile>& files) {
    byLeaf_.reserve(files.size());
    for (const ListedFile& file : files) {
        if (!file.sized) continue;
        const auto [at, added] = byLeaf_.emplace(LeafOf(file.path), file.size);
        if (!added) at->second.reset();
    }
    leavesBuilt_ = true;
}

bool ListedFileIndex::SizeOf(const std::vector<ListedFile>& files, std::string_view path,
                             uint64_t& size) {
    if (builtFor_ != files.size() || files.empty()) Build(files);
    if (auto found = byPath_.find(path); found != byPath_.end()) {
        size = found->second;
        return true;
    }
    if (path.find('/') != std::string_view::npos) return false;
    if (!leavesBuilt_) BuildLeaves(files);
    const auto found = byLeaf_.find(path);
    if (found == byLeaf_.end() || !found->second) return false;
    size = *found->second;
    return true;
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
        if (!EntryPathBelow(value, path_)) path_.clear();
    } else if (ValueOf(line, "Size", value)) {
        size_.assign(value);
    } else if (ValueOf(line, "CRC", value)) {
        crc_.assign(value);
    } else if (ValueOf(line, "Modified", value)) {
        modified_.assign(value);
    } else if (ValueOf(line, "Folder", value)) {
        folder_ = folder_ || value == "+";
    } else if (ValueOf(line, "Attributes", value)) {
        folder_ = folder_ || (!value.empty() && value[0] == 'D');
    } else if (ValueOf(line, "Hard Link", value)) {
        hardLink_.assign(value);
    }
}

void SevenZipSizeReader::EndRecord() {
    if (!path_.empty() && folder_) {
        sizes_.folders.insert(path_);
    } else if (!path_.empty()) {
        uint64_t size = 0;
        const char* end = size_.data() + size_.size();
        const bool sized = !size_.empty() && std::from_chars(size_.data(), end, size).ptr == end;
        std::string target;
        // A hard link is listed with no data of its own: it is the file it links to.
        if (!hardLink_.empty() && EntryPathBelow(hardLink_, target))
            hardLinks_.push_back({sizes_.files.size(), std::move(target)});
        sizes_.files.push_back({path_, sized, sized ? size : 0, crc_, modified_});
    }
    path_.clear();
    size_.clear();
    hardLink_.clear();
    crc_.clear();
    modified_.clear();
    folder_ = false;
}

ListedEntrySizes SevenZipSizeReader::FinishStopped() {
    path_.clear();
    ListedEntrySizes sizes = Finish();
    sizes.stopped = true;
    return sizes;
}

ListedEntrySizes SevenZipSizeReader::Finish() {
    EndRecord();
    if (!hardLinks_.empty()) {
        std::unordered_map<std::string_view, const ListedFile*> byPath;
        for (const ListedFile& file : sizes_.files)
            byPath[file.path] = &file;
        std::vector<ListedFile> linked;
        for (const auto& [index, target] : hardLinks_) {
            const auto found = byPath.find(target);
            ListedFile file{sizes_.files[index].path, false, 0, {}, {}};
            if (found != byPath.end() && found->second->sized) {
                file = *found->second;
                file.path = sizes_.files[index].path;
            }
            linked.push_back(std::move(file));
        }
        for (size_t i = 0; i < hardLinks_.size(); ++i)
            sizes_.files[hardLinks_[i].first] = std::move(linked[i]);
        hardLinks_.clear();
    }
    return std::move(sizes_);
}

ListedEntrySizes SevenZipListedSizes(std::string_view output) {
    SevenZipSizeReader reader;
    for (std::string_view line : listing::SplitLineViews(output))
        reader.Line(line);
    return reader.Finish();
}

ListedEntrySizes CabinetListedSizes(std::string_view output) {
    ListedEntrySizes sizes;
    bool inRows = false;
    for (std::string_view line : listing::SplitLineViews(output)) {
        if (line.starts_with("-----------+")) {
            inRows = sizes.known = true;
            continue;
        }
        if (!inRows) continue;
        // "  11000000 | 16.12.2026 01:57:58 | dir/name": the name may hold " | " itself.
        const size_t first = line.find(" | ");
        const size_t second = first == std::string_view::npos ? first : line.find(" | ", first + 3);
        if (second == std::string_view::npos) {
            inRows = false;
            continue;
        }
        std::string_view number = line.substr(0, first);
        while (!number.empty() && number.front() == ' ')
            number.remove_prefix(1);
        uint64_t size = 0;
        const char* end = number.data() + number.size();
        std::string relative;
        if (number.empty() || std::from_chars(number.data(), end, size).ptr != end ||
            !EntryPathBelow(line.substr(second + 3), relative))
            continue;
        sizes.files.push_back({std::move(relative), true, size, {}, {}});
    }
    return sizes;
}

namespace {

// An entry of zpaq's listing that its run writes: no record of a deletion, nor, in a listing of
// every version, the line that opens a version.
bool WrittenByZpaq(const ListedEntry& entry, bool allVersions) {
    return !entry.deleted && !(allVersions && IsZpaqVersionLine(entry.name));
}

} // namespace

bool ZpaqWritesFile(const ListedEntry& entry) {
    // A version's line in a listing of the last version alone would be a file of that odd name:
    // taken for one, it is only left out of what the run writes.
    return WrittenByZpaq(entry, true) && !entry.name.empty() && entry.name.back() != '/';
}

ListedEntrySizes ZpaqListedSizes(const std::string& output, bool allVersions) {
    std::vector<ListedEntry> entries;
    if (!ZpaqListingEntries(output, entries)) return {};
    ListedEntrySizes sizes;
    sizes.known = true;
    for (const ListedEntry& entry : entries) {
        std::string relative;
        if (!WrittenByZpaq(entry, allVersions) || !EntryPathBelow(entry.name, relative)) continue;
        if (entry.name.back() == '/')
            sizes.folders.insert(relative);
        else
            sizes.files.push_back({std::move(relative), true, entry.size, {}, {}});
    }
    return sizes;
}

namespace {

// Runs 7z's technical listing prepared in child (input, when given, on its standard input) and
// reads it to its end, or until control's stop is set.
ListedEntrySizes RunSevenZipSizeListing(platform::ChildProcess& child, const std::string& input,
                                        const ListingControl& control) {
    child.output = platform::OutputMode::CaptureMerged;
    child.inputPipe = true;
    bool launched = false;
    StepOnWindow(control.onWindow, [&] {
        // Started as the window's listing is (the local time zone named, not looked up per entry).
        ProcessOptions options;
        launched = !child.executable.empty() && LaunchPreparedProcess(child, options) == 0;
    });
    if (!launched) return {};
    child.WriteInput(listing::StdinPayload({input, false}));
    child.CloseInput();
    const std::atomic<bool>* stop = control.stop;
    SevenZipSizeReader reader;
    listing::LineSplitter splitter;
    const auto feed = [&](const std::string& bytes) {
        splitter.Feed(bytes, [&](std::string_view line) { reader.Line(line); });
    };
    std::string chunk;
    while (child.OutputOpen() || child.Running()) {
        if (stop && *stop) {
            child.Terminate(100);
            return reader.FinishStopped();
        }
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

} // namespace

ListedEntrySizes ListSevenZipEntrySizes(const ToolLocations& tools, const std::string& archive,
                                        const std::string& password,
                                        const ListingControl& control) {
    platform::ChildProcess child;
    child.executable = ResolveSevenZip(tools).path;
    // The archive's name is taken literally, never as a switch or a pattern.
    child.parameters = {"l", "-slt", "-spd", "--", archive};
    return RunSevenZipSizeListing(child, password, control);
}

int ReadListingToEnd(platform::ChildProcess& child, const std::atomic<bool>& stop,
                     std::string& output, std::string& errors) {
    if (!child.Started()) return -1;
    while (child.Running()) {
        if (stop) {
            child.Terminate(100);
            return platform::kExitStoppedByUser;
        }
        if (!child.WaitForOutput(100)) child.WaitForEnd(20);
        child.ReadAvailable(output);
        child.ReadAvailableErrors(errors); // read, so that neither pipe fills
    }
    return child.WaitForExit(&output, &errors);
}

namespace {

// The check of a run that ended with exitCode, which it turns from 0 into kExitCutEntries when
// a file was not whole or not checked (see MakeLeaveOutCheck).
LeftOutEntries CheckRun(const ExtractResult& run, const std::string& archive,
                        const ToolLocations& tools, const WorkAwayFromWindow& away, int& exitCode,
                        const std::vector<std::string>& named,
                        const std::vector<NoRoomSpell>& noRoom) {
    const std::string folder = FolderWritten(run);
    if (exitCode == platform::kExitStoppedByUser || folder.empty()) {
        LeftOutEntries asNamed;
        asNamed.entries = named;
        return asNamed;
    }
    const bool failed = exitCode != 0;
    // A tool that could not make its folders for want of inodes may say only that they are
    // missing (zpaq): a disk left without a free inode by a failed run is why, read before
    // anything of the run goes.
    const platform::FileSystemSpace space = platform::ReadFileSystemSpace(folder);
    const bool noInodeLeft = failed && space.totalInodes > 0 && space.freeInodes == 0;
    ListedEntrySizes listed;
    if (const SizeListing listing = ListingAfterRun(run, failed, folder, archive, tools)) {
        std::atomic<bool> stop{false};
        const auto work = [&] { listed = listing({&stop, away.onWindow}); };
        if (away.away)
            away.away(CheckingEntriesOf(archive), stop, work);
        else
            work();
    }
    LeftOutEntries leftOut = LeaveOutUnfinishedEntries(
        folder, failed, EntriesNamed(run, failed, named, folder), listed, run.Asked, noRoom);
    if (noInodeLeft)
        leftOut.reasons.push_back("The output's disk has no inode left for a file or folder: " +
                                  std::string(::strerrordesc_np(ENOSPC)));
    // A run that ended well and wrote nothing of an entry it was given by name did not deliver
    // it: the run fails, and the entry is named with the reason.
    if (exitCode == 0) {
        const std::vector<std::string> absent = AskedEntriesAbsent(folder, run.Asked);
        for (const std::string& name : absent) {
            leftOut.entries.push_back(name);
            leftOut.reasons.push_back(AbsentEntryReason(run.ToolLabel, name));
        }
        if (!absent.empty()) exitCode = kExitCutEntries;
    }
    if (exitCode == 0 && (leftOut.notWhole || leftOut.notChecked)) exitCode = kExitCutEntries;
    return leftOut;
}

} // namespace

LeaveOutCheck MakeLeaveOutCheck(const ExtractResult& run, const std::string& archive,
                                const ToolLocations& tools, const WorkAwayFromWindow& away) {
    struct Checked {
        LeftOutEntries leftOut;
        int seen = 0;     // the exit code the check was given
        int exitCode = 0; // what the check made of it
    };
    struct Check {
        std::optional<NoRoomWatch> room;
        std::optional<Checked> checked;
    };
    auto check = std::make_shared<Check>();
    if (const std::string folder = FolderWritten(run); !folder.empty()) check->room.emplace(folder);
    return [check, run, archive, tools, away](int& exitCode,
                                              const std::vector<std::string>& named) {
        if (!check->checked) {
            const int seen = exitCode;
            const std::vector<NoRoomSpell> noRoom =
                check->room ? check->room->Finish() : std::vector<NoRoomSpell>{};
            LeftOutEntries leftOut = CheckRun(run, archive, tools, away, exitCode, named, noRoom);
            check->checked = Checked{std::move(leftOut), seen, exitCode};
        } else if (exitCode == check->checked->seen) {
            // A code judged since (the task window's end) stays as it was judged.
            exitCode = check->checked->exitCode;
        }
        return check->checked->leftOut;
    };
}

ToolRun RunBuiltCommandLeavingOut(const ExtractResult& built, const std::string& archive,
                                  const ToolLocations& tools,
                                  const std::function<void(int)>& waitEvents,
                                  const WorkAwayFromWindow& away,
                                  const std::function<bool()>& stop) {
    const LeaveOutCheck leaveOut = MakeLeaveOutCheck(built, archive, tools, away);
    ToolRun run = RunBuiltCommand(built, waitEvents, stop);
    LeftOutEntries leftOut = leaveOut(run.exitCode, run.failedEntries);
    run.failedEntries = std::move(leftOut.entries);
    for (const std::string& reason : leftOut.reasons) {
        if (!run.outputTail.empty() && run.outputTail.back() != '\n') run.outputTail += '\n';
        run.outputTail += reason + '\n';
    }
    return run;
}

} // namespace extract
