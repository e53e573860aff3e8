#pragma once

#include <string>
#include <vector>

struct LanguageState;

// The functions of the A-Z menu, the navigation tree and the F12 prompt: commands run by their
// caption in the current language.

// One command that a caption can run: texts[0] + joiner + texts[1] + suffix, where text 0 stands
// for the current caption of the comment item (it follows the RAR detection).
struct FunctionRow {
    int text = 0;
    const char* joiner = "";
    int secondText = 0;
    const char* suffix = "";
    const char* command = ""; // the routine it runs
};

// Every command in the order captions are compared; the first equal caption wins.
const std::vector<FunctionRow>& FunctionTable();

std::string FunctionCaption(const FunctionRow& row, const LanguageState& texts,
                            const std::string& commentCaption);

// The command the caption runs, compared whole and case-sensitive; empty when none.
std::string FunctionCommandOfCaption(const std::string& caption, const LanguageState& texts,
                                     const std::string& commentCaption);

// The 35 captions of the functions menu in the order they are added (before sorting); "Control
// panel" is not among them.
std::vector<std::string> FunctionListCaptions(const LanguageState& texts,
                                              const std::string& commentCaption);
