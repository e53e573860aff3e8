#pragma once

#include "app/AppState.h"
#include "app/FirstStageSwitches.h"

#include <string>
#include <vector>

// Stand-ins for the neighbour services that later work builds: each has the name and the call of
// the real routine, does nothing but note its call in AppState::standInCalls, and returns the
// value that changes nothing. The registry names each one and the work that replaces it; when
// that work lands, the routine moves to its feature folder and leaves the registry.

struct StandInEntry {
    std::string name;
    std::string replacedBy;
};
const std::vector<StandInEntry>& StandInRegistry();
bool IsStandIn(const std::string& name);
void RecordStandIn(AppState& state, const std::string& name);

