#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace browser {

// Whether a file may be handed to the system's opener, by its extension.
enum class RunCheck {
    GoOn,  // not a listed type, or the check is off here
    Ask,   // a listed type: the user is asked first
    Refuse // a name that hides its type ("x.exe.", "x.exe "): never run
};

inline constexpr size_t kMaxRunConfirmationExtensions = 256;

// The setting's blank-separated extensions ("exe bat js"), each as ".exe"; empty entries dropped;
// at most kMaxRunConfirmationExtensions.
std::vector<std::string> RunConfirmationExtensions(const std::string& setting);

// Scope: 0 files from archives, 1 files of the file browser, 2 both, anything else never.
bool RunConfirmationApplies(int32_t scope, const std::string& backendKey);

// ext empty: the extension of fileName with its dot. Comparisons ignore ASCII case. An empty
// list never asks and never refuses.
RunCheck CheckRunByExtension(const std::string& fileName, std::string ext,
                             const std::vector<std::string>& extensions);

} // namespace browser
