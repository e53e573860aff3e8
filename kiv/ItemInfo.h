#pragma once

#include <string>

// The "list info" description of one item: kind, size, times, mode, owner, and for a folder the
// counts of what it holds.
namespace kiv {

// Text lines for path (links are described, not followed); a line saying it is missing when it
// does not exist. ok is false then.
std::string DescribeItemText(const std::string& path, bool& ok);

// "2026-12-13 17:05:09.123456789" in local time.
std::string LocalTimeText(long long seconds, long nanoseconds);

} // namespace kiv
