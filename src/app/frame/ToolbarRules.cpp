/*
 * Holds the tables and small calculations behind the tool bar, the compact buttons, the password
 * indicators and the title tabs. Nothing here touches a widget: the functions take plain numbers
 * and strings and return names, text numbers, sizes or colour roles for the caller to apply. The
 * tables are function statics, built at the first call and returned by reference, so callers may
 * keep that reference. Widgets are known only by name, so a renamed widget must be renamed in each
 * table that lists it.
 */
#include "app/frame/ToolbarRules.h"

ToolbarGroup ToolbarGroupOf(int preset) {
    switch (preset) {
    case 1:
        return {"PanelBarOpen1",
                {"ButtonUn7zaAdd", "ButtonUn7zaTo", "ButtonUn7zaTest", "ButtonPropertiesActions",
                 "ButtonUn7zaConvert", "ButtonExtractActions", "ButtonConvertActions",
                 "ButtonAddActions", "ButtonTestActions", "ButtonDelete"}};
    case 2:
        return {"PanelBarOpen2",
                {"ButtonCopy", "ButtonCut", "ButtonPaste", "Buttoncmto", "ButtonOpenWith",
                 "Buttonopenactions", "ButtonRename", "Buttonfmactions", "Buttonfmactions1",
                 "ButtonDup", "ButtonNF"}};
    case 3:
        return {"PanelBarOpen3",
                {"ButtonImg6", "ButtonDup1", "ButtonImgResize", "ButtonImgCrop", "ButtonImgRL",
                 "ButtonImgRR", "ButtonRename1"}};
    default:
        // Panel name and button list are both empty, so a loop over the buttons does nothing, but
        // the name should be tested before a panel is looked up.
        return {"", {}};
    }
}

const std::vector<ToolbarButtonLook>& ToolbarButtons() {
    // Some buttons exist twice, such as ButtonRename for the file preset and ButtonRename1 for the
    // image preset. Their rows carry the same text and pictures and should be changed together.
    static const std::vector<ToolbarButtonLook> buttons = {
        {"ButtonUn7zaAdd", 790, "32-archive-add.png", "16-archive-add.png", "add"},
        {"ButtonUn7zaTo", 936, "32-archive-extract.png", "16-archive-extract.png", "extract"},
        {"ButtonUn7zaTest", 1224, "32-test.png", "16-test.png", "test"},
        {"ButtonUn7zaConvert", 651, "32-archive-convert.png", "16-archive-convert.png", "convert"},
        {"ButtonDelete", 0, "32-delete-secure.png", "16-stop.png", "delete"},
        {"ButtonProperties", 542, "32-properties.png", "16-properties.png", "info"},
        {"ButtonCut", 888, "32-cut.png", "16-cut.png", ""},
        {"ButtonCopy", 872, "32-copy.png", "16-copy.png", ""},
        {"ButtonPaste", 1118, "32-paste.png", "16-paste.png", ""},
        {"ButtonOpenWith", 0, "32-run-with.png", "16-run-with.png", ""},
        {"ButtonRename", 1152, "32-rename.png", "16-rename.png", ""},
        {"ButtonRename1", 1152, "32-rename.png", "16-rename.png", ""},
        {"ButtonDup", 571, "32-find-duplicates.png", "16-find-duplicates.png", ""},
        {"ButtonDup1", 571, "32-find-duplicates.png", "16-find-duplicates.png", ""},
        {"ButtonNF", 1066, "32-folder.png", "16-folder.png", ""},
        {"ButtonImgResize", 525, "32-picture-modify.png", "16-picture-modify.png", ""},
        {"ButtonImgCrop", 501, "32-picture-crop.png", "16-picture-crop.png", ""},
        {"ButtonImgRL", 522, "32-picture-rl.png", "16-picture-rl.png", ""},
        {"ButtonImgRR", 523, "32-picture-rr.png", "16-picture-rr.png", ""},
    };
    return buttons;
}

const std::vector<const char*>& ToolbarDropDownButtons() {
    // None of these has a row in ToolbarButtons, so code that walks that table for captions and
    // pictures does not reach them.
    static const std::vector<const char*> buttons = {"ButtonPropertiesActions",
                                                     "ButtonExtractActions",
                                                     "ButtonConvertActions",
                                                     "ButtonAddActions",
                                                     "ButtonTestActions",
                                                     "Buttoncmto",
                                                     "Buttonopenactions",
                                                     "Buttonfmactions",
                                                     "Buttonfmactions1",
                                                     "ButtonImg6",
                                                     "ButtonImgR",
                                                     "ButtonImgRes"};
    return buttons;
}

