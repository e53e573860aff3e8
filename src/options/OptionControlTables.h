#pragma once

#include <string>
#include <vector>

// The archive formats of the format list, in the order whose index the settings store.
const std::vector<std::string>& ArchiveFormatItems();
