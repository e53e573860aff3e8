#pragma once

// Writes a .kiv archive holding exactly the given entries, through the engine's own writer, which
// stores paths and link targets as given: the way tests make hostile archives the engine's
// archiving command would never write.

#include "ArchiveWrite.h"

#include <string>
#include <vector>

namespace testing_support {

struct KivEntry {
    kiv::EntryKind kind;
    std::string path;
    std::string dataOrTarget; // a file's bytes or a link's target
};

// name is the archive without ".kiv".
inline bool WriteKivEntries(const std::string& name, const std::vector<KivEntry>& entries,
                            std::string& error) {
    kiv::ArchiveOptions options;
    options.name = name;
    kiv::ArchiveWriter writer;
    if (!writer.Open(options, error)) return false;
    for (const KivEntry& entry : entries) {
        const bool isLink = entry.kind == kiv::EntryKind::Link;
        kiv::EntryRecord record{entry.kind, entry.path,
                                entry.kind == kiv::EntryKind::Folder ? 0755u : 0644u, 0,
                                isLink ? entry.dataOrTarget : std::string()};
        const bool added = entry.kind == kiv::EntryKind::File
                               ? writer.AddFileBytes(record, entry.dataOrTarget, error)
                               : writer.AddEntry(record, error);
        if (!added) return false;
    }
    std::vector<std::string> written;
    return writer.Finish(written, error);
}

} // namespace testing_support
