// What the browser offers for each kind of listing: the states that the change lists leave, read
// the way the window applies them (in order, the last change wins).
#include "app/input/BrowsingModeRules.h"

#include "app/frame/ToolbarRules.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// What one control ends up as after a change list. The defaults describe a control that no change
// has touched.
struct State {
    bool shown = true;
    bool enabled = true;
    // Minus one means that no caption or hint was set, which keeps it apart from a text number of
    // 0 set on purpose.
    int text = -1;
    std::string suffix;
};

// Every control starts shown and enabled, as a listing finds the window at its first show.
std::map<std::string, State> Applied(const ControlChanges& changes) {
    std::map<std::string, State> out;
    for (const ControlChange& change : changes) {
        // The first change to a name creates its entry with the defaults, and later ones alter the
        // same entry. Hide followed by Show therefore ends as shown, and names that no change
        // mentions are absent from the result.
        State& state = out[change.name];
        switch (change.op) {
        case ControlOp::Show:
            state.shown = true;
            break;
        case ControlOp::Hide:
            state.shown = false;
            break;
        case ControlOp::Enable:
            state.enabled = true;
            break;
        case ControlOp::Disable:
            state.enabled = false;
            break;
        case ControlOp::Caption:
        case ControlOp::Hint:
            // Captions and hints share this one slot, so for a control given both, only the later
            // one can be read.
            state.text = change.text;
            state.suffix = change.suffix;
            break;
        }
    }
    return out;
}

// Joins the mode's own changes and the toolbar captions into one list before applying it. The
// captions come second, so they win wherever both lists touch the same property of a control.
std::map<std::string, State> ModeStates(const std::string& key, bool computer = false) {
    BrowsingMode mode;
    mode.backendKey = key;
    mode.computerView = computer;
    ControlChanges all = BrowserModeChanges(mode);
    const ControlChanges captions = ToolbarCaptionChanges(mode);
    all.insert(all.end(), captions.begin(), captions.end());
    return Applied(all);
}

// Each row gives a backend key with the expected state of the test, delete and add buttons. Keys
// without adding expect a hint of 0, not -1, so the change list has to reset the hint explicitly;
// leaving the button alone would fail.
TEST(BrowsingModeRules, ToolButtonsFollowTheBackendKey) {
    struct Case {
        const char* key;
        bool test, del, add;
        int addHint;
    } const cases[] = {
        {"FILEBROWSER", true, true, true, 796}, {"UN7Z", true, true, true, 797},
        {"UNARC", true, true, true, 797},       {"UNZPAQ", true, false, true, 797},
        {"UNBROTLI", true, false, false, 0},    {"UNZSTD", true, false, false, 0},
        {"UNQUAD", false, false, false, 0},     {"UNKIV", true, false, false, 0},
        {"UNACE", false, false, false, 0},
    };
    for (const Case& c : cases) {
        // Not const, because looking up a name with [] inserts a default state when it is missing.
        // An untouched control thus reads as enabled, so only the expectations of a disabled state
        // prove that a change was made.
        auto states = ModeStates(c.key);
        EXPECT_TRUE(states["ButtonUn7zaTo"].enabled) << c.key;
        EXPECT_EQ(states["ButtonUn7zaTest"].enabled, c.test) << c.key;
        EXPECT_EQ(states["ButtonDelete"].enabled, c.del) << c.key;
        EXPECT_EQ(states["ButtonUn7zaAdd"].enabled, c.add) << c.key;
        EXPECT_EQ(states["po_addtoarchive"].enabled, c.add) << c.key;
        EXPECT_EQ(states["ButtonUn7zaAdd"].text, c.addHint) << c.key;
        // These three scope entries are expected to be off for every key in the table, whatever
        // the buttons do.
        for (const char* scope : {"pmextcontextdisplayed", "pmqeselected", "pmtestcontextselected"})
            EXPECT_FALSE(states[scope].enabled) << c.key << " " << scope;
    }
}

