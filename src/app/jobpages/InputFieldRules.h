#pragma once

#include "appearance/ThemeColors.h"
#include "config/Settings.h"

#include <optional>
#include <string>
#include <vector>

// Checks of the archive name and the extraction folder against the program's temporary work
// folders, where a result would be deleted with the work folder, and the store of the common
// compression level.

// A light yellow for a path inside a work folder.
inline constexpr ThemeColor kWorkFolderWarningColor = RgbColor(0xFF, 0xEE, 0xAA);
// The preview folders' marker; the hint and the history look for it alone.
inline constexpr const char* kPreviewFolderMarker = ".qtmp";

// How the extraction folder field looks for its text.
struct OutputFieldLook {
    bool warning = false;
    // The new hint; nothing leaves the hint as it is.
    std::optional<std::string> hint;
};
// Inside a work folder: the warning colour, and for a preview folder the hint "hintText", a line
// break and the part before the marker (where the content really ends up). Otherwise the normal
// colour and no hint.
OutputFieldLook OutputFolderFieldLook(const std::string& text, const std::string& hintText);

// For an extraction folder inside a preview folder: the first of the session history folders
// (newest first) that exists and is no preview folder. Nothing when the text needs no
// replacement or no folder qualifies.
std::optional<std::string> HistoryFolderInsteadOf(const std::string& text,
                                                  const std::vector<std::string>& history);

// What storing a level calls outside the settings.
class LevelChoiceHooks {
public:
    virtual ~LevelChoiceHooks() = default;
    virtual void SelectArcLevel(int /*index*/) {}
    virtual void SelectSevenZipLevel(int /*index*/) {}
    virtual void UpdateTaskSummaryCaption(const std::string& /*format*/) {}
};

struct LevelChoice {
    int index = -1;         // the level list's item; -1 when nothing is selected
    std::string backendKey; // the current format's key: "ARC", "7Z", "BROTLI", "ZSTD", "CUSTOM" ...
    std::string formatText; // the format list's text, for the task summary
    std::string customText; // the custom format's name, for the task summary
    bool rarAvailable = false;
};

// Stores the picked level as the current format's level. A level outside 0..255 (no selection
// among them) is not stored for the Brotli, Zstd and Rar.exe levels: the choice is ignored.
void StoreLevelChoice(const LevelChoice& choice, Settings& settings, LevelChoiceHooks& hooks);
