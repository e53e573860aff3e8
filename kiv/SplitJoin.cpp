/*
 * Splits a file into numbered volumes with an optional checksum list, and joins such volumes back
 * into one file. The split copies block by block, feeds a fresh digest per volume and writes the
 * list last. The join first finds the volumes, reads a check list beside them and compares the
 * names in both, and only then copies into a temporary file that is renamed into place at the end.
 * Volumes and the temporary file are registered in CreatedFiles, so a return before Keep removes
 * them. Both copy loops poll the stop request before each block.
 */
#include "SplitJoin.h"

#include "Check.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kiv {

namespace {

constexpr size_t kBlock = 1u << 20;

// The check words a split may name, as their files are named.
const char* const kCheckWords[] = {"WHIRLPOOL", "SHA3_512", "SHA512",    "BLAKE2B", "SHA3_256",
                                   "SHA256",    "BLAKE2S",  "RIPEMD160", "SHA1",    "MD5",
                                   "CRC64",     "CRC32",    "ADLER32"};

// Removes the files it holds unless they are kept: what a failed or stopped run half made.
class CreatedFiles {
public:
    // Runs on each return path, so errors and stops need no cleanup of their own; Keep must be
    // called once the result is complete.
    ~CreatedFiles() {
        if (keep_) return;
        for (const std::string& path : paths_)
            ::unlink(path.c_str());
    }
    void Add(const std::string& path) { paths_.push_back(path); }
    void Keep() { keep_ = true; }
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
    bool keep_ = false;
};

// A signal may interrupt the read because the handlers are installed without SA_RESTART; the retry
// leaves the stop to the caller, which checks StopRequested before the next block. Returns 0 at
// the end of the input and -1 on other errors.
ssize_t ReadSome(int fd, uint8_t* buffer, size_t size) {
    for (;;) {
        ssize_t got = ::read(fd, buffer, size);
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

mode_t NewFileMode() {
    // umask can be read only by setting it, so it is 0 until the next call puts it back, and no
    // other thread should create files meanwhile. With a mask of 022 the result is 0644. RunJoin
    // needs this since mkstemp creates files as 0600 and fchmod ignores the mask.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int Failed(Streams& streams, const std::string& message) {
    streams.err << "kiv: " << message << "\n";
    return kExitFatal;
}

} // namespace

std::string CheckFileExtension(const std::string& checkWord) {
    const std::string upper = UpperAscii(checkWord);
    if (upper == "SHA256") return ".sha256";
    if (upper == "SHA512") return ".sha512";
    if (upper == "SHA1") return ".sha1";
    if (upper == "MD5") return ".md5";
    if (upper == "BLAKE2B") return ".b2";
    // Words without a short extension above keep their name: SHA3_256 gives ".sha3_256".
    return "." + LowerAscii(checkWord);
}

std::string VolumeName(const std::string& base, uint64_t number, size_t digits) {
    std::string text = std::to_string(number);
    // Pads but never cuts: with 3 digits, 7 gives ".007" and 1000 gives ".1000".
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return base + "." + text;
}

int RunSplit(const Args& args, Streams& streams) {
    uint64_t volumeSize = 0;
    // The order matters: ParseByteCount sets volumeSize before it is compared with 0, and a size
    // of 0 would never consume any input.
    if (args.size() != 5 || args[3] != "BATCH" || !ParseByteCount(args[1], volumeSize) ||
        volumeSize == 0) {
        streams.err << "kiv: RFS needs: base bytes checkword BATCH input\n";
        return kExitUsage;
    }
    const std::string base = TrimSeparators(args[0]);
    const std::string& checkWord = args[2];
    const std::string& input = args[4];
    const bool withCheck = checkWord != "NOALGO";
    Algorithm algorithm = Algorithm::Sha256;
    if (withCheck && !ParseAlgorithm(checkWord, algorithm)) {
        streams.err << "kiv: unknown check word " << checkWord << "\n";
        return kExitUsage;
    }
    platform::ScopedFd in = platform::OpenRegularFileForReading(input);
    if (!in.valid()) return Failed(streams, input + " is no readable regular file");
    const std::string checkPath = base + CheckFileExtension(checkWord);
    // An early refusal before anything is written. Higher numbers that are taken show up at O_EXCL
    // below, and then the volumes made so far are removed.
    if (platform::Exists(VolumeName(base, 1)))
        return Failed(streams, VolumeName(base, 1) + " exists");
    if (withCheck && platform::Exists(checkPath)) return Failed(streams, checkPath + " exists");

    CreatedFiles created;
    std::string checkText;
    std::vector<uint8_t> block(kBlock);
    const mode_t mode = NewFileMode();
    bool endOfInput = false;
    for (uint64_t number = 1; !endOfInput; ++number) {
        const std::string volume = VolumeName(base, number);
        platform::ScopedFd out(
            ::open(volume.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!out.valid())
            return Failed(streams, "cannot create " + volume + ": " + std::strerror(errno));
        // Registered only after the exclusive open succeeded, so a file that was there before is
        // not unlinked.
        created.Add(volume);
        auto digest = MakeDigest(algorithm);
        uint64_t written = 0;
        while (written < volumeSize) {
            if (StopRequested()) return kExitStopped;
            // The last read of a volume is clipped to its size: with 2500000 bytes, full reads
            // take 1048576, 1048576 and 402848.
            size_t want =
                volumeSize - written < kBlock ? static_cast<size_t>(volumeSize - written) : kBlock;
            ssize_t got = ReadSome(in.get(), block.data(), want);
            if (got < 0) return Failed(streams, "cannot read " + input);
            if (got == 0) {
                endOfInput = true;
                break;
            }
            if (!platform::WriteAll(out.get(), reinterpret_cast<char*>(block.data()),
                                    static_cast<size_t>(got)))
                return Failed(streams, "cannot write " + volume + ": " + std::strerror(errno));
            if (withCheck) digest->Feed(block.data(), static_cast<size_t>(got));
            written += static_cast<uint64_t>(got);
        }
        if (::fsync(out.get()) != 0) return Failed(streams, "cannot write " + volume);
        // Number 1 is exempt: an empty input leaves one empty volume, so that a join finds
        // something to start from. With 20 bytes and a size of 10, volume 3 is opened, reads
        // nothing and is removed.
        if (written == 0 && number > 1) {
            // The input ended on a volume boundary: no empty last volume.
            out = platform::ScopedFd();
            ::unlink(volume.c_str());
            break;
        }
        // The bare name goes into the list, so the set can be moved to another folder and still be
        // checked.
        if (withCheck) checkText += CoreutilsLine(HexText(digest->Finish()), NameOf(volume));
        streams.out << volume << "\n";
        // A volume shorter than the size means the input has ended; a full one may be the last
        // too, which the next read shows.
        if (written < volumeSize) endOfInput = true;
    }
    if (withCheck) {
        // Written after the last volume, so a failed or stopped copy leaves no list behind.
        platform::ScopedFd check(
            ::open(checkPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!check.valid() ||
            !platform::WriteAll(check.get(), checkText.data(), checkText.size()) ||
            ::fsync(check.get()) != 0) {
            // The list is not in created, so it is removed here, and only when this run made it;
            // the volumes go with created.
            if (check.valid()) ::unlink(checkPath.c_str());
            return Failed(streams, "cannot write " + checkPath);
        }
        streams.out << checkPath << "\n";
    }
    created.Keep();
    return kExitOk;
}

namespace {

struct VolumeSet {
    std::string base;
    // Width of the number as found in the given name, so "a.001" leads to "a.002" and "a.1" to
    // "a.2".
    size_t digits = 3;
    uint64_t first = 1;
    std::vector<std::string> volumes; // from first up to the first missing number
};

// The volumes of the set of the first volume; false (with a message) when the name is no
// volume name or a higher number lies beyond a missing one.
bool FindVolumes(const std::string& firstVolume, VolumeSet& set, std::string& error) {
    const std::string path = TrimSeparators(firstVolume);
    size_t dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a folder, as in "dir.d/file".
    if (dot == std::string::npos || dot + 1 == path.size() ||
        path.find('/', dot) != std::string::npos) {
        error = firstVolume + " is no numbered volume";
        return false;
    }
    std::string suffix = path.substr(dot + 1);
    if (!ParseByteCount(suffix, set.first)) {
        error = firstVolume + " is no numbered volume";
        return false;
    }
    set.base = path.substr(0, dot);
    set.digits = suffix.size();
    // A later volume joined alone would give the tail of the file.
    if (set.first > 1) {
        const std::string first = VolumeName(set.base, 1, set.digits);
        error = platform::IsRegularFile(first)
                    ? firstVolume + " is not the first volume: join from " + first
                    : "volume " + first + " is missing before " + firstVolume;
        return false;
    }
    // Ends at the first number without a regular file; number then names the gap. A set may also
    // start at 0, as just numbers above 1 were refused.
    uint64_t number = set.first;
    for (;; ++number) {
        std::string volume = VolumeName(set.base, number, set.digits);
        if (!platform::IsRegularFile(volume)) break;
        set.volumes.push_back(volume);
    }
    if (set.volumes.empty()) {
        error = "cannot read " + firstVolume;
        return false;
    }
    // A higher number after the gap: joining would give a shortened file.
    auto items = platform::ListFolder(FolderOf(set.base), {false, SIZE_MAX, true});
    const std::string prefix = NameOf(set.base) + ".";
    if (items) {
        for (const auto& item : *items) {
            if (item.name.compare(0, prefix.size(), prefix) != 0) continue;
            uint64_t other = 0;
            // Names with the same prefix but no number, such as a check file, fail the parse and
            // are passed over. With 001, 002 and 004 present, number is 3 and 4 is reported as
            // lying beyond it.
            if (ParseByteCount(item.name.substr(prefix.size()), other) && other > number) {
                error = "volume " + VolumeName(NameOf(set.base), number, set.digits) +
                        " is missing before " + item.name;
                return false;
            }
        }
    }
    return true;
}

struct CheckList {
    bool present = false;
    std::string path;
    Algorithm algorithm = Algorithm::Sha256;
    std::map<std::string, std::string> hexByName;
};

bool ReadCheckList(const std::string& base, CheckList& list, std::string& error) {
    // The order of kCheckWords decides: the first list that exists is used and later ones are not
    // read. With none, the result is still true and the empty map turns the checks off.
    for (const char* word : kCheckWords) {
        std::string path = base + CheckFileExtension(word);
        if (!platform::IsRegularFile(path)) continue;
        auto content = platform::ReadRegularFile(path, 16u << 20);
        if (!content) {
            error = "cannot read " + path;
            return false;
        }
        list.present = true;
        list.path = path;
        ParseAlgorithm(word, list.algorithm);
        size_t start = 0;
        while (start < content->size()) {
            size_t end = content->find('\n', start);
            if (end == std::string::npos) end = content->size();
            std::string hex, name;
            std::string line = content->substr(start, end - start);
            // Keyed by bare name, so folders in the list are ignored; of two lines for one name
            // the last counts. Hex is lowered to compare in one case.
            if (!line.empty() && ParseCoreutilsLine(line, hex, name))
                list.hexByName[NameOf(name)] = LowerAscii(hex);
            else if (!line.empty() && line != "\r") {
                error = path + " holds a line that is no check line";
                return false;
            }
            start = end + 1;
        }
        return true;
    }
    return true;
}

} // namespace

int RunJoin(const Args& args, Streams& streams) {
    if (args.size() != 3 || args[1] != "BATCH") {
        streams.err << "kiv: RFJ needs: first BATCH output\n";
        return kExitUsage;
    }
    VolumeSet set;
    std::string error;
    if (!FindVolumes(args[0], set, error)) return Failed(streams, error);
    CheckList check;
    if (!ReadCheckList(set.base, check, error)) return Failed(streams, error);
    // The list names the volumes (as a split writes it), the joined file (as a checksum saved
    // before the split does), or both.
    const std::string whole = NameOf(set.base);
    const bool wholeListed = check.hexByName.count(whole) != 0;
    bool volumesListed = false;
    for (const auto& [name, hex] : check.hexByName) {
        if (name == whole) continue;
        bool found = false;
        for (const std::string& volume : set.volumes)
            found = found || NameOf(volume) == name;
        if (!found) return Failed(streams, check.path + " names " + name + ", which is missing");
        volumesListed = true;
    }
    // One listed volume makes the list binding for all: a volume without a line would otherwise be
    // joined unchecked.
    if (volumesListed)
        for (const std::string& volume : set.volumes)
            if (!check.hexByName.count(NameOf(volume)))
                return Failed(streams, NameOf(volume) + " is not in " + check.path);

    const std::string output = TrimSeparators(args[2]);
    const std::string folder = FolderOf(output);
    // In the output's own folder, because a rename cannot cross file systems. mkstemp replaces the
    // X's in place, so temporary then holds the real name.
    std::string temporary = folder + ".kiv-join-XXXXXX";
    int tempFd = ::mkstemp(temporary.data());
    if (tempFd < 0)
        return Failed(streams, "cannot write in " + folder + ": " + std::strerror(errno));
    platform::ScopedFd out(tempFd);
    CreatedFiles created;
    created.Add(temporary);
    ::fchmod(out.get(), NewFileMode());

    std::vector<uint8_t> block(kBlock);
    auto wholeDigest = MakeDigest(check.algorithm);
    for (const std::string& volume : set.volumes) {
        platform::ScopedFd in = platform::OpenRegularFileForReading(volume);
        if (!in.valid()) return Failed(streams, "cannot read " + volume);
        auto digest = MakeDigest(check.algorithm);
        for (;;) {
            if (StopRequested()) return kExitStopped;
            ssize_t got = ReadSome(in.get(), block.data(), block.size());
            if (got < 0) return Failed(streams, "cannot read " + volume);
            if (got == 0) break;
            if (!platform::WriteAll(out.get(), reinterpret_cast<char*>(block.data()),
                                    static_cast<size_t>(got)))
                return Failed(streams, "cannot write " + output + ": " + std::strerror(errno));
            if (volumesListed) digest->Feed(block.data(), static_cast<size_t>(got));
            if (wholeListed) wholeDigest->Feed(block.data(), static_cast<size_t>(got));
        }
        // Compared volume by volume, so a damaged one stops the join before the output name
        // exists.
        if (volumesListed && HexText(digest->Finish()) != check.hexByName[NameOf(volume)])
            return Failed(streams, volume + " does not match " + check.path);
    }
    // Flushed before the rename, so the final name does not appear ahead of its data.
    if (::fsync(out.get()) != 0) return Failed(streams, "cannot write " + output);
    out = platform::ScopedFd();

    // Never replaces a file: a taken name gives the next free "name - N".
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Another process may take the name between this look and the rename. RENAME_NOREPLACE
        // then fails with EEXIST and the next round picks a new name; other errors end the join.
        std::string target = FreeNumberedName(output);
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
            0) {
            created.Keep();
            streams.out << target << "\n";
            if (!wholeListed) return kExitOk;
            // The joined file stays for the user to look at; the result of the check is told.
            if (HexText(wholeDigest->Finish()) != check.hexByName[whole])
                return Failed(streams,
                              target + " does not match " + check.path + ": a volume is damaged");
            streams.out << target << ": OK, matches " << check.path << "\n";
            return kExitOk;
        }
        if (errno != EEXIST)
            return Failed(streams, "cannot write " + target + ": " + std::strerror(errno));
    }
    return Failed(streams, "no free name for " + output);
}

} // namespace kiv
