/*
 * Holds the context menu's structure and its extraction commands as constant tables, plus two
 * small functions without side effects, one flipping an action code and one judging an archive by
 * its extension. The tables are tied together by item names alone: a name listed under one owner
 * may itself own a later entry, and the items of the mhiddennav submenu return as the first rows
 * of the command table. No widget or handler is touched here, so a name changed in one place has
 * to be changed wherever it recurs. Each table is built on its first request and then shared
 * unchanged, so calls may come in any order.
 */
#include "app/frame/ContextMenuRules.h"

#include <cctype>

// The nesting is flat data: an entry becomes a submenu because its owner also stands as an item in
// another entry. For example, mmore is an item of the context menu, its own entry lists
// MenuItemTextEncoding, and that name owns the entry with the four mzenc items. Every named owner
// is listed as an item in an entry above its own, so a reader going from top to bottom meets the
// item before its contents; keep that order when adding a submenu.
const std::vector<MenuLayout>& ContextMenuLayout() {
    // A function-local static is built once, on the first call, even when threads race for it. The
    // entries point at string literals, which live as long as the program, so the returned
    // reference and the pointers in it can be kept.
    static const std::vector<MenuLayout> layout = {
        {"",
         {"po_addsep", "po_addtoarchive",
          // Beside adding, where the file manager's deletion has the same caption.
          "pmdelfromarchive", "po_convertarchive", "MenuItemOpen_ExtractHere", "po_exthere",
          "mmore", "-SeparatorDE", "mextto", "MenuItemExtAllHere", "MenuItemExtAllHereSmart",
          "MenuItemExtAllHereNew", "po_setpw", "mhiddennav", "mNav", "po_sortby", "po_selectall",
          "po_selectadv", "MenuItemOpen_extandopenwith", "MenuItemOpen_preview", "po_open",
          "po_open_asarchive", "mopenasarchive", "po_openunitasarchivelin", "po_tabsopen",
          "po_windowopen", "po_fm", "po_filetools", "po_functionsaz", "MenuItemOpenWeb",
          "MenuItemOpen_explore", "MenuItemProperties"}},
        {"MenuItemOpen_ExtractHere",
         {"MenuItemOpen_ext_all", "MenuItemOpen_ext_displayed", "MenuItemOpen_ext_selected"}},
        {"mmore",
         {"MenuItemTextEncoding", "MenuItemOpen_test", "po_test", "po_commentzip", "po_rr",
          "po_recover", "po_details", "MenuItemOpen_info", "po_info", "MenuItemOpen_list",
          "po_list", "-MenuItem120", "mForceSyncedits", "mForceSynceditsClear", "mForceClear"}},
        {"MenuItemTextEncoding", {"mzencmore", "mzenclocalutf8", "mzencutf8", "mzenclocal"}},
        {"MenuItemOpen_test",
         {"MenuItemOpen_test_all", "MenuItemOpen_test_displayed", "MenuItemOpen_test_selected"}},
        {"MenuItemOpen_info",
         {"MenuItemOpen_info_all", "MenuItemOpen_info_displayed", "MenuItemOpen_info_selected"}},
        {"MenuItemOpen_list",
         {"MenuItemOpen_list_all", "MenuItemOpen_list_displayed", "MenuItemOpen_list_selected"}},
        {"mextto",
         {"MenuItemExtAllTo", "mextto_Last", "mextto_here", "mexttobook", "mexttofs",
          "mexttohistory"}},
        {"mexttohistory",
         {"-",        "mexttos0", "mexttos1", "mexttos2", "mexttos3", "mexttos4", "mexttos5",
          "mexttos6", "mexttos7", "mexttos8", "-",        "mexttoc0", "mexttoc1", "mexttoc2",
          "mexttoc3", "mexttoc4", "mexttoc5", "mexttoc6", "mexttoc7", "mexttoc8"}},
        {"mexttofs",
         {"-", "mextto_home", "mextto_desktop", "mextto_downloads", "mextto_documents",
          "mextto_music", "mextto_pictures", "mextto_videos", "mextto_dropbox",
          "mextto_googledrive", "mextto_onedrive", "mextto_shp", "mextto_y", "mextto_pubhome",
          "mextto_pubdoc"}},
        {"mhiddennav",
         {"ctrl0", "ctrl1", "ctrl2", "ctrl3", "ctrl4", "ctrl5", "ctrl6", "ctrl7", "ctrl8", "ctrl9",
          "ctrlaltD", "ctrlaltE", "shiftctrlaltD", "shiftctrlaltE", "shiftctrlaltN",
          "shiftctrlaltS"}},
        {"mNav",
         {"MenuItemOpen_addtobookmarks", "MenuItemOpen_organizebookmarks", "MenuItemContextRefresh",
          "MenuItemOpen_up", "MenuItemOpen_path", "MenuItemOpen_archive", "MenuItemOpen_search",
          "po_copypath", "MenuItemCopypathsMenu", "MenuItemInfomenu", "MenuItemOpen_saveas",
          "MenuItemOpen_jump", "pmflatarchives", "po_flat", "mtab", "MenuItemOrganizeMbar",
          "MenuItemOrganizeToolbar", "MenuItemOrganizeNavbar", "MenuItemOrganizeStatusbar"}},
        {"MenuItemOpen_saveas",
         {"MenuItemOpen_saveascsv", "MenuItemOpen_saveascsvl", "MenuItemOpen_saveastsv",
          "MenuItemOpen_saveastxt"}},
        {"po_sortby",
         {"po_browsercname", "po_browserctype", "po_browsercsize", "po_browsercpacked",
          "po_browsercdate", "po_browserccreated", "po_browsercaccessed", "po_browsercmethod",
          "po_browserccomment", "po_browsercatt", "po_browserccrc"}},
        {"po_open",
         {"MenuItemOpen_run", "owapps", "po_open_tessaro", "po_open_associated", "po_open_custom"}},
        {"MenuItemOpen_preview", {"powRun", "powapps"}},
        {"po_fm",
         {"po_newfolder",
          "po_dedup",
          "-MenuItem26",
          "po_rename",
          "po_renmenu",
          "-Separator37",
          "po_recycle",
          "po_delete",
          "po_securedelete",
          "po_zerofile",
          "-MenuItem16",
          "po_zerofree",
          "po_securedeletefree",
          "mexploretrash",
          "-Separator52",
          "po_savecopy",
          "po_copyto",
          "po_moveto",
          "po_copy",
          "po_cut",
          "po_paste",
          "po_clip",
          "po_systemtools",
          "po_linsystemtools",
          "po_im",
          "MenuItemForceThumbnails",
          "MenuItemViewImage",
          "MenuItemOpen_commandprompt",
          "MenuItemOpen_powershell"}},
        {"po_renmenu",
         {"po_rename_lowercase",
          "po_rename_uppercase",
          "po_rename_timestamp",
          "po_rename_appenddir",
          "po_rename_prependdir",
          "-MenuItem119",
          "po_rename_123",
          "po_rename_add",
          "po_rename_delete",
          "po_rename_replace",
          "po_rename_replace_case",
          "po_rename_ext",
          "po_rename_cutlen",
          "po_rename_ascii",
          "-po_rename_separator",
          "-Separator2",
          "po_rename_filesonly",
          "-Separator3",
          "-MenuItem7",
          "-MenuItem56"}},
        {"po_systemtools",
         {"po_diskclean", "po_defrag", "po_manage", "po_removeunits", "po_cpl", "po_computer",
          "po_taskman", "po_task", "po_alltasks", "po_sysmore", "po_sysinfo", "po_envstr"}},
        {"po_linsystemtools", {"po_dispenvstrlin"}},
        {"po_im",
         {"po_im_rl", "po_im_rr", "po_im_crop", "po_im_modify", "po_im_1024", "po_im_hd",
          "po_im_wuxga", "po_im_4ktv", "po_im_4kcinema", "po_im_50", "po_im_75", "po_im_200",
          "po_im_BMP", "po_im_JPEG", "po_im_JPEG75", "po_im_JPEG50", "po_im_PNG", "po_im_TIFF"}},
        {"po_filetools",
         {"po_checkmotw", "po_motwfull", "-MenuItem145", "po_split", "po_join", "po_compare",
          "po_analyze", "po_check", "po_cksum", "po_md5sum", "po_sha1sum", "po_sha256sum",
          "po_b2sum", "po_s256g", "po_s256j", "po_s256v", "po_hexp", "po_textp"}},
    };
    return layout;
}

