#include "app/StandIns.h"

#include <algorithm>

const std::vector<StandInEntry>& StandInRegistry() {
    static const std::vector<StandInEntry> registry = {
        {"EnableDragImages", "drag and drop"},
        {"FitButtonToCaption", "tool bar look and title tabs"},
        {"ExtractMarkedTo", "browser commands: extract to a drive"},
        {"OpenItem", "browser list input"},
        {"AddToSessionHistory", "browser navigation: history"},
        {"LoadDragDropHelper", "verification of shipped programs"},
        {"OpenPasswordManager", "password manager"},
        {"DrawNavShellTree", "browser navigation: side tree"},
        {"SetTarPipeChecks", "archive creation: TAR pipes"},
        {"RecolourWindows", "theme colours on the windows"},
        {"SetExtractLayoutState", "extraction"},
        {"CheckBoxEnumdClick", "settings pages"},
        {"ClearPendingTwoStepExtraction", "extraction"},
        {"PrepareUpdateOpenArchive", "archive creation: update of the open archive"},
        {"ActOnDropTarget", "extraction and creation: the drop menu"},
        // Commands of the functions menu, the keys and the main menu still to come.
        {"AddSelectionToArchive", "archive creation: from the browser"},
        {"ConvertSelection", "archive creation: conversion"},
        {"SplitSelection", "archive creation: split"},
        {"SelectOptionsPage", "tool bar look and title tabs"},
        {"SelectAppsTitleTab", "tool bar look and title tabs"},
        {"FitToolbarGroups", "tool bar, side panel and window layout"},
        {"shiftctrlF9Execute", "task options: advanced filters"},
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

void SetTarPipeChecks(AppState& state) {
    RecordStandIn(state, "SetTarPipeChecks");
}

void RecolourWindows(AppState& state) {
    RecordStandIn(state, "RecolourWindows");
}

void SetExtractLayoutState(AppState& state, const std::string& /*layoutState*/) {
    RecordStandIn(state, "SetExtractLayoutState");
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
