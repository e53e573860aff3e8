/*
 * Checks the rules that decide how the program starts and what its main page shows, by calling
 * them directly with plain values and without opening a window. Start-up rules come first: switch
 * words are mapped to collectors, a marker file selects the look, and a system family sets menu
 * items. The page rules follow, covering captions, the archive format, the status line, the output
 * folder and relisting. Only the caption checks carry state from one call to the next, through a
 * PageState, so their order matters.
 */
#include "app/start/FirstStageSwitches.h"
#include "app/start/StartupRules.h"
#include "app/window/MainPageRules.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <set>

namespace start_rules_tests {

// The table pairs a switch with its collector and the argument handed on. Several switches share a
// collector and differ only in that argument: "-add2multi7z" hands on "default",
// "-add2multi7zencrypt" hands on "7zencrypt".
TEST(FirstStageSwitches, MatchWholeWordsExactlyAndNameTheirCollector) {
    const struct {
        const char* argument;
        const char* collector;
        const char* handed;
    } found[] = {
        {"-add2multi", "CollectAdd2Multi", ""},
        {"-add2multi7z", "CollectAdd2Multi7z", "default"},
        {"-add2multi7zencrypt", "CollectAdd2Multi7z", "7zencrypt"},
        {"-add2multirar", "CollectAdd2MultiGeneric", "/RAR"},
        {"-add2multizpaq", "CollectAdd2MultiGeneric", "*PAQ"},
        {"-add2multisfxarc", "CollectAdd2MultiGeneric", "sfxARC"},
        {"-add2multizipmail", "CollectAdd2MultiZip", "mail"},
        {"-ext2multi", "CollectExt2Multi", ""},
        {"-ext2multitest", "CollectExt2MultiTest", ""},
        {"-ext2multidownloads", "CollectExt2MultiTo", "-ext2archivemultidownloads"},
        {"-ext2multibookmark8", "CollectExt2MultiTo", "-ext2archivemultibookmark8"},
    };
    for (const auto& f : found) {
        auto collector = FindFirstStageSwitch(f.argument);
        // Fatal, because the optional is dereferenced on the next lines.
        ASSERT_TRUE(collector.has_value()) << f.argument;
        EXPECT_EQ(collector->collector, f.collector) << f.argument;
        EXPECT_EQ(collector->argument, f.handed) << f.argument;
    }
    // Near misses: other case, a trailing space, no leading dash, and the bookmark numbers 0 and
    // 9, just outside the accepted range that ends at 8.
    for (const char* other : {"-ADD2MULTI", "-add2multi ", "add2multi", "-ext2multibookmark9",
                              "-ext2multibookmark0", "-add2archivemulti", "-ext2here_", ""})
        EXPECT_FALSE(FindFirstStageSwitch(other).has_value()) << other;

    // The order is checked at both ends, and the set's size equals the list's only if no word
    // appears twice.
    const auto words = FirstStageSwitchWords();
    EXPECT_EQ(words.size(), 45u);
    EXPECT_EQ(words.front(), "-add2multi");
    EXPECT_EQ(words.back(), "-ext2multibookmark8");
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size());
}

TEST(LightLookSelected, OnlyTheLightMarkerSelectsTheLightLook) {
    testing_support::TempFolder folder;
    EXPECT_FALSE(LightLookSelected(folder.path()));
    folder.Write("dark", "");
    EXPECT_FALSE(LightLookSelected(folder.path()));
    // "dark" is still in the folder here, so "light" decides by being present, whatever it
    // contains or lies beside.
    folder.Write("light", "any content");
    EXPECT_TRUE(LightLookSelected(folder.path()));
    EXPECT_FALSE(LightLookSelected(""));
    EXPECT_FALSE(LightLookSelected(folder.path() + "missing/"));
}

// IsVisible has three answers: true, false, or nullopt where the family has no say and the item
// stays as designed. For po_alltasks "nt5" answers false, while "nt6+" and "9x" answer nullopt.
TEST(MenuItemsByFamily, ModernFamilyShowsTheSchedulerAndOlderOnesDoNot) {
    const NamedMenuStates modern = MenuItemsByFamily("nt6+");
    EXPECT_EQ(modern.IsVisible("mAdmin"), true);
    EXPECT_EQ(modern.IsVisible("mtaskscheduler"), true);
    EXPECT_EQ(modern.IsVisible("po_checkmotw"), true);
    EXPECT_EQ(modern.IsVisible("mlayouts"), false);
    EXPECT_EQ(modern.IsVisible("po_alltasks"), std::nullopt) << "keeps its designed state";

    const NamedMenuStates nt5 = MenuItemsByFamily("nt5");
    EXPECT_EQ(nt5.IsVisible("mtaskscheduler"), false);
    EXPECT_EQ(nt5.IsVisible("pmpowershell"), false);
    EXPECT_EQ(nt5.IsVisible("po_alltasks"), false);
    EXPECT_EQ(MenuItemsByFamily("9x").IsVisible("po_alltasks"), std::nullopt);
}

