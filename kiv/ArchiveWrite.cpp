/*
 * Packs files, folders and links into one archive, split into volumes when a size is given.
 * RunKivArchive checks the command words and hands each item to TreeArchiver, which walks it and
 * feeds ArchiveWriter. Records and deflated data gather in a block, which is encrypted in place
 * and then tagged and written by two threads side by side. Open must come first, as it prepares
 * cipher, tag and header; Finish comes last, as the trailer needs the digests and the tag of what
 * went before. Until Finish renames them, the volumes lie under temporary names.
 */
#include "ArchiveWrite.h"

#include "ArchiveSecret.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace kiv {

namespace {

// Indexed by the digit of the KCOMPRESS word: KCOMPRESS2 gives zlib level 6, KCOMPRESS0 stores
// without compressing.
constexpr int kZlibLevels[4] = {0, 1, 6, 9};
// Payload collected before it is encrypted (in pieces on all cores) and written.
constexpr size_t kBufferBytes = 4 << 20;
// Also sets how soon a stop request is noticed within a file, since it is tested once per read.
constexpr size_t kReadBytes = 1 << 20;

// write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
// where it stopped. A result of 0 counts as a failure, or the loop could spin without progress.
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

// Null when the word names no algorithm; the callers then store an empty digest. RunKivArchive
// refuses such words before it builds a writer.
std::unique_ptr<Digest> MakeCheck(const std::string& word) {
    Algorithm algorithm;
    if (!ParseAlgorithm(word, algorithm)) return nullptr;
    return MakeDigest(algorithm);
}

// Splits the archive's bytes into volumes, each written under a temporary name.
struct VolumeSink {
    std::string name;
    // 0 means one volume without a limit.
    uint64_t volumeSize = 0;
    std::string volumeCheck;
    // In volume order: entry i becomes volume i + 1 in Finish, and digests keeps the same order.
    std::vector<std::string> temporaries;
    int fd = -1;
    uint64_t inVolume = 0;
    bool digesting = true;
    std::unique_ptr<Digest> digest;
    std::vector<std::vector<uint8_t>> digests;

    // fd keeps its old number after the close, and CloseDigest relies on that: fd >= 0 tells it
    // that a volume came before. On the first call fd is -1, so no digest is stored.
    bool StartVolume() {
        if (fd >= 0) ::close(fd);
        if (digesting) CloseDigest();
        // The temporary lies in the archive's own folder, so the later rename stays in one folder.
        // O_EXCL makes a name clash fail instead of writing into somebody else's file.
        const std::string temporary =
            FolderOf(name) + "." + NameOf(name) + "." + RandomHexName(12) + ".kivpart";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        temporaries.push_back(temporary);
        inVolume = 0;
        if (digesting) digest = MakeCheck(volumeCheck);
        return true;
    }
    void CloseDigest() {
        // The size comparison keeps a second call for the same volume from adding another digest.
        // Without a digest object an empty value is added, which keeps the positions in step with
        // the volumes.
        if (fd >= 0 && !temporaries.empty() && digests.size() < temporaries.size())
            digests.push_back(digest ? digest->Finish() : std::vector<uint8_t>{});
        digest.reset();
    }
    bool Write(const char* data, size_t size) {
        // A volume is opened only when there is a byte to put in it, so an archive that ends
        // exactly at a boundary leaves no empty volume behind. With volumeSize 100, a first write
        // of 250 bytes is cut into parts of 100, 100 and 50.
        while (size > 0) {
            if (fd < 0 || (volumeSize > 0 && inVolume == volumeSize))
                if (!StartVolume()) return false;
            size_t part = size;
            if (volumeSize > 0) part = std::min<uint64_t>(part, volumeSize - inVolume);
            if (!WriteAll(fd, data, part)) return false;
            // Start the disk writing now, so that the fsync at the end waits for the last
            // block only.
            ::sync_file_range(fd, static_cast<off_t>(inVolume), static_cast<off_t>(part),
                              SYNC_FILE_RANGE_WRITE);
            if (digesting && digest) digest->Feed(reinterpret_cast<const uint8_t*>(data), part);
            inVolume += part;
            data += part;
            size -= part;
        }
        return true;
    }
    // The volume digests cover the bytes before the trailer.
    void EndDigests() {
        CloseDigest();
        // The trailer may still open a new volume; that one gets no digest, because the list of
        // digests is part of the trailer.
        digesting = false;
    }
    void RemoveAll() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        // Takes the full volumes as well as the one just closed. Clearing the list leaves a second
        // call nothing to do.
        for (const std::string& path : temporaries)
            ::unlink(path.c_str());
        temporaries.clear();
    }
};

