#pragma once

#include <string>
#include <vector>

struct AppState;
struct LanguageState;
struct Settings;

// Where a rar program is looked for: the one the user named (the most recent custom executable,
// with the manual setting), else "rar" on PATH, then in the program's own folders. Only absolute
// paths count, so that a program planted in the current folder is never taken.
struct RarSearch {
    bool captionsFollow = true; // false under the strict Free Software setting: nothing changes
    bool available = false;     // RarAvailable
    bool programFound = false;  // the custom executable field takes program
    std::string program;
};
RarSearch FindRarProgram(const Settings& settings, const std::string& programFolder,
                         const std::string& binFolder);

// The captions that follow the search (texts 883 "Custom", 274 "Recover archive", 266 "Comment",
// 96 "read").
struct RarCaptionTexts {
    std::string custom = "Custom";
    std::string recover = "Recover archive";
    std::string comment = "Comment";
    std::string read = "read";
};
struct RarCaptions {
    bool rar = false;         // rar found and the custom format set to use it
    std::string formatItem;   // item 4 of the format list
    std::string recoverItems; // pmmorerecover, po_recover
    std::string commentItems; // mcomment, po_commentzip, pmmorecommentzip, pmscomment
};
RarCaptions RarCaptionsFor(bool available, bool rarAsCustom, const RarCaptionTexts& texts);
RarCaptionTexts RarCaptionTextsOf(const LanguageState& language);

// Looks for rar again and shows the outcome on the archive page: RarAvailable, the custom
// executable and extension fields and the format list's custom item. Under the strict Free
// Software setting only RarAvailable changes (to false).
RarSearch DetectRarOptions(AppState& state);

inline const std::vector<std::string>& RarRecoverItems() {
    static const std::vector<std::string> items = {"pmmorerecover", "po_recover"};
    return items;
}
inline const std::vector<std::string>& RarCommentItems() {
    static const std::vector<std::string> items = {"mcomment", "po_commentzip", "pmmorecommentzip",
                                                   "pmscomment"};
    return items;
}
