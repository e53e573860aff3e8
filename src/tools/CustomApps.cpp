/*
 * Keeps the user's applications in step between three forms: the two grids, the CustomApps arrays
 * and the text of custedit.txt. Loading fills the arrays and the name columns from the file, or
 * from programs found on the computer when the file gives no matching first line, and then copies
 * the arrays into the grids. Formatting reads the grids alone, so a change made only in the arrays
 * has to go through WriteCustomAppGrids before a save. A change made in a grid has to go through
 * ReadCustomAppGrids before the arrays show it.
 */
#include "tools/CustomApps.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "tools/MalwareScanners.h"
#include "util/PathTextHelpers.h"

#include <optional>
#include <vector>

namespace {

// One program to look for. The row is both the grid row and the index into CustomApps::commands,
// so it must stay within 1..16; row 1 is taken by the search address.
struct Candidate {
    size_t row;
    const char* name;
    const char* program;
};

// Tried in this order; in each row the last one found wins.
const Candidate kCandidates[] = {
    {2, "Mousepad", "mousepad"},
    {2, "Pluma", "pluma"},
    {2, "Kate", "kate"},
    {2, "gedit", "gedit"},
    {2, "Text Editor", "gnome-text-editor"},
    {3, "Videos", "totem"},
    {3, "mpv", "mpv"},
    {3, "VLC Media Player", "vlc"},
    {4, "Ristretto", "ristretto"},
    {4, "Gwenview", "gwenview"},
    {4, "Image Viewer", "eog"},
    {5, "KolourPaint", "kolourpaint"},
    {5, "Pinta", "pinta"},
    {5, "GIMP", "gimp"},
    {6, "Atril", "atril"},
    {6, "Okular", "okular"},
    {6, "Evince", "evince"},
    {7, "Writer", "lowriter"},
    {8, "Calc", "localc"},
    {9, "Impress", "loimpress"},
    {10, "Base", "lobase"},
    {12, "Draw", "lodraw"},
    {11, "Evolution", "evolution"},
    {11, "Thunderbird", "thunderbird"},
    {13, "Web browser", "x-www-browser"},
    {13, "Firefox ESR", "firefox-esr"},
    {13, "Mozilla Firefox", "firefox"},
    {14, "Chromium", "chromium"},
    {14, "Chrome", "google-chrome"},
    {15, "Mozilla Firefox", "firefox"},
};

// The loader finds cells by line position alone, so a line break inside one cell would shift every
// cell after it.
std::string Clean(const std::string& cell) {
    return cell.find_first_of("\r\n") == std::string::npos ? cell : std::string();
}

} // namespace

StringGrid CustomAppsState::MakeCustEditGrid() {
    StringGrid grid(3);
    grid.SetRowCount(kCustomAppCount + 1);
    for (size_t row = 1; row <= kCustomAppCount; ++row)
        grid.Cell(0, row) = std::to_string(row);
    return grid;
}

StringGrid CustomAppsState::MakeCustEditAdvGrid() {
    StringGrid grid(5);
    grid.SetRowCount(kAdvancedAppCount + 1);
    for (size_t row = 1; row <= kAdvancedAppCount; ++row)
        grid.Cell(0, row) = std::to_string(row);
    return grid;
}

void ReadCustomAppGrids(CustomAppsState& state) {
    for (size_t row = 1; row <= kCustomAppCount; ++row)
        state.apps.commands[row] = state.StringGridCustEdit.Cell(2, row);
    for (size_t row = 1; row <= kAdvancedAppCount; ++row) {
        state.apps.before[row] = state.StringGridCustEditAdv.Cell(2, row);
        state.apps.after[row] = state.StringGridCustEditAdv.Cell(3, row);
        state.apps.alternative[row] = state.StringGridCustEditAdv.Cell(4, row);
    }
}

// Overwrites columns 2 and up and leaves the names in column 1 alone. A grid edit not yet taken
// over by ReadCustomAppGrids is lost here.
void WriteCustomAppGrids(CustomAppsState& state) {
    for (size_t row = 1; row <= kCustomAppCount; ++row)
        state.StringGridCustEdit.Cell(2, row) = state.apps.commands[row];
    for (size_t row = 1; row <= kAdvancedAppCount; ++row) {
        state.StringGridCustEditAdv.Cell(2, row) = state.apps.before[row];
        state.StringGridCustEditAdv.Cell(3, row) = state.apps.after[row];
        state.StringGridCustEditAdv.Cell(4, row) = state.apps.alternative[row];
    }
}