// A thread that stays for the archive and runs its work on each block handed to it, in the
// order given; a thread started per block would wait for the system at every block.
class BlockStage {
public:
    explicit BlockStage(std::function<void(const std::string&)> work)
        : work_(std::move(work)), thread_([this] { Run(); }) {}
    // The blocks handed over are done first.
    ~BlockStage() {
        {
            // Changed under the lock, so the thread cannot miss it between testing its condition
            // and going to sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    BlockStage(const BlockStage&) = delete;
    BlockStage& operator=(const BlockStage&) = delete;

    // block stays unchanged until WaitFor says it is done.
    void Push(const std::string& block) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(&block);
        }
        changed_.notify_all();
    }
    // Waits until count blocks in all are done.
    void WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        // count is a running total since the start, not a number of queued blocks: done_ only
        // grows.
        changed_.wait(lock, [&] { return done_ >= count; });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            // The queue is empty here only when stop_ is set. Blocks still queued at that moment
            // go through the loop first.
            if (queue_.empty()) return;
            const std::string* block = queue_.front();
            // The work runs without the lock, so Push can add the next block meanwhile.
            lock.unlock();
            work_(*block);
            lock.lock();
            queue_.pop_front();
            // Counted after the work, because WaitFor tells the caller that the block may be
            // reused.
            ++done_;
            changed_.notify_all();
        }
    }

    std::function<void(const std::string&)> work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<const std::string*> queue_;
    size_t done_ = 0;
    bool stop_ = false;
    // Declared last: members are built in this order, and the thread uses the ones above as soon
    // as it starts.
    std::thread thread_;
};

} // namespace

// Three threads work on this. The caller's thread fills and encrypts blocks; while blocks are
// under way, auth belongs to tagger and sink to writer. Open and Finish use auth and sink
// directly, which holds only because Open runs before the first block is handed over and Finish
// first waits for both threads.
struct ArchiveWriter::State {
    ArchiveOptions options;
    StreamSpec spec;
    ArchiveHeader header;
    VolumeSink sink;
    // Null for stream words without a key; the payload is then written unencrypted.
    std::unique_ptr<LayeredCipher> cipher;
    std::unique_ptr<Authenticator> auth;
    // The payload goes through a ring of blocks: one filled here, the others being tagged and
    // written by their threads while the next one is read, compressed and encrypted.
    static constexpr size_t kRingBlocks = 3;
    std::array<std::string, kRingBlocks> ring;
    size_t handed = 0; // blocks handed to the tag and write threads
    // The block being filled by the caller's thread; neither of the two threads holds it.
    std::string* pending = &ring[0];
    // Header and trailer are not counted, as they do not go through Flush.
    uint64_t payloadBytes = 0;
    // True from just before the first volume is made until Finish has renamed them all; tells the
    // destructor whether to remove temporaries.
    bool open = false;
    // Made once for all files: the deflate stream (reset for each file) and its buffers.
    static constexpr size_t kDeflateOutBytes = 256 * 1024;
    z_stream zs{};
    bool deflating = false;
    std::unique_ptr<char[]> input, output;

