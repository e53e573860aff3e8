/*
 * Drives the archive page's format list as a user would and checks what the main window then
 * shows: the one visible panel, the remembered index, the level, method and cipher lists, the
 * title and the free-space hint. The fixture starts the program anew for each test and opens the
 * archive page before the test body runs. Controls are found by their designed names, and formats
 * are chosen by their index in the list, so the tests depend on the list's order.
 */
#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/window/MainPages.h"
#include "app/jobpages/TaskOptions.h"
#include "options/FormatChoice.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardItemModel>
#include <gtest/gtest.h>
#include <string>

namespace format_panels_tests {

using namespace app_test;

namespace {

class FormatPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = ShownProgram();
        ASSERT_NE(main, nullptr);
        SetMainPage(*main, "archive");
    }
    QWidget* Widget(const char* name) {
        return qobject_cast<QWidget*>(main->designed.Find(QString::fromLatin1(name)));
    }
    QComboBox* Combo(const char* name) { return qobject_cast<QComboBox*>(Widget(name)); }
    // As the user picks a format from the list.
    void Pick(int index) {
        QComboBox* type = main->archive->cbType;
        type->setCurrentIndex(index);
        // Setting the index from code does not make Qt send activated, which is kept for a user's
        // choice, so it is sent by hand after the index is in place.
        emit type->activated(index);
    }

    // Declared before the window, so it is destroyed after it: the program never outlives its
    // scratch user.
    ScratchUser user;
    std::unique_ptr<TFormKivch> main;
};

TEST_F(FormatPanelsTest, EachFormatOfTheListShowsOnlyItsPanel) {
    const char* const panels[] = {"Panel7z",   "PanelARC",    "PanelCustom", "PanelPAQ", "PanelKIV",
                                  "PanelQuad", "PanelBrotli", "PanelZstd",   "PanelUPX"};
    // Indexed by the position in the format list, with several formats sharing a panel: 11 (TAR)
    // gives Panel7z, 12 gives PanelUPX.
    const char* const expected[] = {
        "Panel7z",  "PanelARC",  "PanelBrotli", "Panel7z",  "PanelCustom", "Panel7z",
        "PanelKIV", "PanelQuad", "Panel7z",     "PanelARC", "PanelKIV",    "Panel7z",
        "PanelUPX", "Panel7z",   "Panel7z",     "Panel7z",  "PanelZstd",   "PanelPAQ"};
    ASSERT_EQ(main->archive->cbType->count(), 18);
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(main->archive->cbType->itemText(i).toStdString());
        Pick(i);
        for (const char* panel : panels) {
            ASSERT_NE(Widget(panel), nullptr) << panel;
            // isHidden asks for the panel's own state, whether or not its parents are on screen.
            EXPECT_EQ(Widget(panel)->isHidden(), std::string(panel) != expected[i]) << panel;
        }
        EXPECT_EQ(main->state.settings.LastArchiveFormat, i) << "the choice is remembered";
    }
}

TEST_F(FormatPanelsTest, TarLevelAndUnrunnableMethodsInTheWindow) {
    Pick(11); // TAR
    QComboBox* level = Combo("ComboBox7zLevel");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->count(), 1);
    EXPECT_EQ(level->currentText(), "Store");
    EXPECT_FALSE(level->isEnabled());

    // Set before the pick, because the title expected after it names this level: 3 is "Normal".
    main->state.settings.SevenZipLevel = 3;
    Pick(0); // 7Z
    EXPECT_EQ(main->windowTitle(), "new archive .7z, Normal, LZMA2");
    QComboBox* method = Combo("ComboBox7zMethod");
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->count(), 15);
    auto* model = qobject_cast<QStandardItemModel*>(method->model());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->item(1)->isEnabled()) << "LZMA2";
    EXPECT_FALSE(model->item(12)->isEnabled()) << "Zstd is not in the installed 7z";
    auto* ciphers = qobject_cast<QStandardItemModel*>(Combo("ComboBox7zalgo")->model());
    EXPECT_TRUE(ciphers->item(0)->isEnabled());
    EXPECT_FALSE(ciphers->item(5)->isEnabled());
}

TEST_F(FormatPanelsTest, StatusHintShowsTheFreeSpaceOfBothDrives) {
    const std::string home = QDir::homePath().toStdString() + "/";
    main->browser->EditOpenIn->setText(QString::fromStdString(home));
    // Both paths lead to the same folder, yet two entries are expected below: the hint does not
    // merge them.
    main->state.options.controls.SetText("EditAddFilepath", home);
    Pick(0);
    OptionsContext context = OptionsOf(main->state);
    BuildAddStatusHint(context);
    const std::string& hint = main->state.options.AddStatusHint;
    size_t lines = 0;
    for (size_t at = hint.find(" free ("); at != std::string::npos;
         at = hint.find(" free (", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << hint;
}

} // namespace

} // namespace format_panels_tests
