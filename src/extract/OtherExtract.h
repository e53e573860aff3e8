#pragma once

#include "extract/ExtractRequest.h"

#include <string>

// The builders of the backends other than 7z: each follows the same contract (0 built, -1
// nothing to run, any message already shown).
namespace extract {

// The custom extractor's name that stands for the cabinet shortcut.
inline constexpr const char* kCabinetShortcutName = "Extrac32";

// A user-named extractor with its parameters in the chosen order; the cabinet shortcut runs
// cabextract.
int BuildCustomExtractCommand(const ExtractInputs& in, bool createOut, ExtractResult& out);
// The cabinet shortcut's cabextract: it lists ("-l") and tests ("-t") as asked, and extracts the
// whole cabinet or the entries chosen ("-F", the job keeps only those).
int BuildCabinetCommand(const ExtractInputs& in, const std::string& mode, const std::string& scope,
                        bool createOut, ExtractResult& out);
int BuildArcExtractCommand(const ExtractInputs& in, const std::string& mode,
                           const std::string& scope, bool createOut, ExtractResult& out);
// unace writes into its current folder: the result's WorkingFolder names it.
int BuildAceExtractCommand(const ExtractInputs& in, const std::string& mode,
                           const std::string& scope, bool createOut, ExtractResult& out);
int BuildQuadExtractCommand(const ExtractInputs& in, const std::string& mode, bool createOut,
                            ExtractResult& out);
int BuildPaqExtractCommand(const ExtractInputs& in, const std::string& mode, bool createOut,
                           ExtractResult& out);
int BuildLpaqExtractCommand(const ExtractInputs& in, const std::string& mode, bool createOut,
                            ExtractResult& out);
int BuildZpaqExtractCommand(const ExtractInputs& in, const std::string& mode,
                            const std::string& scope, bool createOut, ExtractResult& out);
int BuildBrotliExtractCommand(const ExtractInputs& in, const std::string& mode,
                              const std::string& scope, bool createOut, ExtractResult& out);
int BuildZstdExtractCommand(const ExtractInputs& in, const std::string& mode,
                            const std::string& scope, bool createOut, ExtractResult& out);
int BuildLzipExtractCommand(const ExtractInputs& in, const std::string& mode,
                            const std::string& scope, bool createOut, ExtractResult& out);
int BuildKivExtractCommand(const ExtractInputs& in, const std::string& mode, ExtractResult& out);

// Why a single-stream file has no list to show ("list" and "info"): a brotli stream keeps none,
// unless it holds a TAR that is listed instead (innerTar). Empty when it has one.
std::string WhyStreamHasNoList(const std::string& archive, bool innerTar);

} // namespace extract