// Rows list the menu items that must be shown and those that must be hidden. An item in neither
// set is not checked, so a new item has to be added to a row to be covered.
TEST(BrowsingModeRules, ContextMenuOffersWhatTheListingSupports) {
    struct Case {
        const char* key;
        // Separates the two FILEBROWSER rows: the same key offers po_rename in a folder but hides
        // it in the computer view.
        bool computer;
        std::set<std::string> shown, hidden;
    } const cases[] = {
        {"FILEBROWSER",
         false,
         {"po_newfolder", "po_copy", "po_cut", "po_paste", "po_rename", "po_filetools", "po_split",
          "po_join", "po_test", "po_delete", "MenuItemViewImage", "po_details", "po_open"},
         {"MenuItemOpen_ExtractHere", "MenuItemOpen_preview", "po_rr", "pmmorerr"}},
        {"FILEBROWSER",
         true,
         {"po_list", "po_open"},
         {"po_filetools", "po_split", "po_join", "po_newfolder", "po_copy", "po_rename",
          "po_delete", "po_test", "po_dedup"}},
        {"UN7Z",
         false,
         {"po_newfolder", "po_moveto", "po_rename", "po_rename_lowercase", "MenuItemOpen_info",
          "MenuItemOpen_preview", "po_filetools", "MenuItemOpen_ExtractHere", "mForceClear"},
         {"po_copy", "po_cut", "po_paste", "po_copyto", "po_delete", "po_recycle", "po_split",
          "po_join", "MenuItemOpen_extandopenwith"}},
        {"UNARC",
         false,
         {"MenuItemOpen_test", "MenuItemOpen_preview"},
         {"mForceSyncedits", "mForceClear", "MenuItem120", "po_newfolder", "po_rename",
          "MenuItemOpen_info"}},
        {"UNZSTD",
         false,
         {"MenuItemOpen_preview", "po_filetools", "MenuItemViewImage"},
         {"po_split", "po_join", "po_newfolder", "po_copy", "po_details"}},
        {"UNQUAD",
         false,
         {"MenuItemOpen_preview", "po_filetools", "MenuItemViewImage"},
         {"po_split", "po_join"}},
        {"UNACE", false, {}, {"MenuItemOpen_preview", "po_filetools", "po_newfolder", "po_test"}},
    };
    for (const Case& c : cases) {
        auto states = ModeStates(c.key, c.computer);
        // An item that no change mentions passes here too, as shown is the default. The hidden set
        // below is stricter, since only an explicit Hide can satisfy it.
        for (const std::string& name : c.shown)
            EXPECT_TRUE(states[name].shown) << c.key << c.computer << " " << name;
        for (const std::string& name : c.hidden)
            EXPECT_FALSE(states[name].shown) << c.key << c.computer << " " << name;
    }
}

TEST(BrowsingModeRules, FileAndImageButtonsFollowTheKeyAndThePreset) {
    auto folder = ModeStates("FILEBROWSER");
    // The same button carries another text by key: 1096 for a folder here, 1136 for UN7Z below.
    // ButtonDelete likewise goes from 1178 to 708.
    EXPECT_EQ(folder["ButtonOpenWith"].text, 1096);
    EXPECT_TRUE(folder["ButtonCopy"].enabled);
    EXPECT_EQ(folder["ButtonDelete"].text, 1178);

    auto seven = ModeStates("UN7Z");
    EXPECT_EQ(seven["ButtonOpenWith"].text, 1136);
    EXPECT_TRUE(seven["ButtonOpenWith"].enabled);
    EXPECT_TRUE(seven["ButtonRename"].enabled);
    EXPECT_TRUE(seven["ButtonNF"].enabled);
    EXPECT_FALSE(seven["ButtonCopy"].enabled);
    EXPECT_EQ(seven["ButtonDelete"].text, 708);

    auto zstd = ModeStates("UNZSTD");
    EXPECT_FALSE(zstd["ButtonOpenWith"].enabled);
    EXPECT_FALSE(zstd["ButtonRename"].enabled);

    BrowsingMode images;
    images.backendKey = "UN7Z";
    images.toolbarPreset = 3;
    // Applies the caption list alone, without the mode changes that ModeStates puts in front, so
    // the map holds only what this list names.
    auto imageStates = Applied(ToolbarCaptionChanges(images));
    EXPECT_TRUE(imageStates["ButtonRename1"].enabled);
    EXPECT_FALSE(imageStates["ButtonImgCrop"].enabled);
    // Uses count because [] would insert the very entry whose absence is being checked.
    EXPECT_EQ(imageStates.count("ButtonDelete"), 0u); // captioned with the archive preset only

    // The fourth follower depends on the preset: ButtonDup for preset 2, ButtonDup1 for preset 1.
    EXPECT_EQ(CompactButtonFollowers(2)[3].second, "ButtonDup");
    EXPECT_EQ(CompactButtonFollowers(1)[3].second, "ButtonDup1");
}

