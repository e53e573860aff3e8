/*
 * Holds as data which language text goes on which control of the secondary windows, and turns such
 * entries into strings to show. The small builders at the top write the table entries, and each
 * window's function hands out its table by reference from a static built on the first call. The
 * tables store text numbers, not strings, so a language change leaves them valid: ComposeText
 * looks the numbers up in the LanguageState it is given. The selection window's two item lists are
 * instead composed at once, so they must be fetched again after a language change.
 */
#include "i18n/SecondaryWindowTexts.h"

namespace {

// The number must be above 0, because ComposeText takes a part with number 0 for a literal and
// would add its empty string.
TextPart T(int number) {
    return {number, {}};
}

// Number 0 marks the part as fixed wording that stays the same in every language. The pointer must
// not be null, since a std::string is built from it.
TextPart L(const char* literal) {
    return {0, literal};
}

// The recipe is taken by value and moved on, so a braced list at the call is not copied a second
// time here.
ControlText Caption(const char* control, TextRecipe recipe) {
    return {control, TextTarget::Caption, std::move(recipe)};
}

ControlText Hint(const char* control, TextRecipe recipe) {
    return {control, TextTarget::Hint, std::move(recipe)};
}

// The empty control name stands for the window itself. A title made of more than one part does not
// fit this helper and is written out as a full entry, as in SelectWindowTexts.
ControlText Title(int number) {
    return {"", TextTarget::Caption, {T(number)}};
}

const char* const kBlanks6 = "      ";

} // namespace

// Joins the parts in recipe order without adding separators, so blanks and brackets have to be
// literals of their own. {T(1155), L(" ("), T(1026), L(")")} gives text 1155, a blank and an
// opening bracket, text 1026 and a closing bracket. An empty recipe gives an empty string, and a
// number above kLanguageTextCount throws std::out_of_range from Text.
std::string ComposeText(const LanguageState& language, const TextRecipe& recipe) {
    std::string text;
    for (const TextPart& part : recipe)
        text += part.number > 0 ? language.Text(part.number) : part.literal;
    return text;
}

const std::vector<ControlText>& CommentWindowTexts() {
    static const std::vector<ControlText> texts = {
        Title(266),
        Hint("MemoComment", {T(99)}),
        Caption("LabelResetComment", {T(1155)}),
        Caption("LabelLoadfromfile", {T(1042)}),
        Caption("ButtonSaveComment", {T(98)}),
        Caption("ButtonCancelComment", {T(670)}),
        Caption("OpenDialogFC", {T(1092)}),
        Caption("SaveDialogFC", {T(1163)}),
    };
    return texts;
}

const std::vector<ControlText>& PathsWindowTexts() {
    static const std::vector<ControlText> texts = {
        Caption("ButtonPanelPathsOK", {T(680)}),
    };
    return texts;
}

// A control may appear twice with different targets: LabelPWkeyfile has a caption (1026) and a
// hint (666). Control and target together identify an entry, so a search by control name alone
// would miss one of them.
const std::vector<ControlText>& PasswordWindowTexts() {
    static const std::vector<ControlText> texts = {
        Title(1114),
        Caption("LabelPWpass", {T(1114)}),
        Caption("LabelPWconfirm", {T(866)}),
        Caption("LabelPWkeyfile", {T(1026)}),
        Caption("CheckBoxEncFn", {T(671)}),
        Caption("CheckBoxIntPw", {T(215)}),
        Caption("CheckBoxShowPWField", {T(1191)}),
        Caption("CheckBoxKeepPW", {T(556)}),
        Hint("LabelPWkeyfile", {T(666)}),
        Hint("EditPWkeyfile", {T(1026), L(" "), T(666)}),
        Hint("ButtonPWkeyfile", {T(1026), L(" "), T(666)}),
        Hint("CheckBoxIntPw", {T(217)}),
        Caption("OpenDialogKF", {T(1026)}),
        Caption("mpwmreset", {T(1155), L(" ("), T(1114), L(", "), T(1026), L(")")}),
        Caption("mpwreset", {T(1155), L(" ("), T(1026), L(")")}),
        Caption("mpwexplore", {T(934)}),
        Caption("mpwman", {T(560)}),
        Caption("mpwpr", {T(17)}),
        Caption("ButtonPanelPWOK", {T(680)}),
        Caption("ButtonPanelPWCancel", {T(670)}),
    };
    return texts;
}

