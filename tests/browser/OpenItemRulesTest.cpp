/*
 * Pins down the decisions taken when an item of the browser is opened: whether a whole archive is
 * extracted, whether a file counts as a program, where an extracted copy may lie, whether the
 * desktop opens a type, and when the busy indicator appears and moves. The program-file and
 * copy-path tests work on real files and links in a temporary folder, the others on plain values.
 * The indicator keeps its state in two variables owned by the caller, so in that test the order of
 * the calls matters.
 */
#include "browser/OpenItemRules.h"

#include "browser/BusyIndicator.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace open_item_rules_tests {

namespace fs = std::filesystem;

TEST(OpenItemRules, WholeExtractionForListedTypesAndRarVolumesOfSevenZipListings) {
    // ".rar" is left out on purpose: a true result for a RAR name below can then come only from
    // its volume number, not from this list.
    const std::vector<std::string> list = {".001", ".exe", ".htm"};
    const struct {
        const char* backend;
        const char* type;
        const char* name;
        bool all;
    } cases[] = {
        {"UN7Z", ".exe", "setup.exe", true},
        {"UN7Z", ".EXE", "SETUP.EXE", true}, // case is ignored
        {"UN7Z", ".txt", "notes.txt", false},
        {"UN7Z", ".rar", "x.part2.rar", true}, // a volume of a set
        {"UN7Z", ".rar", "X.PART1.RAR", true},
        {"UN7Z", ".rar", "x.rar", false},
        {"UN7Z", ".rar", "partial.rar", false}, // ".part" must follow a dot
        {"UNARC", ".exe", "setup.exe", false},  // only 7z listings
        {"FILEBROWSER", ".exe", "setup.exe", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::NeedsWholeExtraction(c.backend, c.type, c.name, list), c.all)
            << c.backend << " " << c.name;
}

TEST(OpenItemRules, ProgramFilesByExecuteBitHeaderOrDesktopEntry) {
    testing_support::TempFolder temp;
    const std::string script = temp.Write("run", "#!/bin/sh\necho hi\n");
    // The literal is split after \x7f because a hex escape takes in as many hex digits as follow,
    // and the E of ELF is one. The six bytes are 7f, E, L, F, 02 and 01.
    const std::string elf = temp.Write("tool", std::string("\x7f"
                                                           "ELF\x02\x01",
                                                           6));
    const std::string entry = temp.Write("app.DESKTOP", "[Desktop Entry]\n");
    const std::string executable = temp.Write("plain.txt", "text");
    ::chmod(executable.c_str(), 0755);
    // Starts with "#" but not with "#!", so the first character alone must not make a file a
    // script.
    const std::string text = temp.Write("notes.txt", "#not a script");
    const std::string empty = temp.Write("empty", "");
    fs::create_symlink(executable, temp / "link");
    fs::create_directories(temp / "folder");
    EXPECT_TRUE(browser::LooksLikeProgramFile(script));
    EXPECT_TRUE(browser::LooksLikeProgramFile(elf));
    EXPECT_TRUE(browser::LooksLikeProgramFile(entry));
    EXPECT_TRUE(browser::LooksLikeProgramFile(executable));
    EXPECT_FALSE(browser::LooksLikeProgramFile(text));
    EXPECT_FALSE(browser::LooksLikeProgramFile(empty));
    EXPECT_FALSE(browser::LooksLikeProgramFile(temp / "link")); // links are not followed
    EXPECT_FALSE(browser::LooksLikeProgramFile(temp / "folder"));
    EXPECT_FALSE(browser::LooksLikeProgramFile(temp / "missing"));
}

TEST(OpenItemRules, ExtractedCopiesStayInsideTheirFolder) {
    testing_support::TempFolder temp;
    const std::string base = temp / "preview";
    temp.Write("preview/docs/a.txt", "a");
    fs::create_directories(temp / "outside");
    // The link lies inside the base folder but points to its sibling, so "away/x" leads out
    // without holding a ".." part.
    fs::create_directory_symlink(temp / "outside", base + "/away");
    EXPECT_EQ(browser::ExtractedCopyPath(base, "docs/a.txt"), base + "/docs/a.txt");
    EXPECT_EQ(browser::ExtractedCopyPath(base + "/", "docs/a.txt"), base + "/docs/a.txt");
    // "docs/.." and "a/../b" would still end inside the base folder once resolved; they are
    // refused all the same, with an empty path as the answer.
    for (const char* climbing : {"../../x", "docs/../../x", "..", "docs/..", "a/../b"})
        EXPECT_EQ(browser::ExtractedCopyPath(base, climbing), "") << climbing;
    EXPECT_EQ(browser::ExtractedCopyPath(base, "away/x"), ""); // a link that leads out
    EXPECT_EQ(browser::ExtractedCopyPath("", "a.txt"), "");
}

TEST(OpenItemRules, DesktopOrArchiveByTypeCode) {
    EXPECT_TRUE(browser::OpensWithDesktop(-1, true));
    EXPECT_TRUE(browser::OpensWithDesktop(500, true));
    EXPECT_TRUE(browser::OpensWithDesktop(503, true));
    EXPECT_FALSE(browser::OpensWithDesktop(0, true));
    EXPECT_FALSE(browser::OpensWithDesktop(504, true));
    EXPECT_FALSE(browser::OpensWithDesktop(150, true));
    EXPECT_TRUE(browser::OpensWithDesktop(150, false)); // unsupported types not browsed
    EXPECT_FALSE(browser::OpensWithDesktop(99, false));
}

TEST(OpenItemRules, BusyIndicatorAppearsAfterSixtyTicksAndSlidesBack) {
    // The loop below starts from 1, so 58 waiting calls bring the count to 59 and the next call
    // brings it to 60 and ends the loop.
    int32_t ticks = 1; // as the busy state begins
    int left = 17;
    int waited = 0;
    while (browser::BusyIndicatorTick(false, ticks, left) == browser::BusyIndicatorAction::Wait)
        ++waited;
    EXPECT_EQ(waited, 58); // the 59th tick reaches 60
    EXPECT_EQ(ticks, 60);
    // The call that ends the waiting also puts the position back to the start, whatever it was; 17
    // is just a value that differs from 0.
    EXPECT_EQ(left, 0);
    // Hidden again (a new busy spell without a new start) it shows at once.
    EXPECT_EQ(browser::BusyIndicatorTick(false, ticks, left), browser::BusyIndicatorAction::Show);
    const struct {
        int before;
        int after;
    } moves[] = {{0, 1}, {62, 63}, {63, 0}};
    // The position runs from 0 to 63 and then wraps to 0. The tick count stays at 60 from the loop
    // above, and the indicator is passed as visible.
    for (const auto& move : moves) {
        left = move.before;
        EXPECT_EQ(browser::BusyIndicatorTick(true, ticks, left),
                  browser::BusyIndicatorAction::Move);
        EXPECT_EQ(left, move.after) << move.before;
    }
}

} // namespace open_item_rules_tests
