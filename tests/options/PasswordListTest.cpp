/*
 * Pins down the on-disk layout and failure behaviour of the saved password list, and how its
 * master key is built. Most tests save a list, read or alter the raw bytes, then load it through a
 * callback that supplies the key, and compare both the status and the entries. Two tests check the
 * text form without touching a file, and the last ones build keys from password fields and a
 * keyfile. The fixtures keep their files in a temporary folder of their own; the one process-wide
 * change, a file size limit with its signal handler, is put back within its test.
 */
#include "options/PasswordList.h"

#include "crypto/EaxFile.h"
#include "support/TempFolder.h"
#include "util/FileDigests.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace password_list_tests {

namespace {

using Status = TPasswordListStatus;

// A file that cannot be opened reads as an empty string, so size and content checks fail instead
// of throwing.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// load sees all the bytes.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Uses EXPECT because ASSERT cannot return from a function with a result; after a failed stat the
// caller gets a zeroed structure.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// Keeps its own copy of the key, so the callback outlives the caller's string. Returning 0 tells
// the loader that a key was supplied; a test below returns -1 to refuse one.
std::function<int32_t(std::string&)> KeyGiver(const std::string& key) {
    return [key](std::string& out) {
        out = key;
        return int32_t{0};
    };
}

class PasswordList : public ::testing::Test {
protected:
    testing_support::TempFolder temp_;
    // Must stay declared after temp_: members are built in declaration order and this path is made
    // from the folder.
    std::string pm_ = temp_ / kPasswordListFileName;

    Status Load(const std::string& key, std::vector<TPasswordEntry>& entries) {
        return LoadPasswordListFile(pm_, KeyGiver(key), entries);
    }
};

TEST_F(PasswordList, EmptyListIs32BytesStartingWithTheSignatureAndPrivate) {
    ASSERT_EQ(SavePasswordListFile(pm_, {}, "M-pass-1"), Status::Loaded);
    const std::string bytes = ReadBytes(pm_);
    // 2 signature bytes, 12 of salt, 2 of verifier, no ciphertext and a 16-byte tag make 32.
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFC);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xA5);
    // The mask drops the file type but keeps the set-id and sticky bits, so the mode must be
    // exactly 0600.
    EXPECT_EQ(StatOf(pm_).st_mode & 07777, 0600u);

    std::vector<TPasswordEntry> entries;
    EXPECT_EQ(Load("M-pass-1", entries), Status::Loaded);
    EXPECT_TRUE(entries.empty());
}

TEST_F(PasswordList, TwoEntriesWithoutNotesTake84BytesInANewFile) {
    ASSERT_EQ(SavePasswordListFile(pm_, {}, "M-pass-1"), Status::Loaded);
    const ino_t firstInode = StatOf(pm_).st_ino;
    const std::vector<TPasswordEntry> two = {{"abcdefghijklmnop", ""}, {"0123456789ABCDEF", ""}};
    ASSERT_EQ(SavePasswordListFile(pm_, two, "M-pass-1"), Status::Loaded);
    const std::string bytes = ReadBytes(pm_);
    // Each record is 16 characters and a line end (18 bytes) plus four empty lines (8 bytes), so
    // 26; two records and the 32 fixed bytes give 84.
    EXPECT_EQ(bytes.size(), 84u);
    // The old file still holds its inode while the new one is written, so a different number shows
    // a replacement and not a rewrite in place.
    EXPECT_NE(StatOf(pm_).st_ino, firstInode);
    EXPECT_EQ(StatOf(pm_).st_mode & 07777, 0600u);
    EXPECT_EQ(bytes.find("abcdefghijklmnop"), std::string::npos);
    // Nothing but "pm" is left in the folder: the temporary file was renamed into place.
    size_t files = 0;
    for ([[maybe_unused]] auto& item : std::filesystem::directory_iterator(temp_.path()))
        ++files;
    EXPECT_EQ(files, 1u);

    std::vector<TPasswordEntry> entries;
    ASSERT_EQ(Load("M-pass-1", entries), Status::Loaded);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].password, "abcdefghijklmnop");
    EXPECT_EQ(entries[1].password, "0123456789ABCDEF");
    EXPECT_EQ(entries[1].note, "");
}