const std::vector<const char*>& HighlightedToolbarButtons() {
    // These are the 12 drop-down buttons and the captioned ones except ButtonProperties, 12 + 18 =
    // 30. The list is written out by hand, so a button added to either of the other tables does
    // not appear here by itself.
    static const std::vector<const char*> buttons = {"ButtonUn7zaTest",
                                                     "ButtonUn7zaAdd",
                                                     "ButtonUn7zaTo",
                                                     "ButtonUn7zaConvert",
                                                     "ButtonPropertiesActions",
                                                     "ButtonExtractActions",
                                                     "ButtonConvertActions",
                                                     "ButtonAddActions",
                                                     "ButtonDelete",
                                                     "ButtonTestActions",
                                                     "ButtonCut",
                                                     "ButtonPaste",
                                                     "ButtonRename",
                                                     "ButtonCopy",
                                                     "Buttoncmto",
                                                     "Buttonfmactions",
                                                     "ButtonOpenWith",
                                                     "Buttonopenactions",
                                                     "ButtonDup",
                                                     "ButtonNF",
                                                     "Buttonfmactions1",
                                                     "ButtonImgRL",
                                                     "ButtonImgResize",
                                                     "ButtonImgRR",
                                                     "ButtonImgCrop",
                                                     "ButtonImg6",
                                                     "ButtonImgR",
                                                     "ButtonImgRes",
                                                     "ButtonDup1",
                                                     "ButtonRename1"};
    return buttons;
}

const std::vector<const char*>& CompactBarButtons() {
    static const std::vector<const char*> buttons = {
        "ImageFlatadd",       "ImageFlatconvert", "ImageFlatext",
        "ImageFlatdup",       "ImageFlatfolder",  "ImageFlatren",
        "ImageFlattransform", "ImageFlatcrop",    "ImageFlattestmore"};
    return buttons;
}

// Sorts the nine compact buttons into shown and hidden. Each name lands in exactly one of the two
// lists, so applying both leaves no button in the state of an earlier preset. For presets 1 to 3
// that is three shown, five hidden, and the shared button added at the end.
CompactBar CompactBarOf(int sizeChoice, int preset) {
    CompactBar bar;
    if (sizeChoice != 4 || preset < 1 || preset > 3) {
        // Nothing is shown here, so the full list, ImageFlattestmore included, is hidden and
        // rightAnchor stays empty.
        bar.hidden = CompactBarButtons();
        return bar;
    }
    switch (preset) {
    case 1:
        bar.shown = {"ImageFlatadd", "ImageFlatconvert", "ImageFlatext"};
        bar.hidden = {"ImageFlatdup", "ImageFlatfolder", "ImageFlatren", "ImageFlattransform",
                      "ImageFlatcrop"};
        bar.rightAnchor = "ImageFlatadd";
        break;
    case 2:
        bar.shown = {"ImageFlatdup", "ImageFlatfolder", "ImageFlatren"};
        bar.hidden = {"ImageFlatadd", "ImageFlatconvert", "ImageFlatext", "ImageFlattransform",
                      "ImageFlatcrop"};
        bar.rightAnchor = "ImageFlatren";
        // Presets 2 and 3 hide the add, convert and extract buttons, so the more menu offers those
        // entries instead.
        bar.moreItemsShown = true;
        break;
    // Only preset 3 gets here, as the test at the top has turned away the numbers outside 1 to 3.
    default:
        bar.shown = {"ImageFlatdup", "ImageFlattransform", "ImageFlatcrop"};
        bar.hidden = {"ImageFlatadd", "ImageFlatconvert", "ImageFlatext", "ImageFlatfolder",
                      "ImageFlatren"};
        bar.rightAnchor = "ImageFlatcrop";
        bar.moreItemsShown = true;
        break;
    }
    bar.shown.push_back("ImageFlattestmore");
    return bar;
}

int PercentOfScale(int uiScalePercent, int percent) {
    // Multiplying before dividing keeps the fraction of the scale: 34 percent of 125 is 4250 / 100
    // = 42, while dividing first would give 34.
    return uiScalePercent * percent / 100;
}

