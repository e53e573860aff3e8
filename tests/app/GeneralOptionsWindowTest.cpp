/*
 * Starts the whole program for a scratch user, works the controls of the settings pages as a user
 * would, and checks three places against each other: the controls, the settings in memory and the
 * saved configuration file. Cancel must bring back the state from before the changes, while OK
 * followed by closing the window must bring the new values into the file and into the next start.
 * The bulk helpers return what they chose by control name, so that a test can compare it after the
 * window is gone. Further tests cover text limits, italics, the code-page menus and the tab
 * height.
 */
#include "AppTestSupport.h"
#include "app/frame/OptionsPages.h"
#include "app/input/CodePageMenus.h"
#include "app/settings/GeneralOptions.h"
#include "app/window/MainPages.h"
#include "config/ConfFile.h"
#include "options/GeneralSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <set>

namespace general_options_window_tests {

using namespace app_test;

namespace {

// A user's choice in a list: the index, then the list's activation.
void Choose(TFormKivch& form, const char* name, int index) {
    auto* combo = form.designed.Get<QComboBox>(name);
    // A failed assertion here leaves only this helper, and the calling test goes on with the
    // failure recorded.
    ASSERT_NE(combo, nullptr) << name;
    ASSERT_LT(index, combo->count()) << name;
    combo->setCurrentIndex(index);
    // Code that sets an index does not cause this signal, so it is sent by hand, after the index,
    // for handlers that read the list's current choice.
    emit combo->activated(index);
}

void Tick(TFormKivch& form, const char* name, bool on) {
    auto* box = form.designed.Get<QCheckBox>(name);
    ASSERT_NE(box, nullptr) << name;
    // A click toggles the box and sends the signals of a real click, so it is made only when the
    // state differs. A box that is already right sends nothing.
    if (box->isChecked() != on) box->click();
}

int IndexOf(TFormKivch& form, const char* name) {
    // The name must belong to a combo box of the form, as the result is used without a check.
    return form.designed.Get<QComboBox>(name)->currentIndex();
}

bool CheckedOf(TFormKivch& form, const char* name) {
    return form.designed.Get<QCheckBox>(name)->isChecked();
}

Settings SavedSettings(const ScratchUser& user) {
    // Filled from a fresh object and not from the running window, so a value that never reached
    // the file shows up as a difference. The theme, hooks and process options are there only
    // because the reader needs them.
    Settings saved;
    ThemeSettings theme;
    ConfHooks hooks;
    ProcessOptions options;
    ConfReadContext context{hooks, options};
    ReadConfFile(user.ConfFile(), saved, theme, context, false);
    return saved;
}

// Changes the listed lists to an index they do not show and flips the check boxes.
struct Changes {
    std::vector<std::pair<const char*, int>> lists;
    std::vector<const char*> checks;
};

// These names serve both to find the controls and as keys of the maps that the tests compare.
const char* const kLists[] = {
    "ComboBoxVirtual", "cbEncoding",       "ComboBoxSD",     "cbHash",          "ComboBoxWD",
    "ComboBoxBrowser", "ComboBoxPriority", "cbTimeStamp",    "cbmiddlebutton",  "ComboBoxKiB",
    "cbExtEvForWhen",  "cbtree",           "ComboBoxMaxArg", "cbdefaultaction", "ComboBoxSysbin"};
const char* const kChecks[] = {"CheckBoxShowVolatile",   "CheckBoxLog",     "CheckBoxShowHints",
                               "CheckBoxForceEdit",      "CheckBoxUTC",     "cbqdup",
                               "CheckBoxMetacharacters", "CheckBoxSkipenc", "CheckBoxAutoOpen"};

// Gives each listed control a value it did not have and returns the new values by name, with check
// boxes as 0 or 1. Only the controls are worked; whether the changes are kept is left to the
// caller's OK or Cancel.
std::map<std::string, int> ChangeEverything(TFormKivch& form) {
    std::map<std::string, int> chosen;
    // As while the configuration is put into the controls: the working folder's list then
    // neither asks nor restarts, and only its reader runs.
    form.state.flags.MainWindowReady = false;
    for (const char* list : kLists) {
        const int shown = IndexOf(form, list);
        // The custom start folder asks for a folder: take another list item.
        int other = shown == 1 ? 2 : 1;
        // Item 3 is the custom code page, the choice that also shows the EditEncoding field. The
        // tests rely on this index for the saved value.
        if (std::string(list) == "cbEncoding") other = 3;
        Choose(form, list, other);
        chosen[list] = other;
    }
    for (const char* check : kChecks) {
        Tick(form, check, !CheckedOf(form, check));
        chosen[check] = CheckedOf(form, check) ? 1 : 0;
    }
    // Back to normal before the caller presses OK or Cancel, so that those run as in a window in
    // use.
    form.state.flags.MainWindowReady = true;
    return chosen;
}

} // namespace

TEST(GeneralOptionsWindow, CancelPutsBackEveryControlAndSetting) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    SetMainPage(*form, "defaults");
    std::map<std::string, int> before;
    for (const char* list : kLists)
        before[list] = IndexOf(*form, list);
    for (const char* check : kChecks)
        before[check] = CheckedOf(*form, check) ? 1 : 0;
    // A full copy, taken before any change, to compare with after Cancel.
    const Settings old = form->state.settings;
    auto* virtualList = form->designed.Get<QComboBox>("ComboBoxVirtual");
    // The text of item 0 names the threshold, so the caption itself is kept and compared again at
    // the end.
    const QString defaultCaption = virtualList->itemText(0);
    EXPECT_EQ(defaultCaption, "Default (> 8 K items)");