TEST_F(PasswordList, LayoutIsHeaderCiphertextOfTheFiveLineTextAndTag) {
    const std::vector<TPasswordEntry> list = {{"pw1", "note one"}, {"pw2", ""}};
    ASSERT_EQ(SavePasswordListFile(pm_, list, "master"), Status::Loaded);
    const std::string bytes = ReadBytes(pm_);
    // A record is the password, the note and three empty lines. The first takes 21 bytes and the
    // second 13, so the file is 32 + 34 = 66 bytes.
    const std::string text = "pw1\r\nnote one\r\n\r\n\r\n\r\npw2\r\n\r\n\r\n\r\n\r\n";
    ASSERT_EQ(bytes.size(), 32 + text.size());

    // Derive from the stored salt alone and decrypt the middle part as one piece.
    TEaxFileHeader header{};
    // Only the salt is copied in. The verifier compared below therefore has to come from
    // EaxFileStart, which shows that key and salt alone reproduce it.
    std::memcpy(header.salt, bytes.data() + 2, 12);
    TEaxContext context{};
    ASSERT_EQ(EaxFileStart(context, "master", header), 0);
    EXPECT_EQ(0, std::memcmp(header.verifier, bytes.data() + 14, 2));
    std::string plain = bytes.substr(16, text.size());
    // Decrypts in place. The length is passed as 16 bits, which is enough for these 34 bytes but
    // limits how much one call can take.
    ASSERT_EQ(EaxFileDecrypt(context, plain.data(), static_cast<uint16_t>(plain.size())), 0);
    EXPECT_EQ(plain, text);
    uint8_t tag[16];
    // The tag is taken after the whole ciphertext has gone through the context, since it
    // authenticates what was processed.
    EaxFileTag(context, tag);
    EXPECT_EQ(0, std::memcmp(tag, bytes.data() + 16 + text.size(), 16));
}

TEST_F(PasswordList, EverySaveChoosesANewSalt) {
    const std::vector<TPasswordEntry> list = {{"same", "list"}};
    ASSERT_EQ(SavePasswordListFile(pm_, list, "k"), Status::Loaded);
    const std::string first = ReadBytes(pm_);
    ASSERT_EQ(SavePasswordListFile(pm_, list, "k"), Status::Loaded);
    // Bytes 2 to 13 are the salt. Key and list are the same in both saves, so nothing but a fresh
    // salt can make them differ.
    EXPECT_NE(first.substr(2, 12), ReadBytes(pm_).substr(2, 12));
}

TEST_F(PasswordList, TextLongerThanOnePieceRoundTripsIdentically) {
    std::vector<TPasswordEntry> list;
    for (int i = 0; i < 5000; ++i)
        list.push_back({"password-" + std::to_string(i) + "-\xC3\xA9t\xC3\xA9",
                        i % 3 ? "note " + std::to_string(i) : ""});
    // Guarantees at least three pieces, so the round trip crosses piece boundaries; without this
    // check a larger piece size would quietly turn the test into a single-piece one.
    ASSERT_GT(ComposePasswordListText(list).size(), 2 * kPasswordListPiece);
    ASSERT_EQ(SavePasswordListFile(pm_, list, "long"), Status::Loaded);
    std::vector<TPasswordEntry> entries;
    ASSERT_EQ(Load("long", entries), Status::Loaded);
    ASSERT_EQ(entries.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(entries[i].password, list[i].password);
        EXPECT_EQ(entries[i].note, list[i].note);
    }
}

TEST_F(PasswordList, FlippedByteIsTamperedLoadsNothingAndLeavesTheFile) {
    const std::vector<TPasswordEntry> list = {{"secret-password1", "n"}};
    ASSERT_EQ(SavePasswordListFile(pm_, list, "M-pass-1"), Status::Loaded);
    std::string good = ReadBytes(pm_);
    // Offset 16 is the first byte after the header. Salt and verifier stay intact, so the key is
    // accepted and the damage has to be found by the tag, hence Tampered and not WrongKey.
    for (size_t at : {size_t{16}, good.size() - 1}) { // ciphertext and tag
        std::string bad = good;
        bad[at] ^= 0x01;
        WriteBytes(pm_, bad);
        std::vector<TPasswordEntry> entries;
        EXPECT_EQ(Load("M-pass-1", entries), Status::Tampered) << at;
        EXPECT_TRUE(entries.empty());
        // A refused load must not rewrite or delete the damaged file.
        EXPECT_EQ(ReadBytes(pm_), bad);
        // The second argument is the lock state before the attempt: tampering turns 0 into 1.
        EXPECT_EQ(PasswordListLockedAfter(Status::Tampered, 0), 1);
    }
}

