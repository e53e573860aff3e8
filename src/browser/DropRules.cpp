/*
 * Decides what dropped names lead to and builds the texts that describe dragged rows. The
 * functions keep no state: the caller fills BrowserDropFacts, including the result of a modifier
 * test such as ShiftOrCtrlOnly, and carries out the BrowserDrop it gets back. For the feedback
 * texts, SummariseDraggedItems runs first and its DraggedSummary is then passed to DragFolderLine
 * and DragFileLine.
 */
#include "browser/DropRules.h"

namespace browser {

namespace col = listing::column;

bool ShiftOrCtrlOnly(const DropModifiers& keys) {
    if (keys.alt || keys.meta) return false;
    // Inequality of the two flags means exactly one is held, so Shift+Ctrl together gives false,
    // as does neither.
    return keys.shift != keys.ctrl;
}

// The order of the tests is the rule: the first match wins, so bookmarks come before an open
// archive, and an open archive before the drag folder and the modifier keys.
BrowserDrop DecideBrowserDrop(const BrowserDropFacts& facts) {
    if (facts.overBookmarks) return BrowserDrop::AddBookmarks;
    if (facts.archiveOpen) {
        // typeCode and archiveClass describe a single name, so they count only when one name was
        // dropped. Codes 500 to 503 are left out here and join the open archive like ordinary
        // files.
        const bool oneSupportedArchive = facts.count == 1 && !facts.fromDragFolder &&
                                         !facts.ownDragMarker && facts.typeCode >= 0 &&
                                         (facts.typeCode < 500 || facts.typeCode > 503) &&
                                         facts.archiveClass != 0 && facts.archiveClass != 1000;
        return oneSupportedArchive ? BrowserDrop::AskOpenOrAdd : BrowserDrop::AddToOpenArchive;
    }
    if (facts.fromDragFolder)
        return facts.shiftOrCtrlOnly ? BrowserDrop::DropMenu : BrowserDrop::MoveIntoOutput;
    if (facts.ownDragMarker || facts.shiftOrCtrlOnly) return BrowserDrop::DropMenu;
    if (facts.count != 1) return BrowserDrop::NewArchive;
    // The same code ranges as above, inverted: a lone file with code 501 or -1 starts a new
    // archive, while code 10 with class 5 is opened.
    const bool plainFile = facts.typeCode < 0 || (facts.typeCode >= 500 && facts.typeCode <= 503);
    if (plainFile || facts.archiveClass == 0 || facts.archiveClass == 1000)
        return BrowserDrop::NewArchive;
    return BrowserDrop::OpenArchive;
}

namespace {

// Appends name to a list of at most three shown names; the fourth only adds "...".
void CollectName(std::string& names, int& shown, const std::string& name) {
    // The counter rises for names that are not shown too, because the caller uses it as the total.
    // Five names a to e give "a, b, c, ..." and a count of 5.
    if (shown < 3)
        names += name + ", ";
    else if (shown == 3)
        names += "...";
    ++shown;
}

void FinishNames(std::string& names, int shown) {
    // Removes the last ", ". Past three names the text already ends in "...", which must stay
    // whole.
    if (shown > 0 && shown <= 3) names.resize(names.size() - 2);
}

} // namespace

DraggedSummary SummariseDraggedItems(const listing::ListingGrid& grid) {
    DraggedSummary summary;
    // Row 0 is the header.
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(row, col::kSelection) != "1") continue;
        const std::string name = grid.Cell(row, col::kName);
        if (grid.Cell(row, col::kType) == grid.FolderText()) {
            CollectName(summary.folderNames, summary.folders, name);
        } else {
            CollectName(summary.fileNames, summary.files, name);
            const std::string size = grid.Cell(row, col::kSize);
            int64_t bytes = 0;
            // Takes the leading digits and stops at the first other character; an empty cell adds
            // 0.
            for (char c : size) {
                if (c < '0' || c > '9') break;
                bytes = bytes * 10 + (c - '0');
            }
            summary.totalSize += bytes;
        }
    }
    FinishNames(summary.folderNames, summary.folders);
    FinishNames(summary.fileNames, summary.files);
    return summary;
}

std::string DragFolderLine(const DraggedSummary& summary, const std::string& dirsWord) {
    const std::string count = std::to_string(summary.folders) + " ";
    if (summary.folderNames.empty()) {
        std::string bare = dirsWord;
        // The comma in dirsWord leads into the names, so without names "dir(s)," becomes "dir(s)".
        if (!bare.empty() && bare.back() == ',') bare.pop_back();
        return count + bare;
    }
    return count + dirsWord + " " + summary.folderNames;
}

std::string DragFileLine(const DraggedSummary& summary, const std::string& filesWord,
                         const std::string& sizeText) {
    std::string line = std::to_string(summary.files) + " " + filesWord + " " + sizeText;
    if (!summary.fileNames.empty()) line += ", " + summary.fileNames;
    return line;
}

std::string GetDropTargetFolder() {
    return "<unsupported>";
}

// The margins themselves still count as inside: with left 100 and width 200, x from 92 to 312 is
// inside, 91 and 313 are outside.
bool IsOutsideDragWindow(int x, int y, int left, int top, int width, int height) {
    return x < left - 8 || y < top - 8 || x > left + width + 12 || y > top + height + 32;
}

} // namespace browser
