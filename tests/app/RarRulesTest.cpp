// Finding rar: the user's own, then PATH, then the program's folders; absolute paths only.
#include "app/jobpages/RarRules.h"

#include "config/Settings.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace rar_rules_tests {

using testing_support::ScopedVariable;
using testing_support::TempFolder;
using testing_support::WriteFakeProgram;

// The fake programs are planted from the lowest rank to the highest and none is removed, so each
// lookup shows the new one winning while all the lower ones are still there.
TEST(RarRules, SearchOrderAndTheSettingsThatOverrideIt) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "path");
    std::filesystem::create_directories(folder / "program/res/bin/rar");
    std::filesystem::create_directories(folder / "program/res/bin/unrar");
    // Both folder strings end in a slash because the expected paths are made by plain
    // concatenation, as in program + "rar".
    const std::string program = folder / "program/";
    const std::string bin = folder / "program/res/bin/";
    WriteFakeProgram(bin + "unrar/rar", "exit 0\n");
    // PATH is narrowed to a folder that is still empty, so a rar installed on the machine cannot
    // win over the planted ones.
    ScopedVariable path("PATH", folder / "path");
    Settings settings;

    // Last of the candidates, then each earlier one wins over it.
    EXPECT_EQ(FindRarProgram(settings, program, bin).program, bin + "unrar/rar");
    WriteFakeProgram(bin + "rar/rar", "exit 0\n");
    EXPECT_EQ(FindRarProgram(settings, program, bin).program, bin + "rar/rar");
    WriteFakeProgram(program + "rar", "exit 0\n");
    EXPECT_EQ(FindRarProgram(settings, program, bin).program, program + "rar");
    // PATH has named this folder since the start, so writing the file is enough to change the
    // result.
    WriteFakeProgram(folder / "path/rar", "exit 0\n");
    const RarSearch onPath = FindRarProgram(settings, program, bin);
    EXPECT_TRUE(onPath.available);
    EXPECT_TRUE(onPath.captionsFollow);
    EXPECT_EQ(onPath.program, folder / "path/rar");

    // The user's own executable, even an empty one.
    settings.ManualRarBinary = 1;
    // The test never creates this file, so the lookup has to return the setting as it stands.
    settings.RecentCustomExecutables[0] = "/opt/mine/rar";
    EXPECT_EQ(FindRarProgram(settings, program, bin).program, "/opt/mine/rar");
    // The manual choice stays on and four planted programs remain, yet the empty path is the
    // answer: the search does not fall back to them.
    settings.RecentCustomExecutables[0].clear();
    const RarSearch manualEmpty = FindRarProgram(settings, program, bin);
    EXPECT_TRUE(manualEmpty.available);
    EXPECT_TRUE(manualEmpty.programFound);
    EXPECT_EQ(manualEmpty.program, "");

    // Only Free Software: no RAR, and nothing else changes.
    settings.FreeSoftwareMode = 2;
    // The manual choice and the planted programs are still in place, so this mode has to outrank
    // both.
    const RarSearch strict = FindRarProgram(settings, program, bin);
    EXPECT_FALSE(strict.available);
    EXPECT_FALSE(strict.captionsFollow);
}

TEST(RarRules, ProgramsInTheCurrentFolderAreNeverTaken) {
    TempFolder folder;
    WriteFakeProgram(folder / "rar", "exit 0\n");
    std::filesystem::create_directories(folder / "rar.d");
    WriteFakeProgram(folder / "rar.d/rar", "exit 0\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    // An empty PATH entry and unknown folders would name ./rar and rar/rar.
    ScopedVariable path("PATH", ":/nonexistent");
    const RarSearch search = FindRarProgram(Settings{}, "", "");
    // The working folder belongs to the whole process, so it is put back before the checks and
    // later tests do not inherit it.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(search.available);
    EXPECT_FALSE(search.programFound);
}

TEST(RarRules, CaptionsFollowTheDetectionAndTheRarMode) {
    const RarCaptionTexts texts;
    const RarCaptions rar = RarCaptionsFor(true, true, texts);
    EXPECT_TRUE(rar.rar);
    EXPECT_EQ(rar.formatItem, "Custom/RAR");
    EXPECT_EQ(rar.recoverItems, "Recover archive (ARC, RAR)");
    EXPECT_EQ(rar.commentItems, "Comment (RAR, ZIP, ZIPX)");
    // Detection without the RAR mode, then the mode without detection: either one alone must give
    // the plain captions.
    for (const auto& [available, rarMode] : {std::pair{true, false}, {false, true}}) {
        const RarCaptions plain = RarCaptionsFor(available, rarMode, texts);
        EXPECT_FALSE(plain.rar);
        EXPECT_EQ(plain.formatItem, "Custom");
        EXPECT_EQ(plain.recoverItems, "Recover archive (ARC)");
        // This caption still names RAR, marked as read, while the other two drop it.
        EXPECT_EQ(plain.commentItems, "Comment (RAR read, ZIP, ZIPX)");
    }
}

} // namespace rar_rules_tests