// A row stands for names numbered from 1: {"mexttoh", 8} covers mexttoh1 to mexttoh8, and the four
// rows together cover 23 + 8 + 8 + 8 = 47 names. The items mexttos0 and mexttoc0 of the
// mexttohistory submenu fall outside these ranges. A bare prefix test cannot recognise a member,
// since mexttohistory begins with mexttoh and mexttobook with mexttob; the rest of the name has to
// be a number within the count.
const std::vector<CaptionDestinationFamily>& ExtractToCaptionFamilies() {
    static const std::vector<CaptionDestinationFamily> families = {
        {"mexttob", 23}, {"mexttoh", 8}, {"mexttos", 8}, {"mexttoc", 8}};
    return families;
}

// The sixteen rows with keys come first and repeat the items of mhiddennav in the same order, so a
// new hidden key needs a line in both tables. The columns depend on each other: bookmark is
// nonzero only in FolderBookmark rows, Beside rows use "*here", "*new" or "*smart", and the other
// fixed folders use "*neutral". Only the three pmexthere rows are limited to the selected items.
// For example, ctrl3 extracts everything to the folder of bookmark 3 in "*neutral" mode, just as
// pmqe3fav does without a key.
const std::vector<ExtractCommand>& ExtractCommands() {
    using D = ExtractDestination;
    static const std::vector<ExtractCommand> commands = {
        {"ctrl0", "Ctrl+0", D::LastSuccessful, 0, "*neutral", "all"},
        {"ctrl1", "Ctrl+1", D::FolderBookmark, 1, "*neutral", "all"},
        {"ctrl2", "Ctrl+2", D::FolderBookmark, 2, "*neutral", "all"},
        {"ctrl3", "Ctrl+3", D::FolderBookmark, 3, "*neutral", "all"},
        {"ctrl4", "Ctrl+4", D::FolderBookmark, 4, "*neutral", "all"},
        {"ctrl5", "Ctrl+5", D::FolderBookmark, 5, "*neutral", "all"},
        {"ctrl6", "Ctrl+6", D::FolderBookmark, 6, "*neutral", "all"},
        {"ctrl7", "Ctrl+7", D::FolderBookmark, 7, "*neutral", "all"},
        {"ctrl8", "Ctrl+8", D::FolderBookmark, 8, "*neutral", "all"},
        {"ctrl9", "Ctrl+9", D::FolderBookmark, 9, "*neutral", "all"},
        {"ctrlaltD", "Ctrl+Alt+D", D::Desktop, 0, "*neutral", "all"},
        {"ctrlaltE", "Ctrl+Alt+E", D::Chosen, 0, "", "all"},
        {"shiftctrlaltD", "Shift+Ctrl+Alt+D", D::Documents, 0, "*neutral", "all"},
        {"shiftctrlaltE", "Shift+Ctrl+Alt+E", D::Beside, 0, "*here", "all"},
        {"shiftctrlaltN", "Shift+Ctrl+Alt+N", D::Beside, 0, "*new", "all"},
        {"shiftctrlaltS", "Shift+Ctrl+Alt+S", D::Beside, 0, "*smart", "all"},
        {"pmqehere", "", D::Beside, 0, "*here", "all"},
        {"pmqeto", "", D::Chosen, 0, "", "all"},
        {"pmqedesk", "", D::Desktop, 0, "*neutral", "all"},
        {"pmqedocuments", "", D::Documents, 0, "*neutral", "all"},
        {"pmqelast", "", D::LastSuccessful, 0, "*neutral", "all"},
        {"pmqe1fav", "", D::FolderBookmark, 1, "*neutral", "all"},
        {"pmqe2fav", "", D::FolderBookmark, 2, "*neutral", "all"},
        {"pmqe3fav", "", D::FolderBookmark, 3, "*neutral", "all"},
        {"pmqedefault", "", D::DefaultFolder, 0, "*neutral", "all"},
        {"pmextherehere", "", D::Beside, 0, "*here", "selected"},
        {"pmextheresmart", "", D::Beside, 0, "*smart", "selected"},
        {"pmextherenew", "", D::Beside, 0, "*new", "selected"},
        {"pmextto", "", D::Chosen, 0, "", "all"},
        {"pmextdesk", "", D::Desktop, 0, "*neutral", "all"},
        {"pmextdoc", "", D::Documents, 0, "*neutral", "all"},
    };
    return commands;
}

