/*
 * Keeps a list of passwords and notes in an encrypted file. Saving turns the entries into text,
 * encrypts it under a master key and replaces the file atomically; loading checks the header, asks
 * for the key, decrypts, verifies the tag and parses the text. The file is a header, the
 * ciphertext and a 16-byte tag. Each step reports a status, and PasswordListLockedAfter turns the
 * final one into the locked flag.
 */
#include "options/PasswordList.h"

#include "crypto/CipherCodes.h"
#include "crypto/EaxFile.h"
#include "platform/FileSystem.h"
#include "util/FileDigests.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kHeaderSize = sizeof(TEaxFileHeader);
constexpr size_t kTagSize = 16;

// Overwrites the characters before clearing, because clear only resets the length and would leave
// them readable in the buffer.
void Wipe(std::string& text) {
    WipeBytes(text.data(), text.size());
    text.clear();
}

// Wipes the key and nonce the context holds.
struct ScopedEaxContext {
    TEaxContext context{};
    ~ScopedEaxContext() { WipeBytes(&context, sizeof context); }
};

// Exactly the byte every save writes: the key derivation and the tag cover the rest of the
// header, so any other value is a changed file.
bool ModeByteAccepted(uint8_t mode) {
    return mode == kEaxFileKind;
}

void AppendWithoutLineBreaks(std::string& out, const std::string& value) {
    for (char c : value)
        if (c != '\r' && c != '\n') out += c;
}

// Runs the cipher over the whole buffer in pieces, as one message.
int32_t CryptInPieces(TEaxContext& context, char* data, size_t size, bool encrypt) {
    // The piece length is passed as 16 bits, so kPasswordListPiece must lie in 1 to 65535: a
    // larger one would be cut and zero would never advance. An empty text skips the loop and
    // counts as success.
    for (size_t done = 0; done < size;) {
        const auto piece = static_cast<uint16_t>(std::min(size - done, kPasswordListPiece));
        int32_t code = encrypt ? EaxFileEncrypt(context, data + done, piece)
                               : EaxFileDecrypt(context, data + done, piece);
        if (code != kCipherOk) return code;
        done += piece;
    }
    return kCipherOk;
}

} // namespace

bool WritePrivateFileAtomically(const std::string& path, const std::string& content) {
    // Mode 0600 lets only the file's owner read and write it.
    return platform::WriteFileAtomicallyWithMode(path, content, 0600);
}

void WipeText(std::string& text) {
    Wipe(text);
}

void WipePasswordEntries(std::vector<TPasswordEntry>& entries) {
    for (TPasswordEntry& entry : entries) {
        Wipe(entry.password);
        Wipe(entry.note);
    }
    entries.clear();
}

TMasterKeyStatus GetMasterPassword(const TMasterKeyFields& fields, std::string& key) {
    if (fields.password.empty() && fields.keyfile.empty()) return TMasterKeyStatus::Empty;
    // The confirmation counts only when a new password is typed hidden. A password shown in clear,
    // an unlock or a key made of a keyfile alone skips the comparison.
    if (!fields.showPasswordInClear && !fields.unlocking && !fields.password.empty() &&
        fields.confirmation != fields.password)
        return TMasterKeyStatus::Mismatch;
    std::string candidate = fields.password;
    if (!fields.keyfile.empty() &&
        HashFileBase64(candidate, fields.keyfile, fields.limitKeyfileSize) != 0) {
        Wipe(candidate);
        return TMasterKeyStatus::KeyfileUnreadable;
    }
    // The old key is overwritten first, since the move may release its buffer unwiped. Work
    // happens in candidate, so a failure above leaves the caller's key unchanged.
    Wipe(key);
    key = std::move(candidate);
    return TMasterKeyStatus::Ok;
}

std::string ComposePasswordListText(const std::vector<TPasswordEntry>& entries) {
    // Reserved whole so that no growing copy of the secrets is left behind in freed memory.
    size_t size = 0;
    // The 10 is five line ends of two bytes. Password "abc" and note "mail" need 3 + 4 + 10 = 17
    // bytes; dropped line breaks only make the text shorter.
    for (const TPasswordEntry& entry : entries)
        size += entry.password.size() + entry.note.size() + 10;
    std::string text;
    text.reserve(size);
    for (const TPasswordEntry& entry : entries) {
        AppendWithoutLineBreaks(text, entry.password);
        text += "\r\n";
        AppendWithoutLineBreaks(text, entry.note);
        // Ends the note line and adds three blank ones, which makes five lines per entry. The
        // parser steps by five, so both must change together.
        text += "\r\n\r\n\r\n\r\n";
    }
    return text;
}

TPasswordListStatus ParsePasswordListText(const std::string& text,
                                          std::vector<TPasswordEntry>& entries) {
    // Positions are kept in place of copied lines, so no further copies of the secrets arise.
    // CRLF, a lone CR and a lone LF each end one line.
    std::vector<std::pair<size_t, size_t>> lines; // start and length
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.emplace_back(start, text.size() - start);
            break;
        }
        lines.emplace_back(start, end - start);
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    for (size_t k = 0; k < lines.size(); k += 5) {
        // A last record with a password line but no note line ends the parse. With six lines, the
        // first entry has already been added when Truncated is returned.
        if (k + 1 >= lines.size()) return TPasswordListStatus::Truncated;
        const auto [passwordStart, passwordLength] = lines[k];
        const auto [noteStart, noteLength] = lines[k + 1];
        if (passwordLength == 0 && noteLength == 0) continue;
        entries.push_back(
            {text.substr(passwordStart, passwordLength), text.substr(noteStart, noteLength)});
    }
    return TPasswordListStatus::Loaded;
}

