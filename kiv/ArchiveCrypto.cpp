/*
 * Turns a stream word and a secret into the ciphers and the authenticator of a stream.
 * ParseStreamWord fills a StreamSpec, DeriveMasterKey stretches the secret as it says, and
 * LayeredCipher and Authenticator each draw their own keys from that one master by labelled
 * HMAC-SHA-512. The layers run in counter mode over the same bytes in place, so one call serves
 * both directions, and big buffers are shared among threads. The position carries over between
 * calls, so data has to come in stream order.
 */
#include "ArchiveCrypto.h"

#include "crypto/Aes.h"
#include "crypto/CounterMode.h"
#include "crypto/Hmac.h"
#include "crypto/Pbkdf2.h"
#include "crypto/Ripemd160.h"
#include "crypto/Scrypt.h"
#include "crypto/Serpent.h"
#include "crypto/Sha512.h"
#include "crypto/Twofish.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <sched.h>
#include <sys/random.h>
#include <thread>

namespace kiv {

namespace {

constexpr uint32_t kPbkdf2BaseIterations = 100000;
// A power of two, as scrypt demands; with r = 8 it takes 128 * 32768 * 8 bytes, 32 MiB, of memory.
// The work number leaves this alone and raises the parallelism instead.
constexpr uint64_t kScryptN = uint64_t(1) << 15;
constexpr uint32_t kScryptR = 8;

// Takes exactly three different letters out of A, T and S: "ATS" passes, "AAT" does not. layers
// has to come in empty, since what it holds counts as already seen.
bool ParseCipherLetters(const std::string& letters, std::vector<CipherKind>& layers) {
    if (letters.size() != 3) return false;
    for (char letter : letters) {
        const CipherKind kind = letter == 'A'   ? CipherKind::Aes
                                : letter == 'T' ? CipherKind::Twofish
                                : letter == 'S' ? CipherKind::Serpent
                                                : CipherKind{};
        // CipherKind{} marks an unknown letter, so no real cipher may have the value zero.
        if (kind == CipherKind{}) return false;
        for (CipherKind seen : layers)
            if (seen == kind) return false;
        layers.push_back(kind);
    }
    return true;
}

void HmacSha512(const uint8_t* key, size_t keySize, const std::string& message, THashDigest& out) {
    THmacContext context;
    HmacStart(context, &kSha512Descriptor, key, static_cast<uint16_t>(keySize));
    HmacFeed(context, message.data(), static_cast<int32_t>(message.size()));
    HmacFinish(context, out);
}

} // namespace

bool ParseStreamWord(const std::string& word, StreamSpec& spec) {
    spec = StreamSpec{};
    struct Fixed {
        const char* word;
        CipherKind cipher;
        uint16_t bits;
    };
    static const Fixed kFixed[] = {
        {"EAX256", CipherKind::Aes, 256},    {"TF256", CipherKind::Twofish, 256},
        {"SP256", CipherKind::Serpent, 256}, {"EAX", CipherKind::Aes, 128},
        {"TF", CipherKind::Twofish, 128},    {"SP", CipherKind::Serpent, 128},
        {"HMAC", CipherKind::Aes, 128},
    };
    if (word == "RIPEMD160") return true;
    for (const Fixed& fixed : kFixed)
        if (word == fixed.word) {
            spec.layers = {fixed.cipher};
            spec.keyBits = fixed.bits;
            spec.kdf = KeyDerivation::Pbkdf2;
            return true;
        }
    if (word.size() < 6 || word.compare(1, 2, "RI") != 0) return false;
    // Example: "TRIATS12" gives PBKDF2 from the T, the layers AES, Twofish and Serpent from "ATS",
    // and work 12 from the rest.
    spec.kdf = word[0] == 'S'   ? KeyDerivation::Scrypt
               : word[0] == 'H' ? KeyDerivation::ScryptThenPbkdf2
               : word[0] == 'T' ? KeyDerivation::Pbkdf2
                                : KeyDerivation::None;
    if (spec.kdf == KeyDerivation::None || !ParseCipherLetters(word.substr(3, 3), spec.layers))
        return false;
    const std::string digits = word.substr(6);
    if (!digits.empty()) {
        // Three digits at most keep std::stoul from throwing; with no digits, work stays at its
        // default.
        if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        spec.work = static_cast<uint32_t>(std::stoul(digits));
        if (spec.work < 2 || spec.work > 250) return false;
    }
    return true;
}

bool DeriveMasterKey(const StreamSpec& spec, const std::string& secret, const Salt& salt,
                     std::array<uint8_t, kMasterKeyBytes>& master) {
    // The derivation calls take the size as uint16_t, so a longer secret is refused before the
    // cast could cut it.
    if (secret.size() > 60000) return false;
    // Work 12 means 1,200,000 iterations; the parser's limit of 250 gives 25,000,000, which still
    // fits int32_t.
    const uint32_t iterations = kPbkdf2BaseIterations * (spec.work ? spec.work : 1);
    const auto pbkdf2 = [&](const void* input, size_t size) {
        return DeriveKeyPbkdf2(&kSha512Descriptor, input, static_cast<uint16_t>(size), salt.data(),
                               kSaltBytes, static_cast<int32_t>(iterations), master.data(),
                               kMasterKeyBytes) == kPbkdf2Ok;
    };
    const auto scrypt = [&] {
        return DeriveKeyScrypt(secret.data(), static_cast<uint16_t>(secret.size()), salt.data(),
                               kSaltBytes, kScryptN, kScryptR, 1 + spec.work, master.data(),
                               kMasterKeyBytes) == kScryptOk;
    };
    switch (spec.kdf) {
    case KeyDerivation::Scrypt:
        return scrypt();
    case KeyDerivation::ScryptThenPbkdf2: {
        if (!scrypt()) return false;
        // PBKDF2 writes into master, so its input, the scrypt result, has to be a copy.
        const std::array<uint8_t, kMasterKeyBytes> first = master;
        const bool ok = pbkdf2(first.data(), first.size());
        return ok;
    }
    case KeyDerivation::Pbkdf2:
        return pbkdf2(secret.data(), secret.size());
    case KeyDerivation::None:
        break;
    }
    return false;
}

// Moves a counter-mode stream on by n bytes without crypting them: the key-stream block always
// belongs to the counter, index bytes of it used.
template <typename Encrypt>
void SkipStream(uint8_t counter[16], uint8_t keyStream[16], uint16_t& index, uint64_t n,
                Encrypt encrypt) {
    // With 10 bytes of the block used and n = 30, total is 40: the counter goes up by 2, the new
    // block is encrypted and 8 bytes of it count as used. Up to 16 the block stays, and index 16
    // means it is used up.
    const uint64_t total = index + n;
    if (total <= 16) {
        index = static_cast<uint16_t>(total);
        return;
    }
    AddToCounterBlock(counter, total / 16);
    index = static_cast<uint16_t>(total % 16);
    encrypt(counter, keyStream);
}

// Only the context that kind names is started. A Layer is copied whole for the parallel pieces and
// overwritten with memset, so it must stay plain data that owns no memory.
struct LayeredCipher::Layer {
    CipherKind kind;
    TAesContext aes;
    TTwofishContext twofish;
    TSerpentContext serpent;

