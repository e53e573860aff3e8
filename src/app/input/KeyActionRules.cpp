/*
 * Holds the key bindings of the main window as data, together with small functions that compute
 * what a key should do next. The functions keep no state: the caller passes in the current
 * setting, sort key or window measurements and applies the result itself. Where a function returns
 * an optional, an empty result tells the caller to leave things as they are or to refuse the
 * input. The action names of the table are also the lookup keys for the handlers and for the
 * archive formats, so a name has to be spelled the same everywhere.
 */
#include "app/input/KeyActionRules.h"

#include <array>
#include <map>

// A row is name, key, items and, where present, ownCommand. Items in the third place are made to
// trigger the action, so a menu item whose own command is triggered by the action's handler must
// stand in the fourth place, as MenuItemToggleNav does for alt4; otherwise the two would trigger
// each other without end. The order of the rows does not affect which key runs which action.
const std::vector<KeyAction>& KeyActionTable() {
    static const std::vector<KeyAction> table = {
        {"F1", "F1", {"mTutorial"}},
        {"altF1", "Alt+F1", {"mkivhelpoffline"}},
        {"ctrlF1", "Ctrl+F1", {"mKivFAQ"}},
        {"shiftF1", "Shift+F1", {"mKivSupport"}},
        {"f3search", "F3", {"mf3"}},
        {"ctrlF3", "Ctrl+F3", {}},
        {"shiftF3", "Shift+F3", {}},
        {"altF3", "Alt+F3", {"munsearch", "pmquicksd"}, {"MenuItemOpen_search"}},
        {"shiftctrlF3", "Shift+Ctrl+F3", {}, {"mwebsearch"}},
        {"f4menu", "F4", {}},
        {"ctrlF4", "Ctrl+F4", {"MenuItemopendesktop"}},
        {"shiftaltF4", "Shift+Alt+F4", {"menuitemopendownloads"}},
        {"shiftcrtlF4", "Shift+Ctrl+F4", {"MenuItemOpen_root"}},
        {"shiftctrlaltF4", "Shift+Ctrl+Alt+F4", {"menuitemopendocuments"}},
        {"shiftF4", "Shift+F4", {"menuitemopenhome"}},
        {"f5refresh",
         "F5",
         {"mRefresh", "MenuItemRefresh", "MenuItemContextRefresh", "pmhrefresh"}},
        {"ctrlF5", "Ctrl+F5", {"mextract"}},
        {"shiftF5", "Shift+F5", {"mKIV"}},
        {"altF5", "Alt+F5", {"munkivextract"}},
        {"f6flat", "F6", {"po_flat", "pmflat"}, {"mFlat"}},
        {"f8openbook1", "F8", {}},
        {"ctrlF8", "Ctrl+F8", {}},
        {"shiftF8", "Shift+F8", {}},
        {"f9pwprompt", "F9", {"msetpw", "menupw"}},
        {"ctrlF9", "Ctrl+F9", {}, {"mkeyfile"}},
        {"shiftctrlF9", "Shift+Ctrl+F9", {}, {"madvfilters"}},
        {"shiftF9", "Shift+F9", {}, {"mpm"}},
        {"altF10", "Alt+F10", {"mAdmin"}},
        {"ctrlF10", "Ctrl+F10", {"mUser"}},
        {"f11fullscreen", "F11", {"mfullscreen"}},
        {"shiftctrlF11", "Shift+Ctrl+F11", {}, {"mimmersive"}},
        {"F12", "F12", {"owfunctions"}, {"pmfun0"}},
        {"ctrlF12", "Ctrl+F12", {"pmapprun", "owrun", "powRun"}, {"MenuItemOpen_run"}},
        {"shiftF12", "Shift+F12", {"pmappapps", "owapps", "owcustomapps", "powapps"}},
        {"altUP", "Alt+Up", {"mf4up"}},
        {"altRIGHT", "Alt+Right", {}},
        {"altLEFT", "Alt+Left", {}, {"mback"}},
        {"ctrldot", "Ctrl+.", {"mshowhidden"}},
        {"ctrlA", "Ctrl+A", {}, {"mSelectAll", "po_selectall"}},
        {"ctrlaltA", "Ctrl+Alt+A", {"mautoadjust", "org_autoadjust"}},
        {"ctrlB", "Ctrl+B", {}},
        {"ctrlD", "Ctrl+D", {}},
        {"ctrlF", "Ctrl+F", {}},
        {"ctrlH", "Ctrl+H", {}},
        {"ctrlaltH", "Ctrl+Alt+H", {}},
        {"ctrlN", "Ctrl+N", {"mtogglenew"}},
        {"ctrlW", "Ctrl+W", {}, {"mQuit"}},
        {"alt0", "Alt+0", {}},
        {"alt1", "Alt+1", {"mshowmenu", "MenuItemOrganizeMbar", "pmshowmenu"}},
        {"alt2", "Alt+2", {}},
        {"alt4", "Alt+4", {}, {"MenuItemToggleNav"}},
        {"alt5", "Alt+5", {"mbrowsersort"}},
        {"alt6", "Alt+6", {}},
        {"alt7", "Alt+7", {}},
        {"alt8", "Alt+8", {}, {"MenuItemToggleStatus"}},
        {"ctrlalt0", "Ctrl+Alt+0", {"mbrowsercname", "po_browsercname"}},
        {"ctrlalt1", "Ctrl+Alt+1", {"mbrowserctype", "po_browserctype"}},
        {"ctrlalt2", "Ctrl+Alt+2", {"mbrowsercsize", "po_browsercsize"}},
        {"ctrlalt3", "Ctrl+Alt+3", {"mbrowsercpacked", "po_browsercpacked"}},
        {"ctrlalt4", "Ctrl+Alt+4", {"mbrowsercdate", "po_browsercdate"}},
        {"ctrlalt5", "Ctrl+Alt+5", {"mbrowserccreated", "po_browserccreated"}},
        {"ctrlalt6", "Ctrl+Alt+6", {"mbrowsercaccessed", "po_browsercaccessed"}},
        {"ctrlalt7", "Ctrl+Alt+7", {"mbrowsercmethod", "po_browsercmethod"}},
        {"ctrlalt8", "Ctrl+Alt+8", {"mbrowsercatt", "po_browsercatt"}},
        {"ctrlalt9", "Ctrl+Alt+9", {"mbrowserccrc", "po_browserccrc"}},
        {"ctrlaltN1", "Ctrl+Alt+Num+1", {"mobl"}},
        {"ctrlaltN2", "Ctrl+Alt+Num+2", {"mob"}},
        {"ctrlaltN3", "Ctrl+Alt+Num+3", {"mobr"}},
        {"ctrlaltN4", "Ctrl+Alt+Num+4", {"mol"}},
        {"ctrlaltN5", "Ctrl+Alt+Num+5", {"modefault"}},
        {"ctrlaltN6", "Ctrl+Alt+Num+6", {"mor"}},
        {"ctrlaltN7", "Ctrl+Alt+Num+7", {"motl"}},
        {"ctrlaltN8", "Ctrl+Alt+Num+8", {"mot"}},
        {"ctrlaltN9", "Ctrl+Alt+Num+9", {"motr"}},
        {"ctrlaltenter", "Ctrl+Alt+Return", {"mextractarchive"}},
        {"shiftctrl7", "Shift+Ctrl+7", {"mgotype7z"}},
        {"shiftctrlB", "Shift+Ctrl+B", {"mgotypebz2"}},
        {"shiftctrlG", "Shift+Ctrl+G", {"mgotypegz"}},
        {"shiftctrlR", "Shift+Ctrl+R", {"mgotypeRAR"}},
        {"shiftctrlS", "Shift+Ctrl+S", {"mgotype7zsfx"}},
        {"shiftctrlT", "Shift+Ctrl+T", {"mgotypetar"}},
        {"shiftctrlX", "Shift+Ctrl+X", {"mgotypexz"}},
        {"shiftctrlZ", "Shift+Ctrl+Z", {"mgotypezip"}},
    };
    return table;
}

