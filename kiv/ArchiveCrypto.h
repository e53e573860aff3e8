#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The stream words of .kiv archives: which ciphers encrypt the payload, how the key is derived
// from the secret, and the tag that authenticates header and payload.
namespace kiv {

enum class CipherKind : uint8_t {
    Aes = 1,
    Twofish = 2,
    Serpent = 3
};
enum class KeyDerivation : uint8_t {
    None = 0,
    Scrypt = 1,
    ScryptThenPbkdf2 = 2,
    Pbkdf2 = 3
};

struct StreamSpec {
    std::vector<CipherKind> layers; // empty: no cipher, a RIPEMD-160 digest instead of a tag
    uint16_t keyBits = 256;
    KeyDerivation kdf = KeyDerivation::None;
    uint32_t work = 0; // the work-load digits; 0 when none were given
    bool Keyed() const { return !layers.empty(); }
};

// RIPEMD160, S/H/T + RI + a permutation of A, T, S + optional work digits (2 to 250), EAX256,
// TF256, SP256, EAX, TF, SP, HMAC. False for anything else.
bool ParseStreamWord(const std::string& word, StreamSpec& spec);

inline constexpr size_t kSaltBytes = 32;
inline constexpr size_t kMasterKeyBytes = 64;
using Salt = std::array<uint8_t, kSaltBytes>;
using CounterBlock = std::array<uint8_t, 16>;

// The 64-byte master key of the secret; false when the derivation cannot run (too long a
// secret, no memory).
bool DeriveMasterKey(const StreamSpec& spec, const std::string& secret, const Salt& salt,
                     std::array<uint8_t, kMasterKeyBytes>& master);

// Counter mode through every layer in turn (its own inverse).
class LayeredCipher {
public:
    LayeredCipher(const StreamSpec& spec, const std::array<uint8_t, kMasterKeyBytes>& master,
                  const std::vector<CounterBlock>& counters);
    ~LayeredCipher();
    void Crypt(uint8_t* data, size_t size);

private:
    struct Layer;
    class Workers;
    std::vector<std::unique_ptr<Layer>> layers_;
    std::unique_ptr<Workers> workers_; // started by the first buffer large enough to share
};

// HMAC-SHA-512 with the MAC key of the master key for keyed streams, RIPEMD-160 otherwise.
class Authenticator {
public:
    Authenticator(const StreamSpec& spec, const std::array<uint8_t, kMasterKeyBytes>* master);
    ~Authenticator();
    void Feed(const uint8_t* data, size_t size);
    std::vector<uint8_t> Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Equal contents, compared in time independent of where they differ.
bool SameTag(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Fills bytes from the system's secure generator.
void SecureRandom(uint8_t* bytes, size_t count);

} // namespace kiv
