/*
 * Decides, without touching a widget, how the extraction folder field should look, which history
 * folder replaces a preview folder, and where a picked level is stored. Results go back as values,
 * into the settings, or through the hooks.
 */
#include "app/jobpages/InputFieldRules.h"

#include "util/FileSignatures.h"
#include "util/PathTextHelpers.h"

#include <cstdint>

OutputFieldLook OutputFolderFieldLook(const std::string& text, const std::string& hintText) {
    OutputFieldLook look;
    if (!IsWorkTempName(text)) {
        look.hint = "";
        return look;
    }
    look.warning = true;
    // For "/home/a/.qtmp5/b" the hint ends in "/home/a/". A work folder without the marker gets
    // the warning colour but no new hint.
    const size_t marker = text.find(kPreviewFolderMarker);
    if (marker != std::string::npos) look.hint = hintText + "\r\n" + text.substr(0, marker);
    return look;
}

std::optional<std::string> HistoryFolderInsteadOf(const std::string& text,
                                                  const std::vector<std::string>& history) {
    if (text.find(kPreviewFolderMarker) == std::string::npos) return std::nullopt;
    for (const std::string& folder : history) {
        // Another preview folder would be no better a target, so it is passed over before the disk
        // is asked.
        if (folder.empty() || folder.find(kPreviewFolderMarker) != std::string::npos) continue;
        if (DirExistsLoose(folder)) return folder;
    }
    return std::nullopt;
}

namespace {

// Guards the casts below: -1 would otherwise be stored as 255, and 256 as 0.
bool FitsByte(int value) {
    return value >= 0 && value <= UINT8_MAX;
}

} // namespace

void StoreLevelChoice(const LevelChoice& choice, Settings& settings, LevelChoiceHooks& hooks) {
    const int level = choice.index;
    if (choice.backendKey == "ARC") {
        // The index goes to the hook unchecked, so -1 arrives there too.
        hooks.SelectArcLevel(level);
    } else if (choice.backendKey == "7Z") {
        hooks.SelectSevenZipLevel(level);
    } else if (choice.backendKey == "BROTLI" && FitsByte(level)) {
        settings.BrotliLevel = static_cast<uint8_t>(level);
        hooks.UpdateTaskSummaryCaption(choice.formatText);
    } else if (choice.backendKey == "ZSTD" && FitsByte(level)) {
        settings.ZstdLevel = static_cast<uint8_t>(level);
        hooks.UpdateTaskSummaryCaption(choice.formatText);
    }
    // A custom format takes a level only while Rar.exe stands in for it and is available.
    if (choice.backendKey == "CUSTOM" && settings.RarAsCustom == 1 && choice.rarAvailable &&
        FitsByte(level)) {
        settings.RarLevel = static_cast<uint8_t>(level);
        hooks.UpdateTaskSummaryCaption(choice.customText + "/RAR");
    }
}
