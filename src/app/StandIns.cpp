#include "app/StandIns.h"

#include <algorithm>

const std::vector<StandInEntry>& StandInRegistry() {
    static const std::vector<StandInEntry> registry = {
        {"EnableDragImages", "drag and drop"},
        {"OpenTranslationsPage", "About and help pages"},
        {"FitButtonToCaption", "tool bar look and title tabs"},
        {"ExtractMarkedTo", "browser commands: extract to a drive"},
        {"OpenItem", "browser list input"},
        {"AddToSessionHistory", "browser navigation: history"},
        {"LoadDragDropHelper", "verification of shipped programs"},
        {"OpenPasswordManager", "password manager"},
        {"DrawNavShellTree", "browser navigation: side tree"},
        {"SetBrowserFilterOption", "task options"},
        {"SetSearchSplitterPosition", "browser commands: search"},
        {"SetTarPipeChecks", "archive creation: TAR pipes"},
        {"RecolourWindows", "theme colours on the windows"},
        {"SetExtractLayoutState", "extraction"},
        {"UpdateAboutPage", "About and help pages"},
        {"SetScheduleName", "scheduled tasks"},
        {"ApplyInteractiveFilter", "browser commands: search"},
        {"SetViewPreset", "browser commands: view presets"},
        {"CheckBoxEnumdClick", "settings pages"},
        {"ClearPendingTwoStepExtraction", "extraction"},
        {"DetectRar", "verification of shipped programs: RAR"},
        {"PrepareExtraction", "extraction: the list from the browser"},
        {"PrepareUpdateOpenArchive", "archive creation: update of the open archive"},
        {"RunFunctionByCaption", "functions menu"},
        {"ActOnDropTarget", "extraction and creation: the drop menu"},
        // Commands of the functions menu, the keys and the main menu still to come.
        {"AddSelectionToArchive", "archive creation: from the browser"},
        {"ConvertSelection", "archive creation: conversion"},
        {"SplitSelection", "archive creation: split"},
        {"CreateNewFolder", "browser commands: new folder"},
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

void OpenTranslationsPage(AppState& state) {
    RecordStandIn(state, "OpenTranslationsPage");
}

void FitButtonToCaption(AppState& state, const std::string&, int) {
    RecordStandIn(state, "FitButtonToCaption");
}

bool LoadDragDropHelper(AppState& state) {
    RecordStandIn(state, "LoadDragDropHelper");
    return true;
}

void DrawNavShellTree(AppState& state) {
    RecordStandIn(state, "DrawNavShellTree");
}

void SetBrowserFilterOption(AppState& state, int /*option*/) {
    RecordStandIn(state, "SetBrowserFilterOption");
}

void SetSearchSplitterPosition(AppState& state, int /*position*/) {
    RecordStandIn(state, "SetSearchSplitterPosition");
}

void SetTarPipeChecks(AppState& state) {
    RecordStandIn(state, "SetTarPipeChecks");
}

void RecolourWindows(AppState& state) {
    RecordStandIn(state, "RecolourWindows");
}

void SetExtractLayoutState(AppState& state, const std::string& /*layoutState*/) {
    RecordStandIn(state, "SetExtractLayoutState");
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

void OpenPasswordManager(AppState& state, int /*tab*/) {
    RecordStandIn(state, "OpenPasswordManager");
}

void CheckBoxEnumdClick(AppState& state) {
    RecordStandIn(state, "CheckBoxEnumdClick");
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
