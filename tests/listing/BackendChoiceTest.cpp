/*
 * Checks the decisions made before an archive is listed: which backend takes a path, which 7z
 * listing style is used, whether a RAR5 file goes to the plug-in, and whether a RAR archive is
 * locked. GetBackendForPath writes the chosen key both to its output and to a BackendChoiceState,
 * whose forcedAsArchive flag lives on between calls, so the order of calls matters in those tests.
 * The RAR tests write small hand-made headers, since only the first bytes are needed to tell the
 * versions and flags apart.
 */
#include "listing/BackendChoice.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace backend_choice_tests {

using namespace listing;

TEST(BackendChoice, PathsToBackendKeys) {
    testing_support::TempFolder folder;
    struct Case {
        std::string path;
        const char* key;
    } cases[] = {
        {"x.rar", backend::kSevenZip}, {"x.7z", backend::kSevenZip},
        {"x.001", backend::kSevenZip}, {"x.zpaq", backend::kZpaq},
        {"x.br", backend::kBrotli},    {"x.zst", backend::kZstd},
        {"x.lz", backend::kLzip},      {"notes.txt", backend::kCustom},
        {"x.kiv", backend::kKiv},      {"x.arc", backend::kArc},
        {"x.ace", backend::kAce},      {"\\\\.\\PhysicalDrive0", backend::kSevenZip},
    };
    for (const Case& c : cases) {
        // A new state for each path keeps an earlier choice from leaking into the next case.
        BackendChoiceState state;
        std::string key;
        GetBackendForPath(folder / c.path, key, state);
        if (c.path.rfind("\\\\.\\", 0) == 0) GetBackendForPath(c.path, key, state);
        EXPECT_EQ(key, c.key) << c.path;
        EXPECT_EQ(state.lastDetectedBackend, key);
    }
    BackendChoiceState state;
    std::string key;
    // 1000 goes with the file browser, for a real folder and for the fixed name of the computer's
    // root alike.
    EXPECT_EQ(GetBackendForPath(folder.path(), key, state), 1000);
    EXPECT_EQ(key, backend::kFileBrowser);
    EXPECT_EQ(GetBackendForPath("Computer's root", key, state), 1000);
    EXPECT_EQ(key, backend::kFileBrowser);
    // A two-character path goes to the class rule, not the device rule.
    EXPECT_EQ(GetBackendForPath("\\\\", key, state), 0);
    EXPECT_EQ(key, backend::kCustom);
}

TEST(BackendChoice, ForcedAsArchiveHoldsUntilAFolderIsBrowsed) {
    testing_support::TempFolder folder;
    std::string notes = folder.Write("notes.txt", "text");
    BackendChoiceState state;
    std::string key;
    state.forcedAsArchive = true;
    // By its extension this file would get the custom backend, as the last lookup of notes shows;
    // the flag turns that into 7z and the result into 3.
    EXPECT_EQ(GetBackendForPath(notes, key, state), 3);
    EXPECT_EQ(key, backend::kSevenZip);
    // Relisting the same file keeps 7z.
    GetBackendForPath(notes, key, state);
    EXPECT_EQ(key, backend::kSevenZip);
    // Browsing a folder ends the forced mode, so the same text file falls back to its own class
    // afterwards.
    GetBackendForPath(folder.path(), key, state);
    EXPECT_EQ(key, backend::kFileBrowser);
    EXPECT_FALSE(state.forcedAsArchive);
    GetBackendForPath(notes, key, state);
    EXPECT_EQ(key, backend::kCustom);
    // A known archive type clears the flag too.
    state.forcedAsArchive = true;
    GetBackendForPath(folder / "a.7z", key, state);
    EXPECT_FALSE(state.forcedAsArchive);
}

TEST(BackendChoice, ListingStyles) {
    struct Case {
        const char* path;
        const char* style;
    } cases[] = {
        {"/d/a.tar.bz2.001", "l"}, {"/d/a.cpio.gz", "l"},  {"/d/a.XZ", "l"},
        {"/d/a.7z", "slt"},        {"/d/a.cpio", "slt"},   {"/d/a.deb", "l"},
        {"/d/a.zip", "slt"},       {"/d/a.7z.001", "slt"}, {"/d/a.TBZ2", "l"},
    };
    // A volume number is looked through: a.tar.bz2.001 is judged as .tar.bz2 and a.7z.001 as .7z.
    // A plain .cpio gets slt but a compressed one gets l, and case does not matter.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseListingStyle(c.path, false), c.style) << c.path;
    EXPECT_EQ(ChooseListingStyle("/d/a.7z", true), "l"); // the pre-scan
}