    void Crypt(uint8_t* data, size_t size) {
        for (size_t done = 0; done < size;) {
            // The cipher calls count in int32_t, so a bigger buffer goes in steps of 1 GiB; the
            // context carries the position from step to step.
            const auto part = static_cast<int32_t>(std::min<size_t>(size - done, 1 << 30));
            switch (kind) {
            case CipherKind::Aes:
                AesCtrCrypt(data + done, data + done, part, aes);
                break;
            case CipherKind::Twofish:
                TwofishCtrCrypt(data + done, data + done, part, twofish);
                break;
            case CipherKind::Serpent:
                SerpentCtrCrypt(data + done, data + done, part, serpent);
                break;
            }
            done += static_cast<size_t>(part);
        }
    }

    void Skip(uint64_t n) {
        switch (kind) {
        case CipherKind::Aes:
            SkipStream(aes.blockA, aes.blockB, aes.bufferIndex, n,
                       [this](const uint8_t* c, uint8_t* k) { AesEncryptBlock(aes, c, k); });
            break;
        case CipherKind::Twofish:
            SkipStream(
                twofish.counterBlock, twofish.keyStreamBlock, twofish.bufferIndex, n,
                [this](const uint8_t* c, uint8_t* k) { TwofishEncryptBlock(twofish, c, k); });
            break;
        case CipherKind::Serpent:
            SkipStream(
                serpent.counterBlock, serpent.keyStreamBlock, serpent.bufferIndex, n,
                [this](const uint8_t* c, uint8_t* k) { SerpentEncryptBlock(serpent, c, k); });
            break;
        }
    }
};

namespace {

// Below this many bytes a piece is not worth a thread of its own.
constexpr size_t kPieceBytes = 256 * 1024;

// Counts the cores this process may run on, not those of the machine; 1 when the system does not
// tell.
size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
}

} // namespace

