/*
 * Checks how the archive and extract pages react to what is typed or chosen: a field's warning
 * colour and hint, the replacement of an output folder, and the level stored for a format. The
 * window tests share a fixture that shows the main window, change a field and read back its
 * colour, tool tip or text. The others hand plain values to the rules behind this, with recorded
 * hook calls in place of a window. Settings are passed in and changed directly, so each test sets
 * their starting values first.
 */
#include "app/jobpages/InputFieldChecks.h"

#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/jobpages/InputFieldRules.h"
#include "app/frame/MainMenu.h"
#include "app/window/MainPages.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>
#include <gtest/gtest.h>

namespace input_field_checks_tests {

using namespace app_test;

namespace {

const QColor kLightYellow(0xFF, 0xEE, 0xAA);

// Base is the palette's background colour for text entry, so this reads the colour behind the
// text.
QColor FieldColor(const QLineEdit* field) {
    return field->palette().color(QPalette::Base);
}

class InputFieldChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = ShownProgram();
        ASSERT_NE(main, nullptr);
        // The text is set here so that the hint expected below does not depend on the language
        // texts loaded.
        main->state.language.Text(309) =
            "Content will be extracted outside the temporary work path, in ";
    }

    ScratchUser user;
    // Declared after the scratch user, the window is destroyed first, while the user's files still
    // exist.
    std::unique_ptr<TFormKivch> main;
};

} // namespace

TEST_F(InputFieldChecksTest, ArchiveNameInsideAWorkFolderTurnsLightYellowAndBack) {
    QLineEdit* name = main->archive->EditAddName;
    name->setText("/tmp/tessaro-tmp/backup.7z");
    EXPECT_EQ(FieldColor(name), kLightYellow);
    name->setText("/home/user/backup.7z");
    EXPECT_NE(FieldColor(name), kLightYellow);
    EXPECT_EQ(FieldColor(name), main->palette().color(QPalette::Base))
        << "the theme's window colour, the system window colour by default";
}

TEST_F(InputFieldChecksTest, BeforeTheWindowIsShownTheArchiveNameKeepsItsColour) {
    ScratchUser other;
    // This second program is created but not shown, unlike the fixture's. The same path that turns
    // the shown window's field yellow must leave this one alone.
    ProgramSession session = CreatedProgram();
    QLineEdit* name = session.mainWindow->archive->EditAddName;
    const QColor before = FieldColor(name);
    name->setText("/tmp/tessaro-tmp/backup.7z");
    EXPECT_EQ(FieldColor(name), before);
}

TEST_F(InputFieldChecksTest, OutputFolderInAPreviewFolderGetsTheWarningAndAHint) {
    QLineEdit* output = main->extract->EditOutExtract;
    output->setText("/run/user/0/tessaro/.qtmpAbC123/inner/");
    EXPECT_EQ(FieldColor(output), kLightYellow);
    EXPECT_EQ(output->toolTip().toStdString(),
              "Content will be extracted outside the temporary work path, in \r\n"
              "/run/user/0/tessaro/");

    // A recognisable hint is planted so that the next step can tell a hint left alone from one
    // cleared or rewritten.
    output->setToolTip("kept");
    output->setText("/tmp/x.qstmp/out/");
    EXPECT_EQ(FieldColor(output), kLightYellow);
    EXPECT_EQ(output->toolTip(), "kept") << "other markers leave the hint";

    // An ordinary folder takes back both signs: the colour goes and the hint is emptied, the
    // planted one included.
    output->setText("/home/user/out/");
    EXPECT_NE(FieldColor(output), kLightYellow);
    EXPECT_EQ(output->toolTip(), "");
}

TEST_F(InputFieldChecksTest, ExtractPageReplacesAPreviewFolderByTheNewestExistingHistoryFolder) {
    const std::string existing = user.root().path() + "kept";
    std::filesystem::create_directories(existing);
    // The first entry does not exist, and the second and third do. Getting the second shows that
    // missing folders are passed over and that the search stops at the first usable one.
    main->menus->Item("pnha1")->setText(QString::fromStdString(user.root().path() + "gone"));
    main->menus->Item("pnha2")->setText(QString::fromStdString(existing));
    main->menus->Item("pnha3")->setText("/tmp");
    main->extract->EditOutExtract->setText("/tmp/.qtmpXYZ/");
    SetMainPage(*main, "extract");
    EXPECT_EQ(main->extract->EditOutExtract->text().toStdString(), existing);
    EXPECT_NE(FieldColor(main->extract->EditOutExtract), kLightYellow);
}

TEST_F(InputFieldChecksTest, LevelChoiceWithoutSelectionIsIgnored) {
    main->state.BackendKey = "BROTLI";
    main->state.settings.BrotliLevel = 7;
    // Qt gives index -1 when nothing is selected; stored as a level, it would replace the 7.
    ASSERT_EQ(main->archive->cbLevel->currentIndex(), -1);
    ApplyLevelChoice(*main);
    EXPECT_EQ(main->state.settings.BrotliLevel, 7);

    main->archive->cbLevel->addItems({"0", "1", "2", "3", "4", "5"});
    main->archive->cbLevel->setCurrentIndex(4);
    ApplyLevelChoice(*main);
    EXPECT_EQ(main->state.settings.BrotliLevel, 4);
}