int ToolbarIconSize(int uiScalePercent) {
    // The size is rounded down to a step, so the largest is tested first. Scale 100 gives 40, 150
    // gives 60 and so 48, 200 gives 80. Smaller scales stay at 40 and larger ones at 80.
    const int s = PercentOfScale(uiScalePercent, 40);
    if (s >= 80) return 80;
    if (s >= 64) return 64;
    if (s >= 48) return 48;
    return 40;
}

int LargeToolbarHeight(int uiScalePercent) {
    // Starts from the stepped icon size, not from 40% of the scale: at 150 the height is 48 + 51 =
    // 99.
    return ToolbarIconSize(uiScalePercent) + PercentOfScale(uiScalePercent, 34);
}

int FittedButtonWidth(int captionWidth, int margin, bool bothSides) {
    // The result is never below three margins, so short captions still make a usable button. With
    // margin 10 on one side, a caption of 20 gives 36, while a caption of 5 gives 21 and is raised
    // to 30.
    const int width = captionWidth + (bothSides ? 2 * margin : margin) + 6;
    return 3 * margin > width ? 3 * margin : width;
}

std::string MakerIconPath(const std::string& shareFolder, std::string_view name, int size) {
    // No separator is put after shareFolder, so it must end with one. The name is made a
    // std::string because it is joined with +.
    return shareFolder + "icons/velmor/" + std::string(name) + "-" + std::to_string(size) + ".png";
}

// PanelFilters comes last in all four orders. swapTabBar exchanges the tab bar and the address
// bar; swapToolbar moves the tool bar below both. With both set the order is address, tabs, tool,
// list.
std::array<const char*, 4> BarOrder(bool swapToolbar, bool swapTabBar) {
    constexpr const char* tool = "PanelBarOpen";
    constexpr const char* tabs = "PanelTabBar";
    constexpr const char* address = "PanelListBar";
    constexpr const char* list = "PanelFilters";
    if (!swapToolbar)
        return swapTabBar ? std::array{tool, address, tabs, list}
                          : std::array{tool, tabs, address, list};
    return swapTabBar ? std::array{address, tabs, tool, list}
                      : std::array{tabs, address, tool, list};
}

const std::vector<const char*>& PasswordMenuItems() {
    static const std::vector<const char*> items = {"msetpw", "po_setpw", "menupw", "pmqesetpw",
                                                   "MenuItemPW"};
    return items;
}

PasswordIndicators PasswordIndicatorsFor(std::string_view password, std::string_view keyfile,
                                         std::string_view formatWord, std::string_view backendKey) {
    PasswordIndicators out;
    // A keyfile alone is enough. If neither is given, the picture and the status hint keep the
    // defaults of the struct.
    out.set = !password.empty() || !keyfile.empty();
    if (out.set) {
        out.picture = "16-password-set.png";
        out.statusHint = 688;
    }
    // Whether the archive button shows depends on the format or the backend, not on a password
    // being set. A keyfile with format "tar" and some other backend gives set true, but the button
    // hidden and hint 723. The comparison is case-sensitive, so "ZIP" does not match.
    const bool encryptable = formatWord == "7z" || formatWord == "zip" || formatWord == "arc" ||
                             formatWord == "zpaq" || backendKey == "KIV" || backendKey == "CUSTOM";
    out.archiveButtonShown = encryptable;
    out.archiveHint = encryptable ? 914 : 723;
    return out;
}

bool IsLinkTabStyle(int tabStyle) {
    // One link style for each alignment: 1 among the left-aligned styles 0 to 2, and 4 among the
    // centred ones 3 to 5.
    return tabStyle == 1 || tabStyle == 4;
}

// Hover looks the same in all styles. The highlight value matters only for a selected tab in a
// link style: style 4 with highlight 5 gives LinkColor and coloured text, while style 0 gives
// WindowColor and default text whatever the highlight.
TabPaint TitleTabPaint(TabState state, int tabStyle, int highlight) {
    const bool link = IsLinkTabStyle(tabStyle);
    switch (state) {
    case TabState::Hover:
        return {TabFill::HoverColor, false};
    case TabState::Selected:
        return {link ? TabFill::LinkColor : TabFill::WindowColor,
                link && (highlight == 1 || highlight == 4 || highlight == 5)};
    default:
        return {link ? TabFill::BarColor : TabFill::TabColor, false};
    }
}