// Threads that stay for the life of the cipher: starting threads for every buffer would cost
// more than the pieces they share.
class LayeredCipher::Workers {
public:
    explicit Workers(size_t count) {
        for (size_t i = 0; i < count; ++i)
            threads_.emplace_back([this] { Serve(); });
    }
    ~Workers() {
        {
            // stop_ changes under the mutex so that a thread between its test and its sleep cannot
            // miss the wake-up.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    // Runs every task, the calling thread taking its share, and returns when all have ended.
    void Run(const std::vector<std::function<void()>>& tasks) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only the address is kept: the vector must live until Run returns, and only one Run
            // at a time may use these fields.
            tasks_ = &tasks;
            next_ = 0;
            finished_ = 0;
        }
        wake_.notify_all();
        std::unique_lock<std::mutex> lock(mutex_);
        while (next_ < tasks.size())
            RunNext(lock);
        done_.wait(lock, [&] { return finished_ == tasks.size(); });
        // A thread that wakes late then finds no tasks and sleeps on instead of reading a vector
        // that is gone.
        tasks_ = nullptr;
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || (tasks_ && next_ < tasks_->size()); });
            if (stop_) return;
            RunNext(lock);
        }
    }
    // Entered and left with the lock held. The index is taken under it, so no task runs twice;
    // only the task itself runs unlocked, so that others can run beside it.
    void RunNext(std::unique_lock<std::mutex>& lock) {
        const std::function<void()>& task = (*tasks_)[next_++];
        lock.unlock();
        task();
        lock.lock();
        if (++finished_ == tasks_->size()) done_.notify_all();
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::vector<std::function<void()>>* tasks_ = nullptr;
    size_t next_ = 0, finished_ = 0;
    bool stop_ = false;
};

LayeredCipher::LayeredCipher(const StreamSpec& spec,
                             const std::array<uint8_t, kMasterKeyBytes>& master,
                             const std::vector<CounterBlock>& counters) {
    for (size_t i = 0; i < spec.layers.size() && i < counters.size(); ++i) {
        THashDigest key{};
        // The number in the label gives each layer a key of its own; with another label, existing
        // data could no longer be decrypted.
        HmacSha512(master.data(), master.size(), "kiv layer key " + std::to_string(i), key);
        auto layer = std::make_unique<Layer>();
        layer->kind = spec.layers[i];
        switch (layer->kind) {
        case CipherKind::Aes:
            AesCtrStart(key.data(), spec.keyBits, counters[i].data(), layer->aes);
            break;
        case CipherKind::Twofish:
            TwofishCtrStart(key.data(), spec.keyBits, counters[i].data(), layer->twofish);
            break;
        case CipherKind::Serpent:
            SerpentCtrStart(key.data(), spec.keyBits, counters[i].data(), layer->serpent);
            break;
        }
        std::memset(key.data(), 0, key.size());
        layers_.push_back(std::move(layer));
    }
}

LayeredCipher::~LayeredCipher() {
    for (auto& layer : layers_)
        std::memset(static_cast<void*>(layer.get()), 0, sizeof(Layer));
}

