#pragma once

#include "ArchiveFormat.h"
#include "Digests.h"
#include "KivCommon.h"

#include <memory>
#include <string>

namespace kiv {

struct ArchiveOptions {
    std::string name; // the output without ".kiv"
    uint64_t volumeSize = 0;
    int compression = 2;
    std::string objectCheck = "SHA256", volumeCheck = "CRC32", streamWord = "RIPEMD160";
    std::string secret; // for keyed stream words
};

// Writes one archive under temporary names; Finish renames them into place without replacing.
// Entry paths are stored as given (the caller makes them relative and safe).
class ArchiveWriter {
public:
    ArchiveWriter();
    ~ArchiveWriter(); // removes what was not finished
    bool Open(const ArchiveOptions& options, std::string& error);
    bool AddEntry(const EntryRecord& record, std::string& error); // a folder or a link
    bool AddFile(const EntryRecord& record, int fd, std::string& error);
    bool AddFileBytes(const EntryRecord& record, const std::string& data, std::string& error);
    bool Finish(std::vector<std::string>& written, std::string& error);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// KIV "name" V KCOMPRESSn VOLCHECK OBJCHECK stream... FROMCL items
int RunKivArchive(const Args& args, Streams& streams);

} // namespace kiv
