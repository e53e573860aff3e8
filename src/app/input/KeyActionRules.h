#pragma once

#include <optional>
#include <string>
#include <vector>

// The main window's key table and the small rules its actions follow: the cycles of the view
// keys, the sort keys, the window placements and the run-as command.

// One action: its name, its key in Qt's portable text ("Num+" is the numeric keypad), the menu
// items that run it, and the items bound to the same key that keep a command of their own (a
// click runs that command only, never the action as well).
struct KeyAction {
    const char* name;
    const char* key;
    std::vector<const char*> items;
    std::vector<const char*> ownCommand = {};
};
const std::vector<KeyAction>& KeyActionTable();

// Alt+2: tool-bar size 1..5, above 5 back to 2.
int NextToolbarStyle(int style);
// Alt+6: view preset 1..3, above 3 back to 1.
int NextViewPreset(int preset);
// Alt+7: icon size 0..6, above 6 back to 0.
int NextIconSize(int size);
// Alt+0: button preset 1 -> 2 -> 3 -> 1; nothing for any other value.
std::optional<int> NextToolbarPreset(int preset);
// Ctrl+Alt+digit: the listing column the digit sorts by.
int SortKeyOfDigit(int digit);
// Alt+5: the sort key after the last requested one; nothing when there is none.
std::optional<int> NextSortKey(int last);

// Ctrl+Alt+Num 1..9: where the main window goes. outer: the frame's size; client: the window's
// own size; screen: the screen's size; taskbar: the height the task bar takes at the bottom.
struct WindowPlacement {
    int top = 0;
    int left = 0;
    std::optional<int> width;  // client width, when it changes
    std::optional<int> height; // client height, when it changes
};
struct PlacementInputs {
    int outerWidth = 0, outerHeight = 0;
    int clientWidth = 0, clientHeight = 0;
    int screenWidth = 0, screenHeight = 0;
    int taskbarHeight = 0;
};
std::optional<WindowPlacement> PlaceWindow(int keypadDigit, const PlacementInputs& in);

// Shift+Ctrl+letter on the archive page: the format list's index and the format word.
struct FormatKey {
    int index;
    std::string word;
};
std::optional<FormatKey> ArchiveFormatOfAction(const std::string& action,
                                               const std::string& customText,
                                               const std::string& selfExtractingText);

// Ctrl+F10: the arguments that start the program as another user, the name kept whole as one
// argument; nothing for an empty name or one that would read as an option.
std::optional<std::vector<std::string>> RunAsUserArguments(const std::string& userName,
                                                           const std::string& programPath);