// The second argument picks the kind of menu, and the key decides which items fit. The shortcut
// suffixes are checked as well: pmrecycle shows " (Del)" for a folder but nothing for an archive.
TEST(BrowsingModeRules, FileActionsMenuByKeyAndKind) {
    auto folder = Applied(FileActionsMenuChanges("FILEBROWSER", 3));
    EXPECT_FALSE(folder["pmdeletefromarchive"].shown);
    EXPECT_TRUE(folder["pmnewfolder"].shown);
    EXPECT_EQ(folder["pmrecycle"].suffix, " (Del)");
    EXPECT_EQ(folder["pmquickdelete"].suffix, " (Shift+Del)");

    auto archive = Applied(FileActionsMenuChanges("UN7Z", 1));
    EXPECT_TRUE(archive["pmdeletefromarchive"].shown);
    EXPECT_TRUE(archive["pmrename"].shown);
    EXPECT_FALSE(archive["pmcpyto"].shown);
    EXPECT_EQ(archive["pmrecycle"].suffix, "");

    // Walks through every name in the list, so each item it mentions apart from pmcpyto and pmmvto
    // has to end up hidden.
    auto copyMove = Applied(FileActionsMenuChanges("FILEBROWSER", 2));
    for (const auto& [name, state] : copyMove)
        if (state.shown && name != "pmcpyto" && name != "pmmvto")
            ADD_FAILURE() << name << " is shown in the copy and move menu";
    // The suffix is set even though the loop above requires this item to be hidden.
    EXPECT_EQ(copyMove["pmquickdelete"].suffix, " (Del) / (Shift+Del)");
}

TEST(BrowsingModeRules, FileSystemModeHidesDeleteFromArchive) {
    auto states = Applied(FileSystemModeChanges());
    EXPECT_FALSE(states["pmdelfromarchive"].shown);
    EXPECT_EQ(states["po_delete"].text, 1139);
    EXPECT_EQ(states["po_delete"].suffix, " (Shift+Del)");
    EXPECT_FALSE(states["pmqedisplayed"].enabled);
    // Applied on its own, not after the file system changes, so it shows that the scope list
    // itself enables the item which the other list disables.
    EXPECT_TRUE(Applied(ScopeMenuChanges(true))["pmqedisplayed"].enabled);
}

TEST(ToolbarRules, SizesFollowTheScale) {
    struct Case {
        // The icon size moves in steps while the height goes on growing: scales 125 and 150 both
        // use 48 pixel icons, but the bar is 90 high for one and 99 for the other.
        int scale, icon, height;
    } const cases[] = {{100, 40, 74},  {125, 48, 90},  {150, 48, 99},
                       {175, 64, 123}, {200, 80, 148}, {300, 80, 182}};
    for (const Case& c : cases) {
        EXPECT_EQ(ToolbarIconSize(c.scale), c.icon) << c.scale;
        EXPECT_EQ(LargeToolbarHeight(c.scale), c.height) << c.scale;
    }
    EXPECT_EQ(FittedButtonWidth(50, 26, false), 82);
    EXPECT_EQ(FittedButtonWidth(50, 24, true), 104);
    EXPECT_EQ(FittedButtonWidth(2, 26, false), 78); // never below 3 x the margin
    // The lower limit holds with the last argument true as well: 3 x 24 = 72.
    EXPECT_EQ(FittedButtonWidth(10, 24, true), 72);
    EXPECT_EQ(MakerIconPath("/s/", "add", 48), "/s/icons/velmor/add-48.png");
}

TEST(ToolbarRules, ButtonTablesAreComplete) {
    EXPECT_EQ(ToolbarButtons().size(), 19u);
    EXPECT_EQ(ToolbarDropDownButtons().size(), 12u);
    EXPECT_EQ(HighlightedToolbarButtons().size(), 30u);
    // Collects the buttons of all three groups. Since insert reports false for a name already
    // present, one set reveals a button that is repeated within a group or between two.
    std::set<std::string> grouped;
    for (int preset = 1; preset <= 3; ++preset)
        for (const char* name : ToolbarGroupOf(preset).buttons)
            EXPECT_TRUE(grouped.insert(name).second) << name << " is in two groups";
    // Every highlighted button must belong to a group, with the two image buttons named here as
    // the only exceptions.
    for (const char* name : HighlightedToolbarButtons())
        EXPECT_TRUE(grouped.count(name) || std::string(name) == "ButtonImgR" ||
                    std::string(name) == "ButtonImgRes")
            << name;
    // A preset outside 1 to 3 gives an empty panel name and not a null pointer, which EXPECT_STREQ
    // would reject.
    EXPECT_STREQ(ToolbarGroupOf(4).panel, "");
}

