#pragma once

#include <string>

// The About page's text and the state of the three optional plug-ins, and the project's pages.

// Whether each plug-in's program lies in its folder under binFolder: unrar/unrar, unace/unace and
// lpaq/lpaq1 (which stands for the additional formats plug-in).
struct PluginStates {
    bool unrar = false;
    bool unace = false;
    bool formats = false;
};
PluginStates ReadPluginStates(const std::string& binFolder);

// The plug-in folders the remove buttons delete (with the trailing separator).
std::string UnrarPluginFolder(const std::string& binFolder);
std::string UnacePluginFolder(const std::string& binFolder);

struct AboutTexts {
    std::string version;      // the program's version
    std::string osBuild;      // the build description
    std::string languageInfo; // the language file's information lines, CR LF joined
    std::string usingWord = "Using:";
    std::string installed = "INSTALLED";
    std::string missing = "MISSING";
};
// Nineteen lines, each ended by CR LF: version, build, the language's lines, the credits of the
// tools and the three plug-ins with their state.
std::string ComposeAboutText(const AboutTexts& texts, const PluginStates& plugins);

// The address of one of the project's pages (the base address + page).
std::string ProjectPageAddress(const std::string& page);
// The releases page.
inline constexpr const char* kReleasesPage = "releases.html";
