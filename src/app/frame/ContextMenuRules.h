#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Rules of the browser's context menu, its extract-to menus and hidden extraction keys, and the
// edit-sync items: which items a submenu holds, where each extraction command takes its folder,
// and the small switches these menus flip.

// One submenu of the context menu and its items in order ("-" a separator made there, "-NAME" a
// separator of that name); owner "" is the context menu itself.
struct MenuLayout {
    const char* owner;
    std::vector<const char*> items;
};
const std::vector<MenuLayout>& ContextMenuLayout();

// The numbered families whose own caption names the destination: prefix + 1 .. count.
struct CaptionDestinationFamily {
    const char* prefix;
    int count;
};
const std::vector<CaptionDestinationFamily>& ExtractToCaptionFamilies();

// Where an extraction command takes its folder.
enum class ExtractDestination {
    Beside,         // empty: beside the archive
    LastSuccessful, // "[last successful extraction path]", once the quick menu showed one
    FolderBookmark, // folder part of the caption of pnb<bookmark>
    Desktop,        // "[desktop path]"
    Documents,      // the Documents place
    DefaultFolder,  // "[default output path for extraction operations]"
    Chosen,         // asked for with a folder dialog
};

// A one-step extraction command: its item (or hidden key item), the key, where its folder comes
// from, the mode ("*neutral", "*here", "*new", "*smart") and the scope ("all" or "selected").
struct ExtractCommand {
    const char* item;
    const char* keys; // "" when the item has no key
    ExtractDestination destination;
    int bookmark; // 1..9 for FolderBookmark
    const char* mode;
    const char* scope;
};
// The hidden keys of the context menu, then the quick-extract and "Extract here" label menus.
const std::vector<ExtractCommand>& ExtractCommands();

// "no paths" of the quick-extract menu: extraction without stored paths (1) unless it is on, then
// back to a plain extraction (0); the list and test actions also become 1.
uint8_t ToggledNoPathsAction(uint8_t action);

// Archives whose edited previews cannot go back into them (ARC's own formats), by any case.
bool RefusesEditedFiles(std::string_view archivePath);
