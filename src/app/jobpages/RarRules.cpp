/*
 * Finds a usable rar program and carries the outcome to the archive page. FindRarProgram only
 * decides, from the settings and two folders; DetectRarOptions calls it, stores RarAvailable and
 * then updates the custom format's fields with the captions composed by RarCaptionsFor. The strict
 * Free Software setting ends both early, before a field is touched.
 */
#include "app/jobpages/RarRules.h"

#include "app/frame/AppState.h"
#include "config/Settings.h"
#include "platform/ChildProcess.h"

namespace {

constexpr int kFormatItemCustom = 4;

// A result that does not begin with a slash is turned into "not found", which is how the search
// keeps to absolute paths.
std::string AbsoluteExecutable(const std::string& name) {
    const std::string found = platform::FindExecutable(name);
    return !found.empty() && found.front() == '/' ? found : std::string();
}

} // namespace

RarSearch FindRarProgram(const Settings& settings, const std::string& programFolder,
                         const std::string& binFolder) {
    RarSearch search;
    if (settings.FreeSoftwareMode == 2) {
        search.captionsFollow = false;
        return search;
    }
    search.available = true;
    search.programFound = true;
    if (settings.ManualRarBinary == 1) {
        search.program = settings.RecentCustomExecutables[0];
        return search;
    }
    std::vector<std::string> candidates = {"rar"};
    // A folder not known yet gives no candidate rather than a name relative to the current folder.
    if (!programFolder.empty()) candidates.push_back(programFolder + "rar");
    // The folder must end with a slash, as the names are appended directly: "/opt/x/" gives
    // /opt/x/rar, /opt/x/rar/rar and /opt/x/unrar/rar, tried in that order.
    if (!binFolder.empty())
        for (const char* name : {"rar", "rar/rar", "unrar/rar"})
            candidates.push_back(binFolder + name);
    for (const std::string& candidate : candidates) {
        // Each turn overwrites program, so after a search without a hit it is left empty.
        search.program = AbsoluteExecutable(candidate);
        if (!search.program.empty()) return search;
    }
    search.available = false;
    search.programFound = false;
    return search;
}

RarCaptions RarCaptionsFor(bool available, bool rarAsCustom, const RarCaptionTexts& texts) {
    RarCaptions captions;
    captions.rar = available && rarAsCustom;
    if (captions.rar) {
        captions.formatItem = texts.custom + "/RAR";
        captions.recoverItems = texts.recover + " (ARC, RAR)";
        captions.commentItems = texts.comment + " (RAR, ZIP, ZIPX)";
    } else {
        captions.formatItem = texts.custom;
        captions.recoverItems = texts.recover + " (ARC)";
        captions.commentItems = texts.comment + " (RAR " + texts.read + ", ZIP, ZIPX)";
    }
    return captions;
}

RarCaptionTexts RarCaptionTextsOf(const LanguageState& language) {
    RarCaptionTexts texts;
    // A text the language lacks leaves the English default of RarCaptionTexts in place.
    auto take = [&](std::string& text, int number) {
        if (!language.Text(number).empty()) text = language.Text(number);
    };
    take(texts.custom, 883);
    take(texts.recover, 274);
    take(texts.comment, 266);
    take(texts.read, 96);
    return texts;
}

RarSearch DetectRarOptions(AppState& state) {
    const RarSearch search =
        FindRarProgram(state.settings, state.folders.ProgramFolder, state.folders.BinFolder);
    state.RarAvailable = search.available;
    if (!search.captionsFollow) return search;
    OptionControls& c = state.options.controls;
    // A later search that finds nothing keeps the path found before.
    if (search.programFound) c.SetText("EditNameCustom", search.program);
    const RarCaptions captions = RarCaptionsFor(search.available, state.settings.RarAsCustom == 1,
                                                RarCaptionTextsOf(state.language));
    if (c.Has("cbType")) {
        std::vector<std::string> items = c.Get("cbType").items;
        // The list needs at least five items for index 4 to exist. An unchanged caption skips the
        // rebuilding.
        if (items.size() > kFormatItemCustom && items[kFormatItemCustom] != captions.formatItem) {
            // The choice and the disabled items are read before the list is replaced and put back
            // afterwards, so a new caption does not cost the user the selected format.
            const int index = c.Index("cbType");
            const std::vector<int> disabled = c.Get("cbType").disabledItems;
            items[kFormatItemCustom] = captions.formatItem;
            c.SetItems("cbType", std::move(items));
            c.SetDisabledItems("cbType", disabled);
            c.SetIndex("cbType", index);
        }
    }
    // Without rar the extension field is left alone, as it may belong to another custom program.
    if (captions.rar) c.SetText("EditExtensionCustom", "rar");
    return search;
}
