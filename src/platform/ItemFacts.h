#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What an archive stores of a file besides its content: its rights, owner and group, its time
// and, for a symbolic link, what it points to. Links are not followed.
namespace platform {

struct ItemFacts {
    enum class Kind {
        File,
        Folder,
        Link,
        Other
    } kind = Kind::Other;
    uint32_t mode = 0; // the rights bits (07777)
    uint32_t owner = 0;
    uint32_t group = 0;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    std::string linkTarget; // a link's text
    std::string ownerName;  // empty where the system names none
    std::string groupName;
};

// Nothing when path cannot be looked at.
std::optional<ItemFacts> FactsOfItem(const std::string& path);

} // namespace platform
