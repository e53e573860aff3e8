#include "create/TarStreamRewrite.h"

#include "crypto/Checksums.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "platform/KeptArchiveMode.h"
#include "platform/NoRoomWatch.h"
#include "platform/PathParts.h"
#include "platform/TemporaryBeside.h"
#include "util/ArchiveTypes.h"
#include "util/FileSignatures.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace create {

namespace {

// A program that writes a kind of stream here: its tool folder ("7z": 7-Zip as the resolver gives
// it), the words that compress a file to standard output and those that expand one (the level,
// "--" where the program takes it, and the file follow them), and how it is given a level.
struct StreamProgram {
    const char* folder;
    std::vector<const char*> compress;
    std::vector<const char*> expand;
    const char* levelSwitch;  // "-" for "-9"; "-mx" for 7-Zip's "-mx9"; nullptr: none
    const char* defaultLevel; // given where the archive's header tells none; nullptr: the tool's
    bool endsSwitches;        // takes "--" before the file
};

// Each kind of stream: its signature tag (DetectTypeBySignature), its name, and the programs that
// write it here, best first: those that use every core before those that use one, 7-Zip last.
struct StreamTool {
    TarStream stream;
    const char* tag;
    const char* name;
    std::vector<StreamProgram> programs;
};

const std::vector<StreamTool>& StreamTools() {
    static const std::vector<StreamTool> tools = {
        {TarStream::Gzip,
         "/GZIP",
         "gzip",
         {{"pigz", {"-n", "-c"}, {"-d", "-c"}, "-", nullptr, true},
          {"gzip", {"-n", "-c"}, {"-d", "-c"}, "-", nullptr, true},
          {"7z",
           {"a", "-tgzip", "-bd", "-so", "-an"},
           {"x", "-so", "-tgzip", "-bd"},
           "-mx",
           "5",
           false}}},
        {TarStream::Bzip2,
         "/BZIP2",
         "bzip2",
         {{"lbzip2", {"-c"}, {"-d", "-c"}, "-", nullptr, true},
          {"bzip2", {"-c"}, {"-d", "-c"}, "-", nullptr, true},
          {"7z",
           {"a", "-tbzip2", "-bd", "-so", "-an"},
           {"x", "-so", "-tbzip2", "-bd"},
           "-mx",
           "5",
           false}}},
        {TarStream::Xz,
         "/XZ",
         "xz",
         {{"xz", {"-T0", "-q", "-c"}, {"-d", "-T0", "-q", "-c"}, "-", nullptr, true},
          {"7z",
           {"a", "-txz", "-bd", "-so", "-an"},
           {"x", "-so", "-txz", "-bd"},
           "-mx",
           "5",
           false}}},
        {TarStream::Zstd,
         "/ZST",
         "zstd",
         {{"zstd", {"-q", "-T0", "-c"}, {"-d", "-q", "-c"}, "-", "3", true}}},
        {TarStream::Brotli,
         nullptr,
         "brotli",
         {{"brotli", {"-3", "-c"}, {"-d", "-c"}, nullptr, nullptr, true}}},
        {TarStream::Lzip,
         "/LZIP",
         "lzip",
         {{"lzip", {"-q", "-c"}, {"-d", "-q", "-c"}, nullptr, nullptr, true}}},
        {TarStream::Lzma,
         nullptr,
         "lzma",
         {{"xz",
           {"--format=lzma", "-q", "-c"},
           {"--format=lzma", "-d", "-q", "-c"},
           nullptr,
           nullptr,
           true}}},
        {TarStream::Compress,
         "/Z",
         "compress (.Z)",
         {{"compress", {"-c"}, {"-d", "-c"}, nullptr, nullptr, true}}},
    };
    return tools;
}

const StreamTool* ToolOf(TarStream stream) {
    for (const StreamTool& tool : StreamTools())
        if (tool.stream == stream) return &tool;
    return nullptr;
}

ResolvedTool ProgramAt(const StreamProgram& program, const ToolLocations& tools) {
    if (std::string(program.folder) == "7z") return ResolveSevenZip(tools);
    return ResolveBundledTool(tools, program.folder, program.folder);
}

// The first of the kind's programs that can be started here; where none can, the first (whose
// path names what is missing).
const StreamProgram* ChosenProgram(const StreamTool* tool, const ToolLocations& tools,
                                   ResolvedTool& resolved) {
    if (tool == nullptr || tool->programs.empty()) return nullptr;
    for (const StreamProgram& program : tool->programs) {
        resolved = ProgramAt(program, tools);
        if (!resolved.path.empty() && ToolExists(resolved)) return &program;
    }
    resolved = ProgramAt(tool->programs.front(), tools);
    return &tool->programs.front();
}

std::vector<std::string> WordsOf(TarStream stream, const ToolLocations& tools, bool compress,
                                 const std::string& file, const StreamLevel& level) {
    ResolvedTool resolved;
    const StreamProgram* program = ChosenProgram(ToolOf(stream), tools, resolved);
    if (program == nullptr || resolved.path.empty()) return {};
    std::vector<std::string> words = {resolved.path};
    for (const char* word : compress ? program->compress : program->expand)
        words.push_back(word);
    if (compress && program->levelSwitch != nullptr) {
        // 7-Zip's level 0 stores: the lightest level that compresses stands for it.
        const bool sevenZip = std::string(program->levelSwitch) == "-mx";
        if (level.level >= 0)
            words.push_back(program->levelSwitch +
                            std::to_string(sevenZip ? std::max(level.level, 1) : level.level));
        else if (program->defaultLevel != nullptr)
            words.push_back(std::string(program->levelSwitch) + program->defaultLevel);
        words.insert(words.end(), level.extraWords.begin(), level.extraWords.end());
    }
    // No file: the stream comes on standard input (7-Zip is told so).
    if (file.empty()) {
        if (!program->endsSwitches) words.push_back("-si");
        return words;
    }
    if (program->endsSwitches) words.push_back("--");
    words.push_back(file);
    return words;
}

// The end of what a tool said on its standard error, for the words of a failure.
constexpr size_t kErrorTail = 2048;

void KeepTail(std::string& tail, const std::string& more) {
    tail += more;
    if (tail.size() > kErrorTail) tail.erase(0, tail.size() - kErrorTail);
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const size_t start = text.find_first_not_of("\r\n ");
    return start == std::string::npos ? std::string() : text.substr(start);
}

constexpr const char* kStoppedWords = "it was stopped before it was done";

// Why a running tool must end now: the user's stop, or its watch's stall; empty while it may go
// on. The tool is ended then (TERM, KILL after a grace time).
std::string WhyEnded(platform::ChildProcess& child, platform::NoRoomWatch& watch,
                     const TarStreamRewriteHooks& hooks) {
    std::string why;
    if (hooks.stopRequested && hooks.stopRequested())
        why = kStoppedWords;
    else if (const platform::ToolStall stall = watch.Look(); stall != platform::ToolStall::None)
        why = platform::ToolStallWords(watch, stall);
    if (!why.empty()) child.Terminate();
    return why;
}

// Runs words to their end with standard output into the new file output; the exit code, and the
// end of what the tool said in errors. ended: why it was ended before its end (else empty).
int RunIntoFile(const std::vector<std::string>& words, const std::string& output,
                std::string& errors, std::string& ended, const TarStreamRewriteHooks& hooks) {
    platform::ChildProcess child;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.output = platform::OutputMode::CaptureSeparately;
    child.outputFile = output;
    child.endsWithProgram = true;
    if (!child.Start()) {
        errors = child.StartError();
        return child.ExitCode();
    }
    platform::NoRoomWatch watch(child.Pid(), platform::PathBeforeDelimiter(output));
    while (child.Running()) {
        child.WaitForEnd(50);
        std::string more;
        child.ReadAvailableErrors(more);
        KeepTail(errors, more);
        if (hooks.processEvents) hooks.processEvents();
        ended = WhyEnded(child, watch, hooks);
        if (!ended.empty()) break;
    }
    std::string rest, more;
    const int code = child.WaitForExit(&rest, &more);
    KeepTail(errors, more);
    return code;
}

// Reads exactly size bytes of fd into buffer, fewer only at the end of the file.
size_t ReadUpTo(int fd, char* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    return got;
}

// Runs words to their end, handing what they write on standard output to sink as it comes, in
// large pieces, on a thread of its own (the window's thread keeps the window live meanwhile).
// sink returns false to stop the tool (the rest is not read). True when the tool ended with 0
// and sink took everything; else why not, in words, in why (sinkWhy: what sink said).
bool ExpandInto(const std::vector<std::string>& words, const TarBytesSink& sink,
                const std::function<std::string()>& sinkWhy, std::string& why,
                const TarStreamRewriteHooks& hooks) {
    platform::ChildProcess child;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.output = platform::OutputMode::CaptureSeparately;
    child.endsWithProgram = true;
    if (!child.Start()) {
        why = child.StartError();
        return false;
    }
    std::string errors, chunk;
    bool taken = true;
    const auto hand = [&] {
        if (taken && !chunk.empty()) taken = sink(chunk.data(), chunk.size());
        chunk.clear();
    };
    constexpr size_t kChunk = 8 << 20;
    int code = -1;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    platform::NoRoomWatch watch(child.Pid(), {});
    std::string stopped;
    std::thread reader([&] {
        while (child.Running()) {
            child.WaitForOutput(50);
            child.ReadAvailable(chunk, kChunk);
            hand();
            std::string more;
            child.ReadAvailableErrors(more);
            KeepTail(errors, more);
            if (!taken) child.Terminate();
        }
        std::string more;
        code = child.WaitForExit(&chunk, &more);
        KeepTail(errors, more);
        hand();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    });
    for (std::unique_lock<std::mutex> lock(mutex); !done;) {
        ended.wait_for(lock, std::chrono::milliseconds(20));
        if (done) continue;
        lock.unlock();
        if (hooks.processEvents) hooks.processEvents();
        // A stop, a full disk or a stalled tool ends it; the reader then sees it end.
        if (stopped.empty()) stopped = WhyEnded(child, watch, hooks);
        lock.lock();
    }
    reader.join();
    if (!stopped.empty()) {
        why = stopped;
        return false;
    }
    if (!taken) {
        why = sinkWhy();
        return false;
    }
    if (code == 0) return true;
    why = "its check ended with code " + std::to_string(code);
    if (!Trimmed(errors).empty()) why += ": " + Trimmed(errors);
    return false;
}

// Whether the words write exactly the bytes of the file expected on their standard output. Why
// not, in words, in why.
bool ExpandsTo(const std::vector<std::string>& words, const std::string& expected, std::string& why,
               const TarStreamRewriteHooks& hooks) {
    const platform::ScopedFd file = platform::OpenRegularFileForReading(expected);
    if (!file.valid()) {
        why = expected + ": " + std::strerror(errno);
        return false;
    }
    std::string expectedBytes;
    const TarBytesSink compare = [&](const char* data, size_t size) {
        expectedBytes.resize(size);
        const size_t got = ReadUpTo(file.get(), expectedBytes.data(), size);
        return got == size && std::memcmp(expectedBytes.data(), data, got) == 0;
    };
    const auto differs = [] { return std::string("it does not give back the TAR's bytes"); };
    if (!ExpandInto(words, compare, differs, why, hooks)) return false;
    char extra = 0;
    if (ReadUpTo(file.get(), &extra, 1) == 0) return true;
    why = differs();
    return false;
}

// The bytes of a stream as far as a change's check needs them: their count and CRC-32.
struct StreamDigest {
    uint64_t length = 0;
    uint32_t crc = 0;
    StreamDigest() { Crc32Start(crc); }
    void Feed(const char* data, size_t size) {
        length += size;
        for (size_t at = 0; at < size;) {
            const uint16_t piece = uint16_t(std::min<size_t>(size - at, 0xffff));
            Crc32Feed(crc, data + at, piece);
            at += piece;
        }
    }
    bool operator==(const StreamDigest& other) const {
        return length == other.length && crc == other.crc;
    }
};

// A file written in large pieces by one thread; the first failure is kept (its errno), and
// nothing is written after it.
struct PieceFile {
    std::ofstream out;
    int error = 0;
    bool Open(const std::string& path) {
        if (!platform::MakePrivateFile(path)) {
            error = errno;
            return false;
        }
        out.open(path, std::ios::binary | std::ios::trunc);
        if (!out) error = errno != 0 ? errno : EIO;
        return error == 0;
    }
    bool Write(const char* data, size_t size) {
        if (error == 0 && !out.write(data, std::streamsize(size))) error = errno != 0 ? errno : EIO;
        return error == 0;
    }
    bool Close() {
        if (error == 0 && !out.flush()) error = errno != 0 ? errno : EIO;
        out.close();
        return error == 0;
    }
};

void Prepare(platform::ChildProcess& child, const std::vector<std::string>& words) {
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.output = platform::OutputMode::CaptureSeparately;
    child.inputPipe = true;
    child.largePipes = true;
    child.endsWithProgram = true;
}

// How the one pass of a change written straight through ended.
struct ThroughPass {
    std::string ended;          // stopped by the user or the watch (its words)
    std::string startError;     // a tool that could not be started
    int compressCode = -1;      // the compressor's exit code
    std::string compressErrors; // the end of what it said
    int expandCode = -1;        // the expander's
    std::string expandErrors;
    std::string fedWhy;          // why the rewrite did not give the whole TAR
    int archiveError = 0;        // errno of the new archive's write that failed
    int stageError = 0;          // errno of the new stage's write that failed
    StreamDigest written, given; // what went into the compressor, what the expander gave back
    bool stageTouched = false;   // room of the old stage was given back: it is gone
    bool freshWhole = false;     // the new stage was written whole beside it
};

// The change's one pass: the rewritten members of stage go into the compressor as they are
// read; what the compressor writes goes into the new archive and, as it comes, into the expander,
// whose output is counted against what went in: the check runs with the compression, not after
// it. Where the old stage's room can be given back behind its reading, the expander's output is
// also written as the new stage (fresh), so that the two together never take more than one TAR.
ThroughPass PassThrough(const std::string& stage, const std::string& fresh,
                        const TarEntryChange& change, const std::string& temporary,
                        const std::vector<std::string>& compressWords,
                        const std::vector<std::string>& expandWords,
                        const TarStreamRewriteHooks& hooks) {
    ThroughPass pass;
    platform::ChildProcess compressor, expander;
    Prepare(compressor, compressWords);
    Prepare(expander, expandWords);
    if (!compressor.Start()) {
        pass.startError = compressor.StartError();
        return pass;
    }
    if (!expander.Start()) {
        compressor.Terminate();
        pass.startError = expander.StartError();
        return pass;
    }
    PieceFile archiveFile, stageFile;
    archiveFile.Open(temporary);
    std::atomic<bool> keepStage{stageFile.Open(fresh)};
    std::atomic<bool> failed{archiveFile.error != 0};
    std::atomic<bool> compressed{false};
    std::mutex mutex;
    std::condition_variable wake;
    int running = 3;
    const auto finished = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        wake.notify_all();
    };
    constexpr size_t kChunk = 8 << 20;
    std::thread feeder([&] {
        uint64_t given = 0;
        const TarBytesSink sink = [&](const char* data, size_t size) {
            pass.written.Feed(data, size);
            return !failed && compressor.WriteInput(data, size);
        };
        const auto consumed = [&](uint64_t at) {
            constexpr uint64_t kAtOnce = uint64_t(1) << 20;
            at &= ~uint64_t(4095);
            if (!keepStage || at < given + kAtOnce) return;
            if (!platform::GiveBackFileRoom(stage, given, at - given)) {
                // Without it the new stage would stand beside the whole old one: it is made
                // from the new archive afterwards.
                keepStage = false;
                return;
            }
            given = at;
            pass.stageTouched = true;
        };
        pass.fedWhy = RewriteTarEntriesInto(stage, sink, change, consumed);
        // Read to its end: none of it is read again, so the rest goes too, its last part-block
        // with it (its room was being given back already: the new archive is the way back).
        if (pass.fedWhy.empty() && given > 0 && keepStage) ::truncate(stage.c_str(), 0);
        compressor.CloseInput();
        finished();
    });
    std::thread tee([&] {
        std::string chunk;
        bool feeding = true;
        const auto hand = [&] {
            if (chunk.empty()) return;
            if (!archiveFile.Write(chunk.data(), chunk.size()))
                failed = true;
            else if (feeding)
                feeding = expander.WriteInput(chunk.data(), chunk.size());
            chunk.clear();
        };
        while (compressor.Running()) {
            compressor.WaitForOutput(50);
            compressor.ReadAvailable(chunk, kChunk);
            hand();
            std::string more;
            compressor.ReadAvailableErrors(more);
            KeepTail(pass.compressErrors, more);
        }
        std::string more;
        pass.compressCode = compressor.WaitForExit(&chunk, &more);
        KeepTail(pass.compressErrors, more);
        hand();
        if (!archiveFile.Close()) failed = true;
        expander.CloseInput();
        compressed = true;
        finished();
    });
    std::thread hasher([&] {
        std::string chunk;
        const auto take = [&] {
            if (chunk.empty()) return;
            pass.given.Feed(chunk.data(), chunk.size());
            if (keepStage && !stageFile.Write(chunk.data(), chunk.size())) failed = true;
            chunk.clear();
        };
        while (expander.Running()) {
            expander.WaitForOutput(50);
            expander.ReadAvailable(chunk, kChunk);
            take();
            std::string more;
            expander.ReadAvailableErrors(more);
            KeepTail(pass.expandErrors, more);
        }
        std::string more;
        pass.expandCode = expander.WaitForExit(&chunk, &more);
        KeepTail(pass.expandErrors, more);
        take();
        finished();
    });
    // The compressor is watched while it runs (the expander waits on it, doing nothing, for as
    // long as it takes), the expander once the compressor is done.
    platform::NoRoomWatch compressWatch(compressor.Pid(), {});
    platform::NoRoomWatch expandWatch(expander.Pid(), {});
    bool ending = false;
    for (std::unique_lock<std::mutex> lock(mutex); running > 0;) {
        wake.wait_for(lock, std::chrono::milliseconds(20));
        if (running == 0) break;
        lock.unlock();
        if (hooks.processEvents) hooks.processEvents();
        if (pass.ended.empty())
            pass.ended = compressed ? WhyEnded(expander, expandWatch, hooks)
                                    : WhyEnded(compressor, compressWatch, hooks);
        // A failed write, a stop or a stall ends both tools: every thread then sees its end.
        if (!ending && (failed || !pass.ended.empty())) {
            ending = true;
            compressor.Terminate();
            expander.Terminate();
        }
        lock.lock();
    }
    feeder.join();
    tee.join();
    hasher.join();
    pass.archiveError = archiveFile.error;
    pass.freshWhole = keepStage && stageFile.Close();
    if (keepStage) pass.stageError = stageFile.error;
    return pass;
}

bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void SyncFolderOf(const std::string& path) {
    std::string folder = platform::PathBeforeDelimiter(path);
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

TarStream TarStreamOf(const std::string& archive) {
    const std::string type = DetectTypeBySignature(archive);
    const std::string tag = type.substr(std::min(type.find('/'), type.size()));
    for (const StreamTool& tool : StreamTools())
        if (tool.tag != nullptr && tag == tool.tag) return tool.stream;
    // Streams without a signature of their own go by the name.
    const std::string compression = CompressedTarCompression(archive);
    if (compression == ".br") return TarStream::Brotli;
    if (compression == ".lzma" || compression == ".lz") return TarStream::Lzma;
    return TarStream::Unknown;
}

std::string TarStreamName(TarStream stream) {
    const StreamTool* tool = ToolOf(stream);
    return tool ? tool->name : "unknown";
}

std::string WhyTarStreamCannotBeWritten(const std::string& archive, const ToolLocations& tools) {
    const TarStream stream = TarStreamOf(archive);
    if (stream == TarStream::Unknown)
        return "its first bytes are not the stream its name says, so it cannot be compressed "
               "again as it was";
    ResolvedTool program;
    ChosenProgram(ToolOf(stream), tools, program);
    if (program.path.empty()) return "no program here writes " + TarStreamName(stream) + " streams";
    if (!ToolExists(program))
        return "the program that writes its " + TarStreamName(stream) + " stream, " + program.path +
               ", cannot be started";
    return {};
}

std::vector<std::string> TarStreamCompressWords(TarStream stream, const ToolLocations& tools,
                                                const std::string& tar, const StreamLevel& level) {
    return WordsOf(stream, tools, true, tar, level);
}

std::vector<std::string> TarStreamExpandWords(TarStream stream, const ToolLocations& tools,
                                              const std::string& file) {
    return WordsOf(stream, tools, false, file, {});
}

std::string ArchiveStateText(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    const auto ns = [](const timespec& time) {
        return std::to_string(int64_t(time.tv_sec) * 1000000000 + time.tv_nsec);
    };
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
           std::to_string(info.st_size) + ":" + ns(info.st_mtim);
}

std::string ReplaceWithCompressedTar(const std::string& archive, const std::string& tar,
                                     const std::string& archiveState, const ToolLocations& tools,
                                     const TarStreamRewriteHooks& hooks) {
    if (std::string why = WhyTarStreamCannotBeWritten(archive, tools); !why.empty()) return why;
    const std::string writtenSince =
        "it was written by another program since it was opened, so it was left as it is";
    if (!archiveState.empty() && ArchiveStateText(archive) != archiveState) return writtenSince;
    if (std::string why = platform::WhyNoTemporaryBeside(archive); !why.empty())
        return "no file can be written beside it: " + why;
    const TarStream stream = TarStreamOf(archive);
    platform::TemporaryBeside temporary(archive);
    std::string errors, ended;
    // At the level the archive was written at, where its header tells it.
    const int code =
        RunIntoFile(TarStreamCompressWords(stream, tools, tar, StreamLevelOf(stream, archive)),
                    temporary.Path(), errors, ended, hooks);
    if (!ended.empty()) return ended;
    if (code != 0) {
        // A tool that failed for want of room says little of it: the disk is named.
        if (std::string noRoom = platform::WhyNoRewriteBeside(archive); !noRoom.empty())
            return noRoom;
        std::string why = "its " + TarStreamName(stream) + " stream could not be written (code " +
                          std::to_string(code) + ")";
        if (!Trimmed(errors).empty()) why += ": " + Trimmed(errors);
        return why;
    }
    std::string notWhole;
    if (!ExpandsTo(TarStreamExpandWords(stream, tools, temporary.Path()), tar, notWhole, hooks))
        return "the " + TarStreamName(stream) + " stream written for it was not whole (" +
               notWhole + ")";
    return PutInArchivePlace(archive, temporary, archiveState);
}

std::string WriteTarChangeThrough(const std::string& stage, const TarEntryChange& change,
                                  TarWriteThrough& through, const TarReadBack& readBack) {
    const std::string& archive = through.archive;
    if (std::string why = WhyTarStreamCannotBeWritten(archive, through.tools); !why.empty())
        return why;
    if (!through.archiveState.empty() && ArchiveStateText(archive) != through.archiveState)
        return "it was written by another program since it was opened, so it was left as it is";
    if (std::string why = platform::WhyNoTemporaryBeside(archive); !why.empty())
        return "no file can be written beside it: " + why;
    const TarStream stream = TarStreamOf(archive);
    const std::string streamName = TarStreamName(stream);
    if (through.writing) through.writing(true);
    struct EndWriting {
        TarWriteThrough& through;
        ~EndWriting() {
            if (through.writing) through.writing(false);
        }
    } endWriting{through};
    // The members go into the compressor as they are read: no second TAR is ever on disk. Fed
    // through a pipe, zstd writes its window into the frame at any size, so the level stays
    // readable for the next change.
    platform::TemporaryBeside temporary(archive);
    const std::string fresh = platform::TemporaryNameBeside(stage, ".new");
    struct DropFresh {
        const std::string& path;
        ~DropFresh() { ::unlink(path.c_str()); }
    } dropFresh{fresh};
    const std::string notWhole = "the " + streamName + " stream written for it was not whole (";
    const auto stageUnwritten = [&](int error) {
        const std::string folder = platform::PathBeforeDelimiter(stage);
        if (error == ENOSPC || error == EDQUOT)
            return "the disk of " + folder + " is full, so the copy of its TAR could not be " +
                   "made again there";
        return "the copy of its TAR could not be made again (" + stage + ": " +
               std::strerror(error) + ")";
    };
    const ThroughPass pass = PassThrough(
        stage, fresh, change, temporary.Path(),
        TarStreamCompressWords(stream, through.tools, {}, StreamLevelOf(stream, archive)),
        TarStreamExpandWords(stream, through.tools, {}), through.hooks);
    // Once room of the stage was given back, the archive is the way back.
    through.stageLost = pass.stageTouched;
    if (!pass.startError.empty()) return pass.startError;
    if (!pass.ended.empty()) return pass.ended;
    // A write that failed ended the tools: it is what is said.
    if (pass.stageError != 0 && pass.archiveError == 0) return stageUnwritten(pass.stageError);
    if (pass.archiveError != 0 || pass.compressCode != 0) {
        // A tool that failed for want of room says little of it: the disk is named.
        if (std::string noRoom = platform::WhyNoRewriteBeside(archive); !noRoom.empty())
            return noRoom;
        if (pass.archiveError != 0)
            return "the file written for it could not be written: " +
                   std::string(std::strerror(pass.archiveError));
        std::string why = "its " + streamName + " stream could not be written (code " +
                          std::to_string(pass.compressCode) + ")";
        if (!Trimmed(pass.compressErrors).empty()) why += ": " + Trimmed(pass.compressErrors);
        return why;
    }
    if (!pass.fedWhy.empty()) return pass.fedWhy;
    if (pass.expandCode != 0) {
        std::string why = notWhole + "its check ended with code " + std::to_string(pass.expandCode);
        if (!Trimmed(pass.expandErrors).empty()) why += ": " + Trimmed(pass.expandErrors);
        return why + ")";
    }
    if (!(pass.given == pass.written)) return notWhole + "it does not give back the TAR's bytes)";
    if (pass.freshWhole) {
        // The new stage is what the new archive gave back: it takes the stage's name.
        through.stageLost = true;
        if (platform::RenameReplacing(fresh, stage) != platform::TransferResult::Done)
            return stageUnwritten(errno);
    } else {
        // The stage as it was is needed no more: its room goes to the new stage, made from the
        // new archive, which must give back the same bytes again.
        through.stageLost = true;
        ::unlink(fresh.c_str());
        if (::unlink(stage.c_str()) != 0) return stageUnwritten(errno);
        PieceFile file;
        if (!file.Open(stage)) return stageUnwritten(file.error);
        StreamDigest given;
        const TarBytesSink keep = [&](const char* data, size_t size) {
            given.Feed(data, size);
            return file.Write(data, size);
        };
        std::string why;
        if (!ExpandInto(
                TarStreamExpandWords(stream, through.tools, temporary.Path()), keep,
                [&] { return stageUnwritten(file.error); }, why, through.hooks))
            return file.error != 0 ? stageUnwritten(file.error) : notWhole + why + ")";
        if (!file.Close()) return stageUnwritten(file.error);
        if (!(given == pass.written)) return notWhole + "it does not give back the TAR's bytes)";
    }
    if (std::string why = readBack ? readBack(stage) : std::string(); !why.empty()) return why;
    if (std::string why = PutInArchivePlace(archive, temporary, through.archiveState); !why.empty())
        return why;
    through.stageLost = false;
    through.written = true;
    return {};
}

std::string ExpandCompressedTar(const std::string& archive, const std::string& tar,
                                const ToolLocations& tools, const TarStreamRewriteHooks& hooks) {
    const TarStream stream = TarStreamOf(archive);
    const std::vector<std::string> words = TarStreamExpandWords(stream, tools, archive);
    if (words.empty()) return "no program here reads its " + TarStreamName(stream) + " stream";
    std::string errors, ended;
    const int code = RunIntoFile(words, tar, errors, ended, hooks);
    if (!ended.empty()) return ended;
    if (code == 0) return {};
    std::string why = "its " + TarStreamName(stream) + " stream could not be read (code " +
                      std::to_string(code) + ")";
    if (!Trimmed(errors).empty()) why += ": " + Trimmed(errors);
    return why;
}

std::string PutInArchivePlace(const std::string& archive, platform::TemporaryBeside& temporary,
                              const std::string& archiveState) {
    // The archive's permissions, and its owner and group where this user may.
    platform::GiveArchiveMode(temporary.Path(), platform::ArchiveModeOf(archive));
    if (!SyncFile(temporary.Path()))
        return "the file written for it could not be kept on disk: " +
               std::string(std::strerror(errno));
    // Looked at once more just before it goes: no other writer's work is replaced.
    if (!archiveState.empty() && ArchiveStateText(archive) != archiveState)
        return "it was written by another program since it was opened, so it was left as it is";
    if (platform::RenameReplacing(temporary.Path(), archive) != platform::TransferResult::Done)
        return "the file written for it could not take its place: " +
               std::string(std::strerror(errno));
    // In the archive's place now: nothing may remove it.
    temporary.Keep();
    SyncFolderOf(archive);
    return {};
}

} // namespace create
