#pragma once

#include "extract/ExtractRequest.h"

#include <string>

namespace extract {

// The 7z-family builder: every format 7z reads. Mode is one of "neutral", "ext", "extandrun",
// "draganddrop", "preview", "list", "info", "test", "delete"; scope "all", "displayed",
// "selected" or "single". 0 when a command was built, -1 when there is nothing to run (any
// message has been shown). RAR5 archives that the unrar plug-in reads go to the RAR builder.
int Build7zExtractCommand(const ExtractInputs& in, const std::string& mode,
                          const std::string& scope, bool createOut, ExtractResult& out);

// name.tar.gz, .tar.bz2, .tar.xz, .tar.lzma, .tar.z and their short forms (name.tgz): one
// compressed stream holding one TAR, which 7z writes out for the TAR to be staged and read
// (StagedTar.h).
bool IsSingleStreamTar(const std::string& archive);

// Why no command line extracts with 7-Zip into folder: 7z reads "*" in its output switch as the
// archive's name. Empty when it can.
std::string StarInOutputFolderRefusal(const std::string& folder);

// The RAR5 builder for the unrar plug-in. It refuses "delete".
int BuildRarExtractCommand(const ExtractInputs& in, const std::string& mode,
                           const std::string& scope, bool createOut, ExtractResult& out);

} // namespace extract
