/*
 * Gives the command words a shared stop flag, path handling and small text conversions. A signal
 * only raises the flag; long loops such as those of RunSplit and RunJoin poll it and unwind
 * themselves, so cleanup runs in ordinary code. One function turns arguments into paths, another
 * turns a path into a list of regular files.
 */
#include "KivCommon.h"

#include "TreeWalk.h"
#include "platform/FileSystem.h"
#include "platform/SecureRandom.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/stat.h>

namespace kiv {

namespace {

std::atomic<bool> stopRequest{false};

extern "C" void OnStopSignal(int) {
    stopRequest.store(true);
}

// List files are small; a larger one is no list.
constexpr uint64_t kMaxListFileBytes = 256u * 1024u * 1024u;

} // namespace

void InstallStopHandlers() {
    // The braces zero sa_flags, so SA_RESTART is off and a blocking call cut short by a signal
    // returns EINTR. Loops such as ReadSome in SplitJoin.cpp must therefore retry by themselves.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() {
    return stopRequest.load();
}

void RequestStop() {
    stopRequest.store(true);
}

void ClearStopRequest() {
    stopRequest.store(false);
}

bool ExpandPathList(const Args& args, size_t first, std::vector<std::string>& paths,
                    std::string& error) {
    for (size_t i = first; i < args.size(); ++i) {
        if (args[i] != "FROMLIST") {
            paths.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "FROMLIST needs a list file";
            return false;
        }
        // Taking the name here steps over it, so a list file that is itself called FROMLIST works.
        // Lines read from a list go straight into paths and are not expanded again.
        const std::string& listFile = args[++i];
        auto content = platform::ReadRegularFile(listFile, kMaxListFileBytes);
        if (!content) {
            error = "cannot read the list file " + listFile;
            return false;
        }
        size_t start = 0;
        while (start < content->size()) {
            size_t end = content->find('\n', start);
            // A last line without LF still counts; start then becomes size + 1 and ends the loop.
            if (end == std::string::npos) end = content->size();
            std::string line = content->substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) paths.push_back(line);
            start = end + 1;
        }
    }
    return true;
}

std::string TrimSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string FolderOf(const std::string& path) {
    std::string trimmed = TrimSeparators(path);
    size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return "./";
    return trimmed.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    std::string trimmed = TrimSeparators(path);
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string FreeNumberedName(const std::string& path) {
    if (!platform::Exists(path)) return path;
    // Cuts the name off the end by length, so path must come without trailing separators; a bare
    // name leaves folder empty.
    std::string folder = path.substr(0, path.size() - NameOf(path).size());
    std::string name = NameOf(path);
    size_t dot = name.rfind('.');
    // A leading dot starts no extension: ".profile" becomes ".profile - 1", while "a.tar.gz"
    // becomes "a.tar - 1.gz".
    std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    std::string extension = stem.size() == name.size() ? "" : name.substr(dot);
    for (uint64_t number = 1;; ++number) {
        std::string candidate = folder + stem + " - " + std::to_string(number) + extension;
        // Free only at this moment; a caller that creates the file must still refuse an existing
        // name and ask again, as RunJoin does.
        if (!platform::Exists(candidate)) return candidate;
    }
}

bool CollectRegularFiles(const std::string& path, std::vector<std::string>& files,
                         std::vector<std::string>* skipped) {
    struct stat info {};
    // Trimmed because lstat follows a link when the path ends in a slash, and a link must be
    // skipped here.
    if (::lstat(TrimSeparators(path).c_str(), &info) != 0) return false;
    if (S_ISREG(info.st_mode)) {
        files.push_back(TrimSeparators(path));
        return true;
    }
    if (!S_ISDIR(info.st_mode)) {
        if (skipped) skipped->push_back(path);
        return true;
    }
    TreeWalkHandlers handlers;
    handlers.item = [&](int, const std::string&, const struct stat& item, const std::string& p) {
        if (S_ISREG(item.st_mode))
            files.push_back(p);
        else if (skipped)
            skipped->push_back(p);
    };
    handlers.failed = [&](const std::string& p, int) {
        if (skipped) skipped->push_back(p);
    };
    // files may already hold results of earlier calls, so just the part added now is sorted.
    const size_t first = files.size();
    bool walked = WalkTree(path, handlers);
    // Reports and check files list a folder's files in name order, not the system's.
    std::sort(files.begin() + static_cast<std::ptrdiff_t>(first), files.end());
    return walked;
}

std::string RandomHexName(size_t digits) {
    static const char* hex = "0123456789abcdef";
    // Two digits per byte, rounded up: 5 digits take 3 bytes, give 6 digits and are cut to 5.
    std::string bytes((digits + 1) / 2, '\0');
    platform::FillSecureRandom(bytes.data(), bytes.size());
    std::string name;
    for (unsigned char b : bytes) {
        name += hex[b >> 4];
        name += hex[b & 15];
    }
    name.resize(digits);
    return name;
}

bool ParseByteCount(const std::string& text, uint64_t& value) {
    // Nineteen digits stay below 2^64, so the sum can't overflow. On a false result value may hold
    // a partial number: "12x" leaves 12.
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace kiv
