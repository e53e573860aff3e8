#include "app/StandIns.h"

#include <algorithm>

const std::vector<StandInEntry>& StandInRegistry() {
    static const std::vector<StandInEntry> registry = {
        {"EnableDragImages", "drag and drop"},
        {"SetAppsTitleCaptions", "tool bar, side panel and window layout"},
        {"OpenTranslationsPage", "About and help pages"},
        {"ApplyMainWindowLayout", "tool bar, side panel and window layout"},
        {"FitButtonToCaption", "tool bar look and title tabs"},
        {"ShowScheduleButtons", "scheduled tasks"},
        {"ExtractMarkedTo", "browser commands: extract to a drive"},
        {"OpenItem", "browser list input"},
        {"AddToSessionHistory", "browser navigation: history"},
        {"LoadDragDropHelper", "verification of shipped programs"},
        {"OpenPasswordManager", "password manager"},
        {"DrawNavShellTree", "browser navigation: side tree"},
        {"UpdateMainMenuForPage", "tool bar, side panel and window layout"},
        {"SetBrowserFilterOption", "task options"},
        {"ApplyToolbarStyle", "tool bar, side panel and window layout"},
        {"SetSearchSplitterPosition", "browser commands: search"},
        {"SetRenameFilesOnly", "browser commands: rename"},
        {"SetTarPipeChecks", "archive creation: TAR pipes"},
        {"RecolourWindows", "theme colours on the windows"},
        {"SelectAddTitleTab", "tool bar look and title tabs"},
        {"SelectExtractTitleTab", "tool bar look and title tabs"},
        {"SetExtractLayoutState", "extraction"},
        {"CancelClickToRename", "browser commands: rename"},
        {"UpdateAboutPage", "About and help pages"},
        {"SetScheduleName", "scheduled tasks"},
        {"ApplyInteractiveFilter", "browser commands: search"},
        {"UpdatePasswordIndicators", "tool bar look and title tabs"},
        {"SetViewPreset", "browser commands: view presets"},
        {"CheckBoxEnumdClick", "settings pages"},
        {"SetExtractMenuCaptions", "browser commands: extract menus"},
        {"ClearPendingTwoStepExtraction", "extraction"},
        {"DetectRar", "verification of shipped programs: RAR"},
        {"PrepareExtraction", "extraction: the list from the browser"},
        {"CutToFileClipboard", "browser commands: file clipboard"},
        {"CopyToFileClipboard", "browser commands: file clipboard"},
        {"PasteFromFileClipboard", "browser commands: file clipboard"},
        {"ClearFileClipboard", "browser commands: file clipboard"},
        {"PrepareUpdateOpenArchive", "archive creation: update of the open archive"},
        {"RenameItems", "browser commands: rename"},
        {"RunFunctionByCaption", "functions menu"},
        {"ActOnDropTarget", "extraction and creation: the drop menu"},
        // Commands of the functions menu, the keys and the main menu still to come.
        {"AddSelectionToArchive", "archive creation: from the browser"},
        {"ConvertSelection", "archive creation: conversion"},
        {"SplitSelection", "archive creation: split"},
        {"CreateNewFolder", "browser commands: new folder"},
        {"CopyItemsTo", "browser commands: copy and move"},
        {"MoveItemsTo", "browser commands: copy and move"},
        {"ToggleBookmarksPanel", "browser commands: bookmarks panel"},
        {"VerifyBinaries", "verification of shipped programs"},
        {"EditArchiveComment", "archive listing: comments"},
        {"SelectOptionsPage", "tool bar look and title tabs"},
        {"SelectAppsTitleTab", "tool bar look and title tabs"},
        {"FitToolbarGroups", "tool bar, side panel and window layout"},
        {"OpenThemesPage", "About and help pages"},
        {"shiftctrlF9Execute", "task options: advanced filters"},
        {"ExploreInSystem", "browser commands: explore"},
        {"ShowProperties", "browser commands: properties"},
        {"WebSearch", "browser commands: web search"},
        {"SyncEditedFiles", "archive creation: edited previews"},
        {"ClearEditedFiles", "archive creation: edited previews"},
    };
    return registry;
}

bool IsStandIn(const std::string& name) {
    const auto& registry = StandInRegistry();
    return std::any_of(registry.begin(), registry.end(),
                       [&](const StandInEntry& entry) { return entry.name == name; });
}

void RecordStandIn(AppState& state, const std::string& name) {
    state.standInCalls.push_back(name);
}

