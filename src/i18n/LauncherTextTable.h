#pragma once

#include <string_view>

// The built-in English texts of the task window's own group of the language file, numbered from 1
// in the group's order.
inline constexpr int kLauncherTextCount = 116;

// Out of range is a run-time error (std::out_of_range).
std::string_view DefaultLauncherText(int number);