std::string EncryptPasswordList(const std::string& text, const std::string& masterKey) {
    TEaxFileHeader header{};
    EaxFileChooseSalt(header);
    ScopedEaxContext eax;
    if (EaxFileStart(eax.context, masterKey, header) != kCipherOk) return {};
    std::string bytes(kHeaderSize + text.size() + kTagSize, '\0');
    // The header is copied only after EaxFileStart, which fills in the verifier that decryption
    // compares.
    std::memcpy(bytes.data(), &header, kHeaderSize);
    std::memcpy(bytes.data() + kHeaderSize, text.data(), text.size());
    // Encryption works in place, so after a failure the buffer may still hold plain text and is
    // wiped. The empty result is unambiguous, because a successful one contains at least header
    // and tag.
    if (CryptInPieces(eax.context, bytes.data() + kHeaderSize, text.size(), true) != kCipherOk) {
        Wipe(bytes);
        return {};
    }
    uint8_t tag[kTagSize];
    EaxFileTag(eax.context, tag);
    std::memcpy(bytes.data() + kHeaderSize + text.size(), tag, kTagSize);
    return bytes;
}

TPasswordListStatus CheckPasswordListHeader(const std::string& bytes) {
    if (bytes.size() < kPasswordListOverhead) return TPasswordListStatus::ReadError;
    if (static_cast<uint8_t>(bytes[0]) != kEaxFileMark ||
        !ModeByteAccepted(static_cast<uint8_t>(bytes[1])))
        return TPasswordListStatus::BadHeader;
    return TPasswordListStatus::Loaded;
}

TPasswordListStatus DecryptPasswordList(const std::string& bytes, const std::string& masterKey,
                                        std::string& text) {
    TPasswordListStatus status = CheckPasswordListHeader(bytes);
    if (status != TPasswordListStatus::Loaded) return status;
    TEaxFileHeader header{};
    std::memcpy(&header, bytes.data(), kHeaderSize);
    // EaxFileStart overwrites the verifier with the one derived from the given key, so the stored
    // bytes are saved first. Two bytes can match by chance; such a wrong key is then caught by the
    // tag and reported as Tampered.
    const uint8_t storedVerifier[2] = {header.verifier[0], header.verifier[1]};
    ScopedEaxContext eax;
    if (EaxFileStart(eax.context, masterKey, header) != kCipherOk)
        return TPasswordListStatus::DeriveFailed;
    if (std::memcmp(storedVerifier, header.verifier, 2) != 0) return TPasswordListStatus::WrongKey;

    // kPasswordListOverhead must equal header plus tag size, or the tag would be read from the
    // wrong place. The header check has ensured that this subtraction cannot wrap.
    const size_t size = bytes.size() - kPasswordListOverhead;
    std::string plain = bytes.substr(kHeaderSize, size);
    if (CryptInPieces(eax.context, plain.data(), size, false) != kCipherOk) {
        Wipe(plain);
        return TPasswordListStatus::DeriveFailed;
    }
    uint8_t tag[kTagSize];
    EaxFileTag(eax.context, tag);
    if (std::memcmp(tag, bytes.data() + kHeaderSize + size, kTagSize) != 0) {
        Wipe(plain);
        return TPasswordListStatus::Tampered;
    }
    Wipe(text);
    text = std::move(plain);
    return TPasswordListStatus::Loaded;
}

TPasswordListStatus LoadPasswordListFile(const std::string& path,
                                         const std::function<int32_t(std::string&)>& getMasterKey,
                                         std::vector<TPasswordEntry>& entries) {
    if (!platform::Exists(path)) return TPasswordListStatus::Missing;
    std::optional<std::string> bytes = platform::ReadRegularFile(path);
    if (!bytes) return TPasswordListStatus::ReadError;
    // Checked before the key is requested, so nobody is asked for a password to a file that would
    // be refused anyway.
    TPasswordListStatus status = CheckPasswordListHeader(*bytes);
    if (status != TPasswordListStatus::Loaded) return status;
    std::string key;
    if (getMasterKey(key) != 0) {
        Wipe(key);
        return TPasswordListStatus::NoMasterKey;
    }
    std::string text;
    status = DecryptPasswordList(*bytes, key, text);
    Wipe(key);
    if (status == TPasswordListStatus::Loaded) status = ParsePasswordListText(text, entries);
    Wipe(text);
    return status;
}

TPasswordListStatus SavePasswordListFile(const std::string& path,
                                         const std::vector<TPasswordEntry>& entries,
                                         const std::string& masterKey) {
    if (masterKey.empty()) return TPasswordListStatus::NoMasterKey;
    std::string text = ComposePasswordListText(entries);
    std::string bytes = EncryptPasswordList(text, masterKey);
    Wipe(text);
    // Covers a failed key setup and a failed encryption alike; the existing file has not been
    // touched at this point.
    if (bytes.empty()) return TPasswordListStatus::DeriveFailed;
    return WritePrivateFileAtomically(path, bytes) ? TPasswordListStatus::Loaded
                                                   : TPasswordListStatus::WriteFailed;
}

// File access failures say nothing about the key, so they keep the earlier state. Truncated
// unlocks because decryption succeeded; the remaining statuses, such as WrongKey or NoMasterKey,
// lock the list.
int32_t PasswordListLockedAfter(TPasswordListStatus status, int32_t lockedBefore) {
    switch (status) {
    case TPasswordListStatus::Missing:
    case TPasswordListStatus::ReadError:
    case TPasswordListStatus::WriteFailed:
        return lockedBefore;
    case TPasswordListStatus::Loaded:
    case TPasswordListStatus::Truncated:
        return 0;
    default:
        return 1;
    }
}