// Style 4 gives 5, and 5 gives 6, which wraps to 2. Repeated presses thus run through 2, 3, 4, 5
// and do not come back to 1. A stored value above 5 also lands on 2.
int NextToolbarStyle(int style) {
    const int next = style + 1;
    return next > 5 ? 2 : next;
}

// Preset 2 gives 3, and 3 gives 4, which wraps to 1; a larger stored value ends at 1 as well.
int NextViewPreset(int preset) {
    const int next = preset + 1;
    return next > 3 ? 1 : next;
}

// Zero is a valid size here, so the cycle has seven steps: 5 gives 6, and 6 gives 7, which wraps
// to 0.
int NextIconSize(int size) {
    const int next = size + 1;
    return next > 6 ? 0 : next;
}

// Unlike the cycles above, a value outside 1 to 3 is not pulled into range: 0 or 4 returns
// nothing, so the caller keeps its setting.
std::optional<int> NextToolbarPreset(int preset) {
    if (preset < 1 || preset > 3) return std::nullopt;
    return preset == 3 ? 1 : preset + 1;
}

// The digit is the index into kKeys: 0 gives column 13, 3 gives 15 and 9 gives 11. The range test
// comes before the array access, and a number that is not a digit falls back to column 13.
int SortKeyOfDigit(int digit) {
    static constexpr std::array<int, 10> kKeys = {13, 2, 14, 15, 5, 6, 7, 8, 10, 11};
    return digit >= 0 && digit <= 9 ? kKeys[size_t(digit)] : 13;
}

