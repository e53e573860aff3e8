#pragma once

#include <string>
#include <string_view>
#include <vector>

// The numbered table of every user-visible text of the main window and the program's dialogs.
// A text is addressed by its number only (1 to kLanguageTextCount).

// The texts a language file carries, one a line in its main group: the file's format.
inline constexpr int kLanguageFileTextCount = 1274;
// Every text; those after the language file's come from the built-in English table only, so the
// language files there are keep loading whole.
inline constexpr int kLanguageTextCount = 1280;
// The type text of folders in a listing; it always begins with a blank, so no extension equals it.
inline constexpr int kFolderTypeTextNumber = 770;

// The language name that means the built-in English texts without any file.
inline constexpr const char* kBuiltInLanguageName = "volatile";
inline constexpr const char* kDefaultLanguageName = "default.txt";
// What the About memo shows until a language file's about group replaces it.
inline constexpr const char* kAboutMemoDesignText =
    "Tutorial's translation is missing, please refer to local PDF help file and online resources.";

// The built-in English text of a number; out of range is a run-time error (std::out_of_range).
std::string_view DefaultEnglishText(int number);

// The program-wide language state, owned by the application and passed by reference.
struct LanguageState {
    // Entry N - 1 holds text N; all empty until the first load.
    std::vector<std::string> texts = std::vector<std::string>(kLanguageTextCount);
    // The language file in use, relative to the "lang" folder; kBuiltInLanguageName for none.
    std::string languageName = kDefaultLanguageName;
    // Information lines 2 to 6 of the last language file whose first line was accepted, CR LF
    // joined.
    std::string languageInfo;
    // The lines of the About page's memo.
    std::vector<std::string> aboutMemo = {kAboutMemoDesignText};

    const std::string& Text(int number) const { return texts.at(static_cast<size_t>(number - 1)); }
    std::string& Text(int number) { return texts.at(static_cast<size_t>(number - 1)); }
};

// Every text gets its built-in English default; nothing else changes.
void SetDefaultTexts(LanguageState& state);
