#pragma once

#include "extract/ExtractRequest.h"

#include <string>

namespace extract {

// Picks the builder of the archive's backend key and builds its command. With the key
// "FILEBROWSER" the backend of the archive is detected first. 0 when a command was built; -1
// when there is nothing to run, also for a key that names no builder. On -1 the console
// interface of the result is the user's own again.
int BuildExtractCommand(const ExtractInputs& in, const std::string& mode, const std::string& scope,
                        bool createOut, ExtractResult& out);

// The list ("list", "info") or test ("test") the extract page's Function asks for; empty for
// the two extractions.
std::string CheckModeOfFunction(int extractAction);

// The backends whose archives the task window lists and tests: 7z, ARC, zpaq, the Kiv engine
// and the single-stream tools.
bool ListsAndTests(const std::string& backend);

// The list ("list", "info") or test ("test") of an archive as the task window runs it, by its
// backend's builder (the key "FILEBROWSER" is detected from the archive): scope "all", or
// "displayed" and "selected" for the archives that keep a list of items. A compressed TAR lists
// the entries of its TAR when readsInnerTar is set. Nothing is written.
int BuildArchiveCheckCommand(const ExtractInputs& in, const std::string& mode,
                             const std::string& scope, ExtractResult& out);

// The command whose standard output is the TAR of the compressed TAR in.archive (name.tar.gz,
// name.tar.zst...), the same that feeds the list and test of that TAR; empty where the archive
// holds no such TAR.
std::string TarStreamCommand(const ExtractInputs& in);

} // namespace extract
