#include "app/StandIns.h"

#include <algorithm>

const std::vector<StandInEntry>& StandInRegistry() {
    static const std::vector<StandInEntry> registry = {
        {"EnableDragImages", "drag and drop"},
        {"ExtractMarkedTo", "browser commands: extract to a drive"},
        {"OpenItem", "browser list input"},
        {"AddToSessionHistory", "browser navigation: history"},
        {"DrawNavShellTree", "browser navigation: side tree"},
        {"CheckBoxEnumdClick", "settings pages"},
        {"ClearPendingTwoStepExtraction", "extraction"},
        {"PrepareUpdateOpenArchive", "archive creation: update of the open archive"},
        {"ActOnDropTarget", "extraction and creation: the drop menu"},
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

void DrawNavShellTree(AppState& state) {
    RecordStandIn(state, "DrawNavShellTree");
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
