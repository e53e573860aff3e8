/*
 * Checks that the designed controls can be found by name and have the expected kind, and that
 * ApplyTextsMain fills them from the language texts. Most text tests replace the language with
 * numbered texts, so a caption such as "T1139" tells which text reached which control.
 * ApplyTextsMain can run many times on one window: lists are refilled to the same length and
 * selections return to their defaults, while a real address in the address field is kept.
 */
#include "app/window/MainWindowTexts.h"

#include "AppTestSupport.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/MainWindowDesignData.h"
#include "i18n/LanguageFile.h"
#include "util/ItemGroups.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace main_window_texts_tests {

using namespace app_test;

namespace {

// One name per line; empty lines and lines that begin with # are skipped.
std::vector<std::string> RequiredNames() {
    std::ifstream in(std::string(TESSARO_TEST_FIXTURES) + "/app/main-window-names.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') names.push_back(line);
    return names;
}

// Copies the entries in list order, so tests can compare by index or by slice.
QStringList ComboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Texts that show their own number, as a translator's file "T<N>" would.
void UseNumberedTexts(TFormKivch& form) {
    // Texts are numbered from 1 to kLanguageTextCount inclusive, not from 0.
    for (int n = 1; n <= kLanguageTextCount; ++n)
        form.state.language.Text(n) = "T" + std::to_string(n);
}

// Tries the kinds that carry a caption one after the other. For anything else it records a failure
// and returns an empty string, so the calling test goes on and reports its other checks too.
QString Caption(const TFormKivch& form, const char* name) {
    QObject* object = form.designed.Find(name);
    if (auto* action = qobject_cast<QAction*>(object)) return action->text();
    if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
    if (auto* box = qobject_cast<QCheckBox*>(object)) return box->text();
    ADD_FAILURE() << name << " has no caption";
    return {};
}

} // namespace

// Walks the object tree of the main window, counts how often each name occurs, and compares that
// with the list of required names. Lookup by name relies on there being one carrier for each.
TEST(MainWindowDesign, EveryNameIsCarriedByExactlyOneObject) {
    ScratchUser user;
    ProgramSession session = CreatedProgram();
    ASSERT_FALSE(session.ended);
    TFormKivch& form = *session.mainWindow;

    // The window's own objects; the other windows it owns have names of their own.
    std::map<QString, int> carriers;
    // The walk visits children only, so the window counts itself here.
    carriers[form.objectName()] = 1;
    // A std::function, because the lambda has to call itself for each child.
    std::function<void(QObject*)> count = [&](QObject* parent) {
        for (QObject* child : parent->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            // Other owned windows are skipped with everything inside them. Menus are windows as
            // well, but their items belong to the main window's names, so they are walked.
            if (widget && widget->isWindow() && !qobject_cast<QMenu*>(widget)) continue;
            if (!child->objectName().isEmpty()) ++carriers[child->objectName()];
            count(child);
        }
    };
    count(&form);
    std::vector<std::string> missing, doubled;
    for (const std::string& name : RequiredNames()) {
        // Looking up an unknown name in the map gives 0, which marks it as missing.
        const int count = carriers[QString::fromStdString(name)];
        if (count == 0) missing.push_back(name);
        if (count > 1) doubled.push_back(name);
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(doubled, std::vector<std::string>{});
    // Every line of the text map reaches its control.
    for (size_t i = 0; i < form.designed.textTargets.size(); ++i)
        EXPECT_NE(form.designed.textTargets[i], nullptr) << main_window_design::Targets()[i];
}

// Get has to find an object that has both the name and the requested type, so a non-null result
// confirms the kind as well.
TEST(MainWindowDesign, ControlsHaveTheirKinds) {
    ScratchUser user;
    ProgramSession session = CreatedProgram();
    ASSERT_FALSE(session.ended);
    const DesignedControls& controls = session.mainWindow->designed;
    // Named like a check box but lists; named like lists but ticked.
    EXPECT_NE(controls.Get<QComboBox>("CheckBoxExtActionAdv"), nullptr);
    // The name suggests radio buttons, but the control is a combo box; code that uses it must ask
    // for that type.
    EXPECT_NE(controls.Get<QComboBox>("RadioGroupBrowser"), nullptr);
    for (const char* name : {"cbtimecreated", "cbcratio", "cbRARsfx", "cbRARsolid"})
        EXPECT_NE(controls.Get<QCheckBox>(name), nullptr) << name;
    EXPECT_NE(controls.Get<TCheckGroup>("CheckGroupW"), nullptr);
    EXPECT_NE(controls.Get<TRadioGroup>("RadioGroupPaq"), nullptr);
    EXPECT_NE(controls.Get<QSystemTrayIcon>("TrayIconTQ"), nullptr);
    EXPECT_NE(controls.Get<QMenu>("PopupOpen"), nullptr);
    EXPECT_NE(controls.Get<QAction>("po_delete"), nullptr);
    // The menus hold their items (the context menu's file commands in its "File manager" menu).
    QMenu* fileManager = controls.Get<QAction>("po_fm")->menu();
    // Fatal, because the next line goes through this pointer.
    ASSERT_NE(fileManager, nullptr);
    EXPECT_TRUE(fileManager->actions().contains(controls.Get<QAction>("po_delete")));
    EXPECT_EQ(controls.Get<QSystemTrayIcon>("TrayIconTQ")->contextMenu(),
              controls.Get<QMenu>("PopupMenuTray"));
}

// Reads the texts as they stand after a full start without a translation, including what the first
// show changes afterwards.
TEST(MainWindowTexts, BuiltInTextsAfterTheStart) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    const DesignedControls& controls = form->designed;

    const QStringList types = ComboItems(controls.Get<QComboBox>("cbType"));
    ASSERT_EQ(types.size(), 18);
    EXPECT_EQ(types[4], "Custom");
    EXPECT_EQ(types.mid(12, 3), (QStringList{"UPX", "WIM", "XZ"}));
    // The default format list is the type list plus one entry, "Last used", at index 18; the
    // indexes before it line up with cbType.
    const QStringList formats = ComboItems(controls.Get<QComboBox>("cbDefaultFormat"));
    ASSERT_EQ(formats.size(), 19);
    EXPECT_EQ(formats[18], "Last used");
    EXPECT_EQ(formats.mid(12, 3), (QStringList{"UPX", "WIM", "XZ"}));
    // Index and day differ by one: index 30 is day 31, and "Last" follows at index 31.
    const QStringList days = ComboItems(controls.Get<QComboBox>("ComboBoxM2"));
    ASSERT_EQ(days.size(), 32);
    EXPECT_EQ(days.front(), "1");
    EXPECT_EQ(days[30], "31");
    EXPECT_EQ(days.back(), "Last");
    EXPECT_EQ(controls.Get<QComboBox>("schedaddschedule")->count(), 7);

    // The spaces around the word are part of the caption, not of the language text.
    EXPECT_EQ(Caption(*form, "LabelTitleAdd1"), "      Archive      ");
    EXPECT_EQ(Caption(*form, "po_delete"), "Quick delete (Shift+Del)");
    EXPECT_EQ(Caption(*form, "po_recycle"), "Move to Trash (Del)");
    EXPECT_EQ(Caption(*form, "CheckBoxAutoExtTar"),
              "AUTO EXTRACT TAR ARCHIVE FROM COMPRESSED TAR.* FILES / EXTRACT");
    EXPECT_EQ(Caption(*form, "lConsoleCreate_outname"), "outname");
    EXPECT_EQ(Caption(*form, "LabelStatusAddUpdate"), "");
    EXPECT_EQ(controls.Get<QSystemTrayIcon>("TrayIconTQ")->toolTip(),
              "Tessaro | Right click for options");
    // The start ends showing the computer's root, which replaces the address and mode texts.
    EXPECT_EQ(controls.Get<QLineEdit>("EditOpenIn")->text(), "Computer's root");
    EXPECT_EQ(controls.Get<QWidget>("OpenDialogList")->windowTitle(), "Open file(s)");
    EXPECT_EQ(controls.Get<QLabel>("LabelPrebrowse")->toolTip().toStdString(),
              form->state.language.Text(204));
    EXPECT_EQ(controls.Get<QLabel>("LabelTitleOptions4")->toolTip(), "File browser\nFile tools");
    EXPECT_EQ(form->state.listingState.modeLabel, "Browsing");

    // These controls exist and can be found by name but must stay out of sight; the same goes for
    // the menu entries below.
    for (const char* name : {"labelmaxarg", "ComboBoxMaxArg", "cbUn7zaRecursive"})
        EXPECT_TRUE(controls.Get<QWidget>(name)->isHidden()) << name;
    for (const char* name : {"mrecent0", "pmhr0", "pnr0", "pnra0"})
        EXPECT_FALSE(controls.Get<QAction>(name)->isVisible()) << name;
}

// Translated words are joined with parts that must not change: key hints, format names and
// separators. The lists must also keep their length when the texts are applied again.
TEST(MainWindowTexts, TranslatedWordsKeepFormatNamesKeyHintsAndListLengths) {
    ScratchUser user;
    ProgramSession session = CreatedProgram();
    ASSERT_FALSE(session.ended);
    TFormKivch& form = *session.mainWindow;
    const DesignedControls& controls = form.designed;
    UseNumberedTexts(form);
    // Twice, as every start loads the built-in texts and then the configured file.
    ApplyTextsMain(form);
    ApplyTextsMain(form);

    // Text 1139 with the fixed key hint added. The next caption joins texts 123 and 936 with a
    // slash.
    EXPECT_EQ(Caption(form, "po_delete"), "T1139 (Shift+Del)");
    EXPECT_EQ(Caption(form, "CheckBoxAutoExtTar"), "T123 / T936");
    const QStringList types = ComboItems(controls.Get<QComboBox>("cbType"));
    // Format names stay as they are. "Custom" at index 4 is kept here, while the same index in
    // cbDefaultFormat is translated; at index 8 only the word before "7Z" changes.
    EXPECT_EQ(types[0], "7Z");
    EXPECT_EQ(types[4], "Custom");
    EXPECT_EQ(types[8], "T1184 7Z");
    EXPECT_EQ(ComboItems(controls.Get<QComboBox>("cbDefaultFormat"))[4], "T883");
    EXPECT_EQ(ComboItems(controls.Get<QComboBox>("cbSplit"))[10], "25 GB Blu-Ray");
    EXPECT_EQ(controls.Get<QSystemTrayIcon>("TrayIconTQ")->toolTip(), "Tessaro | T377");
    EXPECT_EQ(ComboItems(controls.Get<QComboBox>("ComboBoxM2")).back(), "T460");

    // Expected lengths after two runs. A list that was added to instead of refilled would be
    // longer, for example 64 instead of 32 entries in ComboBoxM2.
    const std::map<std::string, int> refilled = {
        {"ComboBoxM2", 32},    {"ComboBoxMExt", 32},        {"schedaddschedule", 7},
        {"cbSolidAddress", 9}, {"cbDeleteInputModeAdd", 4}, {"ComboBoxprivacy", 3},
        {"ComboBoxLibre", 3},  {"cbAltTabStyle", 6}};
    for (const auto& [name, count] : refilled)
        EXPECT_EQ(controls.Get<QComboBox>(QString::fromStdString(name))->count(), count) << name;
    // Refilling a group removes its ticks, so the defaults have to be set again: items 1 to 5 of 0
    // to 6 for the days, and all twelve for the months.
    for (const char* name : {"CheckGroupW", "CheckGroupWExt"}) {
        const auto* days = controls.Get<TCheckGroup>(name);
        ASSERT_EQ(days->Count(), 7) << name;
        EXPECT_EQ(days->Item(0), "T476");
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(days->Checked(i), i >= 1 && i <= 5) << name << " " << i;
    }
    const auto* months = controls.Get<TCheckGroup>("CheckGroupM1");
    ASSERT_EQ(months->Count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(months->Checked(i));
    // The selection is also back at its default after the refill and does not stay empty.
    EXPECT_EQ(controls.Get<QComboBox>("cbDeleteInputModeAdd")->currentIndex(), 0);
    EXPECT_EQ(controls.Get<QComboBox>("ComboBoxActionExtract")->currentText(), "T936");
}

// Applying the texts resets ticks and selections to their defaults, so a choice made earlier is
// lost when ApplyTextsMain runs again.
TEST(MainWindowTexts, ASecondRunPutsBackWhatTheUserChanged) {
    ScratchUser user;
    ProgramSession session = CreatedProgram();
    ASSERT_FALSE(session.ended);
    TFormKivch& form = *session.mainWindow;
    auto* days = form.designed.Get<TCheckGroup>("CheckGroupW");
    // Changes one default in each direction, a tick added and a tick removed, so that neither can
    // pass by chance.
    days->SetChecked(0, true);
    days->SetChecked(3, false);
    form.designed.Get<QComboBox>("ComboBoxActionArc")->setCurrentIndex(4);
    ApplyTextsMain(form);
    EXPECT_TRUE(days->Checked(3));
    EXPECT_FALSE(days->Checked(0));
    EXPECT_EQ(form.designed.Get<QComboBox>("ComboBoxActionArc")->currentIndex(), 0);
}

// Calls ComposeValue directly with a small set of texts and needs no window.
TEST(MainWindowTexts, CapitalsTouchOnlyAsciiLetters) {
    using namespace main_window_design;
    // The value of CheckBoxAutoExtTarConvert: text 123 + " / " + text 651, in capitals.
    const auto assignments = Assignments();
    // An assignment stores its target as an index into this table, so the name is looked up here
    // to find the right one.
    const auto targets = Targets();
    const TextAssignment* convert = nullptr;
    for (const TextAssignment& assignment : assignments)
        if (std::string(targets[assignment.target]) == "CheckBoxAutoExtTarConvert")
            convert = &assignment;
    ASSERT_NE(convert, nullptr);
    // This vector counts from 0 while texts count from 1: text 123 is at index 122 and text 651 at
    // index 650.
    std::vector<std::string> texts(kLanguageTextCount);
    // The bytes C3 A9 are one accented letter in UTF-8. Capitals must leave both bytes alone, as
    // changing one of them would break the character, while the "t" beside them becomes "T".
    texts[122] = "tar \xC3\xA9t\xC3\xA9 z";
    texts[650] = "convert";
    EXPECT_EQ(ComposeValue(*convert, texts), "TAR \xC3\xA9T\xC3\xA9 Z / CONVERT");
}

// The address field shows either a place or the placeholder text 771, and a change of language
// must treat the two differently.
TEST(MainWindowTexts, ANewLanguageKeepsTheAddressThatTheFieldShows) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    auto* address = form->designed.Get<QLineEdit>("EditOpenIn");
    address->setText("/tmp/somewhere/");
    UseNumberedTexts(*form);
    ApplyTextsMain(*form);
    EXPECT_EQ(address->text(), "/tmp/somewhere/");
    // With no place the field shows the language's "<none>", also after the next language.
    address->clear();
    ApplyTextsMain(*form);
    EXPECT_EQ(address->text(), "T771");
    // The field now holds the placeholder of the previous language. It must be recognised as such
    // and replaced, not kept as if it were an address.
    form->state.language.Text(771) = "<nichts>";
    ApplyTextsMain(*form);
    EXPECT_EQ(address->text(), "<nichts>");
}

} // namespace main_window_texts_tests
