#include "ArchiveRead.h"

#include "ArchiveFormat.h"
#include "ArchiveList.h"
#include "ArchiveSecret.h"
#include "Digests.h"
#include "extract/ExtractStaging.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace kiv {

namespace {

constexpr size_t kBlockBytes = 4 << 20;

// The volumes of an archive read as one stream of bytes.
class VolumeSet {
public:
    ~VolumeSet() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Open(const std::string& archive, std::string& error) {
        paths_ = FindVolumes(archive);
        for (const std::string& path : paths_) {
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                error = "cannot read " + path;
                return false;
            }
            starts_.push_back(total_);
            sizes_.push_back(static_cast<uint64_t>(info.st_size));
            total_ += static_cast<uint64_t>(info.st_size);
        }
        return true;
    }
    uint64_t Total() const { return total_; }
    size_t Count() const { return paths_.size(); }
    uint64_t Size(size_t index) const { return sizes_[index]; }
    uint64_t Start(size_t index) const { return starts_[index]; }
    bool Read(uint64_t offset, char* data, size_t size) {
        while (size > 0) {
            size_t index = current_;
            if (index >= paths_.size() || offset < starts_[index] ||
                offset >= starts_[index] + sizes_[index]) {
                index = 0;
                while (index < paths_.size() && offset >= starts_[index] + sizes_[index])
                    ++index;
                if (index == paths_.size()) return false;
            }
            if (index != current_ || fd_ < 0) {
                if (fd_ >= 0) ::close(fd_);
                fd_ = ::open(paths_[index].c_str(), O_RDONLY | O_CLOEXEC);
                current_ = index;
                if (fd_ < 0) return false;
            }
            const uint64_t inside = offset - starts_[index];
            const size_t part =
                static_cast<size_t>(std::min<uint64_t>(size, sizes_[index] - inside));
            const ssize_t got = ::pread(fd_, data, part, static_cast<off_t>(inside));
            if (got <= 0) return false;
            offset += static_cast<uint64_t>(got);
            data += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }
    std::string ReadText(uint64_t offset, size_t size) {
        std::string bytes(size, '\0');
        return Read(offset, bytes.data(), size) ? bytes : std::string();
    }

private:
    std::vector<std::string> paths_;
    std::vector<uint64_t> starts_, sizes_;
    uint64_t total_ = 0;
    int fd_ = -1;
    size_t current_ = 0;
};

// Reads a run of blocks of the stream in order on one thread that stays for the run, up to
// kDepth blocks ahead of the one in use, each block transformed (decrypted) after its reading:
// under load a thread started per block would wait for the system at every block.
class BlockPipeline {
public:
    struct Block {
        uint64_t offset = 0;
        size_t size = 0;
    };
    static constexpr size_t kDepth = 3;
    using Buffers = std::array<std::string, kDepth>;
    using Transform = std::function<void(char*, size_t)>;

    // buffers are lent for the run (and grown to the largest block, never cleared).
    BlockPipeline(VolumeSet& volumes, std::vector<Block> blocks, Buffers& buffers,
                  Transform transform)
        : volumes_(volumes), blocks_(std::move(blocks)), buffers_(buffers),
          transform_(std::move(transform)) {
        if (!blocks_.empty()) thread_ = std::thread([this] { Run(); });
    }
    ~BlockPipeline() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    size_t Count() const { return blocks_.size(); }
    size_t Size(size_t index) const { return blocks_[index].size; }
    // Block index (they come in order), valid until the next call; nullptr when it could not
    // be read. The block before it is given back to the reading thread.
    const char* Next(size_t index) {
        std::unique_lock<std::mutex> lock(mutex_);
        released_ = index;
        changed_.notify_all();
        changed_.wait(lock, [&] { return failed_ || ready_ > index; });
        if (ready_ <= index) return nullptr;
        return buffers_[index % kDepth].data();
    }

private:
    void Run() {
        for (size_t i = 0; i < blocks_.size(); ++i) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || i < released_ + kDepth; });
                if (stop_) return;
            }
            std::string& buffer = buffers_[i % kDepth];
            if (buffer.size() < blocks_[i].size) buffer.resize(blocks_[i].size);
            const bool ok = volumes_.Read(blocks_[i].offset, buffer.data(), blocks_[i].size);
            if (ok && transform_) transform_(buffer.data(), blocks_[i].size);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (ok)
                    ready_ = i + 1;
                else
                    failed_ = true;
            }
            changed_.notify_all();
            if (!ok) return;
        }
    }

    VolumeSet& volumes_;
    std::vector<Block> blocks_;
    Buffers& buffers_;
    Transform transform_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t ready_ = 0, released_ = 0;
    bool stop_ = false, failed_ = false;
    std::thread thread_;
};