// Every single changed bit of a saved list, the header's mode byte included, is refused; the
// list as saved still loads.
TEST_F(PasswordList, EverySingleBitChangeOfTheFileIsRefused) {
    ASSERT_EQ(SavePasswordListFile(pm_, {{"secret-password1", "note"}}, "M-pass-1"),
              Status::Loaded);
    // The text takes 30 bytes, so the file has 62 and the loops below make 496 altered copies.
    const std::string good = ReadBytes(pm_);
    std::vector<TPasswordEntry> entries;
    ASSERT_EQ(Load("M-pass-1", entries), Status::Loaded);
    for (size_t at = 0; at < good.size(); ++at)
        for (int bit = 0; bit < 8; ++bit) {
            std::string bad = good;
            // Goes through uint8_t because char may be signed, and the XOR should work on the
            // plain byte value.
            bad[at] = static_cast<char>(static_cast<uint8_t>(bad[at]) ^ (1u << bit));
            WriteBytes(pm_, bad);
            entries.clear();
            // Asks only for a refusal, not for one status, because the reason depends on the field
            // hit: signature, salt, verifier, ciphertext or tag.
            EXPECT_NE(Load("M-pass-1", entries), Status::Loaded) << "byte " << at << " bit " << bit;
            EXPECT_TRUE(entries.empty());
        }
}

TEST_F(PasswordList, WrongKeyOrChangedSaltFailsSilentlyAndLocks) {
    ASSERT_EQ(SavePasswordListFile(pm_, {{"p", "n"}}, "right"), Status::Loaded);
    std::vector<TPasswordEntry> entries;
    EXPECT_EQ(Load("wrong", entries), Status::WrongKey);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(PasswordListLockedAfter(Status::WrongKey, 0), 1);

    std::string bytes = ReadBytes(pm_);
    // Offset 5 lies inside the salt, so even the right password now derives different key
    // material.
    bytes[5] ^= 0x40;
    WriteBytes(pm_, bytes);
    const Status status = Load("right", entries);
    // One salt in 65,536 still matches the verifier; then the tag catches it.
    EXPECT_TRUE(status == Status::WrongKey || status == Status::Tampered);
    EXPECT_TRUE(entries.empty());
}

TEST_F(PasswordList, HeaderChecksComeBeforeTheMasterKeyIsAsked) {
    ASSERT_EQ(SavePasswordListFile(pm_, {{"p", ""}}, "k"), Status::Loaded);
    const std::string good = ReadBytes(pm_);
    struct Case {
        uint8_t first, mode;
        Status expected;
    };
    // Only the unchanged pair of first bytes may load. A change to either byte has to end in
    // BadHeader before the callback runs, so nobody is asked for a password to a file that cannot
    // be opened.
    for (const Case& c : {Case{0xFC, 0xA5, Status::Loaded}, Case{0xFC, 0xA4, Status::BadHeader},
                          Case{0xFC, 0xAD, Status::BadHeader}, Case{0xFC, 0xAC, Status::BadHeader},
                          Case{0xFC, 0xA7, Status::BadHeader}, Case{0xFC, 0xB5, Status::BadHeader},
                          Case{0xFD, 0xA5, Status::BadHeader}}) {
        std::string bytes = good;
        bytes[0] = static_cast<char>(c.first);
        bytes[1] = static_cast<char>(c.mode);
        WriteBytes(pm_, bytes);
        bool asked = false;
        std::vector<TPasswordEntry> entries;
        Status status = LoadPasswordListFile(
            pm_,
            [&](std::string& key) {
                asked = true;
                key = "k";
                return int32_t{0};
            },
            entries);
        EXPECT_EQ(status, c.expected) << int(c.mode);
        EXPECT_EQ(asked, c.expected == Status::Loaded);
    }
    // One byte less than the smallest possible file. The signature is still correct, so the short
    // length has to be reported as ReadError.
    WriteBytes(pm_, good.substr(0, 31));
    std::vector<TPasswordEntry> entries;
    EXPECT_EQ(Load("k", entries), Status::ReadError);
    // A read error says nothing about the key, so the lock state stays as it was: 0 remains 0 and
    // 1 remains 1.
    EXPECT_EQ(PasswordListLockedAfter(Status::ReadError, 0), 0);
    EXPECT_EQ(PasswordListLockedAfter(Status::ReadError, 1), 1);
}

