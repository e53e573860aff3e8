#pragma once

#include "appearance/ThemeSettings.h"
#include "config/ConfBody.h"
#include "config/ConfHooks.h"
#include "config/Settings.h"

#include <cstddef>
#include <string>

// The whole conf.txt: the byte-order mark, line 1 the theme path, lines 2 to 12 the theme block,
// then the body from "[language]" to the last entry (864 lines), then the end line
// kConfEndLine; each line ended by LF. Files of older builds have no end line.

enum class ConfReadStatus {
    Complete,   // every line was read and converted
    Shorter,    // a whole file of a build with fewer settings: the later settings kept theirs
    Stopped,    // a value ended the read at failedLine; later settings kept their values
    Unreadable, // no file, or not a plain readable file
};

struct ConfReadResult {
    ConfReadStatus status = ConfReadStatus::Unreadable;
    // 1-based line whose value ended a Stopped read; a bad theme block reports its last line.
    size_t failedLine = 0;
};

// Reads a conf.txt text into the model and the current theme values. LF and CR LF both end a
// line; a leading byte-order mark is skipped; a theme path written with "\" is read with "/".
// systemWindowIsLight: the system window colour's average of red, green and blue is above 128.
// When the read does not complete, "[default archiving format]" becomes 18 and "[last used
// archiving format]" 0, as after every failed read. Whether the file is to be accepted is
// ConfAccepted: a file cut after the check line is accepted though its read stopped.
ConfReadResult ParseConf(const std::string& text, Settings& settings, ThemeSettings& theme,
                         ConfReadContext& context, bool systemWindowIsLight);
// ParseConf on the file at path.
ConfReadResult ReadConfFile(const std::string& path, Settings& settings, ThemeSettings& theme,
                            ConfReadContext& context, bool systemWindowIsLight);
inline bool ConfAccepted(const Settings& settings) {
    return settings.ConfCheckValue == kConfCheckText;
}

// Takes into the model what the windows changed that the model keeps: the main window's bounds
// and state, the browser's sort order, the password generator's letters-and-digits choice; and
// forgets the last output and extraction folders when the history is not kept.
void UpdateSettingsBeforeSave(Settings& settings, ConfHooks& hooks);

enum class ConfThemeLines {
    Current,   // the values the windows show
    ThemeFile, // the selected theme's own values (a file written from the defaults)
};

// The text of conf.txt for the model. Window values the hooks report (column widths, check boxes,
// list indexes) and the values saved before a preset run are written in place of the model's; a
// text holding a line break is written as an empty line so every later line keeps its place.
std::string ComposeConf(const Settings& settings, const ThemeSettings& theme, ConfHooks& hooks,
                        const CompressionPresetStash& presets = {},
                        ConfThemeLines themeLines = ConfThemeLines::Current);

// UpdateSettingsBeforeSave, then writes ComposeConf to path through a temporary file renamed over
// it, so a failed write leaves the old file whole. False when the file could not be written.
bool SaveConfFile(const std::string& path, Settings& settings, const ThemeSettings& theme,
                  ConfHooks& hooks, const CompressionPresetStash& presets = {});

// The file written when no usable conf.txt is left: the model (normally just set to its defaults)
// with the default language file and the selected theme's own values. False when it could not be
// written.
bool WriteDefaultConfFile(const std::string& path, Settings& settings, const ThemeSettings& theme,
                          ConfHooks& hooks);