// The blocks of [from, to) in pieces of at most kBlockBytes.
void AddBlocks(uint64_t from, uint64_t to, std::vector<BlockPipeline::Block>& blocks) {
    for (uint64_t offset = from; offset < to;) {
        const size_t size = static_cast<size_t>(std::min<uint64_t>(to - offset, kBlockBytes));
        blocks.push_back({offset, size});
        offset += size;
    }
}

struct Options {
    std::string archive, target;
    bool resetDate = false, setAttr = false, test = false, testBatch = false;
    // A taken name in the target meets the caller's Naming, through the program's own mover;
    // none: the item is renamed " - N".
    std::optional<extract::OverwritePolicy> naming;
    // A list reads and checks every entry as a test does, and names each on standard output.
    bool list = false, details = false;
    SecretSource secret;
};

std::optional<extract::OverwritePolicy> NamingOfWord(const std::string& word) {
    if (word == "SKIPEXISTING") return extract::OverwritePolicy::Skip;
    if (word == "RENAMEEXTRACTED") return extract::OverwritePolicy::RenameExtracted;
    if (word == "RENAMEEXISTING") return extract::OverwritePolicy::RenameExisting;
    if (word == "OVERWRITEEXISTING") return extract::OverwritePolicy::Overwrite;
    return std::nullopt;
}

bool ParseOptions(const Args& args, Options& options) {
    if (args.size() < 3 || args[0].empty() || args[1].empty()) return false;
    options.archive = args[0];
    options.target = args[1];
    bool mode = false, secret = false;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "RESETDATE") {
            options.resetDate = true;
        } else if (word == "SETATTR" || word == "RESETATTR") {
            options.setAttr = word == "SETATTR";
        } else if (word == "EXTRACT2DIR" || word == "EXTRACT2TEST" || word == "EXTRACT2TESTB" ||
                   word == "EXTRACT2LIST" || word == "EXTRACT2LISTV") {
            options.test = word != "EXTRACT2DIR";
            options.testBatch = word == "EXTRACT2TESTB";
            options.list = word == "EXTRACT2LIST" || word == "EXTRACT2LISTV";
            options.details = word == "EXTRACT2LISTV";
            mode = true;
        } else if (const std::optional<extract::OverwritePolicy> naming = NamingOfWord(word);
                   naming && !options.naming) {
            options.naming = naming;
        } else if (word == "INTERACTIVE" && !secret) {
            options.secret.interactive = secret = true;
        } else if (word == "BATCH" && !secret && i + 2 < args.size()) {
            if (!ParseSecretWords(args, i, i + 3, options.secret)) return false;
            secret = true;
            i += 2;
        } else {
            return false;
        }
    }
    return mode && secret;
}

// What the first pass learns: where the payload lies, and the key when there is one.
struct Verified {
    ArchiveHeader header;
    StreamSpec spec;
    uint64_t payloadStart = 0, payloadEnd = 0;
    std::array<uint8_t, kMasterKeyBytes> master{};
};

std::unique_ptr<Digest> MakeCheck(const std::string& word) {
    Algorithm algorithm;
    return ParseAlgorithm(word, algorithm) ? MakeDigest(algorithm) : nullptr;
}