TEST(BottomPanelName, NamesThePanelOfEachStatusBarView) {
    EXPECT_EQ(BottomPanelName(0), "statusbar");
    EXPECT_EQ(BottomPanelName(4), "sessionrecent");
    EXPECT_EQ(BottomPanelName(5), "clip");
    // Indexes on either side of the range, 6 and -1, give an empty name.
    EXPECT_EQ(BottomPanelName(6), "");
    EXPECT_EQ(BottomPanelName(-1), "");
}

TEST(MainPageRules, WordsAndCaptions) {
    EXPECT_EQ(MainPageOfWord("archive"), MainPage::Archive);
    EXPECT_EQ(MainPageOfWord("defaults"), MainPage::Defaults);
    EXPECT_EQ(MainPageOfWord("options"), MainPage::None);

    // The noted caption serves once: the first return to the browser gives "a.7z" and clears it,
    // the second falls back to "Tessaro". Entering the settings under "Tessaro" remembers nothing.
    // Entering them under "Extract" remembers "Extract", shows "Tessaro" and drops the noted
    // "a.7z".
    PageState pages;
    NoteCaptionEnteringExtract(pages, "a.7z");
    EXPECT_EQ(CaptionEnteringBrowser(pages), "a.7z");
    EXPECT_EQ(CaptionEnteringBrowser(pages), "Tessaro");
    EXPECT_EQ(CaptionEnteringSettings(pages, "Tessaro"), "Tessaro");
    EXPECT_EQ(pages.CaptionBeforeSettings, "");
    NoteCaptionEnteringExtract(pages, "a.7z");
    EXPECT_EQ(CaptionEnteringSettings(pages, "Extract"), "Tessaro");
    EXPECT_EQ(pages.CaptionBeforeSettings, "Extract");
    EXPECT_EQ(pages.SavedWindowCaption, "");
}

TEST(MainPageRules, ArchiveFormatOfThePage) {
    // A first argument of -1 means no choice yet, so the second is used if it is in range: 17 is
    // taken, 18 gives way to the third, 15. A choice already made, 3, wins over both.
    EXPECT_EQ(ArchiveFormatIndexForPage(-1, 18, 15), 15);
    EXPECT_EQ(ArchiveFormatIndexForPage(-1, 17, 15), 17);
    EXPECT_EQ(ArchiveFormatIndexForPage(-1, 0, 15), 0);
    EXPECT_EQ(ArchiveFormatIndexForPage(3, 0, 15), 3);
}

TEST(MainPageRules, StatusLineAndOutputFolder) {
    LanguageState language;
    language.Text(897) = "dir(s),";
    language.Text(961) = "file(s),";
    EXPECT_EQ(ArchiveListStatusText(language, 2, 5, 512, 0), "2 dir(s), 5 file(s), 512 B");
    EXPECT_EQ(PaddedTitleCaption("Archive"), "      Archive      ");
    // The flag picks the first folder when true and the second when false. If the picked one is
    // empty the last argument is used, even when the other folder is set: false with "/d/" and ""
    // gives "/desk/".
    EXPECT_EQ(ExtractOutputFolderForPage(false, "/d/", "", "/desk/"), "/desk/");
    EXPECT_EQ(ExtractOutputFolderForPage(true, "", "/x/", "/desk/"), "/desk/");
    EXPECT_EQ(ExtractOutputFolderForPage(true, "/d/", "/x/", "/desk/"), "/d/");
    EXPECT_EQ(ExtractOutputFolderForPage(false, "/d/", "/x/", "/desk/"), "/x/");
}

// Only the ending of the last path part counts, in either case. A folder below "a.7z" does not
// match, nor does a volume such as "b.7z.001", whose ending is ".001".
TEST(MainPageRules, ArchivesRelistedOnReturn) {
    for (const char* path : {"/a/b.7z", "/a/b.ZIP", "/a/b.zipx", "/a/b.Tar", "/a/b.wim", "/b.rar"})
        EXPECT_TRUE(ReopensAsArchive(path)) << path;
    for (const char* path : {"/a/b.gz", "/a.7z/folder", "/a/b", "", "/a/b.7z.001"})
        EXPECT_FALSE(ReopensAsArchive(path)) << path;
}

} // namespace start_rules_tests