TEST(ToolbarRules, CompactBarByPreset) {
    const CompactBar file = CompactBarOf(4, 2);
    EXPECT_EQ(file.shown, (std::vector<const char*>{"ImageFlatdup", "ImageFlatfolder",
                                                    "ImageFlatren", "ImageFlattestmore"}));
    EXPECT_TRUE(file.moreItemsShown);
    EXPECT_STREQ(file.rightAnchor, "ImageFlatren");
    EXPECT_FALSE(CompactBarOf(4, 1).moreItemsShown);
    EXPECT_STREQ(CompactBarOf(4, 3).rightAnchor, "ImageFlatcrop");
    // Size 4 is the only one tested here that shows compact images; for these others all nine are
    // hidden.
    for (int size : {1, 2, 3, 5}) {
        EXPECT_TRUE(CompactBarOf(size, 2).shown.empty()) << size;
        EXPECT_EQ(CompactBarOf(size, 2).hidden.size(), 9u) << size;
    }
    for (int preset = 1; preset <= 3; ++preset) {
        const CompactBar bar = CompactBarOf(4, preset);
        // Shown and hidden together must account for all nine images. Preset 2 shows four, so it
        // has to hide five; an image left out of both lists would keep whatever state it had
        // before.
        EXPECT_EQ(bar.shown.size() + bar.hidden.size(), 9u) << preset;
    }
}

TEST(ToolbarRules, BarOrderFollowsBothSwaps) {
    using Order = std::array<const char*, 4>;
    // Compares the text, as == on two const char pointers would compare addresses.
    auto same = [](Order a, Order b) {
        for (size_t i = 0; i < 4; ++i)
            if (std::string(a[i]) != b[i]) return false;
        return true;
    };
    // The first flag moves PanelBarOpen behind the tab and list bars, and the second exchanges
    // those two. PanelFilters stays last in all four combinations.
    EXPECT_TRUE(same(BarOrder(false, false),
                     {"PanelBarOpen", "PanelTabBar", "PanelListBar", "PanelFilters"}));
    EXPECT_TRUE(same(BarOrder(false, true),
                     {"PanelBarOpen", "PanelListBar", "PanelTabBar", "PanelFilters"}));
    EXPECT_TRUE(same(BarOrder(true, false),
                     {"PanelTabBar", "PanelListBar", "PanelBarOpen", "PanelFilters"}));
    EXPECT_TRUE(same(BarOrder(true, true),
                     {"PanelListBar", "PanelTabBar", "PanelBarOpen", "PanelFilters"}));
}

TEST(ToolbarRules, PasswordIndicators) {
    const PasswordIndicators none = PasswordIndicatorsFor("", "", "7z", "FILEBROWSER");
    EXPECT_FALSE(none.set);
    EXPECT_EQ(none.statusHint, 686);
    EXPECT_STREQ(none.picture, "16-password-notset.png");
    EXPECT_TRUE(none.archiveButtonShown);

    // A key file without a password is enough to count as set, and the status hint changes from
    // 686 to 688.
    const PasswordIndicators keyfileOnly = PasswordIndicatorsFor("", "/k.bin", "quad", "UN7Z");
    EXPECT_TRUE(keyfileOnly.set);
    EXPECT_EQ(keyfileOnly.statusHint, 688);
    EXPECT_FALSE(keyfileOnly.archiveButtonShown);
    EXPECT_EQ(keyfileOnly.archiveHint, 723);
    EXPECT_TRUE(PasswordIndicatorsFor("", "", "brotli", "CUSTOM").archiveButtonShown);
}

