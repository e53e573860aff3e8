/*
 * Turns functions of the program into captions in the current language and finds the command that
 * a given caption stands for. One constant table holds the text numbers and the command name of
 * every function. Listing and lookup both build captions through the same formatter, so a caption
 * handed out for the menu compares equal to the one built again when it is chosen. That holds only
 * while the language texts and the comment caption are the same at both moments, because nothing
 * but the table is kept between calls.
 */
#include "app/input/FunctionsMenuRules.h"

#include "i18n/LanguageTexts.h"

#include <algorithm>
#include <array>

namespace {

// Zero as a row's first text number asks for the caller's comment caption; as the second number it
// means that there is no second text.
constexpr int kCommentCaption = 0;

std::string TextOrComment(int number, const LanguageState& texts,
                          const std::string& commentCaption) {
    return number == kCommentCaption ? commentCaption : texts.Text(number);
}

} // namespace

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Row order matters: if two functions get the same caption in some language, the
// lookup returns the earlier one. A new row can be run by its caption at once, but it is listed
// for the menu only when its command is also named in kListOrder below.
const std::vector<FunctionRow>& FunctionTable() {
    static const std::vector<FunctionRow> table = {
        {790, "", 0, "", "AddSelectionToArchive"},
        {712, "", 0, "", "ShowHelpPage"},
        {1187, "", 0, "", "ShowSettingsPage"},
        {651, "", 0, "", "ConvertSelection"},
        {936, "", 0, "", "OpenExtractLayout"},
        {940, "", 0, "...", "ExtractToChosenFolder"},
        {1224, "", 0, "", "TestArchives"},
        {1036, "", 0, "", "pmmorefun_listClick"},
        {853, "", 0, "", "RunHashToolOnList"},
        {1152, "", 0, " (F2)", "RenameItems"},
        {1066, "", 0, "", "CreateNewFolder"},
        {798, "", 0, "", "AddBookmark"},
        {633, " ", 840, "", "ToggleBookmarksPanel"},
        {1242, "", 0, "", "f6flatExecute"},
        {527, "", 0, "", "shiftF9Execute"},
        {164, "", 0, "", "VerifyBinaries"},
        {kCommentCaption, "", 0, "", "EditArchiveComment"},
        {1258, "", 0, "", "shiftctrlF9Execute"},
        {571, "", 0, "", "FindDuplicates"},
        {873, "", 0, "", "CopyItemsTo"},
        {1059, "", 0, "", "MoveItemsTo"},
        {1025, "", 0, "", "JoinSplitFiles"},
        {1208, "", 0, "", "SplitSelection"},
        {870, "", 0, "", "OpenControlPanel"},
        {560, "", 0, "", "OpenPasswordManager"},
        {672, "", 0, "", "AskPasswordAndRelist"},
        {1173, "", 0, "", "SearchPrompt"},
        {1091, "", 0, "", "OpenCommandPromptHere"},
        {488, "", 0, "", "OpenPowerShellHere"},
        {1123, "", 0, "", "OpenInNewWindow"},
        {934, "", 0, "", "ExploreInSystem"},
        {542, "", 0, "", "ShowProperties"},
        {1094, "", 0, "", "ShowOpenPathDialog"},
        {1088, "", 0, "", "OpenArchiveDialog"},
        {1172, "", 0, "", "ShellFind"},
        {1176, "", 0, "", "WebSearch"},
    };
    return table;
}

// The row with texts 633 and 840 gives text 633, a space and text 840; the row with text 940 gives
// its text and "..."; the row with text 1152 gives its text and " (F2)". The suffix belongs to the
// caption, so a caption passed back without it finds no command.
std::string FunctionCaption(const FunctionRow& row, const LanguageState& texts,
                            const std::string& commentCaption) {
    std::string caption = TextOrComment(row.text, texts, commentCaption) + row.joiner;
    if (row.secondText != 0) caption += texts.Text(row.secondText);
    return caption + row.suffix;
}

// Captions are built anew on every call instead of being kept in an index. A change of language or
// of the comment caption therefore counts from the next call on, with no cache to renew.
std::string FunctionCommandOfCaption(const std::string& caption, const LanguageState& texts,
                                     const std::string& commentCaption) {
    for (const FunctionRow& row : FunctionTable())
        if (FunctionCaption(row, texts, commentCaption) == caption) return row.command;
    return "";
}

// The result follows kListOrder, not the table. The table has 36 rows and the list 35 names,
// because OpenControlPanel can be run by its caption but is not listed.
std::vector<std::string> FunctionListCaptions(const LanguageState& texts,
                                              const std::string& commentCaption) {
    // The order in which the menu and the tree receive them before they are sorted.
    static constexpr std::array<const char*, 35> kListOrder = {"AddSelectionToArchive",
                                                               "ConvertSelection",
                                                               "OpenExtractLayout",
                                                               "ExtractToChosenFolder",
                                                               "TestArchives",
                                                               "FindDuplicates",
                                                               "CopyItemsTo",
                                                               "MoveItemsTo",
                                                               "JoinSplitFiles",
                                                               "SplitSelection",
                                                               "OpenPasswordManager",
                                                               "AskPasswordAndRelist",
                                                               "SearchPrompt",
                                                               "ShowHelpPage",
                                                               "ShowSettingsPage",
                                                               "OpenInNewWindow",
                                                               "OpenCommandPromptHere",
                                                               "ExploreInSystem",
                                                               "ShowOpenPathDialog",
                                                               "OpenArchiveDialog",
                                                               "ShellFind",
                                                               "WebSearch",
                                                               "OpenPowerShellHere",
                                                               "ShowProperties",
                                                               "AddBookmark",
                                                               "ToggleBookmarksPanel",
                                                               "f6flatExecute",
                                                               "shiftF9Execute",
                                                               "VerifyBinaries",
                                                               "EditArchiveComment",
                                                               "shiftctrlF9Execute",
                                                               "pmmorefun_listClick",
                                                               "RunHashToolOnList",
                                                               "RenameItems",
                                                               "CreateNewFolder"};
    const auto& table = FunctionTable();
    std::vector<std::string> captions;
    captions.reserve(kListOrder.size());
    // Every name in kListOrder must have a row in the table: the iterator found here is
    // dereferenced without a test. Renaming a command therefore means changing it in both places.
    for (const char* command : kListOrder) {
        // One side is made a std::string so that the characters are compared; two const char
        // pointers would compare their addresses.
        auto row = std::find_if(table.begin(), table.end(), [&](const FunctionRow& r) {
            return std::string(r.command) == command;
        });
        captions.push_back(FunctionCaption(*row, texts, commentCaption));
    }
    return captions;
}
