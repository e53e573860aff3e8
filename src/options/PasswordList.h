#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The encrypted password list "pm" in the configuration folder. Layout: 0xFC, a mode byte, a
// 12-byte salt, a 2-byte verifier, the EAX ciphertext of the list text, a 16-byte tag. The text
// holds five CR LF lines per entry: the password, the note and three empty lines.

inline constexpr const char* kPasswordListFileName = "pm";
inline constexpr size_t kPasswordListOverhead = 32; // header and tag
inline constexpr size_t kPasswordListPiece = 65535; // the most the cipher takes in one call

struct TPasswordEntry {
    std::string password;
    std::string note;
};

// Overwrites a secret's bytes and empties it.
void WipeText(std::string& text);

// Writes content to a new 0600 file beside path, synced and renamed over path; on any failure the
// new file is removed and the old one stays whole, errno holding the system's reason.
bool WritePrivateFileAtomically(const std::string& path, const std::string& content);

// Wipes the passwords and notes before the list lets them go.
void WipePasswordEntries(std::vector<TPasswordEntry>& entries);

// The manager's master fields and the keyfile size setting.
struct TMasterKeyFields {
    std::string password;
    std::string confirmation;
    std::string keyfile;
    bool showPasswordInClear = false;
    bool limitKeyfileSize = false;
    // The fields open a list kept under them: nothing new is set, so nothing is confirmed.
    bool unlocking = false;
};

enum class TMasterKeyStatus {
    Ok,
    Empty,             // neither a password nor a keyfile: no message
    Mismatch,          // confirmation of a new password differs while the password is hidden
    KeyfileUnreadable, // the message names the keyfile
};

// The master key: the password, with the base64 SHA-256 digest of the keyfile in front when one
// is named. key is only set with Ok.
TMasterKeyStatus GetMasterPassword(const TMasterKeyFields& fields, std::string& key);

enum class TPasswordListStatus {
    Loaded,       // also: written
    Missing,      // no file: the list starts empty and unlocked
    ReadError,    // unreadable or shorter than 32 bytes: the lock state stays as it was
    BadHeader,    // wrong signature or mode byte: locked
    NoMasterKey,  // locked, no message
    DeriveFailed, // locked
    WrongKey,     // the verifier differs: locked, no message
    Tampered,     // the tag differs: locked, warn, nothing loaded, the file untouched
    Truncated,    // the text ends inside an entry: the entries before it are loaded
    WriteFailed,  // the old file is left as it was
};

// The text inside the file. CR and LF inside a password or note would shift every later entry,
// so they are left out.
std::string ComposePasswordListText(const std::vector<TPasswordEntry>& entries);

// Reads the entries back from the text (CR LF, LF or CR end a line). Entries with neither a
// password nor a note are skipped; an empty password with a note is kept. Truncated when a
// password line has no note line after it.
TPasswordListStatus ParsePasswordListText(const std::string& text,
                                          std::vector<TPasswordEntry>& entries);

// The file's bytes for the text, under a new salt. Empty when the key derivation fails.
std::string EncryptPasswordList(const std::string& text, const std::string& masterKey);

// Checks the header of the file's bytes: BadHeader, ReadError (too short) or Loaded.
TPasswordListStatus CheckPasswordListHeader(const std::string& bytes);

// Decrypts the file's bytes into text. text is only set with Loaded; on Tampered the decrypted
// bytes are wiped unseen.
TPasswordListStatus DecryptPasswordList(const std::string& bytes, const std::string& masterKey,
                                        std::string& text);

// Loads the file: the header is checked before getMasterKey is asked (it returns 0 with the key),
// so a broken file never prompts. entries is only filled with Loaded or Truncated.
TPasswordListStatus LoadPasswordListFile(const std::string& path,
                                         const std::function<int32_t(std::string&)>& getMasterKey,
                                         std::vector<TPasswordEntry>& entries);

// Writes the list through a temporary file renamed over path (mode 0600); on WriteFailed the old
// file is left whole. No master key: NoMasterKey, nothing written.
TPasswordListStatus SavePasswordListFile(const std::string& path,
                                         const std::vector<TPasswordEntry>& entries,
                                         const std::string& masterKey);

// PasswordListLocked after a load: 1 after a failed or refused load, unchanged when the file is
// missing or unreadable, 0 after a load.
int32_t PasswordListLockedAfter(TPasswordListStatus status, int32_t lockedBefore);
