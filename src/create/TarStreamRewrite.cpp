#include "create/TarStreamRewrite.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "platform/PathParts.h"
#include "platform/TemporaryBeside.h"
#include "util/ArchiveTypes.h"
#include "util/FileSignatures.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace create {

namespace {

// Each kind of stream: its signature tag (DetectTypeBySignature), its name, and the program that
// writes it here with the words that compress a file to standard output and expand one to
// standard output (the file follows them). The levels are what the program takes by default:
// 7-Zip's "Normal", the archive page's first zstd and brotli levels, the own levels of lzip, xz
// (raw lzma) and compress. No folder: no program here writes the kind.
struct StreamTool {
    TarStream stream;
    const char* tag;
    const char* name;
    const char* folder; // "7z": 7-Zip as the resolver gives it; else a bundled tool's folder
    std::vector<const char*> compress;
    std::vector<const char*> expand;
};

const std::vector<StreamTool>& StreamTools() {
    static const std::vector<StreamTool> tools = {
        {TarStream::Gzip,
         "/GZIP",
         "gzip",
         "7z",
         {"a", "-tgzip", "-mx5", "-bd", "-so", "-an"},
         {"x", "-so", "-tgzip", "-bd"}},
        {TarStream::Bzip2,
         "/BZIP2",
         "bzip2",
         "7z",
         {"a", "-tbzip2", "-mx5", "-bd", "-so", "-an"},
         {"x", "-so", "-tbzip2", "-bd"}},
        {TarStream::Xz,
         "/XZ",
         "xz",
         "7z",
         {"a", "-txz", "-mx5", "-bd", "-so", "-an"},
         {"x", "-so", "-txz", "-bd"}},
        {TarStream::Zstd,
         "/ZST",
         "zstd",
         "zstd",
         {"-q", "-T0", "-3", "-c", "--"},
         {"-d", "-q", "-c", "--"}},
        {TarStream::Brotli, nullptr, "brotli", "brotli", {"-3", "-c", "--"}, {"-d", "-c", "--"}},
        {TarStream::Lzip, "/LZIP", "lzip", "lzip", {"-q", "-c", "--"}, {"-d", "-q", "-c", "--"}},
        {TarStream::Lzma,
         nullptr,
         "lzma",
         "xz",
         {"--format=lzma", "-q", "-c", "--"},
         {"--format=lzma", "-d", "-q", "-c", "--"}},
        {TarStream::Compress, "/Z", "compress (.Z)", "compress", {"-c", "--"}, {"-d", "-c", "--"}},
    };
    return tools;
}

const StreamTool* ToolOf(TarStream stream) {
    for (const StreamTool& tool : StreamTools())
        if (tool.stream == stream) return &tool;
    return nullptr;
}

ResolvedTool ProgramOf(const StreamTool* tool, const ToolLocations& tools) {
    if (tool == nullptr || tool->folder == nullptr) return {};
    if (std::string(tool->folder) == "7z") return ResolveSevenZip(tools);
    return ResolveBundledTool(tools, tool->folder, tool->folder);
}

std::vector<std::string> WordsOf(TarStream stream, const ToolLocations& tools, bool compress,
                                 const std::string& file) {
    const StreamTool* tool = ToolOf(stream);
    const std::string program = ProgramOf(tool, tools).path;
    if (program.empty()) return {};
    std::vector<std::string> words = {program};
    for (const char* word : compress ? tool->compress : tool->expand)
        words.push_back(word);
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

// Runs words to their end with standard output into the new file output; the exit code, and the
// end of what the tool said in errors.
int RunIntoFile(const std::vector<std::string>& words, const std::string& output,
                std::string& errors, const TarStreamRewriteHooks& hooks) {
    platform::ChildProcess child;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.output = platform::OutputMode::CaptureSeparately;
    child.outputFile = output;
    if (!child.Start()) {
        errors = child.StartError();
        return child.ExitCode();
    }
    while (child.Running()) {
        child.WaitForEnd(50);
        std::string more;
        child.ReadAvailableErrors(more);
        KeepTail(errors, more);
        if (hooks.processEvents) hooks.processEvents();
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

// Whether the words write exactly the bytes of the file expected on their standard output. Why
// not, in words, in why.
bool ExpandsTo(const std::vector<std::string>& words, const std::string& expected, std::string& why,
               const TarStreamRewriteHooks& hooks) {
    const platform::ScopedFd file = platform::OpenRegularFileForReading(expected);
    if (!file.valid()) {
        why = expected + ": " + std::strerror(errno);
        return false;
    }
    platform::ChildProcess child;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.output = platform::OutputMode::CaptureSeparately;
    if (!child.Start()) {
        why = child.StartError();
        return false;
    }
    std::string errors, chunk, expectedBytes;
    bool same = true;
    const auto compare = [&] {
        if (!same || chunk.empty()) {
            chunk.clear();
            return;
        }
        expectedBytes.resize(chunk.size());
        const size_t got = ReadUpTo(file.get(), expectedBytes.data(), chunk.size());
        same = got == chunk.size() && std::memcmp(expectedBytes.data(), chunk.data(), got) == 0;
        chunk.clear();
    };
    constexpr size_t kChunk = 1 << 20;
    while (child.Running()) {
        child.WaitForOutput(50);
        child.ReadAvailable(chunk, kChunk);
        compare();
        std::string more;
        child.ReadAvailableErrors(more);
        KeepTail(errors, more);
        // A difference is enough: the rest is not read.
        if (!same) child.Terminate();
        if (hooks.processEvents) hooks.processEvents();
    }
    std::string more;
    const int code = child.WaitForExit(&chunk, &more);
    KeepTail(errors, more);
    compare();
    char extra = 0;
    if (same && ReadUpTo(file.get(), &extra, 1) != 0) same = false;
    if (same && code == 0) return true;
    why = same ? "its check ended with code " + std::to_string(code)
               : std::string("it does not give back the TAR's bytes");
    if (!Trimmed(errors).empty()) why += ": " + Trimmed(errors);
    return false;
}

// Gives the new file the archive's permissions, and its owner and group where this user may.
void TakeOverPermissions(const std::string& archive, const std::string& file) {
    struct stat info {};
    if (::stat(archive.c_str(), &info) != 0) return;
    if (::chown(file.c_str(), info.st_uid, info.st_gid) != 0)
        (void)!::chown(file.c_str(), uid_t(-1), info.st_gid);
    ::chmod(file.c_str(), info.st_mode & 07777);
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
    const ResolvedTool program = ProgramOf(ToolOf(stream), tools);
    if (program.path.empty()) return "no program here writes " + TarStreamName(stream) + " streams";
    if (!ToolExists(program))
        return "the program that writes its " + TarStreamName(stream) + " stream, " + program.path +
               ", cannot be started";
    return {};
}

std::vector<std::string> TarStreamCompressWords(TarStream stream, const ToolLocations& tools,
                                                const std::string& tar) {
    return WordsOf(stream, tools, true, tar);
}

std::vector<std::string> TarStreamExpandWords(TarStream stream, const ToolLocations& tools,
                                              const std::string& file) {
    return WordsOf(stream, tools, false, file);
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
    std::string errors;
    const int code =
        RunIntoFile(TarStreamCompressWords(stream, tools, tar), temporary.Path(), errors, hooks);
    if (code != 0) {
        std::string why = "its " + TarStreamName(stream) + " stream could not be written (code " +
                          std::to_string(code) + ")";
        if (!Trimmed(errors).empty()) why += ": " + Trimmed(errors);
        return why;
    }
    std::string notWhole;
    if (!ExpandsTo(TarStreamExpandWords(stream, tools, temporary.Path()), tar, notWhole, hooks))
        return "the " + TarStreamName(stream) + " stream written for it was not whole (" +
               notWhole + ")";
    TakeOverPermissions(archive, temporary.Path());
    if (!SyncFile(temporary.Path()))
        return "the file written for it could not be kept on disk: " +
               std::string(std::strerror(errno));
    // Looked at once more just before it goes: no other writer's work is replaced.
    if (!archiveState.empty() && ArchiveStateText(archive) != archiveState) return writtenSince;
    if (platform::RenameReplacing(temporary.Path(), archive) != platform::TransferResult::Done)
        return "the file written for it could not take its place: " +
               std::string(std::strerror(errno));
    // In the archive's place now: nothing may remove it.
    temporary.Keep();
    SyncFolderOf(archive);
    return {};
}

} // namespace create
