/*
 * Answers three questions of the program's start from plain arguments, keeping nothing between
 * calls: whether the light look is chosen, which menu items a system family shows, and which
 * bottom panel a setting means. Applying the answers is left to the caller.
 */
#include "app/start/StartupRules.h"

#include "platform/FileSystem.h"

#include <array>

bool LightLookSelected(const std::string& programFolder) {
    // With an empty folder the name alone would be looked up in the current directory.
    if (programFolder.empty()) return false;
    return platform::Exists(programFolder + kLightLookMarker);
}

NamedMenuStates MenuItemsByFamily(const std::string& osKind) {
    NamedMenuStates states;
    for (const char* item :
         {"po_checkmotw",    "po_motwfull",       "pmmoremotw",         "layoutmotw",
          "layoutmotwfull",  "Separator37",       "po_zerofree",        "po_securedeletefree",
          "MenuItem56",      "pmzerofree",        "pmsecuredeletefree", "MenuItem91",
          "po_systemtools",  "pmqedocuments",     "MenuItem11",         "openwithcustom",
          "po_open_custom",  "MenuItemPreCustom", "MenuItemERCustom",   "pcustmakecab",
          "pcustmakecabsep", "CheckBoxExtrac32"})
        states.SetVisible(item, true);
    for (const char* item : {"po_linsystemtools", "w7contextlang", "mlayouts"})
        states.SetVisible(item, false);
    // Only the exact text "nt6+" counts; any other family, an unknown one included, hides these
    // items.
    const bool modern = osKind == "nt6+";
    for (const char* item : {"mAdmin", "MenuItemOpen_powershell", "MenuItemPowerShell",
                             "pmpowershell", "po_task", "mscheduledscripts", "mtaskscheduler"})
        states.SetVisible(item, modern);
    if (osKind == "nt5") states.SetVisible("po_alltasks", false);
    return states;
}

std::string BottomPanelName(int statusBarView) {
    constexpr std::array<const char*, 6> kPanels = {"statusbar", "none",          "bookmarks",
                                                    "recent",    "sessionrecent", "clip"};
    // Checked before indexing: -1 and 6 both give the empty name.
    if (statusBarView < 0 || statusBarView >= static_cast<int>(kPanels.size())) return "";
    return kPanels[statusBarView];
}
