#pragma once

#include "i18n/LanguageTexts.h"

#include <string>
#include <vector>

// The texts of the windows beside the main window, held as data: each entry names a window, one
// of its controls (empty: the window itself) and what it shows, composed of language texts and
// fixed words. The windows put them on by name, so a control added later picks its text up here.

// A language text by number (literal empty), or a fixed literal (number 0).
struct TextPart {
    int number = 0;
    std::string literal;
};
using TextRecipe = std::vector<TextPart>;

enum class TextTarget {
    Caption, // a window's title, a button's, label's, box's, group's or menu item's text
    Hint,    // the tooltip
    Content, // the text inside an edit field
};

struct ControlText {
    std::string control; // objectName; empty for the window itself
    TextTarget target = TextTarget::Caption;
    TextRecipe recipe;
};

// The parts joined, each number replaced by its current language text.
std::string ComposeText(const LanguageState& language, const TextRecipe& recipe);

// The text lists of the windows, one per window (by its objectName).
const std::vector<ControlText>& CommentWindowTexts();   // FormComment
const std::vector<ControlText>& PathsWindowTexts();     // FormPaths
const std::vector<ControlText>& PasswordWindowTexts();  // FormPW
const std::vector<ControlText>& PasswordManagerTexts(); // FormPM
const std::vector<ControlText>& KeyfileWindowTexts();   // FormKF
const std::vector<ControlText>& FilterWindowTexts();    // FormAdvf
const std::vector<ControlText>& WebWindowTexts();       // FormWeb
const std::vector<ControlText>& ImageViewerTexts();     // FormImgViewer
const std::vector<ControlText>& SelectWindowTexts();    // FormSelect
const std::vector<ControlText>& TaskWindowMenuTexts();  // FormGwrap

// The buttons of the main window's About and Help pages, in their order, with their captions.
const std::vector<ControlText>& AboutButtonTexts();

// The items of the selection window's two lists; their positions are what the browser reads.
std::vector<std::string> SelectCriterionItems(const LanguageState& language); // 43 items
std::vector<std::string> SelectModeItems(const LanguageState& language);      // 3 items

// The task window's task-monitor menu items: only the system monitor item stays.
inline constexpr const char* kTaskMonitorItems[] = {"pmwintm", "pmmactm", "pmgnometm", "pmkdetm",
                                                    "pmtop"};
