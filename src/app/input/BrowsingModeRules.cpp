/*
 * Works out, for the backend and view being shown, which menu items and toolbar buttons are shown,
 * enabled, captioned and hinted. Nothing here touches a widget: the mode functions return lists of
 * changes for a caller to apply. One list can name the same control several times, since the
 * functions set a broad default first and correct it with later entries. A list therefore has to
 * be applied front to back, with the last change to a control winning. Apart from one constant
 * table, no state is kept between calls.
 */
#include "app/input/BrowsingModeRules.h"

#include "listing/BackendChoice.h"

#include <initializer_list>
#include <utility>

namespace {

using Names = std::initializer_list<const char*>;

// The defaults serve the operations that carry no text. A Hint built without a number gets text 0,
// which is how BrowserModeChanges resets the add button before a mode gives it a hint of its own.
ControlChange Change(std::string name, ControlOp op, int text = 0, std::string suffix = "") {
    return ControlChange{std::move(name), op, text, std::move(suffix)};
}

// Emits one entry per name, in the order given, all with the same operation and no text. Captions
// and numbered hints go through Change instead.
void Add(ControlChanges& out, ControlOp op, Names names) {
    for (const char* name : names)
        out.push_back(Change(name, op));
}

// The two lists must be different objects, because inserting a vector's own range into itself is
// not allowed.
void Append(ControlChanges& out, const ControlChanges& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Items that only make sense on files: renaming, new folder, deleting, copying.
constexpr Names kRenameItems = {"po_newfolder",
                                "MenuItem26",
                                "po_renmenu",
                                "po_rename",
                                "pmr_ren",
                                "po_rename_lowercase",
                                "po_rename_uppercase",
                                "po_rename_timestamp",
                                "po_rename_appenddir",
                                "po_rename_prependdir",
                                "po_rename_123",
                                "po_rename_add",
                                "po_rename_delete",
                                "po_rename_replace",
                                "po_rename_replace_case",
                                "po_rename_ext",
                                "po_rename_cutlen",
                                "po_rename_ascii",
                                "po_rename_separator",
                                "MenuItem119",
                                "Separator2",
                                "Separator3",
                                "po_rename_filesonly",
                                "pmr_files",
                                "MenuItem7",
                                "MenuItem56"};
// For archives this group is hidden as a whole, but FileOnlyMenuChanges brings po_moveto back for
// UN7Z with an entry after the group.
constexpr Names kDeleteAndCopyToItems = {
    "po_recycle",  "Separator37",         "po_delete",  "po_securedelete", "po_zerofile",
    "po_zerofree", "po_securedeletefree", "MenuItem16", "po_copyto",       "po_moveto"};
constexpr Names kClipboardItems = {"po_copy", "po_cut", "po_paste"};

// The file tools of a folder listing.
constexpr Names kFileToolItems = {"MenuItem145",   "po_more",
                                  "po_pdup",       "po_checksum",
                                  "po_dedup",      "po_analyzefolders",
                                  "pmfilebrowser", "pmpanalyzefolders",
                                  "pmpdup",        "pmcheck",
                                  "pmbatchtest",   "Separator17",
                                  "po_im",         "MenuItemForceThumbnails"};

// Preview, file tools without split and join, and the image viewer.
void PreviewSet(ControlChanges& out) {
    Add(out, ControlOp::Show, {"MenuItemOpen_preview", "po_filetools"});
    // BrowserModeChanges has already hidden these two. Repeating it keeps the set right even if an
    // earlier entry showed them.
    Add(out, ControlOp::Hide, {"po_split", "po_join"});
    Add(out, ControlOp::Show, {"MenuItemViewImage"});
}

void FileBrowserContextMenus(ControlChanges& out, const BrowsingMode& mode) {
    Add(out, ControlOp::Show,
        {"po_open", "po_windowopen", "po_exthere", "po_addsep", "po_split", "po_join"});
    // The computer view takes back the split and join entries shown just above, so the hides have
    // to come after them. It also leaves kFileToolItems out, which keeps those items hidden by the
    // defaults of BrowserModeChanges.
    if (mode.computerView) {
        Add(out, ControlOp::Hide, {"po_filetools", "po_split", "po_join"});
        Add(out, ControlOp::Show, {"po_list"});
        Append(out, FileOnlyMenuChanges(false, mode.backendKey));
    } else {
        Add(out, ControlOp::Show,
            {"po_test", "po_info", "po_list", "po_filetools", "po_split", "po_join"});
        Add(out, ControlOp::Show, kFileToolItems);
        // Undoes the hiding that BrowserModeChanges queued earlier through the same function with
        // false.
        Append(out, FileOnlyMenuChanges(true, mode.backendKey));
    }
    // The defaults in BrowserModeChanges do not cover this item, so it is hidden here to undo what
    // ArchiveContextMenus shows for an archive.
    Add(out, ControlOp::Hide, {"MenuItemOpen_ExtractHere"});
    Add(out, ControlOp::Enable, {"pmmorefun_details", "pmmorefun_list", "pmmorefun_info"});
    Add(out, ControlOp::Hide, {"pmmorerr", "po_rr"});
    if (mode.rarRecovery) Add(out, ControlOp::Show, {"pmmorerecover", "po_recover"});
}

void ArchiveContextMenus(ControlChanges& out, const BrowsingMode& mode) {
    Add(out, ControlOp::Show,
        {"MenuItemOpen_ExtractHere", "MenuItemOpen_test", "MenuItemOpen_list",
         "MenuItemOpen_preview", "po_filetools"});
    Add(out, ControlOp::Hide, {"po_split", "po_join"});
    Add(out, ControlOp::Show, {"MenuItemViewImage", "po_windowopen"});
    Add(out, mode.extractAndOpenWith ? ControlOp::Show : ControlOp::Hide,
        {"MenuItemOpen_extandopenwith"});
    // Shown for both archive backends at first; BrowserModeChanges hides these four again for
    // UNARC after this function returns.
    Add(out, ControlOp::Show,
        {"MenuItem120", "mForceSyncedits", "mForceSynceditsClear", "mForceClear"});
    Add(out, ControlOp::Enable, {"pmmorefun_details", "pmmorefun_list", "pmmorefun_info"});
    // Hidden first, then shown again when both flags are set. With rarRecovery on but another kind
    // of archive open, the hide stands.
    Add(out, ControlOp::Hide, {"pmmorerr", "pmmorerecover", "po_rr", "po_recover"});
    if (mode.rarRecovery && mode.rarArchive)
        Add(out, ControlOp::Show, {"pmmorerr", "pmmorerecover", "po_rr", "po_recover"});
}

// Modes that skip this call keep the add button and po_addtoarchive disabled, with hint text 0, as
// the defaults leave them.
void AddButtonHint(ControlChanges& out, int text) {
    Add(out, ControlOp::Enable, {"ButtonUn7zaAdd", "po_addtoarchive"});
    out.push_back(Change("ButtonUn7zaAdd", ControlOp::Hint, text));
}

} // namespace

// Queues the defaults first, mostly hiding and disabling, then adds what the backend allows. A key
// that matches no branch gets the defaults alone. New items that one mode turns on need a default
// up here too, or they stay on when the mode changes.
ControlChanges BrowserModeChanges(const BrowsingMode& mode) {
    ControlChanges out;
    Add(out, ControlOp::Enable, {"ButtonUn7zaTo"});
    Append(out, ScopeMenuChanges(false));
    Add(out, ControlOp::Disable, {"ButtonUn7zaTest", "ButtonDelete", "ButtonUn7zaAdd"});
    out.push_back(Change("ButtonUn7zaAdd", ControlOp::Hint));
    Add(out, ControlOp::Disable, {"po_addtoarchive"});
    Add(out, ControlOp::Hide,
        {"po_exthere", "po_addsep", "po_test", "po_info", "po_list", "po_open", "po_windowopen"});
    // For UN7Z this call does more than hide: it shows the rename items and po_moveto. The UN7Z
    // branch below does not repeat them, so it depends on this line.
    Append(out, FileOnlyMenuChanges(false, mode.backendKey));
    Add(out, ControlOp::Hide, kFileToolItems);
    Add(out, ControlOp::Hide,
        {"MenuItemOpen_preview", "po_filetools", "po_split", "po_join", "MenuItemViewImage",
         "MenuItemOpen_test", "MenuItemOpen_info", "MenuItemOpen_list", "MenuItem120",
         "mForceSyncedits", "mForceSynceditsClear", "mForceClear", "MenuItemOpen_extandopenwith"});
    // Enabled again by the two context menu helpers, so they stay disabled for UNZPAQ, the stream
    // tools, UNQUAD and UNKIV.
    Add(out, ControlOp::Disable, {"pmmorefun_details", "pmmorefun_list", "pmmorefun_info"});
    Add(out, ControlOp::Hide, {"po_details"});

    const std::string& key = mode.backendKey;
    if (key == "FILEBROWSER") {
        Add(out, ControlOp::Enable, {"ButtonUn7zaTest", "ButtonDelete"});
        AddButtonHint(out, 796);
        FileBrowserContextMenus(out, mode);
        Add(out, ControlOp::Show, {"MenuItemViewImage", "po_details"});
    } else if (key == "UN7Z" || key == "UNARC") {
        Add(out, ControlOp::Enable, {"ButtonUn7zaTest", "ButtonDelete"});
        AddButtonHint(out, 797);
        ArchiveContextMenus(out, mode);
        // Has to follow ArchiveContextMenus, which has just shown the four items that UNARC hides
        // here. MenuItemOpen_info stays hidden for UNARC by the defaults.
        if (key == "UN7Z")
            Add(out, ControlOp::Show, {"MenuItemOpen_info", "po_details"});
        else
            Add(out, ControlOp::Hide,
                {"mForceSyncedits", "mForceSynceditsClear", "mForceClear", "MenuItem120"});
    } else if (key == "UNZPAQ") {
        Add(out, ControlOp::Enable, {"ButtonUn7zaTest"});
        AddButtonHint(out, 797);
        PreviewSet(out);
    } else if (listing::IsStreamToolKey(key)) {
        // Testing and preview are offered, but without AddButtonHint the add button stays
        // disabled.
        Add(out, ControlOp::Enable, {"ButtonUn7zaTest"});
        PreviewSet(out);
    } else if (key == "UNQUAD") {
        // The test button is left disabled here, unlike in the branches around it.
        PreviewSet(out);
    } else if (key == "UNKIV") {
        Add(out, ControlOp::Enable, {"ButtonUn7zaTest"});
    }
    return out;
}

// UN7Z is the exception to visible being false. With false and "UN7Z", the 26 rename items are
// shown, the ten delete and copy items hidden, po_moveto shown again and the three clipboard items
// hidden.
ControlChanges FileOnlyMenuChanges(bool visible, std::string_view backendKey) {
    ControlChanges out;
    const bool renamable = visible || backendKey == "UN7Z";
    Add(out, renamable ? ControlOp::Show : ControlOp::Hide, kRenameItems);
    Add(out, visible ? ControlOp::Show : ControlOp::Hide, kDeleteAndCopyToItems);
    // Must stay after the group above, which has just hidden po_moveto when visible is false.
    if (backendKey == "UN7Z") Add(out, ControlOp::Show, {"po_moveto"});
    Add(out, visible ? ControlOp::Show : ControlOp::Hide, kClipboardItems);
    return out;
}

ControlChanges ScopeMenuChanges(bool enabled) {
    ControlChanges out;
    Add(out, enabled ? ControlOp::Enable : ControlOp::Disable,
        {"pmextcontextdisplayed", "pmextcontextselected", "pmqedisplayed", "pmqeselected",
         "pmtestcontextdisplayed", "pmtestcontextselected"});
    return out;
}

// The counterpart of ArchiveDeleteItemChanges: it puts back the file caption of po_delete and
// hides the two items shown for archives. The visibility of po_delete itself is left as it was.
ControlChanges FileSystemModeChanges() {
    ControlChanges out = ScopeMenuChanges(false);
    out.push_back(Change("po_delete", ControlOp::Caption, 1139, " (Shift+Del)"));
    Add(out, ControlOp::Hide, {"pmdelfromarchive", "Separator52"});
    return out;
}

// For an archive, BrowserModeChanges hides po_delete, so these changes have to be applied after
// that list for the item to be seen.
ControlChanges ArchiveDeleteItemChanges() {
    ControlChanges out;
    for (const char* name : {"po_delete", "pmdelfromarchive"}) {
        out.push_back(Change(name, ControlOp::Caption, 708, " (Del)"));
        out.push_back(Change(name, ControlOp::Show));
    }
    out.push_back(Change("Separator52", ControlOp::Show));
    return out;
}

// Shows the four recovery items without looking at the rarRecovery or rarArchive flags.
// ArchiveContextMenus may hide the same items, so this list too has to come after the one from
// BrowserModeChanges.
ControlChanges ArcArchiveItemChanges() {
    ControlChanges out = ArchiveDeleteItemChanges();
    Add(out, ControlOp::Show, {"pmmorerr", "pmmorerecover", "po_rr", "po_recover"});
    return out;
}

ControlChanges ToolbarCaptionChanges(const BrowsingMode& mode) {
    ControlChanges out;
    const std::string& key = mode.backendKey;
    const bool files = key == "FILEBROWSER";
    // Under other presets the caption of ButtonDelete is not touched.
    if (mode.toolbarPreset == 1)
        out.push_back(Change("ButtonDelete", ControlOp::Caption, files ? 1178 : 708));
    const Names kFileButtons = {"ButtonCut", "ButtonCopy", "ButtonPaste",  "Buttoncmto",
                                "ButtonNF",  "ButtonDup",  "ButtonRename", "Buttonfmactions1"};
    Add(out, files ? ControlOp::Enable : ControlOp::Disable, kFileButtons);
    out.push_back(Change("ButtonOpenWith", ControlOp::Caption, files ? 1096 : 1136));
    Add(out, files ? ControlOp::Enable : ControlOp::Disable,
        {"ButtonOpenWith", "Buttonopenactions"});
    // Takes back part of the disabling above. For UN7Z, cut, copy, paste, Buttoncmto and ButtonDup
    // stay disabled, while rename, Buttonfmactions1 and ButtonNF end up enabled.
    if (key == "UN7Z")
        Add(out, ControlOp::Enable, {"ButtonRename", "Buttonfmactions1", "ButtonNF"});
    if (key == "UN7Z" || key == "UNARC")
        Add(out, ControlOp::Enable, {"ButtonOpenWith", "Buttonopenactions"});
    if (mode.toolbarPreset == 3) {
        Add(out, files ? ControlOp::Enable : ControlOp::Disable,
            {"ButtonDup1", "ButtonRename1", "ButtonImgResize", "ButtonImgCrop", "ButtonImgR",
             "ButtonImgRes", "ButtonImgRL", "ButtonImgRR"});
        if (key == "UN7Z") Add(out, ControlOp::Enable, {"ButtonRename1"});
    }
    return out;
}

// Runs in layers: common defaults, then the backend, then the cuts for kind 2, and last the
// captions, which depend on what the earlier layers left visible.
ControlChanges FileActionsMenuChanges(std::string_view backendKey, int kind) {
    ControlChanges out;
    Add(out, ControlOp::Show,
        {"MenuItem14", "pmbookmarks", "pmorganizebookmarks", "pmcommand", "pmpowershell",
         "pmexplore"});
    Add(out, ControlOp::Hide, {"MenuItem79", "pmzerofree", "pmsecuredeletefree"});
    Add(out, ControlOp::Show, {"MenuItem91", "MenuItem75"});
    Add(out, ControlOp::Hide, {"pmcut"});
    Add(out, ControlOp::Show, {"pmpdup", "pmcheck", "pmbatchtest", "pmws"});
    Add(out, ControlOp::Hide, {"pmdeletefromarchive"});
    Add(out, ControlOp::Show, {"pmrecycle", "pmquickdelete", "pmzerofile", "pmsecuredelete"});

    // Follows the final visibility of pmdeletefromarchive. Any layer that shows or hides that item
    // must update this flag, or the captions at the end name the wrong shortcuts.
    bool fromArchiveShown = false;
    if (backendKey == "FILEBROWSER") {
        Add(out, ControlOp::Show, {"pmcpyto", "pmmvto", "pmnewfolder", "pmrename", "MenuItem14"});
    } else {
        Add(out, ControlOp::Hide,
            {"pmpdup", "pmcheck", "pmbatchtest", "pmcpyto", "pmmvto", "pmnewfolder", "pmrename",
             "MenuItem14"});
        Add(out, ControlOp::Show, {"pmdeletefromarchive"});
        fromArchiveShown = true;
        if (backendKey == "UN7Z") Add(out, ControlOp::Show, {"pmmvto", "pmnewfolder", "pmrename"});
    }
    bool recycleShown = true;
    // Comes after the backend layer so that its hides win. pmcpyto and pmmvto are not in the list,
    // so they keep what the backend gave them.
    if (kind == 2) {
        Add(out, ControlOp::Hide,
            {"pmdeletefromarchive",
             "pmrecycle",
             "pmquickdelete",
             "pmzerofile",
             "pmsecuredelete",
             "pmnewfolder",
             "pmbookmarks",
             "pmorganizebookmarks",
             "pmcommand",
             "pmpowershell",
             "pmexplore",
             "MenuItem14",
             "pmpdup",
             "pmcheck",
             "pmbatchtest",
             "pmws",
             "MenuItem91",
             "MenuItem75",
             "pmrename",
             "pmproperties",
             "pmfilebrowser",
             "pmpanalyzefolders",
             "Separator17"});
        fromArchiveShown = false;
        recycleShown = false;
    }
    // While pmdeletefromarchive is shown, the other delete items carry no shortcut. Both branches
    // write all four captions, so a suffix from an earlier mode cannot linger. For FILEBROWSER
    // with kind 0, pmrecycle gets " (Del)" and pmquickdelete " (Shift+Del)"; with kind 2,
    // pmquickdelete gets both.
    if (!fromArchiveShown) {
        out.push_back(Change("pmrecycle", ControlOp::Caption, 530, " (Del)"));
        out.push_back(Change("pmquickdelete", ControlOp::Caption, 1139,
                             recycleShown ? " (Shift+Del)" : " (Del) / (Shift+Del)"));
        out.push_back(Change("pmzerofile", ControlOp::Caption, 448, " (Alt+Del)"));
        out.push_back(Change("pmsecuredelete", ControlOp::Caption, 1178, " (Ctrl+Del)"));
    } else {
        out.push_back(Change("pmrecycle", ControlOp::Caption, 530));
        out.push_back(Change("pmquickdelete", ControlOp::Caption, 1139));
        out.push_back(Change("pmzerofile", ControlOp::Caption, 448));
        out.push_back(Change("pmsecuredelete", ControlOp::Caption, 1178));
    }
    return out;
}

// Pairs each image with the button it goes with. Just the duplicate button depends on the preset:
// 2 gives ButtonDup, and every other value, 1 and 3 included, gives ButtonDup1.
std::vector<std::pair<std::string, std::string>> CompactButtonFollowers(int toolbarPreset) {
    return {{"ImageFlatadd", "ButtonUn7zaAdd"},
            {"ImageFlatconvert", "ButtonUn7zaConvert"},
            {"ImageFlatext", "ButtonUn7zaTo"},
            {"ImageFlatdup", toolbarPreset == 2 ? "ButtonDup" : "ButtonDup1"},
            {"ImageFlatfolder", "ButtonNF"},
            {"ImageFlatren", "ButtonRename"},
            {"ImageFlattransform", "ButtonImgRes"},
            {"ImageFlatcrop", "ButtonImgCrop"}};
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& ItemsWithoutRoutine() {
    static const std::vector<std::string> items = {"mdefarcset", "mdefextset",
                                                   "pmdeletefromarchive"};
    return items;
}

// Compares whole names, case included: "pmdeletefromarchive" is found, while the similar
// "pmdelfromarchive" is not.
bool HasNoRoutine(std::string_view name) {
    for (const std::string& item : ItemsWithoutRoutine())
        if (item == name) return true;
    return false;
}
