#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Which backend lists a path, which 7z listing style it gets, and the RAR rules: the unrar
// plug-in for RAR5, the Free Software compliance refusals and the lock state of RAR archives.
namespace listing {

// The listing values of the backend key.
namespace backend {
inline constexpr const char* kFileBrowser = "FILEBROWSER";
inline constexpr const char* kSevenZip = "UN7Z";
inline constexpr const char* kKiv = "UNKIV";
inline constexpr const char* kCustom = "UNCUSTOM";
inline constexpr const char* kPaq = "UNPAQ";
inline constexpr const char* kQuad = "UNQUAD";
inline constexpr const char* kLpaq = "UNLPAQ";
inline constexpr const char* kAce = "UNACE";
inline constexpr const char* kArc = "UNARC";
inline constexpr const char* kZpaq = "UNZPAQ";
inline constexpr const char* kBrotli = "UNBROTLI";
inline constexpr const char* kZstd = "UNZSTD";
inline constexpr const char* kLzip = "UNLZIP";
} // namespace backend

// What the backend choice keeps across calls.
struct BackendChoiceState {
    // Set by the open-as-archive commands: a file of no archive type is listed with 7z. Browsing
    // a folder clears it.
    bool forcedAsArchive = false;
    std::string lastDetectedBackend;
    // Shown once per run: the compliance refusal (with its restart) and the missing plug-in.
    bool complianceRefusalShown = false;
    bool unrarPluginMessageShown = false;
};

// The computer view's name ("Computer's root" in English).
struct BackendChoiceTexts {
    std::string computersRoot = "Computer's root";
    std::string pluginMissing =
        "Plugin missing, can be installed from Help > Check for Plugins"; // 373
    std::string notSupportedByCompliance =
        "This format is not supported due Free Software compliance restrictions (Options > "
        "Advanced)";                                                         // 370
    std::string allowFreeComponents = "Allow only Free Software components"; // 364
    std::string allowOpenFormats = "Allow only open archive formats";        // 365
};

// The archive class code of the path (1000 for a folder or the computer view, 3 for a device
// path) and its backend key; sets the last detected backend and clears the forced flag except
// where the forced choice must hold for the next relisting.
int32_t GetBackendForPath(const std::string& path, std::string& backendKey,
                          BackendChoiceState& state, const BackendChoiceTexts& texts = {});

// brotli, zstd and lzip: one compressed stream, shown as one row, tested and extracted by the
// tool itself.
bool IsStreamToolKey(const std::string& backendKey);
// The tool of such a key ("brotli", "zstd", "lzip"); empty for any other key.
std::string StreamToolOfKey(const std::string& backendKey);

// True when the lower-cased name ends in an extension that 7z lists in its plain style
// (".xz", ".bz2", ".deb" ...).
bool IsPlainListingExtension(const std::string& lowerCasePath);
// "slt", or "l" for the plain-listing extensions (also behind ".001" and for compressed cpio
// archives) and while the pre-scan runs.
std::string ChooseListingStyle(const std::string& path, bool prescanRunning);

// 1 when the extension, upper-cased, is ".RAR".
int IsRarExtension(const std::string& path);
// True when the first 8 bytes of the file mark RAR5; an unreadable file is not RAR5.
bool IsRar5File(const std::string& path);

// The refusal text for a format under compliance setting 1 or 2.
std::string ComplianceRefusalText(const std::string& formatName, int32_t complianceSetting,
                                  const BackendChoiceTexts& texts);

// What IsRar5WithPlugin reads and how it reports.
struct UnrarChoice {
    uint8_t sevenZipListsRar5 = 1; // "[use 7z / p7zip implementation of UNRAR5 ...]"
    int32_t compliance = 0;        // "[Free Software compliance ...]"
    bool pluginExists = false;     // the unrar program in its tool folder
    std::function<void(const std::string&)> showInfo;
};
// 1 when the unrar plug-in must list the archive, else 0 (7z lists it).
int IsRar5WithPlugin(const std::string& path, const UnrarChoice& choice, BackendChoiceState& state,
                     const BackendChoiceTexts& texts = {});

// -1 not a RAR archive or unreadable (or too short), 0 RAR4 not locked, 1 RAR4 locked, 2 RAR5
// not locked, 3 RAR5 locked. The lock is a bit among the archive flags, so a locked archive that
// is also solid reads as locked.
int GetRarLockState(const std::string& path);

} // namespace listing
