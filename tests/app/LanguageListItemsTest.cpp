// Every list item the window builds from the language texts speaks the chosen language: at the
// first show, in the option model that the code puts items back from, and after such a rewrite.
#include "AppTestSupport.h"
#include "app/frame/MainWindowDesignData.h"
#include "options/OptionControls.h"
#include "support/TreeSnapshot.h"
#include "util/ItemGroups.h"

#include <QApplication>
#include <QComboBox>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace language_list_items_tests {

using namespace app_test;
namespace fs = std::filesystem;
namespace design = main_window_design;

namespace {

// A program folder of its own whose "lang" folder holds "numbers.txt": the shipped English file
// with every text N replaced by "T<N>".
std::string ProgramFolderWithNumberedLanguage(const testing_support::TempFolder& root) {
    const std::string program = root.path() + "program/";
    fs::create_directories(program + "res/share/lang");
    const std::string shipped = BuildProgramFolder() + "res/share/lang/default.txt";
    fs::copy_file(shipped, program + "res/share/lang/default.txt");
    std::ifstream in(shipped, std::ios::binary);
    std::ostringstream out;
    bool inMainGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "=== Tessaro text group ===") inMainGroup = true;
        if (line == "=== end Tessaro text group ===") inMainGroup = false;
        const size_t colon = line.find(": ");
        if (inMainGroup && colon != std::string::npos && colon > 0 &&
            line.find_first_not_of("0123456789") == colon)
            line = line.substr(0, colon + 2) + "T" + line.substr(0, colon);
        out << line << "\n";
    }
    std::ofstream(program + "res/share/lang/numbers.txt", std::ios::binary) << out.str();
    return program;
}

// The scratch user's conf.txt with its language line changed to name.
void ChooseLanguage(const ScratchUser& user, const std::string& name) {
    std::ifstream in(user.ConfFile(), std::ios::binary);
    std::ostringstream out;
    bool next = false;
    for (std::string line; std::getline(in, line);) {
        if (next) {
            line = name;
            next = false;
        }
        if (line == "[language]") next = true;
        out << line << "\n";
    }
    in.close();
    std::ofstream(user.ConfFile(), std::ios::binary) << out.str();
}

std::vector<std::string> NumberedTexts() {
    std::vector<std::string> texts;
    for (int n = 1; n <= kLanguageTextCount; ++n)
        texts.push_back("T" + std::to_string(n));
    return texts;
}

std::vector<std::string> ItemsOf(QObject* object) {
    std::vector<std::string> items;
    if (auto* combo = qobject_cast<QComboBox*>(object))
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
    if (auto* group = qobject_cast<TItemGroup*>(object))
        for (int i = 0; i < group->Count(); ++i)
            items.push_back(group->Item(i).toStdString());
    return items;
}

// Each list item the text map builds, by control and index, with the value it composes from the
// numbered texts: only those made of at least one text (a literal item is no translation).
std::map<std::pair<std::string, int>, std::string> TextBuiltItems() {
    const std::vector<std::string> texts = NumberedTexts();
    std::map<std::pair<std::string, int>, std::string> expected;
    std::map<std::string, int> added;
    for (const design::TextAssignment& a : design::Assignments()) {
        const std::string name = design::Targets()[a.target];
        int index = -1;
        if (a.property == design::Property::Clear) {
            added[name] = 0;
            for (auto it = expected.begin(); it != expected.end();)
                it = it->first.first == name ? expected.erase(it) : std::next(it);
            continue;
        }
        if (a.property == design::Property::Add) index = added[name]++;
        if (a.property == design::Property::Item) index = a.index;
        if (index < 0) continue;
        bool fromTexts = false;
        for (uint8_t p = 0; p < a.partCount; ++p)
            fromTexts = fromTexts || design::Parts()[a.firstPart + p].number != 0;
        if (fromTexts)
            expected[{name, index}] = design::ComposeValue(a, texts);
        else
            expected.erase({name, index});
    }
    return expected;
}

