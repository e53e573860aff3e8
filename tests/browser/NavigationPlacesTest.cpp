/*
 * Checks how a place keyword becomes a target made of kind, folder and number. The lookup gets
 * fixed places and a desktop path, and the paths are plain text that need not exist on disk.
 * Comparing kind and folder separately tells an unknown keyword from a known place that has no
 * folder here.
 */
#include "browser/NavigationPlaces.h"

#include <gtest/gtest.h>

namespace navigation_places_tests {

namespace {

// The music folder stays unset on purpose, as one case below expects an empty path for it.
KnownPlaces SomePlaces() {
    KnownPlaces places;
    places.HomeFolder = "/home/ann/";
    places.DownloadsFolder = "/home/ann/Downloads/";
    places.DocumentsFolder = "/home/ann/Documents/";
    places.DropboxFolder = "/home/ann/Dropbox/";
    return places;
}

} // namespace

TEST(NavigationPlaces, KeywordsLeadToTheirPlaces) {
    const KnownPlaces places = SomePlaces();
    using browser::PlaceKind;
    const struct {
        const char* keyword;
        PlaceKind kind;
        const char* folder;
        int index;
    } cases[] = {
        {"root", PlaceKind::ComputerView, "", 0},
        {"home", PlaceKind::Folder, "/home/ann/", 0},
        {"desktop", PlaceKind::Folder, "/home/ann/Desk/", 0}, // the setting, not the place
        {"users", PlaceKind::Folder, "/home/", 0},
        {"sysdownloads", PlaceKind::Folder, "/home/ann/Downloads/", 0},
        {"usrdocuments", PlaceKind::Folder, "/home/ann/Documents/", 0},
        {"dropbox", PlaceKind::Folder, "/home/ann/Dropbox/", 0},
        {"usrmusic", PlaceKind::Folder, "", 0}, // not found here: empty, never a guess
        {"syslibraries", PlaceKind::Folder, "", 0},
        {"bookmark2", PlaceKind::Bookmark, "", 2},
        {"mostrecent", PlaceKind::MostRecent, "", 1},
        {"mostrecent3", PlaceKind::MostRecent, "", 3},
        {"Home", PlaceKind::Unknown, "", 0}, // compared exactly
        {"", PlaceKind::Unknown, "", 0},
    };
    // A number at the end of a keyword becomes the index; mostrecent without one means 1.
    for (const auto& c : cases) {
        const browser::PlaceTarget target =
            browser::PlaceOfKeyword(c.keyword, places, "/home/ann/Desk/");
        EXPECT_EQ(target.kind, c.kind) << c.keyword;
        EXPECT_EQ(target.folder, c.folder) << c.keyword;
        EXPECT_EQ(target.index, c.index) << c.keyword;
    }
}

// The users folder is the parent of the home folder: /home/ann/ gives /home/. An unset home and
// the root itself have no such parent.
TEST(NavigationPlaces, UsersIsEmptyWithoutAHomeFolderBelowTheRoot) {
    KnownPlaces places;
    EXPECT_EQ(browser::PlaceOfKeyword("users", places, "").folder, "");
    places.HomeFolder = "/";
    EXPECT_EQ(browser::PlaceOfKeyword("users", places, "").folder, "");
}

// A mistyped keyword in the item table would make a menu item do nothing useful, and this catches
// it.
TEST(NavigationPlaces, EveryBoundItemHasAKnownKeyword) {
    const KnownPlaces places = SomePlaces();
    for (const browser::PlaceItem& item : browser::PlaceItems())
        EXPECT_NE(browser::PlaceOfKeyword(item.keyword, places, "/d/").kind,
                  browser::PlaceKind::Unknown)
            << item.item;
}

} // namespace navigation_places_tests