void LayeredCipher::Crypt(uint8_t* data, size_t size) {
    static const size_t cores = UsableCores();
    // Several pieces a core, taken in turn: a thread that the system holds back costs the
    // others one small piece, not a whole share.
    const size_t pieces = std::min(cores * 4, size / kPieceBytes);
    // Anything under 512 KiB gives at most one piece and stays on this thread.
    if (pieces <= 1 || layers_.empty()) {
        for (auto& layer : layers_)
            layer->Crypt(data, size);
        return;
    }
    // Counter mode is a position in the stream: every piece but the first runs on copies of the
    // layers moved on to its offset, each on its own core; the layers then move past the whole.
    const size_t piece = (size / pieces + 15) & ~size_t(15);
    // The caller works too, hence one thread fewer than cores; with a single core the pool is
    // empty and Run does every piece itself.
    if (!workers_) workers_ = std::make_unique<Workers>(cores - 1);
    std::vector<std::function<void()>> tasks;
    // For 1,000,000 bytes on four cores, pieces is 3 and piece is 333,344, rounded up to whole
    // blocks; the last piece gets 333,312. When size / pieces is already a multiple of 16 but
    // leaves a remainder, as with 786,433 bytes, one short extra piece follows.
    for (size_t from = piece; from < size; from += piece) {
        const size_t length = std::min(piece, size - from);
        // The copies are taken here, before this thread moves the layers on.
        auto copies = std::make_shared<std::vector<Layer>>();
        for (const auto& layer : layers_)
            copies->push_back(*layer);
        // std::function needs a copyable callable, which the shared_ptr allows without copying the
        // layers again. The pieces do not overlap, so data needs no lock.
        tasks.push_back([copies, data, from, length] {
            for (Layer& copy : *copies) {
                copy.Skip(from);
                copy.Crypt(data + from, length);
                std::memset(static_cast<void*>(&copy), 0, sizeof(Layer));
            }
        });
    }
    tasks.push_back([this, data, piece] {
        for (auto& layer : layers_)
            layer->Crypt(data, piece);
    });
    workers_->Run(tasks);
    // The first piece has already moved the layers on by piece bytes, so only the rest is skipped,
    // 666,656 of the 1,000,000 above. This has to wait for Run, as a worker may be using the
    // layers until then.
    for (auto& layer : layers_)
        layer->Skip(size - piece);
}

struct Authenticator::State {
    bool keyed = false;
    THmacContext hmac;
    THashContext ripemd;
};

Authenticator::Authenticator(const StreamSpec& spec,
                             const std::array<uint8_t, kMasterKeyBytes>* master)
    : state_(std::make_unique<State>()) {
    state_->keyed = spec.Keyed() && master;
    if (state_->keyed) {
        THashDigest macKey{};
        // A label of its own keeps this key apart from the layer keys, though all come from the
        // same master.
        HmacSha512(master->data(), master->size(), "kiv mac key", macKey);
        HmacStart(state_->hmac, &kSha512Descriptor, macKey.data(), 64);
        std::memset(macKey.data(), 0, macKey.size());
    } else {
        Ripemd160Start(state_->ripemd);
    }
}

Authenticator::~Authenticator() = default;

void Authenticator::Feed(const uint8_t* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const auto part = static_cast<int32_t>(std::min<size_t>(size - done, 1 << 30));
        if (state_->keyed)
            HmacFeed(state_->hmac, data + done, part);
        else
            Ripemd160FeedLong(state_->ripemd, data + done, part);
        done += static_cast<size_t>(part);
    }
}

std::vector<uint8_t> Authenticator::Finish() {
    THashDigest digest{};
    if (state_->keyed) {
        HmacFinish(state_->hmac, digest);
        return {digest.begin(), digest.begin() + 64};
    }
    Ripemd160FinishDigest(state_->ripemd, digest);
    return {digest.begin(), digest.begin() + 20};
}

bool SameTag(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return false;
    // Collects the differences of all bytes instead of stopping at the first, so the time taken
    // does not show where the tags part.
    uint8_t difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<uint8_t>(a[i] ^ b[i]);
    return difference == 0;
}

void SecureRandom(uint8_t* bytes, size_t count) {
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // until count bytes are filled.
    while (count > 0) {
        const ssize_t got = ::getrandom(bytes, count, 0);
        if (got <= 0) continue;
        bytes += got;
        count -= static_cast<size_t>(got);
    }
}

} // namespace kiv