// Control names need to be unique within one window only: mpwreset and mpwexplore also stand in
// the password window's list. The names are lookup keys, so their spelling here, as in
// LableListPath1, has to change together with that of the control.
const std::vector<ControlText>& PasswordManagerTexts() {
    static const std::vector<ControlText> texts = {
        Title(560),
        Caption("mnew", {T(790)}),
        Caption("mpw", {T(1114)}),
        Caption("mnote", {T(1079)}),
        Caption("mremove", {T(717)}),
        Caption("mreset", {T(855)}),
        Caption("mpwreset", {T(1155), L(" ("), T(1026), L(")")}),
        Caption("mpwexplore", {T(934)}),
        Caption("pmexp", {T(554)}),
        Caption("pmexpenc", {T(555)}),
        Caption("pmexpplain", {T(562)}),
        Caption("MenuItemPWreset", {T(1155), L(" ("), T(1114), L(", "), T(1026), L(")")}),
        Caption("MenuItemPRsingle", {T(17)}),
        Caption("MenuItemPR", {T(17)}),
        Caption("LableListPath1", {T(1114)}),
        Caption("LableListPath3", {T(866)}),
        Caption("LableListPath2", {T(1026)}),
        Caption("LabelPMadd", {T(790)}),
        Caption("LabelPMremove", {T(717)}),
        Caption("LablePMHint", {T(557)}),
        Caption("LabelTitlePM1", {L(kBlanks6), T(559), L(kBlanks6)}),
        Caption("LabelTitlePM2", {L(kBlanks6), T(558), L(kBlanks6)}),
        Hint("ImageInfoPM1", {T(553)}),
        Hint("EditName3", {T(1026), L(" "), T(666)}),
        Caption("OpenDialogKFM", {T(1026)}),
        Caption("SelectDirectoryPM", {T(1181)}),
        Caption("ButtonPanelPMOK", {T(680)}),
        Caption("ButtonPanelPMCancel", {T(670)}),
    };
    return texts;
}

// The entry for EditEnt is written out in full because there is no helper for TextTarget::Content.
// It fills the field itself, while the Hint entry for the same control sets its tooltip.
const std::vector<ControlText>& KeyfileWindowTexts() {
    static const std::vector<ControlText> texts = {
        Title(527),
        Hint("ImageInfoKF", {T(1058)}),
        Caption("GroupBoxKF", {T(919)}),
        {"EditEnt", TextTarget::Content, {T(916)}},
        Hint("EditEnt", {T(917)}),
        Hint("ProgressBarKF", {T(918)}),
        Hint("EditSuggestPW", {T(1270)}),
        Hint("SpinEditSuggestPW", {T(1115)}),
        Caption("ButtonKFLoadFile", {T(1042)}),
        Caption("ButtonKF", {T(877)}),
        Caption("ButtonPWfromhash", {T(42)}),
        Caption("ButtonSuggestPW", {T(1215)}),
        Caption("CheckBoxSuggestPW", {T(528)}),
        Caption("ButtonPanelKFOK", {T(680)}),
        Caption("SaveDialogKF", {T(1163)}),
        Caption("OpenDialogKF", {T(1092)}),
    };
    return texts;
}

// The three recurse check boxes share text 439, so they read alike in every language. The hint of
// ImageInfoAdvf joins four texts with blank lines between them.
const std::vector<ControlText>& FilterWindowTexts() {
    static const std::vector<ControlText> texts = {
        Title(800),
        Caption("CheckBoxAdvFilters", {T(1258)}),
        Caption("CheckBoxAdvRecurse", {T(439)}),
        Caption("CheckBoxAdvRecurseAlso", {T(439)}),
        Caption("CheckBoxAdvRecurse1", {T(439)}),
        Caption("LabelAdvInclude", {T(438)}),
        Caption("LabelAdvIncludeAlso", {T(437), L(" - "), T(566)}),
        Caption("LabelAdvExclude", {T(929)}),
        Caption("ButtonClearFilters", {T(855)}),
        Hint("LabelAdvInclude", {T(996)}),
        Hint("LabelAdvIncludeAlso", {T(996), L(" - "), T(566)}),
        Hint("LabelAdvExclude", {T(927)}),
        Hint("ImageInfoAdvf", {T(620), L("\n\n"), T(436), L("\n\n"), T(996), L("\n\n"), T(927)}),
        Caption("ButtonPanelAdvfOK", {T(680)}),
        Caption("ButtonPanelAdvfCancel", {T(670)}),
    };
    return texts;
}

const std::vector<ControlText>& WebWindowTexts() {
    static const std::vector<ControlText> texts = {
        Title(1176),
        Caption("CheckBoxMultiWeb", {T(594)}),
        Caption("CheckGroupWeb", {T(1173)}),
        Caption("ButtonPanelWebOK", {T(680)}),
        Caption("ButtonPanelWebCancel", {T(670)}),
    };
    return texts;
}