// First pass: header, volume layout, volume digests and the tag over the whole stream, before
// anything is written.
int Authenticate(VolumeSet& volumes, const SecretSource& source, Verified& verified,
                 BlockPipeline::Buffers& buffers, std::string& error) {
    const uint64_t total = volumes.Total();
    const std::string start =
        volumes.ReadText(0, static_cast<size_t>(std::min<uint64_t>(total, kMaxHeaderBytes)));
    size_t headerSize = 0;
    ArchiveHeader& header = verified.header;
    if (!DecodeHeader(start, header, headerSize, error)) return kExitFatal;
    if (!ParseStreamWord(header.streamWord, verified.spec) ||
        verified.spec.layers.size() != header.counters.size()) {
        error = "unknown stream word " + header.streamWord;
        return kExitFatal;
    }
    const uint64_t v = header.volumeSize;
    for (size_t i = 0; i < volumes.Count(); ++i) {
        const bool last = i + 1 == volumes.Count();
        if ((v == 0 && volumes.Count() != 1) ||
            (v > 0 &&
             (last ? volumes.Size(i) == 0 || volumes.Size(i) > v : volumes.Size(i) != v))) {
            error = "a volume is missing or has the wrong size";
            return kExitFatal;
        }
    }
    if (total < headerSize + kTrailerEndBytes + 4) {
        error = "the archive is cut short";
        return kExitFatal;
    }
    const std::string end = volumes.ReadText(total - kTrailerEndBytes, kTrailerEndBytes);
    if (end.size() != kTrailerEndBytes || std::memcmp(end.data() + 8, kTrailerMagic, 8) != 0) {
        error = "the archive is cut short or a volume is missing";
        return kExitFatal;
    }
    const uint64_t payloadSize = GetLe(reinterpret_cast<const uint8_t*>(end.data()), 8);
    verified.payloadStart = headerSize;
    verified.payloadEnd = headerSize + payloadSize;
    if (payloadSize > total || verified.payloadEnd + 4 + kTrailerEndBytes > total ||
        total - verified.payloadEnd > 64 * 1024 * 1024) {
        error = "damaged archive trailer";
        return kExitFatal;
    }
    const std::string trailer = volumes.ReadText(
        verified.payloadEnd, static_cast<size_t>(total - kTrailerEndBytes - verified.payloadEnd));
    const uint64_t expectedCount = v == 0 ? 1 : (verified.payloadEnd + v - 1) / v;
    const auto* t = reinterpret_cast<const uint8_t*>(trailer.data());
    size_t at = 4;
    if (trailer.size() < 4 || GetLe(t, 4) != expectedCount) {
        error = "the volume count does not match";
        return kExitFatal;
    }
    std::vector<std::string> digests;
    for (uint64_t i = 0; i <= expectedCount; ++i) {
        if (trailer.size() - at < 4) {
            error = "damaged archive trailer";
            return kExitFatal;
        }
        const size_t size = static_cast<size_t>(GetLe(t + at, 4));
        if (size > 64 || trailer.size() - at - 4 < size) {
            error = "damaged archive trailer";
            return kExitFatal;
        }
        digests.push_back(trailer.substr(at + 4, size));
        at += 4 + size;
    }
    const size_t signedTrailer = at - 4 - digests.back().size();
    const std::string tag = digests.back();
    digests.pop_back();
    if (at != trailer.size()) {
        error = "damaged archive trailer";
        return kExitFatal;
    }

    std::string secret;
    if (verified.spec.Keyed()) {
        if (ReadSecret(source, false, secret, error) != SecretStatus::Ok) return kExitFatal;
        if (!DeriveMasterKey(verified.spec, secret, header.salt, verified.master)) {
            error = "cannot derive the key";
            return kExitFatal;
        }
        secret.assign(secret.size(), '\0');
    }
    Authenticator auth(verified.spec, verified.spec.Keyed() ? &verified.master : nullptr);
    // The blocks are read on a thread of their own while this one digests them.
    std::vector<BlockPipeline::Block> blocks;
    std::vector<size_t> volumeEnds; // the number of blocks up to the end of each volume
    for (size_t index = 0; index < expectedCount; ++index) {
        const uint64_t from = volumes.Start(index);
        AddBlocks(from, std::min(verified.payloadEnd, from + volumes.Size(index)), blocks);
        volumeEnds.push_back(blocks.size());
    }
    BlockPipeline pipeline(volumes, blocks, buffers, nullptr);
    size_t block = 0;
    for (size_t index = 0; index < expectedCount; ++index) {
        std::unique_ptr<Digest> check = MakeCheck(header.volumeCheck);
        for (; block < volumeEnds[index]; ++block) {
            if (StopRequested()) return kExitStopped;
            const char* bytes = pipeline.Next(block);
            if (!bytes) {
                error = "cannot read the archive";
                return kExitFatal;
            }
            const auto* data = reinterpret_cast<const uint8_t*>(bytes);
            auth.Feed(data, blocks[block].size);
            if (check) check->Feed(data, blocks[block].size);
        }
        const std::vector<uint8_t> value = check ? check->Finish() : std::vector<uint8_t>{};
        if (std::string(value.begin(), value.end()) != digests[index]) {
            error = "volume " + std::to_string(index + 1) + " is damaged";
            return kExitFatal;
        }
    }
    auth.Feed(t, signedTrailer);
    if (!SameTag(auth.Finish(), std::vector<uint8_t>(tag.begin(), tag.end()))) {
        error = verified.spec.Keyed() ? "wrong password or keyfile, or a damaged archive"
                                      : "the archive is damaged";
        return kExitFatal;
    }
    return kExitOk;
}