TEST(BackendChoice, Rar5PluginChoiceAndItsMessages) {
    testing_support::TempFolder folder;
    // The length is given because the signature ends in a zero byte, which would otherwise end the
    // string early. RAR4 and RAR5 differ from the seventh byte on: 00 against 01 00.
    std::string rar5 = folder.Write("a.rar", std::string("Rar!\x1a\x07\x01\x00", 8) + "rest");
    std::string rar4 = folder.Write("b.rar", std::string("Rar!\x1a\x07\x00", 7) + "rest");
    std::vector<std::string> shown;
    UnrarChoice choice;
    choice.showInfo = [&](const std::string& text) { shown.push_back(text); };
    BackendChoiceState state;

    EXPECT_EQ(IsRar5WithPlugin(rar5, choice, state), 0); // 7z lists RAR5 by default
    choice.sevenZipListsRar5 = 0;
    // An older RAR needs no plug-in, so it gives neither a 1 nor a message.
    EXPECT_EQ(IsRar5WithPlugin(rar4, choice, state), 0);
    EXPECT_TRUE(shown.empty());
    // No plug-in: 7z lists it, and the message is shown once per run.
    EXPECT_EQ(IsRar5WithPlugin(rar5, choice, state), 0);
    EXPECT_EQ(IsRar5WithPlugin(rar5, choice, state), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "Tessaro UNRAR5 Plugin missing, can be installed from Help > Check for Plugins");
    choice.pluginExists = true;
    EXPECT_EQ(IsRar5WithPlugin(rar5, choice, state), 1);
    // With the plug-in present the file must still be readable as RAR5; a missing one gives 0.
    EXPECT_EQ(IsRar5WithPlugin(folder / "missing.rar", choice, state), 0);

    shown.clear();
    // The compliance setting outweighs the plug-in, which is still marked as present, and shows
    // its own message.
    choice.compliance = 2;
    EXPECT_EQ(IsRar5WithPlugin(rar5, choice, state), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "RAR\r\n\r\nThis format is not supported due Free Software compliance "
                        "restrictions (Options > Advanced) = 2\r\n\r\nAllow only Free Software "
                        "components\r\nAllow only open archive formats");
    EXPECT_EQ(IsRarExtension("/x/Y.RaR"), 1);
    EXPECT_EQ(IsRarExtension("/x/y.rar5"), 0);
}

TEST(BackendChoice, RarLockStateReadsTheLockBit) {
    testing_support::TempFolder folder;
    auto rar4 = [&](const std::string& name, unsigned char flags) {
        std::string head("Rar!\x1a\x07\x00", 7);
        // After the 7 signature bytes come two CRC bytes and the main header type 0x73, which puts
        // the low flag byte at offset 10. Bit 0x04 there is the lock and 0x08 is solid.
        head += std::string("\x00\x00\x73", 3) + char(flags) + std::string(8, '\0');
        return folder.Write(name, head);
    };
    // RAR5: signature, CRC, header size, type 1 (main), header flags, archive flags.
    auto rar5 = [&](const std::string& name, unsigned char headerFlags, unsigned char flags) {
        std::string head("Rar!\x1a\x07\x01\x00", 8);
        head += std::string(4, '\x11') + char(6) + char(1) + char(headerFlags);
        // The optional size byte moves the archive flags from byte 15 to byte 16, so a reader has
        // to look at the header flags in byte 14 first.
        if (headerFlags & 1) head += char(2); // extra area size
        head += char(flags);
        head += std::string(8, '\0');
        return folder.Write(name, head);
    };
    EXPECT_EQ(GetRarLockState(rar4("plain.rar", 0x00)), 0);
    EXPECT_EQ(GetRarLockState(rar4("locked.rar", 0x04)), 1);
    // The lock must be tested as a bit, not as a value: 0x04 with 0x08 makes 0x0C and is still
    // locked.
    EXPECT_EQ(GetRarLockState(rar4("solid-locked.rar", 0x04 | 0x08)), 1);
    EXPECT_EQ(GetRarLockState(rar4("solid.rar", 0x08)), 0);
    // RAR5 answers are 2 for open and 3 for locked, against 0 and 1 for RAR4; its lock bit is
    // 0x10.
    EXPECT_EQ(GetRarLockState(rar5("r5.rar", 1, 0x00)), 2);
    EXPECT_EQ(GetRarLockState(rar5("r5-locked.rar", 1, 0x10)), 3); // flags at byte 16
    EXPECT_EQ(GetRarLockState(rar5("r5-solid-locked.rar", 1, 0x14)), 3);
    EXPECT_EQ(GetRarLockState(rar5("r5-no-extra.rar", 0, 0x10)), 3); // flags at byte 15
    EXPECT_EQ(GetRarLockState(rar5("r5-solid.rar", 0, 0x04)), 2);
    // Byte 16 = 16 in a head that is no main header still reads as locked.
    std::string bare("Rar!\x1a\x07\x01", 7);
    // Seven signature bytes and nine zeros fill bytes 0 to 15, so the 16 lands on byte 16. The
    // first zero also completes the RAR5 signature.
    bare += std::string(9, '\0') + char(16) + std::string(4, '\0');
    EXPECT_EQ(GetRarLockState(folder.Write("bare.rar", bare)), 3);
    EXPECT_EQ(GetRarLockState(folder.Write("short.rar", "Rar!\x1a\x07")), -1);
    EXPECT_EQ(GetRarLockState(folder / "missing.rar"), -1);
    // The header is a valid locked one, so the -1 comes from the .zip name.
    EXPECT_EQ(GetRarLockState(rar4("not-rar.zip", 0x04)), -1);
}

} // namespace backend_choice_tests
