#include "app/StandIns.h"

#include <algorithm>

const std::vector<StandInEntry>& StandInRegistry() {
    static const std::vector<StandInEntry> registry = {
        {"ExtractMarkedTo", "browser commands: extract to a drive"},
        {"OpenItem", "browser list input"},
        {"AddToSessionHistory", "browser navigation: history"},
        {"DrawNavShellTree", "browser navigation: side tree"},
        {"PrepareUpdateOpenArchive", "archive creation: update of the open archive"},
        {"ActOnDropTarget", "extraction and creation: the drop menu"},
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

void DrawNavShellTree(AppState& state) {
    RecordStandIn(state, "DrawNavShellTree");
}

void ActOnDropTarget(AppState& state, const std::string& /*item*/) {
    RecordStandIn(state, "ActOnDropTarget");
}