// Only 1 counts as on; every other value turns into 1. Two calls therefore do not bring back a
// third action: 2 becomes 1 and then 0, so a caller that needs the earlier action must keep it.
uint8_t ToggledNoPathsAction(uint8_t action) {
    return action == 1 ? 0 : 1;
}

// Judges by the name alone and never opens the file. An empty path, or a name without a dot, gives
// false.
bool RefusesEditedFiles(std::string_view archivePath) {
    // Cutting the folders off first keeps a dot in a folder name out of the test: "old.arc/readme"
    // leaves "readme", which has no extension. Only '/' is taken as a separator.
    const size_t slash = archivePath.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? archivePath : archivePath.substr(slash + 1);
    // The last dot counts, so "data.arc.zip" is judged as ".zip" and "data.zip.arc" as ".arc". A
    // name that is nothing but ".arc" is treated as an extension too.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    // The view cannot be written through, so the upper-casing works on a copy.
    std::string extension(name.substr(dot));
    // toupper is undefined for negative values other than EOF, and bytes of a UTF-8 name can be
    // negative where char is signed; the cast keeps them in range.
    for (char& c : extension)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // The dot is still part of the text and the whole of it must match, so "x.Arc" gives true
    // while "x.arcs" gives false.
    return extension == ".ARC" || extension == ".WRC";
}
