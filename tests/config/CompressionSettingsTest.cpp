/*
 * Checks the table that describes a compression settings file line by line, and the functions that
 * get a preset's name, its caption and its risky options from such a file. The table and the
 * option check both go by line number, so a line added or removed in the middle moves every later
 * entry. The tests share no state; the one that reads files makes its own temporary folder.
 */
#include "config/CompressionSettings.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <map>

namespace compression_settings_tests {

namespace {

using Kind = SettingsLineKind;

TEST(CompressionSettingsFormat, EveryValueKeepsItsLine) {
    const auto& table = CompressionSettingsLines();
    // An assertion that ends the test, because the entries below are read by index without a
    // bounds check.
    ASSERT_EQ(table.size(), static_cast<size_t>(kCompressionSettingsLineCount));
    std::map<Kind, int> kinds;
    for (const CompressionSettingsLine& line : table)
        ++kinds[line.kind];
    // Literal and Empty are counted together here, so the 20 empty lines leave 108 literal ones.
    // The totals add up to 222; PasswordRequest lines are in none of them.
    EXPECT_EQ(kinds[Kind::Literal] + kinds[Kind::Empty], 128);
    EXPECT_EQ(kinds[Kind::Empty], 20);
    EXPECT_EQ(kinds[Kind::Flag], 46);
    EXPECT_EQ(kinds[Kind::Index], 38);
    EXPECT_EQ(kinds[Kind::Number], 3);
    EXPECT_EQ(kinds[Kind::Text] + kinds[Kind::FormatText], 7);

    // Lines that files in use depend on, by number.
    const struct {
        int line;
        const char* text;
    } fixed[] = {{1, "TESSARO CUSTOM COMPRESSION SETTINGS"},
                 {6, "GENERAL OPTIONS"},
                 {9, "cbType"},
                 {11, "cbLevel"},
                 {69, "Include NT secutity info (WIM)"},
                 {74, "ComboBox7zalgo"},
                 {93, "EditNameCustom"},
                 {137, "SPECIAL OPTIONS"},
                 {151, "cbRAR"},
                 {155, "comboRARdict"},
                 {224, "seRARrv"}};
    for (const auto& entry : fixed)
        EXPECT_STREQ(table[static_cast<size_t>(entry.line - 1)].text, entry.text) << entry.line;
    EXPECT_NE(std::string(table[1].text).find("Tessaro\\res\\share\\presets"), std::string::npos);
    EXPECT_EQ(table[138].kind, Kind::PasswordRequest);
}

TEST(CompressionSettingsFormat, PresetNamesFromLineFourOfRealFiles) {
    testing_support::TempFolder folder;
    const struct {
        const char* content;
        const char* name;
    } cases[] = {
        {"TESSARO CUSTOM COMPRESSION SETTINGS\na\nb\n3\n\nGENERAL OPTIONS\n", "3"},
        {"TESSARO CUSTOM COMPRESSION SETTINGS\r\na\r\nb\r\nMy ZIP\r\n\r\nGENERAL OPTIONS\r\n",
         "My ZIP"},
        {"\xEF\xBB\xBFTESSARO CUSTOM COMPRESSION SETTINGS\na\nb\n3\n\nGENERAL OPTIONS\n", ""},
        {"tessaro custom compression settings\na\nb\n3\n\nGENERAL OPTIONS\n", ""},
        {"TESSARO CUSTOM COMPRESSION SETTINGS\na\nb\n3\n\nOTHER\n", ""},
        {"TESSARO CUSTOM COMPRESSION SETTINGS\na\nb\n3\n", ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(ReadPresetName(folder.Write("p.txt", entry.content)), entry.name)
            << entry.content;
    EXPECT_EQ(ReadPresetName(folder / "missing.txt"), "");
}

TEST(CompressionSettingsFormat, PresetCaptionsKeepTheirNumberOrShowTheName) {
    // The arguments are the preset's number, the name from its file and the stock caption. The
    // caption shows only while the name equals the number: preset 5 named "3" shows "3".
    EXPECT_EQ(PresetCaption(3, "3", "High compression, 7Z"), "High compression, 7Z");
    EXPECT_EQ(PresetCaption(5, "3", "High compression, TAR.XZ"), "3");
    // Presets 13 and 16 have the same caption text, so the format added at the end tells them
    // apart.
    EXPECT_EQ(PresetCaption(13, "13", "Protect with password,"), "Protect with password, 7Z");
    EXPECT_EQ(PresetCaption(16, "16", "Protect with password,"), "Protect with password, KIV");
    EXPECT_EQ(PresetCaption(7, "", "Medium compression, TAR.GZ"), "");
    EXPECT_EQ(PresetCaption(2, "My own", "Extreme compression, 7Z ultra"), "My own");
    ASSERT_EQ(PresetEntries().size(), static_cast<size_t>(kPresetCount));
    EXPECT_STREQ(PresetEntries()[15].item, "mprofilekivenc");
}

TEST(CompressionSettingsFormat, ImmediateRunConcernsNameWhatCanRunOrDelete) {
    // Builds a full-length list of lines from a few numbered ones; the rest stay empty and must
    // raise no concern.
    const auto lines = [](const std::map<int, std::string>& values) {
        std::vector<std::string> all(kCompressionSettingsLineCount);
        for (const auto& [number, text] : values)
            all[static_cast<size_t>(number - 1)] = text;
        return all;
    };
    // A "0" on these lines counts the same as an empty line.
    EXPECT_TRUE(ImmediateRunConcerns(lines({{9, "0"}, {27, "0"}, {39, "0"}})).empty());
    const struct {
        std::map<int, std::string> values;
        const char* shown;
    } cases[] = {
        {{{8, "Custom"}, {9, "4"}}, "GENERAL OPTIONS / Type: Custom"},
        {{{93, "/tmp/fake-tool"}}, "BACKEND OPTIONS: Custom / Executable: /tmp/fake-tool"},
        {{{97, "-x"}}, "BACKEND OPTIONS: Custom / Other options: -x"},
        {{{68, "-sdel"}}, "BACKEND OPTIONS: 7z / p7zip / Other options: -sdel"},
        {{{85, "-r"}}, "BACKEND OPTIONS: FreeArc / Other options: -r"},
        {{{27, "1"}}, "GENERAL OPTIONS / Delete files after archiving (be careful)"},
        {{{39, "1"}}, "GENERAL OPTIONS / Halt system when task is completed"},
    };
    for (const auto& entry : cases) {
        const auto concerns = ImmediateRunConcerns(lines(entry.values));
        ASSERT_EQ(concerns.size(), 1u) << entry.shown;
        EXPECT_EQ(concerns[0], entry.shown);
    }
    // A file that could not be read names nothing.
    EXPECT_TRUE(ImmediateRunConcerns({}).empty());
}

} // namespace

} // namespace compression_settings_tests
