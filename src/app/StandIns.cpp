#include "app/StandIns.h"

#include <algorithm>

const std::vector<StandInEntry>& StandInRegistry() {
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    static const std::vector<StandInEntry> registry = {
        {"AddToSessionHistory", "browser navigation: history"},
    };
    return registry;
}

bool IsStandIn(const std::string& name) {
    const auto& registry = StandInRegistry();
    return std::any_of(registry.begin(), registry.end(),
                       [&](const StandInEntry& entry) { return entry.name == name; });
}

void RecordStandIn(AppState& state, const std::string& name) {
    // Repeated calls are each kept, in the order they were made.
    state.standInCalls.push_back(name);
}

