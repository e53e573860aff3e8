#include "app/StandIns.h"

#include <algorithm>

const std::vector<StandInEntry>& StandInRegistry() {
    static const std::vector<StandInEntry> registry = {
        {"EnableDragImages", "drag and drop"},
        {"FitButtonToCaption", "tool bar look and title tabs"},
        {"AddToSessionHistory", "browser navigation: history"},
        {"OpenPasswordManager", "password manager"},
        {"RecolourWindows", "theme colours on the windows"},
        {"SetExtractLayoutState", "extraction"},
        {"CheckBoxEnumdClick", "settings pages"},
        {"ClearPendingTwoStepExtraction", "extraction"},
        // Commands of the functions menu, the keys and the main menu still to come.
        {"AddSelectionToArchive", "archive creation: from the browser"},
        {"ConvertSelection", "archive creation: conversion"},
        {"SplitSelection", "archive creation: split"},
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
