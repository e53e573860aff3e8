#pragma once

#include "i18n/LanguageTexts.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The positional language file: a header with five information lines, the main text group (one
// line per text, "key: text", read by position only), the task window's group and an optional
// about group for the About memo. The program reads language files; it never writes one.

inline constexpr const char* kLanguageFileMagic = "=== Tessaro language file ===";
inline constexpr const char* kLanguageFileMagicShort = "== Tessaro language file ===";
inline constexpr const char* kTextGroupHeader = "=== Tessaro text group ===";
inline constexpr const char* kTextGroupEnd = "=== end Tessaro text group ===";
inline constexpr const char* kAboutGroupHeader = "=== about text group ===";
// Language files live in this folder of the share folder.
inline constexpr const char* kLanguageFolderName = "lang";

// What a load needs besides the state it fills.
struct LanguageLoadContext {
    std::string shareFolder; // ends with the separator
    std::string osBuildText; // the build description on the About memo's first line
    // Puts the texts on the main window; runs exactly once in every LoadLanguage. May be empty.
    std::function<void(const LanguageState&)> applyTextsMain;
};

// Lines of a language file read one after the other. Reading past the end is no error: it
// gives empty lines, so a short file fails at its first marker that does not match.
struct LanguageLineReader {
    std::vector<std::string> lines;
    size_t next = 0;

    std::string Read() { return next < lines.size() ? lines[next++] : std::string(); }
    // True once the last line has been read.
    bool AtEnd() const { return next >= lines.size(); }
};

std::string LanguageFilePath(const std::string& shareFolder, const std::string& name);
// The file's lines after an optional byte-order mark; nothing when it is no readable plain file.
std::optional<LanguageLineReader> OpenLanguageFile(const std::string& shareFolder,
                                                   const std::string& name);
bool IsLanguageFileMagic(const std::string& line);

// The text of a "key: text" line: everything after the first colon except the one character that
// follows it. A line without a colon loses its first character.
std::string CutLanguageText(const std::string& line);
// Puts one blank in front of a folder type text that lacks it; false for an empty text.
bool ApplyFolderTextRule(std::string& text);

// True when a language name can only be a file of the "lang" folder itself: no "/" and no "..".
bool IsPlainLanguageFileName(const std::string& name);

// The language name to store for a choice: "*nochange" keeps current; an empty name, one whose
// extension is not exactly ".txt" (case counts) or one that is no plain file name gives
// kDefaultLanguageName.
std::string SelectLanguageFile(const std::string& name, const std::string& current);

// Reads the named file of the "lang" folder: 0 when accepted (texts replaced and applied to the
// main window, About memo filled from an about group), -1 otherwise. On -1 the texts and the
// About memo are unchanged; LanguageInfo already holds the file's information lines once its
// first line was accepted.
int LoadLanguageFile(LanguageState& state, const LanguageLoadContext& context,
                     const std::string& name);

// The English defaults, then the named file over them; a rejected file leaves the defaults.
// kBuiltInLanguageName reads no file, nor does a name that could leave the "lang" folder ("/" or
// ".."). Never fails; never changes languageName.
void LoadLanguage(LanguageState& state, const LanguageLoadContext& context,
                  const std::string& name);
