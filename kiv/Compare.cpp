/*
 * Reads two regular files in step, one block from each at a time, until a byte differs, one of
 * them ends, or both end together. RunCompare resolves the arguments to exactly two paths, passes
 * them to CompareFiles and turns the returned Comparison into a report and an exit code. A
 * Comparison that is not readable carries the reason in its error text.
 */
#include "Compare.h"

#include "Report.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kiv {

namespace {

// Reads up to size bytes, fewer only at the end of the file; -1 on an error.
ssize_t ReadFull(int fd, uint8_t* buffer, size_t size) {
    // A single read may return less than was asked for. Filling the block keeps both files at the
    // same offset, so a short count can be taken as the end of a file.
    size_t done = 0;
    while (done < size) {
        ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

Comparison CompareFiles(const std::string& a, const std::string& b) {
    Comparison result;
    platform::ScopedFd fa = platform::OpenRegularFileForReading(a);
    if (!fa.valid()) {
        result.error = "cannot read " + a;
        return result;
    }
    platform::ScopedFd fb = platform::OpenRegularFileForReading(b);
    if (!fb.valid()) {
        result.error = "cannot read " + b;
        return result;
    }
    // The sizes go into the report; the verdict itself rests on the bytes read.
    struct stat sa {
    }, sb{};
    ::fstat(fa.get(), &sa);
    ::fstat(fb.get(), &sb);
    result.sizeA = static_cast<uint64_t>(sa.st_size);
    result.sizeB = static_cast<uint64_t>(sb.st_size);
    constexpr size_t kBlock = 1u << 20;
    std::vector<uint8_t> ba(kBlock), bb(kBlock);
    uint64_t offset = 0;
    for (;;) {
        if (StopRequested()) {
            result.error = "stopped";
            return result;
        }
        ssize_t na = ReadFull(fa.get(), ba.data(), kBlock);
        ssize_t nb = ReadFull(fb.get(), bb.data(), kBlock);
        if (na < 0 || nb < 0) {
            result.error = std::string("read error: ") + std::strerror(errno);
            return result;
        }
        size_t common = static_cast<size_t>(na < nb ? na : nb);
        if (std::memcmp(ba.data(), bb.data(), common) != 0) {
            // No bound is needed here, since memcmp has just found a difference within the common
            // bytes. A mismatch at index 5 of the second block gives 1048576 + 5 = 1048581.
            size_t at = 0;
            while (ba[at] == bb[at])
                ++at;
            result.readable = true;
            result.firstDifference = offset + at;
            return result;
        }
        offset += common;
        // One file ended first and is a prefix of the other: with 10 and 12 bytes the offset is
        // 10.
        if (na != nb) {
            result.readable = true;
            result.firstDifference = offset;
            return result;
        }
        if (na == 0) break;
    }
    result.readable = true;
    result.equal = true;
    return result;
}

int RunCompare(const Args& args, Streams& streams) {
    std::vector<std::string> paths;
    std::string error;
    if (!ExpandPathList(args, 0, paths, error) || paths.size() != 2) {
        streams.err << "kiv: COMPARE needs two files" << (error.empty() ? "" : ": " + error)
                    << "\n";
        return kExitUsage;
    }
    Comparison result = CompareFiles(paths[0], paths[1]);
    // Tested before readable, because a stopped comparison is unreadable too and would otherwise
    // be reported as a read error.
    if (StopRequested()) return kExitStopped;
    if (!result.readable) {
        streams.err << "kiv: " << result.error << "\n";
        return kExitFatal;
    }
    std::string text = "kiv COMPARE\n\n" + paths[0] + "\n  size: " + std::to_string(result.sizeA) +
                       " bytes\n" + paths[1] + "\n  size: " + std::to_string(result.sizeB) +
                       " bytes\n\n";
    if (result.equal) {
        text += "The files are identical.\n";
    } else {
        text += "The files differ";
        if (result.sizeA != result.sizeB) text += " in size";
        text +=
            "; first difference at byte offset " + std::to_string(result.firstDifference) + ".\n";
    }
    const int shown = ShowReport("compare", text, streams);
    return result.equal ? shown : kExitWarning;
}

} // namespace kiv