    ChangeEverything(*form);
    // Shows that the changes reached the settings at once. Without this, unchanged values after
    // Cancel would prove nothing.
    EXPECT_NE(form->state.settings.VirtualModeOption, old.VirtualModeOption);
    EXPECT_NE(form->state.settings.VirtualModeThreshold, old.VirtualModeThreshold);
    EXPECT_FALSE(form->designed.Get<QLineEdit>("EditEncoding")->isHidden());
    form->options->ButtonOptCancel->click();

    // The page is opened again, so the controls are checked as the user would find them on the
    // next visit.
    SetMainPage(*form, "defaults");
    for (const auto& [name, value] : before) {
        QObject* control = form->designed.Find(QString::fromStdString(name));
        // The map mixes lists and check boxes. The cast gives null for a check box, which then
        // goes to the other branch.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            EXPECT_EQ(combo->currentIndex(), value) << name;
        else
            EXPECT_EQ(qobject_cast<QCheckBox*>(control)->isChecked(), value == 1) << name;
    }
    const Settings& now = form->state.settings;
    EXPECT_EQ(now.VirtualModeOption, old.VirtualModeOption);
    EXPECT_EQ(now.VirtualModeOn, old.VirtualModeOn);
    EXPECT_EQ(now.VirtualModeThreshold, old.VirtualModeThreshold);
    EXPECT_EQ(virtualList->itemText(0), defaultCaption);
    EXPECT_EQ(now.ZipNameCharset, old.ZipNameCharset);
    EXPECT_EQ(now.StartFolderMode, old.StartFolderMode);
    EXPECT_EQ(now.ChecksumOptions[2], old.ChecksumOptions[2]);
    EXPECT_EQ(now.WorkingDirectoryMode, old.WorkingDirectoryMode);
    EXPECT_EQ(now.ShowVolatileOptions, old.ShowVolatileOptions);
    EXPECT_EQ(now.KeepTaskLog, old.KeepTaskLog);
    EXPECT_EQ(now.SkipEncryptionTest, old.SkipEncryptionTest);
    EXPECT_EQ(now.OpenOutputWhenDone, old.OpenOutputWhenDone);
    EXPECT_EQ(now.BrowserSpeedLevel, old.BrowserSpeedLevel);
    // The field for a custom code page is shown only for charset 3, so its visibility has to
    // return along with the setting.
    EXPECT_EQ(form->designed.Get<QLineEdit>("EditEncoding")->isHidden(), old.ZipNameCharset != 3);
    // This limit is not part of Settings, so the old copy cannot vouch for it and the number is
    // written out.
    EXPECT_EQ(form->state.processOptions.commandLengthLimit, 32768);
}