// The decrypted payload, read in order; the blocks ahead are read and decrypted on a thread of
// their own while the current one is taken apart.
class PayloadReader {
public:
    PayloadReader(VolumeSet& volumes, const Verified& verified, BlockPipeline::Buffers& buffers)
        : cipher_(verified.spec.Keyed()
                      ? std::make_unique<LayeredCipher>(verified.spec, verified.master,
                                                        verified.header.counters)
                      : nullptr),
          pipeline_(volumes, Blocks(verified), buffers, Decrypt(cipher_.get())) {}
    PayloadReader(const PayloadReader&) = delete;
    PayloadReader& operator=(const PayloadReader&) = delete;

    bool Take(char* data, size_t size) {
        while (size > 0) {
            if (at_ == blockSize_ && !Refill()) return false;
            const size_t part = std::min(size, blockSize_ - at_);
            std::memcpy(data, block_ + at_, part);
            at_ += part;
            data += part;
            size -= part;
        }
        return true;
    }
    // size bytes of the payload: a pointer into the block when they lie inside it (valid until
    // the next call), else a copy in scratch.
    bool View(size_t size, std::string& scratch, const char*& data) {
        if (at_ == blockSize_ && size > 0 && !Refill()) return false;
        if (blockSize_ - at_ >= size) {
            data = block_ + at_;
            at_ += size;
            return true;
        }
        scratch.resize(size); // overwritten whole by Take
        data = scratch.data();
        return Take(scratch.data(), size);
    }
    template <typename T> bool Number(T& value) {
        uint8_t bytes[sizeof(T)];
        if (!Take(reinterpret_cast<char*>(bytes), sizeof(T))) return false;
        value = static_cast<T>(GetLe(bytes, sizeof(T)));
        return true;
    }
    bool Text(std::string& text, size_t limit) {
        uint32_t size = 0;
        if (!Number(size) || size > limit) return false;
        text.assign(size, '\0');
        return Take(text.data(), size);
    }
    // Every byte taken, and all of them could be read.
    bool AtEnd() const { return at_ == blockSize_ && next_ == pipeline_.Count() && !failed_; }

private:
    static std::vector<BlockPipeline::Block> Blocks(const Verified& verified) {
        std::vector<BlockPipeline::Block> blocks;
        AddBlocks(verified.payloadStart, verified.payloadEnd, blocks);
        return blocks;
    }
    static BlockPipeline::Transform Decrypt(LayeredCipher* cipher) {
        if (!cipher) return nullptr;
        return [cipher](char* data, size_t size) {
            cipher->Crypt(reinterpret_cast<uint8_t*>(data), size);
        };
    }
    bool Refill() {
        if (next_ == pipeline_.Count() || failed_) return false;
        const char* block = pipeline_.Next(next_);
        if (!block) {
            failed_ = true;
            return false;
        }
        block_ = block;
        blockSize_ = pipeline_.Size(next_);
        ++next_;
        at_ = 0;
        return true;
    }
    std::unique_ptr<LayeredCipher> cipher_;
    BlockPipeline pipeline_;
    const char* block_ = nullptr; // the block being taken apart, blockSize_ bytes
    size_t blockSize_ = 0, at_ = 0, next_ = 0;
    bool failed_ = false;
};

// An entry the second pass could not write, with the system's reason.
struct Unwritten {
    std::string path;
    std::string reason;
};

// Where the second pass writes: a hidden staging folder, or nowhere when testing.
class Staging {
public:
    Staging(const Options& options, mode_t umaskBits) : options_(options), umask_(umaskBits) {}
    ~Staging() { Remove(); }