TEST(ToolbarRules, TitleTabPaint) {
    // Link styles: no box behind an unselected tab; the link colour marks the selected one.
    EXPECT_EQ(TitleTabPaint(TabState::Normal, 1, 0).fill, TabFill::BarColor);
    EXPECT_EQ(TitleTabPaint(TabState::Normal, 0, 0).fill, TabFill::TabColor);
    EXPECT_EQ(TitleTabPaint(TabState::Selected, 4, 0).fill, TabFill::LinkColor);
    // The selected tab's fill depends on the last argument too: 0 gave the link colour above, 4
    // gives the window colour.
    EXPECT_EQ(TitleTabPaint(TabState::Selected, 2, 4).fill, TabFill::WindowColor);
    // Link coloured text needs the right pair of arguments: style 1 has it with 5 but not with 2,
    // and style 0 doesn't have it with 1.
    EXPECT_TRUE(TitleTabPaint(TabState::Selected, 1, 5).linkTextColour);
    EXPECT_FALSE(TitleTabPaint(TabState::Selected, 1, 2).linkTextColour);
    EXPECT_FALSE(TitleTabPaint(TabState::Selected, 0, 1).linkTextColour);
    EXPECT_EQ(TitleTabPaint(TabState::Hover, 3, 0).fill, TabFill::HoverColor);
}

} // namespace

#include "app/input/MenuCopyRules.h"

namespace browsing_mode_rules_tests {

namespace {

TEST(MenuCopyRules, PageAndNameRules) {
    // The same item can differ by page: mLayout is disabled on "open" but not on "archive", while
    // mEdit is the other way round.
    EXPECT_TRUE(MenuCopyRule("open", "mLayout").disable);
    EXPECT_FALSE(MenuCopyRule("archive", "mLayout").disable);
    for (const char* page : {"archive", "extract"})
        for (const char* name : {"mEdit", "mBrowse", "mOrganize"})
            EXPECT_TRUE(MenuCopyRule(page, name).disable) << page << " " << name;
    EXPECT_FALSE(MenuCopyRule("open", "mEdit").disable);
    const CopyRule functions = MenuCopyRule("open", "mfun");
    EXPECT_TRUE(functions.hide);
    EXPECT_TRUE(functions.disable);
    EXPECT_TRUE(MenuCopyRule("archive", "pmshowstylemenu").forceShown);
    // An item without a rule of its own comes back with all three flags off.
    const CopyRule plain = MenuCopyRule("open", "mOptions");
    EXPECT_FALSE(plain.hide || plain.disable || plain.forceShown);
}

TEST(MenuCopyRules, QuickExtractEntries) {
    // Two bookmarks in one folder give one entry; one in the last output folder gives none.
    const auto entries = QuickExtractEntries(
        "Extract all to", "", "/out/", {"/data/a&b/one.7z", "/data/a&b/two.7z", "/out/three.zip"});
    // Two fixed entries plus one per bookmark: 2 + 3 = 5. Bookmarks that repeat a folder keep
    // their place and are only hidden, so entry i + 2 belongs to bookmark i, counted from 0.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_FALSE(entries[0].shown) << "no default folder: no Ctrl+9 entry";
    EXPECT_TRUE(entries[1].shown);
    EXPECT_EQ(entries[1].caption, "Extract all to /out/ (Ctrl+0)");
    EXPECT_TRUE(entries[2].shown);
    // The ampersand is doubled because a single one in a menu caption marks the shortcut letter.
    EXPECT_EQ(entries[2].caption, "Extract all to /data/a&&b/ (Ctrl+1)");
    EXPECT_FALSE(entries[3].shown);
    EXPECT_FALSE(entries[4].shown);

    const auto withDefault = QuickExtractEntries("Extract all to", "/d/", "", {"", "x", "/y/z"});
    EXPECT_EQ(withDefault[0].caption, "Extract all to /d/ (Ctrl+9)");
    EXPECT_FALSE(withDefault[1].shown);
    EXPECT_FALSE(withDefault[2].shown);
    EXPECT_FALSE(withDefault[3].shown) << "a name without a folder";
    // The shortcut number follows the bookmark's position, not the count of visible entries: the
    // third bookmark stays Ctrl+3 although the first two are hidden.
    EXPECT_EQ(withDefault[4].caption, "Extract all to /y/ (Ctrl+3)");
    // Each ampersand is doubled by itself, even in a pair: the two in front become four and the
    // last one becomes two.
    EXPECT_EQ(MenuCaptionOfPath("&&x&"), "&&&&x&&");
}

} // namespace

} // namespace browsing_mode_rules_tests