namespace {

// Keeps the calls in order as short texts, so one comparison shows which hooks ran, with what
// values, and that no others did.
class RecordingLevelHooks : public LevelChoiceHooks {
public:
    std::vector<std::string> calls;
    void SelectArcLevel(int index) override { calls.push_back("arc " + std::to_string(index)); }
    void SelectSevenZipLevel(int index) override { calls.push_back("7z " + std::to_string(index)); }
    void UpdateTaskSummaryCaption(const std::string& format) override {
        calls.push_back("summary " + format);
    }
};

} // namespace

// Every row starts from the levels 3, 2 and 3, so an expected number that differs marks the one
// setting the row may change. Where the chosen level equals the start, as with CUSTOM and 3, only
// the recorded summary call shows that the choice was taken.
TEST(StoreLevelChoice, StoresTheLevelOfTheCurrentFormat) {
    const struct {
        const char* key;
        int index;
        bool rar;
        std::vector<std::string> calls;
        int brotli, zstd, rarLevel;
    } cases[] = {
        {"BROTLI", 9, false, {"summary Brotli"}, 9, 2, 3},
        {"ZSTD", 19, false, {"summary Brotli"}, 3, 19, 3},
        {"ARC", 2, false, {"arc 2"}, 3, 2, 3},
        {"ARC", -1, false, {"arc -1"}, 3, 2, 3},
        {"7Z", 5, false, {"7z 5"}, 3, 2, 3},
        {"CUSTOM", 3, true, {"summary Custom/RAR"}, 3, 2, 3},
        {"CUSTOM", 5, true, {"summary Custom/RAR"}, 3, 2, 5},
        {"CUSTOM", 5, false, {}, 3, 2, 3},
        {"UPX", 5, true, {}, 3, 2, 3},
        // No selection, or a level no byte holds: the choice is ignored.
        {"BROTLI", -1, false, {}, 3, 2, 3},
        {"ZSTD", 256, false, {}, 3, 2, 3},
        {"CUSTOM", -1, true, {}, 3, 2, 3},
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.BrotliLevel = 3;
        settings.ZstdLevel = 2;
        settings.RarLevel = 3;
        settings.RarAsCustom = 1;
        RecordingLevelHooks hooks;
        LevelChoice choice{c.index, c.key, "Brotli", "Custom", c.rar};
        StoreLevelChoice(choice, settings, hooks);
        const std::string label = std::string(c.key) + " " + std::to_string(c.index);
        EXPECT_EQ(settings.BrotliLevel, c.brotli) << label;
        EXPECT_EQ(settings.ZstdLevel, c.zstd) << label;
        EXPECT_EQ(settings.RarLevel, c.rarLevel) << label;
        EXPECT_EQ(hooks.calls, c.calls) << label;
    }
}

// The choice itself says RAR, but the setting is off, so level 1 is not stored and no hook runs.
TEST(StoreLevelChoice, RarLevelNeedsTheRarOptionOfTheCustomFormat) {
    Settings settings;
    settings.RarAsCustom = 0;
    settings.RarLevel = 3;
    RecordingLevelHooks hooks;
    StoreLevelChoice({1, "CUSTOM", "Custom", "Custom", true}, settings, hooks);
    EXPECT_EQ(settings.RarLevel, 3);
    EXPECT_TRUE(hooks.calls.empty());
}

// The hint has three states: a text to show, an empty text that clears the old hint, and no value,
// which leaves it alone. The first path is cut before ".qtmp", not at the earlier ".tqtmp", so
// that folder stays in the hint.
TEST(OutputFolderFieldLook, HintNamesThePathBeforeThePreviewMarker) {
    const auto preview = OutputFolderFieldLook("/w/tessaro-tmp/.tqtmp/.qtmpABC/x", "In ");
    EXPECT_TRUE(preview.warning);
    EXPECT_EQ(preview.hint, std::optional<std::string>("In \r\n/w/tessaro-tmp/.tqtmp/"));
    const auto work = OutputFolderFieldLook("/w/tessaro-tmp/.tqtmp/out", "In ");
    EXPECT_TRUE(work.warning);
    EXPECT_FALSE(work.hint.has_value());
    const auto plain = OutputFolderFieldLook("/home/out", "In ");
    EXPECT_FALSE(plain.warning);
    EXPECT_EQ(plain.hint, std::optional<std::string>(""));
}

TEST(HistoryFolderInsteadOf, SkipsMissingAndPreviewFolders) {
    testing_support::TempFolder folder;
    std::filesystem::create_directories(folder.path() + "a.qtmp1");
    std::filesystem::create_directories(folder.path() + "real");
    // Entries are tried in order: the empty one, the missing one and the existing preview folder
    // are all passed over before "real". An output folder that is no preview folder, or a history
    // with nothing usable, gives no replacement.
    const std::vector<std::string> history = {"", folder.path() + "missing",
                                              folder.path() + "a.qtmp1", folder.path() + "real"};
    EXPECT_EQ(HistoryFolderInsteadOf("/x/.qtmp9/", history), folder.path() + "real");
    EXPECT_EQ(HistoryFolderInsteadOf("/x/plain/", history), std::nullopt);
    EXPECT_EQ(HistoryFolderInsteadOf("/x/.qtmp9/", {folder.path() + "missing"}), std::nullopt);
}

} // namespace input_field_checks_tests