    ~State() {
        if (deflating) deflateEnd(&zs);
    }
    // The deflate stream ready for a new file.
    bool StartDeflate() {
        // The level is read from the header on the first call and kept from then on, since
        // deflateReset does not change it. So Open must have filled the header before the first
        // file.
        if (!deflating) {
            if (deflateInit(&zs, kZlibLevels[header.compression & 3]) != Z_OK) return false;
            deflating = true;
            input = std::make_unique_for_overwrite<char[]>(kReadBytes);
            output = std::make_unique_for_overwrite<char[]>(kDeflateOutBytes);
            return true;
        }
        return deflateReset(&zs) == Z_OK;
    }
    // Set by the write thread; a failure is seen here a block or two later at worst.
    std::atomic<bool> writeOk{true};
    std::atomic<int> writeErrno{0};
    // Last, so that they end before the members their work uses.
    BlockStage tagger{[this](const std::string& block) {
        auth->Feed(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    }};
    BlockStage writer{[this](const std::string& block) {
        // After a failure the later blocks are passed over but still count as done, so the waits
        // in Flush and WaitForWriter come to an end.
        if (!writeOk) return;
        writeOk = sink.Write(block.data(), block.size());
        if (!writeOk) writeErrno = errno;
    }};

    bool Emit(std::string_view bytes, std::string& error) {
        // The limit is tested after the append, so a block can exceed 4 MiB by less than the
        // length of its last piece.
        pending->append(bytes.data(), bytes.size());
        return pending->size() < kBufferBytes || Flush(error);
    }
    bool Flush(std::string& error) {
        auto* data = reinterpret_cast<uint8_t*>(pending->data());
        // Encrypted before the hand-over, so the tag covers the encrypted bytes and both threads
        // read a block that no longer changes.
        if (cipher) cipher->Crypt(data, pending->size());
        payloadBytes += pending->size();
        tagger.Push(*pending);
        writer.Push(*pending);
        ++handed;
        // The next block of the ring is free once the ones handed before it are done.
        std::string& next = ring[handed % kRingBlocks];
        // Once the third block is handed over, handed is 3 and next is ring[0], which held the
        // first block, so 3 - 3 + 1 = 1 block must be done. The first two hand-overs move on to
        // strings not used yet and need no wait.
        if (handed >= kRingBlocks) {
            tagger.WaitFor(handed - kRingBlocks + 1);
            writer.WaitFor(handed - kRingBlocks + 1);
        }
        next.clear();
        pending = &next;
        if (!writeOk) error = std::string("cannot write the archive: ") + std::strerror(writeErrno);
        return writeOk;
    }
    // Every block handed over is tagged and written, or the reason it was not.
    bool WaitForWriter(std::string& error) {
        tagger.WaitFor(handed);
        writer.WaitFor(handed);
        if (!writeOk) error = std::string("cannot write the archive: ") + std::strerror(writeErrno);
        return writeOk;
    }
};

ArchiveWriter::ArchiveWriter() : state_(std::make_unique<State>()) {}

ArchiveWriter::~ArchiveWriter() {
    std::string ignored;
    // The write thread may still be creating a volume. Removing before it is done could leave that
    // file behind.
    state_->WaitForWriter(ignored);
    if (state_->open) state_->sink.RemoveAll();
}

bool ArchiveWriter::Open(const ArchiveOptions& options, std::string& error) {
    State& s = *state_;
    s.options = options;
    if (!ParseStreamWord(options.streamWord, s.spec)) {
        error = "unknown stream word " + options.streamWord;
        return false;
    }
    ArchiveHeader& h = s.header;
    h.compression = static_cast<uint8_t>(options.compression);
    h.objectCheck = options.objectCheck;
    h.volumeCheck = options.volumeCheck;
    h.streamWord = options.streamWord;
    h.kdf = static_cast<uint8_t>(s.spec.kdf);
    h.work = s.spec.work;
    h.volumeSize = options.volumeSize;
    std::array<uint8_t, kMasterKeyBytes> master{};
    if (s.spec.Keyed()) {
        h.flags = kFlagEncrypted;
        SecureRandom(h.salt.data(), h.salt.size());
        // One random block for each cipher layer. The cipher and the header must get the same
        // counters, so they are drawn before either is made.
        h.counters.resize(s.spec.layers.size());
        for (CounterBlock& counter : h.counters)
            SecureRandom(counter.data(), counter.size());
        if (!DeriveMasterKey(s.spec, options.secret, h.salt, master)) {
            error = "cannot derive the key";
            return false;
        }
        s.cipher = std::make_unique<LayeredCipher>(s.spec, master, h.counters);
    }
    // An archive without a key gets an authenticator too, built without the master key.
    s.auth = std::make_unique<Authenticator>(s.spec, s.spec.Keyed() ? &master : nullptr);
    std::memset(master.data(), 0, master.size());
    s.sink.name = options.name;
    s.sink.volumeSize = options.volumeSize;
    s.sink.volumeCheck = options.volumeCheck;
    // Set before the first write, so that a volume created by a Write that then fails is removed
    // as well.
    s.open = true;
    const std::string header = EncodeHeader(h);
    // The header bypasses Emit: it is tagged and written as it is, neither encrypted nor counted
    // in payloadBytes.
    s.auth->Feed(reinterpret_cast<const uint8_t*>(header.data()), header.size());
    if (!s.sink.Write(header.data(), header.size())) {
        error = std::string("cannot write the archive: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool ArchiveWriter::AddEntry(const EntryRecord& record, std::string& error) {
    // True means that the record is in the block, not that it is on disk. A write failure can show
    // up in a later call or in Finish.
    return state_->Emit(EncodeEntryRecord(record), error);
}

// Deflates what readMore gives (false: a read failure) into length-prefixed chunks, then the
// size and the object digest.
struct FileDataWriter {
    template <typename ReadMore>
    static bool Run(ArchiveWriter::State& s, ReadMore readMore, std::string& error) {
        if (!s.StartDeflate()) {
            error = "compression failed";
            return false;
        }
        z_stream& zs = s.zs;
        std::unique_ptr<Digest> digest = MakeCheck(s.header.objectCheck);
        char* const input = s.input.get();
        char* const output = s.output.get();
        const size_t outputSize = ArchiveWriter::State::kDeflateOutBytes;
        uint64_t size = 0;
        bool ok = true, end = false;
        while (ok && !end) {
            size_t got = 0;
            if (!readMore(input, kReadBytes, got)) {
                ok = false;
                break;
            }
            // No bytes means the end of the data: this pass gives zlib no input and finishes the
            // stream. An empty file comes here on its first read and still gets a short zlib
            // stream before its tail.
            end = got == 0;
            if (StopRequested()) {
                error = "stopped";
                ok = false;
                break;
            }
            // Counts the bytes read, not the size the file system reported, so it fits the stored
            // data even when the file grows meanwhile.
            size += got;
            if (digest) digest->Feed(reinterpret_cast<const uint8_t*>(input), got);
            zs.next_in = reinterpret_cast<Bytef*>(input);
            zs.avail_in = static_cast<uInt>(got);
            int result;
            // A full output buffer means that zlib may hold more, so it is called again until it
            // leaves room. At the end it is called until it reports Z_STREAM_END.
            do {
                zs.next_out = reinterpret_cast<Bytef*>(output);
                zs.avail_out = static_cast<uInt>(outputSize);
                result = deflate(&zs, end ? Z_FINISH : Z_NO_FLUSH);
                const size_t produced = outputSize - zs.avail_out;
                // Empty output is not written as a chunk, because a length of 0 marks the end of
                // the chunks in the tail below.
                if (produced > 0) {
                    std::string length;
                    PutU32(length, static_cast<uint32_t>(produced));
                    ok = ok && s.Emit(length, error) &&
                         s.Emit(std::string_view(output, produced), error);
                }
            } while (ok && (zs.avail_out == 0 || (end && result != Z_STREAM_END)));
        }
        if (!ok) return false;
        std::string tail;
        PutU32(tail, 0);
        PutU64(tail, size);
        const std::vector<uint8_t> value = digest ? digest->Finish() : std::vector<uint8_t>{};
        PutText(tail, std::string(value.begin(), value.end()));
        return s.Emit(tail, error);
    }
};

// The record goes in before the data. fd is read from its current position to the end and stays
// open; closing it is up to the caller.
bool ArchiveWriter::AddFile(const EntryRecord& record, int fd, std::string& error) {
    if (!AddEntry(record, error)) return false;
    return FileDataWriter::Run(
        *state_,
        [&](char* buffer, size_t capacity, size_t& got) {
            ssize_t done;
            do
                done = ::read(fd, buffer, capacity);
            while (done < 0 && errno == EINTR);
            if (done < 0) {
                error = "cannot read " + record.path + ": " + std::strerror(errno);
                return false;
            }
            got = static_cast<size_t>(done);
            return true;
        },
        error);
}

bool ArchiveWriter::AddFileBytes(const EntryRecord& record, const std::string& data,
                                 std::string& error) {
    if (!AddEntry(record, error)) return false;
    size_t at = 0;
    return FileDataWriter::Run(
        *state_,
        [&](char* buffer, size_t capacity, size_t& got) {
            // Once at has reached the end, got is 0, which Run takes as the end of the data.
            got = std::min(capacity, data.size() - at);
            std::memcpy(buffer, data.data() + at, got);
            at += got;
            return true;
        },
        error);
}

// written must be empty on entry: the roll-back below takes written[k] as the final name of volume
// k + 1. After a failure the writer stays open, so its destructor removes the temporaries.
bool ArchiveWriter::Finish(std::vector<std::string>& written, std::string& error) {
    State& s = *state_;
    // An empty record closes the list of entries. Flush then hands over the last, partly filled
    // block, and the wait lets this thread use sink and auth itself.
    if (!AddEntry(EntryRecord{}, error) || !s.Flush(error) || !s.WaitForWriter(error)) return false;
    s.sink.EndDigests();
    std::string trailer;
    PutU32(trailer, static_cast<uint32_t>(s.sink.digests.size()));
    for (const std::vector<uint8_t>& digest : s.sink.digests)
        PutText(trailer, std::string(digest.begin(), digest.end()));
    // Fed before the tag is taken, so the tag covers the header, the payload and the list of
    // volume digests, in that order.
    s.auth->Feed(reinterpret_cast<const uint8_t*>(trailer.data()), trailer.size());
    const std::vector<uint8_t> tag = s.auth->Finish();
    PutText(trailer, std::string(tag.begin(), tag.end()));
    PutU64(trailer, s.payloadBytes);
    trailer.append(kTrailerMagic, sizeof kTrailerMagic);
    if (!s.sink.Write(trailer.data(), trailer.size()) || ::fsync(s.sink.fd) != 0) {
        error = std::string("cannot write the archive: ") + std::strerror(errno);
        return false;
    }
    ::close(s.sink.fd);
    // Without this, RemoveAll would close the same number again after a failed rename.
    s.sink.fd = -1;
    const bool volumes = s.options.volumeSize > 0;
    for (size_t i = 0; i < s.sink.temporaries.size(); ++i) {
        const std::string target =
            VolumeFileName(s.options.name, volumes ? 1 : 0, static_cast<uint32_t>(i + 1));
        // RENAME_NOREPLACE makes the rename fail when the name is taken, even by a file that
        // appeared after RunKivArchive looked for one.
        if (::renameat2(AT_FDCWD, s.sink.temporaries[i].c_str(), AT_FDCWD, target.c_str(),
                        RENAME_NOREPLACE) != 0) {
            error = "cannot create " + target + ": " + std::strerror(errno);
            // RemoveAll knows the volumes by their temporary names only, so the renamed ones must
            // go back to them to be deleted. If the third volume fails, i is 2 and volumes 1 and 2
            // are renamed back.
            for (size_t k = 0; k < i; ++k) // give back the names already taken
                ::renameat2(AT_FDCWD, written[k].c_str(), AT_FDCWD, s.sink.temporaries[k].c_str(),
                            RENAME_NOREPLACE);
            written.clear();
            return false;
        }
        written.push_back(target);
    }
    s.sink.temporaries.clear();
    s.open = false;
    return true;
}

namespace {

// Walks an item depth first. path is where the entry is read and stored is its name in the
// archive; both grow by the same part, so the item docs with a file a gives docs and then docs/a.
struct TreeArchiver {
    ArchiveWriter& writer;
    Streams& streams;
    bool skipped = false;

    bool Add(const std::string& path, const std::string& stored, std::string& error) {
        if (StopRequested()) {
            error = "stopped";
            return false;
        }
        struct stat info {};
        // lstat describes a link itself, so links are stored as links and not followed.
        if (::lstat(path.c_str(), &info) != 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        EntryRecord record;
        record.path = stored;
        record.mode = info.st_mode & 07777;
        // Nanoseconds in one number: 2 seconds and 5 nanoseconds give 2000000005.
        record.mtimeNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        if (S_ISLNK(info.st_mode)) {
            // Some file systems, such as /proc, report a link's size as 0; 4096 bytes are offered
            // then.
            std::string target(size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
            const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
            if (size < 0) {
                error = "cannot read the link " + path;
                return false;
            }
            record.kind = EntryKind::Link;
            // readlink adds no terminating zero; its result alone gives the length.
            record.linkTarget = target.substr(0, size_t(size));
            return writer.AddEntry(record, error);
        }
        if (S_ISREG(info.st_mode)) {
            // O_NOFOLLOW makes the open fail if a link has taken the file's place since lstat.
            const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                error = "cannot read " + path + ": " + std::strerror(errno);
                return false;
            }
            record.kind = EntryKind::File;
            const bool ok = writer.AddFile(record, fd, error);
            ::close(fd);
            return ok;
        }
        if (S_ISDIR(info.st_mode)) {
            record.kind = EntryKind::Folder;
            // The folder's record goes before those of its contents, so a reader meets the folder
            // first.
            if (!writer.AddEntry(record, error)) return false;
            DIR* folder = ::opendir(path.c_str());
            if (!folder) {
                error = "cannot read the folder " + path + ": " + std::strerror(errno);
                return false;
            }
            // The names are collected and the folder closed before going deeper, so a deep tree
            // does not hold a descriptor per level. Sorting makes the order independent of the one
            // the file system gives.
            std::vector<std::string> names;
            while (const dirent* entry = ::readdir(folder)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(folder);
            std::sort(names.begin(), names.end());
            for (const std::string& name : names)
                if (!Add(path + "/" + name, stored + "/" + name, error)) return false;
            return true;
        }
        streams.err << "kiv: skipped (not a file, folder or link): " << path << "\n";
        // Sockets, pipes and devices do not end the run; the flag turns its exit code into
        // kExitWarning.
        skipped = true;
        return true;
    }
};

bool ParseCompression(const std::string& word, int& level) {
    // Nine letters and one digit: KCOMPRESS2 gives 2, while KCOMPRESS4 is refused and leaves level
    // as it was.
    if (word.size() != 10 || word.compare(0, 9, "KCOMPRESS") != 0 || word[9] < '0' || word[9] > '3')
        return false;
    level = word[9] - '0';
    return true;
}

bool ValidCheckWord(const std::string& word) {
    Algorithm algorithm;
    return ParseAlgorithm(word, algorithm);
}

} // namespace

bool ParseSecretWords(const Args& args, size_t at, size_t end, SecretSource& source) {
    // at must not lie beyond end, as end - at is unsigned. When they are equal, the first test
    // here and the length test below keep args[at] from being read.
    if (at < end && args[at] == "INTERACTIVE" && end - at == 1) {
        source.interactive = true;
        return true;
    }
    if (end - at != 3 || args[at] != "BATCH" || args[at + 1].empty() || args[at + 2].empty())
        return false;
    source.password = args[at + 1];
    if (args[at + 2] != "NOKEYFILE") source.keyfile = args[at + 2];
    return true;
}

int RunKivArchive(const Args& args, Streams& streams) {
    const auto usage = [&] {
        streams.err << "kiv: KIV needs: name volume-bytes KCOMPRESS0..3 volume-check "
                       "object-check stream-word BATCH|INTERACTIVE... FROMCL items\n";
        return kExitUsage;
    };
    const auto fromcl = std::find(args.begin(), args.end(), "FROMCL");
    // The position of the first FROMCL is also the number of words before it. Six fixed words and
    // INTERACTIVE make 7; with BATCH, password and keyfile it is 9.
    const size_t fields = static_cast<size_t>(fromcl - args.begin());
    if (fromcl == args.end() || fields < 7) return usage();
    ArchiveOptions options;
    options.name = args[0];
    StreamSpec spec;
    if (args[0].empty() || !ParseByteCount(args[1], options.volumeSize) ||
        !ParseCompression(args[2], options.compression) || !ValidCheckWord(args[3]) ||
        !ValidCheckWord(args[4]) || !ParseStreamWord(args[5], spec))
        return usage();
    options.volumeCheck = args[3];
    options.objectCheck = args[4];
    options.streamWord = args[5];
    SecretSource source;
    // A keyed stream word needs the full secret words from position 6 on. Without a key a single
    // BATCH or INTERACTIVE is accepted there, and no secret is read.
    if (spec.Keyed() ? !ParseSecretWords(args, 6, fields, source)
                     : !(fields == 7 && (args[6] == "BATCH" || args[6] == "INTERACTIVE")))
        return usage();
    std::vector<std::string> items;
    std::string error;
    if (!ExpandPathList(args, fields + 1, items, error) || items.empty()) {
        if (!error.empty()) streams.err << "kiv: " << error << "\n";
        return usage();
    }
    const std::string first = VolumeFileName(options.name, options.volumeSize, 1);
    struct stat existing {};
    // Tested before a password is asked for. lstat finds a dangling link too, which would also
    // block the name.
    if (::lstat(first.c_str(), &existing) == 0) {
        streams.err << "kiv: " << first << " already exists\n";
        return kExitFatal;
    }
    if (spec.Keyed()) {
        if (ReadSecret(source, true, options.secret, error) != SecretStatus::Ok) {
            streams.err << "kiv: " << error << "\n";
            return kExitFatal;
        }
    }
    std::error_code created;
    // The result is not looked at: if the folder is missing afterwards, Open cannot create the
    // first volume in it and reports that.
    std::filesystem::create_directories(FolderOf(options.name), created);
    ArchiveWriter writer;
    const bool opened = writer.Open(options, error);
    options.secret.assign(options.secret.size(), '\0');
    TreeArchiver archiver{writer, streams};
    bool ok = opened;
    for (size_t i = 0; ok && i < items.size(); ++i) {
        const std::string item = TrimSeparators(items[i]);
        const std::string stored = NameOf(item);
        // Entry paths are stored as given, so an item that names a place instead of an entry is
        // refused here.
        if (stored.empty() || stored == "." || stored == ".." || stored == "/") {
            error = "cannot store " + items[i] + " under a name";
            ok = false;
            break;
        }
        ok = archiver.Add(item, stored, error);
    }
    std::vector<std::string> written;
    if (ok) ok = writer.Finish(written, error);
    if (!ok) {
        streams.err << "kiv: " << error << "\n";
        // Leaving the function destroys writer, which removes the temporary volumes.
        return StopRequested() ? kExitStopped : kExitFatal;
    }
    for (const std::string& path : written)
        streams.out << path << "\n";
    return archiver.skipped ? kExitWarning : kExitOk;
}

} // namespace kiv