TEST(GeneralOptionsWindow, OkKeepsTheNewValuesInConfTxt) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    SetMainPage(*form, "defaults");
    const std::map<std::string, int> chosen = ChangeEverything(*form);
    auto* extensions = form->designed.Get<QLineEdit>("editExtEvForWhat");
    ASSERT_NE(extensions, nullptr);
    // Untidy on purpose: one extension without a dot, two blanks, mixed case. The list in memory
    // becomes ".exe" and ".BAT", with the dot added and the case kept, while the file keeps the
    // text exactly as typed.
    extensions->setText("exe  .BAT");
    form->options->ButtonOptOK->click();
    EXPECT_EQ(form->state.general.runtime.ExtractAllExtensions,
              (std::vector<std::string>{".exe", ".BAT"}));
    // The file is read only after the window is closed and its pending events are handled.
    form->close();
    QApplication::processEvents();

    const Settings saved = SavedSettings(user);
    EXPECT_EQ(saved.VirtualModeOption, chosen.at("ComboBoxVirtual"));
    EXPECT_EQ(saved.ZipNameCharset, 3);
    EXPECT_EQ(saved.StartFolderMode, chosen.at("ComboBoxSD"));
    EXPECT_EQ(saved.ChecksumOptions[2], chosen.at("cbHash"));
    EXPECT_EQ(saved.WorkingDirectoryMode, chosen.at("ComboBoxWD"));
    EXPECT_EQ(saved.TaskPriority, chosen.at("ComboBoxPriority"));
    EXPECT_EQ(saved.ShowVolatileOptions, chosen.at("CheckBoxShowVolatile"));
    EXPECT_EQ(saved.KeepTaskLog, chosen.at("CheckBoxLog"));
    EXPECT_EQ(saved.QuickDeduplication, chosen.at("cbqdup"));
    EXPECT_EQ(saved.ExtractAllExtensions, "exe  .BAT");
}

// Every list of the settings pages with its last choice (the start folder's "Custom directory"
// asks for a folder: its item before), the archive browser style among them. The privacy list
// asks for a password at the next start: it keeps its choice.
std::map<std::string, int> ChooseLastItems(TFormKivch& form) {
    // The style list is added by hand, the others come from the table of readers. A set keeps a
    // control that has several readers from being chosen twice.
    std::set<std::string> names = {"RadioGroupBrowser"};
    for (const GeneralReader& reader : GeneralReaders())
        if (reader.kind == GeneralControlKind::List) names.insert(reader.control);
    std::map<std::string, int> chosen;
    form.state.flags.MainWindowReady = false;
    for (const std::string& name : names) {
        auto* combo = form.designed.Get<QComboBox>(QString::fromStdString(name));
        // Skips names without a combo box and lists with fewer than two items, which offer nothing
        // to change to. Skipped names are missing from the result.
        if (combo == nullptr || combo->count() < 2 || name == "ComboBoxprivacy") continue;
        // With four items the last index is 3, and for ComboBoxSD it is 2.
        const int last = name == "ComboBoxSD" ? combo->count() - 2 : combo->count() - 1;
        Choose(form, name.c_str(), last);
        chosen[name] = last;
    }
    form.state.flags.MainWindowReady = true;
    return chosen;
}

