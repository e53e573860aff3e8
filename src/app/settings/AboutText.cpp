/*
 * Builds the text of the About page and the address of a project page, and finds which optional
 * plug-ins are installed. ReadPluginStates looks on disk and its result is handed to
 * ComposeAboutText, which touches no files itself. Folder names are joined by plain concatenation,
 * so binFolder must end with a separator.
 */
#include "app/settings/AboutText.h"

#include "platform/FileSystem.h"
#include "util/SmallHelpers.h"

PluginStates ReadPluginStates(const std::string& binFolder) {
    PluginStates states;
    // A state is true only when the program file itself is there: a plug-in folder left empty
    // counts as missing.
    states.unrar = platform::IsFile(UnrarPluginFolder(binFolder) + "unrar");
    states.unace = platform::IsFile(UnacePluginFolder(binFolder) + "unace");
    states.formats = platform::IsFile(binFolder + "lpaq/lpaq1");
    return states;
}

std::string UnrarPluginFolder(const std::string& binFolder) {
    return binFolder + "unrar/";
}

std::string UnacePluginFolder(const std::string& binFolder) {
    return binFolder + "unace/";
}

std::string ComposeAboutText(const AboutTexts& texts, const PluginStates& plugins) {
    auto state = [&texts](bool installed) { return installed ? texts.installed : texts.missing; };
    const std::string lines[] = {
        "Tessaro " + texts.version,
        texts.osBuild,
        "",
        texts.languageInfo,
        "",
        texts.usingWord,
        "Kiv 1.35 (LGPLv3, the Tessaro developers)",
        "7z 26.06 (LGPL, Igor Pavlov), Tino Reichardt 26.05-v1.5.7-R1 (LGPL)",
        "PAQ8F/JD/L/O, LPAQ1/5/8, Zpaqfranz 62.5 [Matt Mahoney, Alexander Ratushnyak, Bill Pettis, "
        "Serge Osnach, Jan Ondrus, Pavel Holoborodko, Andreas Morphis (GPL), Franco Corbelli "
        "(Mit)]",
        "Strip (GPL, GNU binutils), UPX 3.95 (GPL, Markus F.X.J. Oberhumer, Laszlo Molnar, John "
        "F. Reiser)",
        "QUAD 1.12 (LGPL) / BALZ 1.15 (Public Domain), BCM 1.0 (Public Domain) (Ilia Muraviev)",
        "FreeArc 0.67 alpha (GPL, Bulat Ziganshin)",
        "Brotli 1.2.1 (MIT License, the Brotli Authors)",
        "Zstd 1.5.7 (Dual license BSD / GPLv2, Meta Platforms, Yann Collet)",
        "",
        "Plugin:",
        "Tessaro Additional Formats Plugin (LGPLv3) - " + state(plugins.formats),
        "UNACEV2.DLL 2.6.0.0 (royalty-free UNACEV2.DLL license, ACE Compression Software) - " +
            state(plugins.unace),
        "UNRAR 5.21 (freeware, royalty-free, source available with unrar restriction, Alexander "
        "Roshal) - " +
            state(plugins.unrar),
    };
    std::string text;
    // The last entry gets its CR LF too, and languageInfo may bring line breaks of its own, so
    // more lines can show than the array has entries.
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string ProjectPageAddress(const std::string& page) {
    std::string address, extra;
    // The call fills two strings; only the first is used, and page is appended without adding a
    // separator.
    GetProjectWebAddress(address, extra);
    return address + page;
}