void SetDefaultCustomEditors(CustomAppsState& state, const DefaultAppsContext& context) {
    state.StringGridCustEdit = CustomAppsState::MakeCustEditGrid();
    state.StringGridCustEditAdv = CustomAppsState::MakeCustEditAdvGrid();
    state.apps = CustomApps{};
    // Calling an empty std::function would throw, so the PATH search stands in when no lookup is
    // set.
    auto find = [&](const std::string& program) {
        return context.findProgram ? context.findProgram(program)
                                   : platform::FindExecutable(program);
    };
    state.StringGridCustEdit.Cell(1, 1) = "Google";
    state.apps.commands[1] = kDefaultSearchAddress;
    // A later hit in the same row replaces both name and path: with mousepad and gedit installed,
    // row 2 ends as gedit.
    for (const Candidate& candidate : kCandidates) {
        const std::string path = find(candidate.program);
        if (path.empty()) continue;
        state.StringGridCustEdit.Cell(1, candidate.row) = candidate.name;
        state.apps.commands[candidate.row] = path;
    }
    DetectMalwareScanners(state, find);
    // Comes last because it copies the arrays over the grids; a command set after it would be
    // missing from the grids and from a saved file.
    WriteCustomAppGrids(state);
}

CustomEditorsLoad LoadCustomEditors(CustomAppsState& state, const std::string& confFolder,
                                    const DefaultAppsContext& context) {
    const std::optional<std::string> content =
        platform::ReadRegularFile(confFolder + kCustomEditorsFileName);
    std::vector<std::string> lines;
    // The byte-order mark goes before the split, or it would be part of lines[0] and the header
    // comparison would fail.
    if (content) lines = SplitTextLines(SkipUtf8Bom(*content));
    if (lines.empty() || lines[0] != kCustomEditorsHeader) {
        SetDefaultCustomEditors(state, context);
        return CustomEditorsLoad::Defaults;
    }
    size_t next = 1;
    // Hands out lines in file order. A file that ends early gives empty cells for the rest, and
    // lines beyond the last cell are ignored.
    auto read = [&]() { return next < lines.size() ? lines[next++] : std::string(); };
    state.StringGridCustEdit = CustomAppsState::MakeCustEditGrid();
    state.StringGridCustEditAdv = CustomAppsState::MakeCustEditAdvGrid();
    state.apps = CustomApps{};
    // The order of these loops is the file format. With the header at lines[0], the names are
    // 1..16, the commands 17..32, the advanced names 33..40, and the before, after and alternative
    // texts 41..48, 49..56 and 57..64.
    for (size_t row = 1; row <= kCustomAppCount; ++row)
        state.StringGridCustEdit.Cell(1, row) = read();
    for (size_t row = 1; row <= kCustomAppCount; ++row)
        state.apps.commands[row] = read();
    for (size_t row = 1; row <= kAdvancedAppCount; ++row)
        state.StringGridCustEditAdv.Cell(1, row) = read();
    for (auto* texts : {&state.apps.before, &state.apps.after, &state.apps.alternative})
        for (size_t row = 1; row <= kAdvancedAppCount; ++row)
            (*texts)[row] = read();
    WriteCustomAppGrids(state);
    return CustomEditorsLoad::File;
}

std::string FormatCustomEditorsFile(const CustomAppsState& state) {
    std::string out = std::string("\xEF\xBB\xBF") + kCustomEditorsHeader + '\n';
    // Goes column by column to match the reading order of LoadCustomEditors.
    for (size_t column : {1, 2})
        for (size_t row = 1; row <= kCustomAppCount; ++row)
            out += Clean(state.StringGridCustEdit.Cell(column, row)) + '\n';
    for (size_t column : {1, 2, 3, 4})
        for (size_t row = 1; row <= kAdvancedAppCount; ++row)
            out += Clean(state.StringGridCustEditAdv.Cell(column, row)) + '\n';
    return out;
}

bool SaveCustomEditors(const CustomAppsState& state, const std::string& confFolder) {
    // The two parts are joined without a separator, so confFolder must end with "/".
    return platform::WriteFileAtomically(confFolder + kCustomEditorsFileName,
                                         FormatCustomEditorsFile(state));
}