TEST(GeneralOptionsWindow, EveryChoiceOfEachListIsKeptAfterOkAndARestart) {
    ScratchUser user;
    std::map<std::string, int> chosen;
    {
        // The inner block destroys the first window before the second one starts. Both use the
        // same scratch user, so the second start reads what the first one saved.
        auto form = ShownProgram();
        ASSERT_NE(form, nullptr);
        SetMainPage(*form, "defaults");
        chosen = ChooseLastItems(*form);
        // The helper skips lists silently, so these two are asked for by name; the checks at the
        // end depend on them.
        ASSERT_TRUE(chosen.count("RadioGroupBrowser"));
        ASSERT_TRUE(chosen.count("ComboBoxConsoleEncoding"));
        form->options->ButtonOptOK->click();
        form->close();
        QApplication::processEvents();
    }
    auto again = ShownProgram();
    ASSERT_NE(again, nullptr);
    SetMainPage(*again, "defaults");
    for (const auto& [name, index] : chosen)
        EXPECT_EQ(IndexOf(*again, name.c_str()), index) << name;
    // The last console encoding is DOS, and the listing passes it to 7z.
    EXPECT_EQ(again->designed.Get<QComboBox>("ComboBoxConsoleEncoding")->currentText(), "DOS");
    EXPECT_EQ(again->state.settings.SevenZipConsoleCharset, 2);
    // The last style must lie beyond the first two values, so neither 0 nor 1 may come back after
    // the restart.
    EXPECT_NE(again->state.settings.ArchiveBrowserStyle, 0);
    EXPECT_NE(again->state.settings.ArchiveBrowserStyle, 1);
}

TEST(GeneralOptionsWindow, ListFieldsTakeWhatTheirReaderKeepsAndNoLineBreak) {
    ScratchUser user;
    // The defaults, used at the end to show that the kept text is not just the built-in one.
    const Settings builtIn;
    const struct {
        const char* field;
        // A pointer to the member lets one loop read the matching setting from any Settings
        // object.
        std::string Settings::*setting;
        int limit;
    } fields[] = {{"editExtEvForWhat", &Settings::ExtractAllExtensions, 1000},
                  {"Editcommonalgo", &Settings::PreferredHashAlgorithms, 1000},
                  {"editExtEvForSec", &Settings::RunConfirmExtensions, 10000}};
    {
        auto form = ShownProgram();
        ASSERT_NE(form, nullptr);
        SetMainPage(*form, "defaults");
        for (const auto& field : fields) {
            auto* edit = form->designed.Get<QLineEdit>(field.field);
            ASSERT_NE(edit, nullptr) << field.field;
            EXPECT_EQ(edit->maxLength(), field.limit) << field.field;
            // Typed (or pasted) text: a line break is not taken, the rest stays as it was.
            edit->setText(".a");
            edit->end(false);
            // The insert is refused as a whole: the " .b" before the line break is not taken
            // either.
            edit->insert(" .b\n.c");
            EXPECT_EQ(edit->text(), ".a") << field.field;
            edit->selectAll();
            // 10000 / 3 + 1 is 3334 repeats of three characters, 10002 in all, just over the
            // largest limit, so each field must cut the text. At 1000 and at 10000 the cut falls
            // right after a dot, so the kept text does not end in a blank.
            edit->insert(QString(".x ").repeated(10000 / 3 + 1));
            EXPECT_EQ(edit->text().size(), field.limit) << field.field;
        }
        form->options->ButtonOptOK->click();
        form->close();
        QApplication::processEvents();
    }
    auto again = ShownProgram();
    ASSERT_NE(again, nullptr);
    for (const auto& field : fields) {
        const std::string& kept = again->state.settings.*field.setting;
        // The full length must survive saving and reading, so the field may not accept more than
        // the reader keeps.
        EXPECT_EQ(kept.size(), size_t(field.limit)) << field.field;
        EXPECT_NE(kept, builtIn.*field.setting) << field.field;
    }
}

// The theme's name, author and licence are lines of its file, the name a folder's name too: a
// line break typed or pasted is not taken.
TEST(GeneralOptionsWindow, ThemeNameFieldsTakeNoLineBreak) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    SetMainPage(*form, "defaults");
    for (const char* field : {"Edit1", "Edit2", "Edit3"}) {
        auto* edit = form->designed.Get<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setText("My");
        edit->end(false);
        edit->insert(" theme\nsecond line");
        EXPECT_EQ(edit->text(), "My") << field;
        // The refused insert left the cursor at the end, so this one is appended and the field is
        // shown to take normal text still.
        edit->insert(" theme");
        EXPECT_EQ(edit->text(), "My theme") << field;
    }
    form->close();
}