TEST_F(PasswordList, MissingFileOrNoMasterKey) {
    std::vector<TPasswordEntry> entries;
    EXPECT_EQ(Load("k", entries), Status::Missing);
    EXPECT_EQ(PasswordListLockedAfter(Status::Missing, 0), 0);

    // An empty key is refused before anything is created, as the check for the file shows.
    EXPECT_EQ(SavePasswordListFile(pm_, {{"p", ""}}, ""), Status::NoMasterKey);
    EXPECT_FALSE(std::filesystem::exists(pm_));
    ASSERT_EQ(SavePasswordListFile(pm_, {{"p", ""}}, "k"), Status::Loaded);
    // The file is valid here; the callback's non-zero result alone stops the load.
    EXPECT_EQ(LoadPasswordListFile(
                  pm_, [](std::string&) { return int32_t{-1}; }, entries),
              Status::NoMasterKey);
    EXPECT_TRUE(entries.empty());
}

TEST_F(PasswordList, FailedSaveKeepsTheOldFile) {
    ASSERT_EQ(SavePasswordListFile(pm_, {{"old", ""}}, "k"), Status::Loaded);
    const std::string old = ReadBytes(pm_);
    // A file size limit makes the write fail part-way, even for root.
    const std::vector<TPasswordEntry> big(2000, {"a password of some length", "and a note"});
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // The default action of SIGXFSZ ends the process; ignored, the oversized write returns an
    // error that the save can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered, since an unprivileged process could not raise a reduced hard
    // limit again.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only stored here and checked once limit and handler are restored, so a failing
    // check cannot leave the rest of the test process under the small limit.
    const Status status = SavePasswordListFile(pm_, big, "k");
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, Status::WriteFailed);
    EXPECT_EQ(PasswordListLockedAfter(Status::WriteFailed, 0), 0);
    EXPECT_EQ(ReadBytes(pm_), old);
    size_t files = 0;
    for ([[maybe_unused]] auto& item : std::filesystem::directory_iterator(temp_.path()))
        ++files;
    EXPECT_EQ(files, 1u); // the partial temporary file is gone
}

TEST(PasswordListText, LineBreaksInsideValuesAreLeftOut) {
    // A line break kept inside a value would add a line and shift the five-line records that
    // follow, so the pieces are joined: "c\nd\re" becomes "cde".
    EXPECT_EQ(ComposePasswordListText({{"a\r\nb", "c\nd\re"}}), "ab\r\ncde\r\n\r\n\r\n\r\n");
}

TEST(PasswordListText, ReadingKeepsEntriesPastAnEmptyPasswordAndAcceptsAnyLineEnd) {
    struct Case {
        std::string text;
        Status status;
        std::vector<std::string> passwords;
    };
    // The last two rows show where a cut-off record is still accepted: "b" with its line end is
    // kept although later lines are absent, but "b" without one gives Truncated and is dropped,
    // while the complete entry before it stays.
    const Case cases[] = {
        {"", Status::Loaded, {}},
        {"a\r\nx\r\n\r\n\r\n\r\n", Status::Loaded, {"a"}},
        {"a\nx\n\n\n\nb\ry\r\r\r\r", Status::Loaded, {"a", "b"}},
        // An entry with neither password nor note is skipped, the later ones stay.
        {"\r\n\r\n\r\n\r\n\r\nb\r\n\r\n\r\n\r\n\r\n", Status::Loaded, {"b"}},
        {"\r\nonly a note\r\n\r\n\r\n\r\nb\r\n\r\n", Status::Loaded, {"", "b"}},
        {"a\r\nx\r\n\r\n\r\n\r\nb", Status::Truncated, {"a"}},
    };
    for (const Case& c : cases) {
        std::vector<TPasswordEntry> entries;
        EXPECT_EQ(ParsePasswordListText(c.text, entries), c.status) << c.text;
        std::vector<std::string> passwords;
        for (const TPasswordEntry& entry : entries)
            passwords.push_back(entry.password);
        EXPECT_EQ(passwords, c.passwords) << c.text;
    }
}