    bool Create(std::string& error) {
        if (options_.test) return true;
        const std::string target = TrimSeparators(options_.target);
        std::error_code code;
        std::filesystem::create_directories(FolderOf(target), code);
        path_ = FolderOf(target) + "." + NameOf(target) + ".kiv-staging-" + RandomHexName(12);
        // With a Naming the items are moved into the target, which may be any folder: the
        // staging folder lies inside it, not beside it in a folder nobody chose.
        if (options_.naming) {
            std::filesystem::create_directories(target, code);
            path_ = target + "/.kiv-staging-" + RandomHexName(12);
        }
        if (::mkdir(path_.c_str(), 0700) != 0 ||
            (root_ = ::open(path_.c_str(), O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0) {
            error = "cannot create a staging folder beside " + target;
            path_.clear();
            return false;
        }
        return true;
    }
    bool Testing() const { return options_.test; }

    // The folder that holds path's last component, opened without following links and made
    // when missing; -1 on failure, with errno saying why.
    int OpenParent(const std::string& path, std::string& leaf) {
        int folder = ::dup(root_);
        size_t start = 0;
        for (size_t slash; (slash = path.find('/', start)) != std::string::npos;
             start = slash + 1) {
            const std::string part = path.substr(start, slash - start);
            int next = ::openat(folder, part.c_str(), O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0 && errno == ENOENT && ::mkdirat(folder, part.c_str(), 0700) == 0) {
                folders_.push_back({path.substr(0, slash), DefaultMode(true), -1});
                next = ::openat(folder, part.c_str(), O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            const int reason = errno;
            ::close(folder);
            if (next < 0) {
                errno = reason;
                return -1;
            }
            folder = next;
        }
        leaf = path.substr(start);
        return folder;
    }

    // False with errno saying why the folder could not be made.
    bool AddFolder(const EntryRecord& record) {
        if (Testing()) return true;
        std::string leaf;
        const int parent = OpenParent(record.path, leaf);
        if (parent < 0) return false;
        struct stat info {};
        bool ok = ::mkdirat(parent, leaf.c_str(), 0700) == 0;
        if (!ok && errno == EEXIST) {
            ok = ::fstatat(parent, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISDIR(info.st_mode);
            if (!ok) errno = EEXIST;
        }
        const int reason = errno;
        ::close(parent);
        errno = reason;
        if (ok) folders_.push_back({record.path, Mode(record, true), record.mtimeNs});
        return ok;
    }

    // -2 when testing (nothing is written), -1 with errno saying why it could not be made.
    int OpenFile(const EntryRecord& record) {
        if (Testing()) return -2;
        std::string leaf;
        const int parent = OpenParent(record.path, leaf);
        if (parent < 0) return -1;
        const int fd = ::openat(parent, leaf.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const int reason = errno;
        ::close(parent);
        errno = reason;
        return fd;
    }

    // False with errno set when the file's last writes failed as it was closed (a network file
    // system says so only then).
    bool CloseFile(int fd, const EntryRecord& record) {
        ::fchmod(fd, Mode(record, false));
        if (options_.resetDate) {
            const timespec times[2] = {TimeOf(record.mtimeNs), TimeOf(record.mtimeNs)};
            ::futimens(fd, times);
        }
        return ::close(fd) == 0;
    }

    // What was written of a file that did not come out whole goes: it is not the entry.
    void RemoveFile(const EntryRecord& record) {
        std::string leaf;
        const int parent = OpenParent(record.path, leaf);
        if (parent < 0) return;
        ::unlinkat(parent, leaf.c_str(), 0);
        ::close(parent);
    }

    void AddLink(const EntryRecord& record) { links_.push_back(record); }

    // Links last, so that no file is ever written through one; then folder modes and times,
    // deepest first. A link that cannot be made is added to unwritten.
    void Complete(std::vector<Unwritten>& unwritten) {
        if (Testing()) return;
        for (const EntryRecord& link : links_) {
            std::string leaf;
            const int parent = OpenParent(link.path, leaf);
            const bool ok =
                parent >= 0 && ::symlinkat(link.linkTarget.c_str(), parent, leaf.c_str()) == 0;
            const int reason = errno;
            if (ok && options_.resetDate) {
                const timespec times[2] = {TimeOf(link.mtimeNs), TimeOf(link.mtimeNs)};
                ::utimensat(parent, leaf.c_str(), times, AT_SYMLINK_NOFOLLOW);
            }
            if (parent >= 0) ::close(parent);
            if (!ok) unwritten.push_back({link.path, std::strerror(reason)});
        }
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
            ::fchmodat(root_, folder->path.c_str(), folder->mode, 0);
            if (options_.resetDate && folder->mtimeNs >= 0) {
                const timespec times[2] = {TimeOf(folder->mtimeNs), TimeOf(folder->mtimeNs)};
                ::utimensat(root_, folder->path.c_str(), times, AT_SYMLINK_NOFOLLOW);
            }
        }
    }

    // Moves every top item into the target, never replacing: a taken name gets " - N". A
    // target that is not there yet is the staging folder itself, renamed: on a full disk a new
    // folder may not be had.
    bool MoveIntoTarget(bool& renamed, Streams& streams, std::string& error) {
        if (Testing()) return true;
        const std::string target = TrimSeparators(options_.target);
        if (options_.naming) return MoveWithNaming(target, streams, error);
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            ::fchmod(root_, DefaultMode(true));
            path_.clear();
            return true;
        }
        std::error_code code;
        std::filesystem::create_directories(target, code);
        const int into = ::open(target.c_str(), O_DIRECTORY | O_CLOEXEC);
        if (into < 0) {
            error = "cannot create " + target;
            return false;
        }
        std::vector<std::string> names;
        if (DIR* folder = ::opendir(path_.c_str())) {
            while (const dirent* entry = ::readdir(folder))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            ::closedir(folder);
        }
        bool ok = true;
        for (const std::string& name : names) {
            std::string destination = name;
            if (::renameat2(root_, name.c_str(), into, name.c_str(), RENAME_NOREPLACE) == 0)
                continue;
            if (errno == EEXIST) {
                destination = NameOf(FreeNumberedName(target + "/" + name));
                if (::renameat2(root_, name.c_str(), into, destination.c_str(), RENAME_NOREPLACE) ==
                    0) {
                    streams.err << "kiv: " << target << "/" << name << " exists; extracted as "
                                << destination << "\n";
                    renamed = true;
                    continue;
                }
            }
            error = "cannot move " + name + " into " + target + ": " + std::strerror(errno);
            ok = false;
        }
        ::close(into);
        return ok;
    }

    // Every item merged into the target as OK's run brings items in: folders merge, a taken
    // name follows the Naming; what cannot come in is named.
    bool MoveWithNaming(const std::string& target, Streams& streams, std::string& error) {
        const extract::MoveReport report =
            extract::MoveStagedItems(path_ + "/", target + "/", *options_.naming);
        for (const std::string& item : report.failed) {
            const auto reason = report.reasons.find(item);
            streams.err << "kiv: " << target << "/" << item << ": "
                        << (reason == report.reasons.end() ? "not moved in" : reason->second)
                        << "\n";
        }
        if (report.failed.empty()) return true;
        error = std::to_string(report.failed.size()) + " of the items could not be moved into " +
                target;
        return false;
    }

    void Remove() {
        if (root_ >= 0) ::close(root_);
        root_ = -1;
        if (!path_.empty()) {
            std::error_code code;
            std::filesystem::remove_all(path_, code);
            path_.clear();
        }
    }

private:
    struct FolderTodo {
        std::string path;
        mode_t mode;
        int64_t mtimeNs;
    };
    mode_t DefaultMode(bool folder) const { return (folder ? 0777 : 0666) & ~umask_; }
    mode_t Mode(const EntryRecord& record, bool folder) const {
        // Never set-id or sticky bits from an archive.
        return options_.setAttr ? static_cast<mode_t>(record.mode & 0777) : DefaultMode(folder);
    }
    static timespec TimeOf(int64_t ns) {
        timespec time{};
        time.tv_sec = static_cast<time_t>(ns / 1000000000);
        time.tv_nsec = static_cast<long>(ns % 1000000000);
        if (time.tv_nsec < 0) {
            time.tv_nsec += 1000000000;
            --time.tv_sec;
        }
        return time;
    }

    const Options& options_;
    mode_t umask_;
    std::string path_;
    int root_ = -1;
    std::vector<FolderTodo> folders_;
    std::vector<EntryRecord> links_;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// The two-byte zlib header, and the four-byte Adler-32 after the deflate data: the data are
// inflated raw, since the tag or digest checked before already covers every byte and the
// Adler-32 would only cost time.
struct ZlibFrame {
    uint8_t header[2] = {};
    size_t headerBytes = 0, trailerBytes = 0;

    // Takes the header bytes from the front of data; false for a header zlib would refuse.
    bool TakeHeader(const uint8_t*& data, size_t& size) {
        while (headerBytes < 2 && size > 0) {
            header[headerBytes++] = *data++;
            --size;
        }
        if (headerBytes < 2) return true;
        const unsigned cmf = header[0], flg = header[1];
        return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (flg & 0x20) == 0 &&
               (cmf * 256 + flg) % 31 == 0;
    }
};

// What inflating the files needs, made once for all of them: the stream (reset for each file),
// the output buffer (never cleared: inflate writes what is read back) and room for a chunk that
// spans two blocks.
struct Inflater {
    static constexpr size_t kOutputBytes = 1 << 20;
    z_stream zs{};
    bool ready = inflateInit2(&zs, -15) == Z_OK;
    std::unique_ptr<char[]> output = std::make_unique_for_overwrite<char[]>(kOutputBytes);
    std::string scratch;
    Inflater() = default;
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater() {
        if (ready) inflateEnd(&zs);
    }
};

// Inflates a file's chunks into fd (or nowhere), then checks its size and object digest. A
// write that fails leaves writeFailure with the system's reason: the data are still read to
// their end and checked, so that the entries after it can be written.
bool ExtractFileData(PayloadReader& payload, const ArchiveHeader& header, Inflater& inflater,
                     int fd, const std::string& path, uint64_t& dataSize, std::string& writeFailure,
                     std::string& error) {
    z_stream& zs = inflater.zs;
    if (!inflater.ready || inflateReset(&zs) != Z_OK) {
        error = "decompression failed";
        return false;
    }
    std::unique_ptr<Digest> digest = MakeCheck(header.objectCheck);
    char* const output = inflater.output.get();
    const size_t outputSize = Inflater::kOutputBytes;
    ZlibFrame frame;
    uint64_t size = 0;
    bool ok = true, ended = false;
    for (;;) {
        uint32_t length = 0;
        if (!payload.Number(length) || length > kMaxChunkBytes) {
            ok = false;
            break;
        }
        if (length == 0) break;
        const char* chunk = nullptr;
        if (!payload.View(length, inflater.scratch, chunk) || StopRequested()) {
            ok = false;
            break;
        }
        const auto* in = reinterpret_cast<const uint8_t*>(chunk);
        size_t inSize = length;
        if (!frame.TakeHeader(in, inSize)) {
            ok = false;
            break;
        }
        if (ended) {
            frame.trailerBytes += inSize;
            continue;
        }
        zs.next_in = const_cast<Bytef*>(in);
        zs.avail_in = static_cast<uInt>(inSize);
        while (ok && zs.avail_in > 0) {
            zs.next_out = reinterpret_cast<Bytef*>(output);
            zs.avail_out = static_cast<uInt>(outputSize);
            const int result = inflate(&zs, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) ok = false;
            const size_t produced = outputSize - zs.avail_out;
            size += produced;
            if (digest) digest->Feed(reinterpret_cast<const uint8_t*>(output), produced);
            if (fd >= 0 && !WriteAll(fd, output, produced)) {
                writeFailure = std::strerror(errno == 0 ? ENOSPC : errno);
                fd = -1;
            }
            if (result == Z_STREAM_END) {
                ended = true;
                frame.trailerBytes = zs.avail_in;
                break;
            }
        }
        if (!ok) break;
    }
    uint64_t storedSize = 0;
    std::string storedDigest;
    if (ok && (!ended || frame.trailerBytes != 4 || !payload.Number(storedSize) ||
               !payload.Text(storedDigest, 64) || storedSize != size))
        ok = false;
    if (ok) {
        const std::vector<uint8_t> value = digest ? digest->Finish() : std::vector<uint8_t>{};
        ok = std::string(value.begin(), value.end()) == storedDigest;
    }
    dataSize = size;
    if (!ok && error.empty())
        error = StopRequested() ? "stopped" : "the data of " + path + " is damaged";
    return ok;
}

// Called for each entry once it was read whole and checked, with its data size.
using ListedEntry = std::function<void(const EntryRecord&, uint64_t)>;

// Second pass: every record checked and written into the staging folder. An entry that cannot
// be written (a full disk) is added to unwritten and the pass goes on: what comes out whole is
// kept. A damaged or hostile record ends it.
bool ExtractPayload(PayloadReader& payload, const ArchiveHeader& header, Staging& staging,
                    const ListedEntry& listed, std::vector<Unwritten>& unwritten,
                    std::string& error) {
    Inflater inflater;
    for (;;) {
        if (StopRequested()) {
            error = "stopped";
            return false;
        }
        uint8_t kind = 0;
        if (!payload.Number(kind)) break;
        EntryRecord record;
        record.kind = static_cast<EntryKind>(kind);
        if (record.kind == EntryKind::End) {
            if (payload.AtEnd()) return true;
            break;
        }
        uint64_t mtime = 0;
        if (!payload.Text(record.path, kMaxPathBytes) || !payload.Number(record.mode) ||
            !payload.Number(mtime) || !payload.Text(record.linkTarget, kMaxPathBytes))
            break;
        record.mtimeNs = static_cast<int64_t>(mtime);
        if (!IsSafeEntryPath(record.path)) {
            error = "unsafe entry name: " + record.path;
            return false;
        }
        switch (record.kind) {
        case EntryKind::Folder:
            if (!staging.AddFolder(record)) {
                unwritten.push_back({record.path, std::strerror(errno)});
                break;
            }
            if (listed) listed(record, 0);
            break;
        case EntryKind::Link:
            if (!IsSafeLinkTarget(record.path, record.linkTarget)) {
                error = "link leads outside the target: " + record.path;
                return false;
            }
            staging.AddLink(record);
            if (listed) listed(record, 0);
            break;
        case EntryKind::File: {
            const int fd = staging.OpenFile(record);
            std::string writeFailure;
            if (fd == -1) writeFailure = std::strerror(errno);
            uint64_t size = 0;
            const bool ok = ExtractFileData(payload, header, inflater, fd, record.path, size,
                                            writeFailure, error);
            if (fd >= 0 && !staging.CloseFile(fd, record) && writeFailure.empty())
                writeFailure = std::strerror(errno);
            if (!ok) return false;
            if (!writeFailure.empty()) {
                if (fd >= 0) staging.RemoveFile(record);
                unwritten.push_back({record.path, writeFailure});
                break;
            }
            if (listed) listed(record, size);
            break;
        }
        default:
            error = "damaged entry record";
            return false;
        }
    }
    if (error.empty()) error = "damaged entry record";
    return false;
}

} // namespace

int RunUnkiv(const Args& args, Streams& streams) {
    Options options;
    if (!ParseOptions(args, options)) {
        streams.err << "kiv: UNKIV needs: archive target [RESETDATE] [SETATTR|RESETATTR] "
                       "[SKIPEXISTING|RENAMEEXTRACTED|RENAMEEXISTING|OVERWRITEEXISTING] "
                       "EXTRACT2DIR|EXTRACT2TEST|EXTRACT2TESTB|EXTRACT2LIST|EXTRACT2LISTV "
                       "INTERACTIVE|BATCH password keyfile\n";
        return kExitUsage;
    }
    const mode_t umaskBits = ::umask(0);
    ::umask(umaskBits);
    std::string error;
    VolumeSet volumes;
    Verified verified;
    BlockPipeline::Buffers buffers; // lent to both passes
    int code = volumes.Open(options.archive, error)
                   ? Authenticate(volumes, options.secret, verified, buffers, error)
                   : kExitFatal;
    bool renamed = false;
    if (code == kExitOk) {
        Staging staging(options, umaskBits);
        PayloadReader payload(volumes, verified, buffers);
        ListTotals totals;
        ListedEntry listed;
        if (options.list) {
            streams.out << ListHead(options.archive, verified.header, options.details);
            listed = [&](const EntryRecord& record, uint64_t size) {
                streams.out << ListLine(record, size, options.details);
                CountListed(record, size, totals);
            };
        }
        std::vector<Unwritten> unwritten;
        const bool read = staging.Create(error) && ExtractPayload(payload, verified.header, staging,
                                                                  listed, unwritten, error);
        if (read) staging.Complete(unwritten);
        if (!read || !staging.MoveIntoTarget(renamed, streams, error))
            code = StopRequested() ? kExitStopped : kExitFatal;
        if (options.list && code == kExitOk) streams.out << ListTail(totals);
        if (code == kExitOk && !unwritten.empty()) {
            // Each entry not extracted, by the path it would have had, with the system's reason;
            // the others are in the target, whole.
            const std::string target = TrimSeparators(options.target);
            for (const Unwritten& entry : unwritten)
                streams.err << target << "/" << entry.path << ": " << entry.reason << "\n";
            error = std::to_string(unwritten.size()) + " of the entries could not be written";
            code = kExitFatal;
        }
    }
    std::memset(verified.master.data(), 0, verified.master.size());
    if (code == kExitOk && StopRequested()) code = kExitStopped;
    if (options.testBatch)
        streams.out << (code == kExitOk ? "OK" : "ERROR: " + error) << "\n";
    else if (code != kExitOk)
        streams.err << "kiv: " << error << "\n";
    if (code == kExitOk && renamed) code = kExitWarning;
    return code;
}

} // namespace kiv
