#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The main window's design and text map as tables. They are generated from the data files in
// src/app/design by scripts/gen-main-window.py; that script's help describes the files.
namespace main_window_design {

enum class Kind : uint8_t {
    Bar,        // a horizontal bar of controls
    Panel,      // a panel holding controls
    Label,      // a caption, possibly clickable
    Check,      // a check box
    Button,     // a push button
    ToolButton, // a small button with an icon
    Edit,       // a one-line edit field
    Combo,      // a drop-down list
    CheckGroup, // a framed list of check boxes
    RadioGroup, // a framed list of radio buttons
    Image,      // a picture, possibly clickable
    Slider,     // a track bar
    MenuItem,   // an item of the menu it sits in
    Menu,       // a top-level menu of the menu bar
    Popup,      // a context menu
    Tray,       // the tray icon
    FileDialog, // a file or folder dialog's settings
    Spin,       // a number field with up and down buttons
};

struct DesignControl {
    const char* container; // the control or menu it sits in
    const char* name;
    Kind kind;
    bool hidden;        // hidden in the design
    uint16_t firstItem; // its design items: Items()[firstItem ..]
    uint16_t itemCount;
};

enum class Property : uint8_t {
    Caption,
    Text,
    Hint,
    Title,
    Hide,
    Clear,
    Add,
    Item,
    Index,
    DropDownCount,
    Check,
};

// One part of a value: a text number of the language table, or a literal when number is 0.
struct ValuePart {
    int16_t number;
    const char* literal;
};

struct TextAssignment {
    uint16_t target; // Targets()[target] names the control
    Property property;
    int16_t index; // the item for Item, Index, DropDownCount and Check; else -1
    bool capitals; // ASCII a to z of the whole value turned to capitals
    uint16_t firstPart;
    uint8_t partCount;
};

// How a page shows one row of its controls.
enum class RowKind : uint8_t {
    Title,   // the caption is the page's title
    Heading, // the caption heads the rows that follow it
    Beside,  // the caption stands left of its controls
    Above,   // the caption stands over its controls
    Own,     // controls that carry their own text, without a caption
};

struct DesignRow {
    const char* page; // the container the row lays out
    RowKind kind;
    const char* caption;   // the label's name; empty for Own rows
    uint16_t firstControl; // its controls: RowControls()[firstControl ..]
    uint8_t controlCount;
};

// In design order: a container comes before the controls in it.
std::span<const DesignControl> Controls();
std::span<const char* const> Items();
// In the order they are applied.
std::span<const TextAssignment> Assignments();
std::span<const ValuePart> Parts();
std::span<const char* const> Targets();
// The pages' rows, top to bottom within each page.
std::span<const DesignRow> Rows();
std::span<const char* const> RowControls();

// The value of an assignment with the current texts (texts[0] is text 1).
std::string ComposeValue(const TextAssignment& assignment, const std::vector<std::string>& texts);

} // namespace main_window_design