// Lists whose items the code replaces by its own after the texts (per format, per state): they
// are checked where that code is tested.
// ComboBoxVirtual's first item names the size its default stands for (made from texts too).
const std::set<std::string> kRefilledByCode = {"cbLevel", "ComboBox7zLevel", "ComboBox7zalgo",
                                               "ComboBox7zMethod", "ComboBoxVirtual"};

// How many items the text map leaves in each list it empties first.
std::map<std::string, size_t> FilledCounts() {
    std::map<std::string, size_t> counts;
    for (const design::TextAssignment& a : design::Assignments()) {
        const std::string name = design::Targets()[a.target];
        if (a.property == design::Property::Clear) counts[name] = 0;
        if (a.property == design::Property::Add) ++counts[name];
    }
    return counts;
}

} // namespace

TEST(LanguageListItems, EveryTextBuiltItemFollowsTheChosenLanguage) {
    ScratchUser user;
    ShownProgram().reset(); // writes the scratch user's conf.txt
    ChooseLanguage(user, "numbers.txt");
    testing_support::EnsureQApplication();
    StartOptions options;
    options.arguments = {"tessaro"};
    options.programFolder = ProgramFolderWithNumberedLanguage(user.root());
    ProgramSession session = StartProgram(options);
    ASSERT_FALSE(session.ended);
    TFormKivch& form = *session.mainWindow;
    form.FormShow();
    QApplication::processEvents();
    ASSERT_EQ(form.state.language.Text(1184), "T1184");

    const auto expected = TextBuiltItems();
    ASSERT_GT(expected.size(), 200u);
    OptionControls& model = form.state.options.controls;
    std::string wrong;
    size_t checked = 0;
    for (const auto& [key, value] : expected) {
        const auto& [name, index] = key;
        if (kRefilledByCode.count(name) > 0) continue;
        QObject* control = form.designed.Find(QString::fromStdString(name));
        const std::vector<std::string> shown = ItemsOf(control);
        if (size_t(index) >= shown.size() || shown[size_t(index)] != value)
            wrong += name + "[" + std::to_string(index) + "] shows \"" +
                     (size_t(index) < shown.size() ? shown[size_t(index)] : "<none>") +
                     "\", not \"" + value + "\"\n";
        if (model.Has(name)) {
            const std::vector<std::string>& items = model.Get(name).items;
            if (size_t(index) >= items.size() || items[size_t(index)] != value)
                wrong += name + "[" + std::to_string(index) + "] of the option model is \"" +
                         (size_t(index) < items.size() ? items[size_t(index)] : "<none>") + "\"\n";
        }
        ++checked;
    }
    // A list the map empties and fills holds its items once.
    for (const auto& [name, count] : FilledCounts()) {
        if (kRefilledByCode.count(name) > 0) continue;
        EXPECT_EQ(ItemsOf(form.designed.Find(QString::fromStdString(name))).size(), count) << name;
    }
    EXPECT_EQ(wrong, "");
    EXPECT_GT(checked, 200u);

    // The code puts the format list back from the model (as the RAR rule does for "Custom"): the
    // self-extracting item keeps the chosen language's words.
    auto* types = form.designed.Get<QComboBox>("cbType");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->itemText(8).toStdString(), "T1184 7Z");
    std::vector<std::string> items = model.Get("cbType").items;
    items[4] = "T883/RAR";
    model.SetItems("cbType", items);
    QApplication::processEvents();
    EXPECT_EQ(types->itemText(8).toStdString(), "T1184 7Z");
    EXPECT_EQ(types->itemText(9).toStdString(), "T1184 ARC");
    EXPECT_EQ(types->itemText(4).toStdString(), "T883/RAR");
    // Chosen in that language it is the self-extracting 7z format, as in English.
    model.UserSetIndex("cbType", 8);
    QApplication::processEvents();
    EXPECT_EQ(model.ItemText("cbType"), "T1184 7Z");
    EXPECT_TRUE(form.state.options.SelfExtractingFormat);
    EXPECT_TRUE(model.Checked("CheckBox7zSFX"));
}

} // namespace language_list_items_tests