void EnableDragImages(AppState& state) {
    RecordStandIn(state, "EnableDragImages");
}

void SetAppsTitleCaptions(AppState& state) {
    RecordStandIn(state, "SetAppsTitleCaptions");
}

void OpenTranslationsPage(AppState& state) {
    RecordStandIn(state, "OpenTranslationsPage");
}

void ApplyMainWindowLayout(AppState& state) {
    RecordStandIn(state, "ApplyMainWindowLayout");
}

void FitButtonToCaption(AppState& state, const std::string&, int) {
    RecordStandIn(state, "FitButtonToCaption");
}

void ShowScheduleButtons(AppState& state) {
    RecordStandIn(state, "ShowScheduleButtons");
}

bool LoadDragDropHelper(AppState& state) {
    RecordStandIn(state, "LoadDragDropHelper");
    return true;
}

void DrawNavShellTree(AppState& state) {
    RecordStandIn(state, "DrawNavShellTree");
}

void UpdateMainMenuForPage(AppState& state) {
    RecordStandIn(state, "UpdateMainMenuForPage");
}

void SetBrowserFilterOption(AppState& state, int /*option*/) {
    RecordStandIn(state, "SetBrowserFilterOption");
}

void ApplyToolbarStyle(AppState& state) {
    RecordStandIn(state, "ApplyToolbarStyle");
}

void SetSearchSplitterPosition(AppState& state, int /*position*/) {
    RecordStandIn(state, "SetSearchSplitterPosition");
}

void SetRenameFilesOnly(AppState& state, int /*on*/) {
    RecordStandIn(state, "SetRenameFilesOnly");
}

void SetTarPipeChecks(AppState& state) {
    RecordStandIn(state, "SetTarPipeChecks");
}

void RecolourWindows(AppState& state) {
    RecordStandIn(state, "RecolourWindows");
}

void SelectAddTitleTab(AppState& state, const std::string& /*shape*/) {
    RecordStandIn(state, "SelectAddTitleTab");
}

void SelectExtractTitleTab(AppState& state, const std::string& /*shape*/) {
    RecordStandIn(state, "SelectExtractTitleTab");
}

void SetExtractLayoutState(AppState& state, const std::string& /*layoutState*/) {
    RecordStandIn(state, "SetExtractLayoutState");
}

void CancelClickToRename(AppState& state) {
    RecordStandIn(state, "CancelClickToRename");
}

void UpdateAboutPage(AppState& state) {
    RecordStandIn(state, "UpdateAboutPage");
}

void SetScheduleName(AppState& state, bool /*extraction*/) {
    RecordStandIn(state, "SetScheduleName");
}

void ApplyInteractiveFilter(AppState& state, const std::string& /*filter*/) {
    RecordStandIn(state, "ApplyInteractiveFilter");
}

void UpdatePasswordIndicators(AppState& state) {
    RecordStandIn(state, "UpdatePasswordIndicators");
}

void OpenPasswordManager(AppState& state, int /*tab*/) {
    RecordStandIn(state, "OpenPasswordManager");
}

void CheckBoxEnumdClick(AppState& state) {
    RecordStandIn(state, "CheckBoxEnumdClick");
}

void SetExtractMenuCaptions(AppState& state, bool /*newFolder*/) {
    RecordStandIn(state, "SetExtractMenuCaptions");
}

void ClearPendingTwoStepExtraction(AppState& state) {
    RecordStandIn(state, "ClearPendingTwoStepExtraction");
}

void DetectRar(AppState& state) {
    RecordStandIn(state, "DetectRar");
}

void SetViewPreset(AppState& state, int /*style*/) {
    RecordStandIn(state, "SetViewPreset");
}

void RunFunctionByCaption(AppState& state, const std::string& /*caption*/) {
    RecordStandIn(state, "RunFunctionByCaption");
}

void ActOnDropTarget(AppState& state, const std::string& /*item*/) {
    RecordStandIn(state, "ActOnDropTarget");
}

void SelectOptionsPage(AppState& state, const std::string& /*label*/,
                       const std::string& /*shape*/) {
    RecordStandIn(state, "SelectOptionsPage");
}

void SelectAppsTitleTab(AppState& state, const std::string& /*label*/,
                        const std::string& /*shape*/) {
    RecordStandIn(state, "SelectAppsTitleTab");
}

void FitToolbarGroups(AppState& state) {
    RecordStandIn(state, "FitToolbarGroups");
}

void OpenThemesPage(AppState& state) {
    RecordStandIn(state, "OpenThemesPage");
}