class MasterKey : public ::testing::Test {
protected:
    testing_support::TempFolder temp_;
};

TEST_F(MasterKey, FieldsGiveTheKeyOrTheReason) {
    const std::string keyfile = temp_.Write("key", "keyfile bytes");
    std::string digest;
    ASSERT_EQ(HashFileBase64(digest, keyfile, false), 0);
    // Base64 turns a 32-byte digest into 11 groups of four characters.
    ASSERT_EQ(digest.size(), 44u);
    struct Case {
        TMasterKeyFields fields;
        TMasterKeyStatus status;
        std::string key;
    };
    // A keyfile puts its digest in front of the password, so "pw" gives a 46-character key, and
    // with no password the digest alone is the key. Empty needs both to be absent, and each
    // refusal leaves the key empty.
    const Case cases[] = {
        {{"", "", "", false, false}, TMasterKeyStatus::Empty, ""},
        {{"pw", "pw", "", false, false}, TMasterKeyStatus::Ok, "pw"},
        {{"pw", "px", "", false, false}, TMasterKeyStatus::Mismatch, ""},
        {{"pw", "", "", true, false}, TMasterKeyStatus::Ok, "pw"},
        // Opening a kept list sets nothing new: nothing to confirm.
        {{"pw", "", "", false, false, true}, TMasterKeyStatus::Ok, "pw"},
        {{"pw", "pw", keyfile, false, false}, TMasterKeyStatus::Ok, digest + "pw"},
        {{"", "", keyfile, false, true}, TMasterKeyStatus::Ok, digest},
        {{"pw", "pw", temp_ / "absent", false, false}, TMasterKeyStatus::KeyfileUnreadable, ""},
    };
    for (const Case& c : cases) {
        std::string key;
        EXPECT_EQ(GetMasterPassword(c.fields, key), c.status) << c.fields.password;
        EXPECT_EQ(key, c.key);
    }
}

TEST_F(MasterKey, KeyfileOpensTheListAndAnotherDoesNot) {
    const std::string pm = temp_ / "pm";
    const std::string keyfile = temp_.Write("one", std::string(300, 'x'));
    const std::string other = temp_.Write("two", std::string(300, 'y'));
    // The first round relies on the keyfile alone, the second on keyfile and password together.
    for (const std::string& password : {std::string(), std::string("M-pass-1")}) {
        std::string key;
        ASSERT_EQ(GetMasterPassword({password, password, keyfile, false, false}, key),
                  TMasterKeyStatus::Ok);
        ASSERT_EQ(SavePasswordListFile(pm, {{"entry", ""}}, key), Status::Loaded);
        std::vector<TPasswordEntry> entries;
        auto fromFields = [&](const std::string& file) {
            // The file name is captured by value because the outer lambda's parameter may be gone
            // when the loader calls back; the password belongs to the loop and lives long enough.
            // The status is turned into the 0 or -1 that the loader expects.
            return [&, file](std::string& out) {
                return GetMasterPassword({password, password, file, false, false}, out) ==
                               TMasterKeyStatus::Ok
                           ? 0
                           : -1;
            };
        };
        EXPECT_EQ(LoadPasswordListFile(pm, fromFields(keyfile), entries), Status::Loaded);
        EXPECT_EQ(entries.size(), 1u);
        entries.clear();
        EXPECT_EQ(LoadPasswordListFile(pm, fromFields(other), entries), Status::WrongKey);
    }
}

TEST_F(MasterKey, OnlyTheFirst255BytesOfTheKeyCount) {
    const std::string pm = temp_ / "pm";
    const std::string longKey(255, 'k');
    ASSERT_EQ(SavePasswordListFile(pm, {{"p", ""}}, longKey + "tail"), Status::Loaded);
    std::vector<TPasswordEntry> entries;
    EXPECT_EQ(LoadPasswordListFile(pm, KeyGiver(longKey + "other"), entries), Status::Loaded);
    // With 254 characters the key must differ. Together with the load above, where only bytes
    // after the 255th differ, this fixes the cut at exactly 255.
    EXPECT_EQ(LoadPasswordListFile(pm, KeyGiver(longKey.substr(1)), entries), Status::WrongKey);
}

} // namespace

} // namespace password_list_tests
