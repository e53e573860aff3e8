#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace listing {

struct StreamedRun {
    int exitCode = 127;
    std::string errorTail; // the last bytes the tool wrote on its error output
};

// Runs a tool and hands its standard output to onOutput piece by piece while the tool still
// writes it, so a parser works alongside the tool. Only a bounded tail of the error output is
// kept. The tool starts without a shell, with messages in English.
StreamedRun StreamToolOutput(const std::vector<std::string>& programAndArguments,
                             const std::function<void(std::string_view)>& onOutput,
                             const std::string& workingFolder = {}, size_t errorTailLimit = 65536);

} // namespace listing