// Starting from 13, repeated calls give 2, 14, 15, 5, 6, 7, 8, 10 and then 13 again. The entries
// for 1, 3, 4 and 9 lead in from a header click; after a click that left 4, for example, the next
// key is 5. The map has to be searched with find, since a number without an entry must return
// nothing.
std::optional<int> NextSortKey(int last) {
    // Header clicks leave the 1-based column number, sort keys the listing column.
    static const std::map<int, int> kNext = {{1, 2},  {2, 14},  {3, 15}, {4, 5},  {5, 6},
                                             {6, 7},  {7, 8},   {8, 10}, {9, 11}, {10, 13},
                                             {13, 2}, {14, 15}, {15, 5}};
    auto found = kNext.find(last);
    if (found == kNext.end()) return std::nullopt;
    return found->second;
}

// The position is that of the outer frame, while the optional sizes are client sizes. Take a
// screen of 1920 by 1080, a frame of 1026 by 630, a client area of 1024 by 600 and a task bar of
// 40. Then right is 1920 - 1026 = 894 and bottom is 1080 - 630 - 40 = 410.
std::optional<WindowPlacement> PlaceWindow(int keypadDigit, const PlacementInputs& in) {
    const int bottom = in.screenHeight - in.outerHeight - in.taskbarHeight;
    const int right = in.screenWidth - in.outerWidth;
    // Outer minus client size is what the frame adds, so the client may fill the screen less that
    // part. With the numbers above, fullWidth is 1920 - 1026 + 1024 = 1918 and fullHeight is 1080
    // - 630 + 600 - 40 = 1010.
    const int fullWidth = in.screenWidth - in.outerWidth + in.clientWidth;
    const int fullHeight = in.screenHeight - in.outerHeight + in.clientHeight - in.taskbarHeight;
    // The digits lie as on the keypad: 7, 8, 9 are the top, 1, 2, 3 the bottom. Keys 8 and 2
    // stretch the width, 4 and 6 stretch the height, and the corners and 5 keep the size. The
    // braces are filled in the order top, left, width, height.
    switch (keypadDigit) {
    case 7:
        return WindowPlacement{0, 0, std::nullopt, std::nullopt};
    case 8:
        return WindowPlacement{0, 0, fullWidth, std::nullopt};
    case 9:
        return WindowPlacement{0, right, std::nullopt, std::nullopt};
    case 4:
        return WindowPlacement{0, 0, std::nullopt, fullHeight};
    case 5:
        return WindowPlacement{64, 64, std::nullopt, std::nullopt};
    case 6:
        return WindowPlacement{0, right, std::nullopt, fullHeight};
    case 1:
        return WindowPlacement{bottom, 0, std::nullopt, std::nullopt};
    case 2:
        return WindowPlacement{bottom, 0, fullWidth, std::nullopt};
    case 3:
        return WindowPlacement{bottom, right, std::nullopt, std::nullopt};
    default:
        return std::nullopt;
    }
}

// The index is a position in the archive page's format list, so reordering that list means
// changing the numbers here. Two words contain translated text, which the caller passes in: with
// customText "Custom", shiftctrlR gives "Custom/RAR". An unknown action returns nothing.
std::optional<FormatKey> ArchiveFormatOfAction(const std::string& action,
                                               const std::string& customText,
                                               const std::string& selfExtractingText) {
    if (action == "shiftctrl7") return FormatKey{0, "7Z"};
    if (action == "shiftctrlB") return FormatKey{3, "BZip2"};
    if (action == "shiftctrlG") return FormatKey{5, "GZip"};
    if (action == "shiftctrlR") return FormatKey{4, customText + "/RAR"};
    if (action == "shiftctrlS") return FormatKey{8, selfExtractingText + " 7Z"};
    if (action == "shiftctrlT") return FormatKey{11, "TAR"};
    if (action == "shiftctrlX") return FormatKey{14, "XZ"};
    if (action == "shiftctrlZ") return FormatKey{15, "ZIP"};
    return std::nullopt;
}

// The emptiness test has to come first, because front must not be called on an empty string. A
// name such as "-x" is refused, since pkexec could read it as an option. The first element is the
// tool's name, so a caller that starts the tool by its path has to skip it.
std::optional<std::vector<std::string>> RunAsUserArguments(const std::string& userName,
                                                           const std::string& programPath) {
    if (userName.empty() || userName.front() == '-') return std::nullopt;
    return std::vector<std::string>{"pkexec", "--user", userName, programPath};
}
