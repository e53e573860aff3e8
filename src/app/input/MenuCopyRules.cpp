/*
 * Decides menu states and captions from plain names and paths, without touching a widget. One
 * function maps a page and an item name to the disable, hide and force-show flags; the others
 * build the quick-extract destinations, whose folders pass through MenuCaptionOfPath on their way
 * into a caption. A destination that is not to be shown still gets its entry, with an empty
 * caption, so the list keeps the same items in the same order.
 */
#include "app/input/MenuCopyRules.h"

#include "util/PathTextHelpers.h"

CopyRule MenuCopyRule(std::string_view currentPage, std::string_view sourceName) {
    CopyRule rule;
    if (currentPage == "open" && sourceName == "mLayout") rule.disable = true;
    if ((currentPage == "archive" || currentPage == "extract") &&
        (sourceName == "mEdit" || sourceName == "mBrowse" || sourceName == "mOrganize"))
        rule.disable = true;
    if (sourceName == "mfun0" || sourceName == "mfun" || sourceName == "mbrowser" ||
        sourceName == "mtoggletool") {
        rule.hide = true;
        rule.disable = true;
    }
    if (sourceName == "pmshowstylemenu") rule.forceShown = true;
    return rule;
}

std::string MenuCaptionOfPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    // "R&D" comes out as "R&&D". The reserve covers the unescaped length only, so a path with "&"
    // may grow the string once more.
    for (char c : path) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

std::vector<QuickExtractEntry> QuickExtractEntries(const std::string& extractAllTo,
                                                   const std::string& defaultFolder,
                                                   const std::string& lastFolder,
                                                   const std::array<std::string, 3>& bookmarks) {
    auto caption = [&](const std::string& folder, const char* keys) {
        return extractAllTo + " " + MenuCaptionOfPath(folder) + keys;
    };
    std::vector<QuickExtractEntry> out;
    out.push_back({"pmqedefault", !defaultFolder.empty(), ""});
    if (out.back().shown) out.back().caption = caption(defaultFolder, " (Ctrl+9)");
    out.push_back({"pmqelast", !lastFolder.empty(), ""});
    if (out.back().shown) out.back().caption = caption(lastFolder, " (Ctrl+0)");

    static constexpr const char* kItems[] = {"pmqe1fav", "pmqe2fav", "pmqe3fav"};
    static constexpr const char* kKeys[] = {" (Ctrl+1)", " (Ctrl+2)", " (Ctrl+3)"};
    std::array<std::string, 3> folders;
    for (size_t i = 0; i < 3; ++i) {
        // Duplicates are judged on what PathBeforeDelimiter returns, not on the raw bookmark. If
        // lastFolder is /a and the bookmarks come out as /a, /b and /b, only the second is shown:
        // the first equals lastFolder and the third repeats the second. A bookmark equal to
        // defaultFolder is still shown.
        folders[i] = PathBeforeDelimiter(bookmarks[i]);
        bool shown = !folders[i].empty() && folders[i] != lastFolder;
        for (size_t before = 0; before < i && shown; ++before)
            if (folders[before] == folders[i]) shown = false;
        out.push_back({kItems[i], shown, shown ? caption(folders[i], kKeys[i]) : ""});
    }
    return out;
}
