#pragma once

#include <optional>
#include <string>
#include <vector>

// The first-stage multi-selection switches: an instance started with one registers its item with
// the collector and ends before any window shows.
struct FirstStageCollector {
    std::string collector; // the collector routine's name
    std::string argument;  // what the collector gets; empty for none
};

// The collector for a first argument, compared exactly and case-sensitively; nothing when the
// argument is no first-stage switch.
std::optional<FirstStageCollector> FindFirstStageSwitch(const std::string& argument);

// Every first-stage switch, in the order they are compared.
std::vector<std::string> FirstStageSwitchWords();