// The arrows, the zoom signs and the shortcut "(Ctrl+R)" are literals, so translators do not see
// them; a changed shortcut has to be changed here too.
const std::vector<ControlText>& ImageViewerTexts() {
    static const std::vector<ControlText> texts = {
        Caption("mfwd", {T(40), L(" ->")}),
        Caption("mback", {T(41), L(" <-")}),
        Caption("mfirst", {T(35)}),
        Caption("mlast", {T(460)}),
        Caption("mexplorepath", {T(934)}),
        Caption("mproperties", {T(542)}),
        Caption("mrefresh", {T(1146)}),
        Caption("mupdate", {T(231)}),
        Caption("mzoom", {T(219)}),
        Caption("mzoomin", {T(219), L(" +")}),
        Caption("mzoomout", {T(219), L(" -")}),
        Caption("mzoomfit", {T(36)}),
        Caption("mzoomfith", {T(37)}),
        Caption("mzoomfitw", {T(38)}),
        Caption("mdelete", {T(707)}),
        Caption("mtrash", {T(530)}),
        Caption("mquickdelete", {T(1139)}),
        Caption("mzerodelete", {T(448)}),
        Caption("msecuredelete", {T(1178)}),
        Caption("mrename", {T(1152), L(" (Ctrl+R)")}),
    };
    return texts;
}

const std::vector<ControlText>& SelectWindowTexts() {
    static const std::vector<ControlText> texts = {
        {"", TextTarget::Caption, {T(407), L("...")}}, Caption("LabelSelectAll", {T(1180)}),
        Caption("LabelSelectInvert", {T(1012)}),       Caption("LabelSelectSort", {T(1203)}),
        Caption("ButtonPanelSelectOK", {T(680)}),      Caption("ButtonPanelSelectCancel", {T(670)}),
    };
    return texts;
}

// The four delete items use the same numbers as those in ImageViewerTexts (530, 1139, 448, 1178),
// so a new wording of one of these texts shows in both menus.
const std::vector<ControlText>& TaskWindowMenuTexts() {
    static const std::vector<ControlText> texts = {
        Caption("pmCompact", {T(111)}),
        Caption("MenuItemRecycle", {T(530)}),
        Caption("MenuItemQuickdelete", {T(1139)}),
        Caption("MenuItemZerodelete", {T(448)}),
        Caption("MenuItemSecuredelete", {T(1178)}),
        Caption("pmwintm", {T(1223)}),
    };
    return texts;
}

// The order of the entries is the order of the buttons, so a new button belongs at its place on
// the page and not simply at the end.
const std::vector<ControlText>& AboutButtonTexts() {
    static const std::vector<ControlText> texts = {
        Caption("baboutup", {T(538)}),
        Caption("baboutplugins", {T(385)}),
        Caption("baboutthemes", {T(587)}),
        Caption("babouttranslations", {T(110)}),
        Caption("baboutweb", {T(1125)}),
        Caption("baboutchangelog", {T(109)}),
        Caption("babouttos", {T(113)}),
        Caption("baboutsupport", {T(1124)}),
        Caption("baboutfaq", {L("FAQ")}),
        Caption("babouttracker", {T(579)}),
        Caption("baboutlocalhelp", {T(715), L(" (EN, .pdf)")}),
        Caption("baboutplugindir", {T(128)}),
        Caption("baboutbin", {T(164)}),
        Caption("baboutremoveunace", {T(717), L(" UNACE Plugin")}),
        Caption("baboutremoveunrar", {T(717), L(" UNRAR Plugin")}),
    };
    return texts;
}

// The reader goes by position, so the order 407, 383, 411 is fixed whatever the texts say.
std::vector<std::string> SelectModeItems(const LanguageState& language) {
    return {language.Text(407), language.Text(383), language.Text(411)};
}

// Builds 43 items in four runs: 4 general ones at positions 0 to 3, 15 under text 805 at 4 to 18,
// 12 under text 808 at 19 to 30 and 12 under text 806 at 31 to 42. Since the positions carry the
// meaning, an item added or moved anywhere shifts all later ones and has to be matched where the
// choice is read.
std::vector<std::string> SelectCriterionItems(const LanguageState& language) {
    const auto text = [&](int number) { return language.Text(number); };
    std::vector<std::string> items = {text(804), text(409), text(409) + " " + text(381), text(807)};
    for (int number : {415, 413, 414, 416, 412, 405, 403, 404, 401, 402, 1057, 921, 924, 922, 1083})
        items.push_back(text(805) + " | " + text(number));
    // One list serves both size runs, so the same size lies 12 positions apart in them: "0 B" is
    // item 19 under text 808 and item 31 under text 806.
    const std::vector<std::string> sizes = {"0 B",
                                            "< 100 KB",
                                            "100 KB .. 10 MB",
                                            "10 MB .. 100 MB",
                                            "> 100 MB",
                                            text(408) + " (10%)",
                                            text(408) + " (50%)",
                                            text(1197),
                                            text(923),
                                            text(924),
                                            text(920),
                                            text(1029)};
    for (const std::string& size : sizes)
        items.push_back(text(808) + " | " + size);
    for (const std::string& size : sizes)
        items.push_back(text(806) + " | " + size);
    return items;
}
