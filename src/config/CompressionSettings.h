#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Compression settings files: the archive page's options as 224 positional lines, shared by the
// user's saved files and the 16 shipped presets. The writer and the reader walk one table, so
// every value keeps its line. Files carry no byte-order mark; lines end with LF when written, LF
// and CR LF are read.

inline constexpr const char* kCompressionSettingsHeader = "TESSARO CUSTOM COMPRESSION SETTINGS";
inline constexpr const char* kCompressionSettingsGeneral = "GENERAL OPTIONS";
inline constexpr int kCompressionSettingsLineCount = 224;
inline constexpr const char* kCompressionSettingsFolder = "Compression settings/";
inline constexpr const char* kPresetsFolder = "presets/";
inline constexpr int kPresetCount = 16;

enum class SettingsLineKind {
    Literal,         // a fixed text, written as it stands and skipped on reading
    Empty,           // a separator line
    Name,            // the displayed name (format name, date and time)
    FormatText,      // the text of the format list
    Flag,            // "1" checked, anything else unchecked
    Index,           // selected item of a list or radio group; -1 none
    Number,          // value of a spin edit
    Text,            // text of an edit field
    PasswordRequest, // "0" when written; 1 asks for the password after a load
};

struct CompressionSettingsLine {
    SettingsLineKind kind;
    const char* text;    // the literal text, or the control of a value line
    const char* handler; // what runs after the value is set; "" nothing
};

// The 224 lines in order; entry i is line i + 1.
const std::vector<CompressionSettingsLine>& CompressionSettingsLines();

// The archive page as the settings files see it: controls by name. A page built on the program's
// option model runs each control's own handler when its value changes (the house convention); the
// setters say whether that happened, so that a handler never runs twice for one line.
class CompressionSettingsPage {
public:
    virtual ~CompressionSettingsPage() = default;

    virtual bool Checked(const std::string& control) = 0;
    virtual int Index(const std::string& control) = 0;
    virtual int64_t Value(const std::string& control) = 0;
    virtual std::string Text(const std::string& control) = 0;
    // The number of items of a list or radio group; whether it is a radio group.
    virtual int ItemCount(const std::string& control) = 0;
    virtual bool IsRadioGroup(const std::string& control) = 0;
    // False for an item that is shown but cannot be chosen (a cipher the installed tool lacks).
    virtual bool ItemOffered(const std::string& /*control*/, int /*index*/) { return true; }

    // Each returns true when the control's own handler ran because the value changed.
    virtual bool SetChecked(const std::string& control, bool checked) = 0;
    virtual bool SetIndex(const std::string& control, int index) = 0;
    virtual bool SetValue(const std::string& control, int64_t value) = 0;
    virtual bool SetText(const std::string& control, const std::string& text) = 0;
    // Without any handler.
    virtual void SetCheckedQuietly(const std::string& control, bool checked) = 0;
    virtual void SetEnabled(const std::string& control, bool enabled) = 0;
    virtual void SetVisible(const std::string& control, bool visible) = 0;
    virtual void SetMenuCaption(const std::string& item, const std::string& caption) = 0;

    // Runs the named handler for control; ownHandlerRan tells that the control's own handler ran
    // already for this value.
    virtual void RunHandler(const std::string& handler, const std::string& control,
                            bool ownHandlerRan) = 0;
};

// The file text for the page's current state; dateTime is the local date and time of line 4.
std::string ComposeCompressionSettings(CompressionSettingsPage& page, const std::string& dateTime);
// Writes the file through a temporary file renamed over path; false when that failed (the old
// file, if any, is left whole).
bool WriteCompressionSettings(const std::string& path, CompressionSettingsPage& page,
                              const std::string& dateTime);

struct CompressionSettingsReadResult {
    enum class Outcome {
        Applied,  // every line applied, the final steps done
        Rejected, // missing, unreadable or no settings file: nothing applied
        Stopped,  // a value could not be applied: the lines before it stay applied
    };
    Outcome outcome = Outcome::Rejected;
    int stopLine = 0; // the line that stopped the load
    // Lines 1 to 224 as read (missing lines empty); empty when rejected.
    std::vector<std::string> lines;
};

// Applies the file at path to the page. forConversion: the load serves a conversion of existing
// archives.
CompressionSettingsReadResult
ReadCompressionSettings(const std::string& path, CompressionSettingsPage& page, bool forConversion);
// The same from the file's text.
CompressionSettingsReadResult ApplyCompressionSettings(const std::string& content,
                                                       CompressionSettingsPage& page,
                                                       bool forConversion);

// The displayed name (line 4) of a settings file; empty for a missing or foreign file.
std::string ReadPresetName(const std::string& path);

// What a loaded file asks that can run a program or lose data: "label: value" for each of the
// custom format, custom executable and options, the 7z and ARC free options, deleting the inputs
// and halting the system. Empty when the file asks none of them.
std::vector<std::string> ImmediateRunConcerns(const std::vector<std::string>& lines);

// The shipped presets: menu item, and the language text of its built-in caption with what
// follows it.
struct PresetEntry {
    const char* item;
    int text;
    const char* suffix;
};
// Entry i is preset i + 1 ("1.txt" .. "16.txt").
const std::vector<PresetEntry>& PresetEntries();
// The caption of preset number (1..16) whose file shows name: the language text when the name is
// the preset's own number, else the name as written.
std::string PresetCaption(int number, const std::string& name, const std::string& languageText);