TEST(GeneralOptionsWindow, VolatileOptionsInItalics) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    SetMainPage(*form, "defaults");
    // Ends up on whatever the state was before, and the second Tick below then has to be a real
    // change.
    Tick(*form, "CheckBoxShowVolatile", true);
    for (const char* name : {"CheckBoxTarBefore", "Label7zPath"}) {
        // Asked for as a plain widget, since the names cover different kinds of control.
        auto* widget = form->designed.Get<QWidget>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_TRUE(widget->font().italic()) << name;
    }
    Tick(*form, "CheckBoxShowVolatile", false);
    for (const char* name : {"CheckBoxTarBefore", "Label7zPath"})
        EXPECT_FALSE(form->designed.Get<QWidget>(name)->font().italic()) << name;
}

TEST(GeneralOptionsWindow, CodePageMenusTickTheCustomPage) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    // The code-page items of the three menus, where the menus do not have them yet.
    std::vector<QAction*> items;
    for (const char* name : {"zenc1250", "azenc1250", "mzenc1250", "zenc1252"}) {
        QAction* item = form->designed.Get<QAction>(name);
        if (item == nullptr) {
            item = new QAction(name, form.get());
            item->setObjectName(name);
            // Registered by name before the encoding is chosen, so that code looking the items up
            // finds the new ones as well. The form is their parent and deletes them.
            form->designed.byName.insert(name, item);
        }
        items.push_back(item);
    }
    SetMainPage(*form, "defaults");
    auto* edit = form->designed.Get<QLineEdit>("EditEncoding");
    // The number is typed before the custom entry is chosen, so the choice already finds 1250 to
    // tick.
    edit->setText("1250");
    Choose(*form, "cbEncoding", 3);
    EXPECT_FALSE(edit->isHidden());
    // The first three items are page 1250 in each of the three menus and must be ticked together.
    // The fourth is page 1252 and must stay clear.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(items[i]->isChecked()) << i;
    EXPECT_FALSE(items[3]->isChecked());
    // Editing the number is enough to update the ticks, without choosing from the list again. None
    // of the four items stands for 1200, so all are cleared.
    edit->setText("1200");
    for (QAction* item : items)
        EXPECT_FALSE(item->isChecked());
    Choose(*form, "cbEncoding", 1);
    EXPECT_TRUE(edit->isHidden());
    EXPECT_TRUE(form->designed.Get<QAction>("zencutf8")->isChecked());

    // The other direction: a menu item sets the list to custom and fills in the number. The tick
    // is then checked on zenc1252, the item of another menu, which shows that the menus follow
    // each other.
    form->designed.Get<QAction>("azenc1252")->trigger();
    EXPECT_EQ(IndexOf(*form, "cbEncoding"), 3);
    EXPECT_EQ(edit->text(), "1252");
    EXPECT_TRUE(items[3]->isChecked());
}

TEST(GeneralOptionsWindow, TabHeightFollowsTheTitleStyle) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    AppState& state = form->state;
    // The two cases differ in both style and scale. Taken back to 100 percent, 45 at 150 is a
    // height of 30 for style 5, and 30 at 125 is a height of 24 for style 1.
    state.theme.current.digit(ThemeDigit::TabStyle) = 5;
    state.sizes.DpiPercent = 150;
    UpdateTabHeight(*form);
    EXPECT_EQ(state.sizes.TabHeight, 45);
    state.theme.current.digit(ThemeDigit::TabStyle) = 1;
    state.sizes.DpiPercent = 125;
    UpdateTabHeight(*form);
    EXPECT_EQ(state.sizes.TabHeight, 30);
}

} // namespace general_options_window_tests
