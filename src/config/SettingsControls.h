#pragma once

#include "config/Settings.h"
#include "i18n/LanguageTexts.h"

#include <cstdint>
#include <string>
#include <vector>

// What the settings controls show: every setting that a combo box, spin edit, check box, menu
// check, edit field or caption of the main window mirrors, and the enabled or visible states that
// depend on a setting. The window applies the list in order without running any control's
// handler, except where an entry asks for one.

enum class ControlValueKind {
    Index,         // item index of a list (a value outside the items selects nothing)
    Value,         // value of a spin edit
    Checked,       // check box or menu check
    Text,          // text of an edit field, caption of a label or menu item
    Enabled,       // number 1 or 0
    Visible,       // number 1 or 0
    RunHandler,    // the control's own click handler runs
    EnabledAsPeer, // enabled exactly when the control named in text is checked and enabled
    Routine,       // the window's routine named by number (a ControlRoutine) runs
};

// The routines of other features that the list runs at their place in it.
enum class ControlRoutine {
    TarPipeOptions,     // both TAR pipe values into their check boxes and launch buttons
    RecentArchiveMenus, // the copies of the recent archive and folder menus follow the originals
};

struct ControlValue {
    std::string name;
    ControlValueKind kind = ControlValueKind::Index;
    int64_t number = 0;
    std::string text;
};

// The captions of the recent lists are cleared when the history is not kept
// ("[save history of recent archives]" other than 1): those captions are where the lists live.
void ClearRecentListsWithoutHistory(Settings& settings);

// The control values for the settings, in the order they are applied.
std::vector<ControlValue> ComposeOptionsControls(const Settings& settings,
                                                 const LanguageState& language);

// The browser list's virtual-mode switch and threshold from the choice of ComboBoxVirtual: 1
// always, 2 above 4 K, 3 above 8 K, 4 above 16 K rows, 5 never. Returns true for the default
// choice (0, or a value the list does not know): on above 8 K rows.
bool ApplyVirtualModeOption(Settings& settings, int32_t option);
