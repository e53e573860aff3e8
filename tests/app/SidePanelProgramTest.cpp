// The side panel, the bars and the look presets of the started program: what conf.txt holds
// before a start is what the window shows, and what the user chose is in conf.txt after it.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "app/frame/BrowserView.h"
#include "listing/ListingGrid.h"
#include "support/MouseClicks.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace side_panel_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// Looks the name up in the dump and reads field 1, where "1" means visible. A line without exactly
// 11 fields fails the calling test but does not stop it. The size is tested again in the return,
// so a short line gives false and is not indexed past its end.
bool Visible(const std::string& dump, const std::string& name) {
    const auto line = DumpLine(dump, name);
    EXPECT_EQ(line.size(), 11u) << name;
    return line.size() == 11u && line[1] == "1";
}

// The conf text is read and changed in full before the stream opens, because opening with trunc
// empties the file. The stream is a temporary, so it is flushed and closed when the statement
// ends, and a program started next reads the whole new value. Callers do FirstRun first, so that
// there is a conf file to change.
void WriteConfValue(const ScratchUser& user, const std::string& header, const std::string& value) {
    const std::string conf = WithConfValue(ReadText(user.ConfFile()), header, value);
    std::ofstream(user.ConfFile(), std::ios::binary | std::ios::trunc) << conf;
}

} // namespace

TEST(SidePanelProgram, StoredSideModeShowsAtStartAndIsStoredBack) {
    struct Case {
        const char* mode;
        const char* shown;
        const char* sideBar;
    };
    // Each row gives the stored mode, the one pane it must show and the [side bar] value stored at
    // close. Mode "2" shows Panelside and stores "1"; modes "0" and "1" show a tree instead and
    // store "0".
    const Case cases[] = {
        {"2", "Panelside", "1"}, {"0", "TreeViewNav", "0"}, {"1", "ShellTreeViewNav", "0"}};
    for (const Case& c : cases) {
        // A new user for each case, so no conf value of the case before can decide the result.
        ScratchUser user;
        FirstRun(user);
        WriteConfValue(user, "[navigation bar]", c.mode);
        const std::string dumpFile = user.root().path() + "dump.txt";
        auto outcome = RunProgramWith("waitfor Formkivch; dump " + dumpFile + "; close");
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        const std::string dump = ReadText(dumpFile);
        for (const char* name : {"Panelside", "TreeViewNav", "ShellTreeViewNav"})
            EXPECT_EQ(Visible(dump, name), std::string(name) == c.shown)
                << c.mode << " " << name << "\n"
                << DumpLine(dump, name).size();
        const std::string conf = ReadText(user.ConfFile());
        EXPECT_EQ(ConfValue(conf, "[side bar]"), c.sideBar) << c.mode;
        EXPECT_EQ(ConfValue(conf, "[navigation bar]"), c.mode);
    }

    ScratchUser user;
    FirstRun(user);
    // Mode "3" has none of the three panes to check, so the stored width stands for it: a start
    // and a close must leave it at 0.
    WriteConfValue(user, "[navigation bar]", "3");
    ASSERT_EQ(RunProgramWith("close").exitCode, 0);
    EXPECT_EQ(ConfValue(ReadText(user.ConfFile()), "[size of the navigation sidebar]"), "0");
}

// The width is stored unscaled. At 150 percent a splitter at 300 is written as 300 / 1.5 = 200,
// and the next start must turn 200 back into 300. Storing the scaled number would make the panel
// grow at each restart.
TEST(SidePanelProgram, DraggedWidthAtOneAndAHalfScaleSurvivesARestart) {
    ScratchUser user;
    FirstRun(user);
    ASSERT_EQ(RunProgramWith("click mz150").exitCode, 0);
    // The scale click makes the program start again, so the restarted instances are awaited before
    // the next run uses the same conf file.
    AwaitRestartedInstances(user);
    auto outcome = RunProgramWith("click pmsnav; set SplitterSide=300; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(ConfValue(ReadText(user.ConfFile()), "[size of the navigation sidebar]"), "200");

    const std::string dumpFile = user.root().path() + "dump.txt";
    outcome = RunProgramWith("waitfor Formkivch; dump " + dumpFile + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const auto nav = DumpLine(ReadText(dumpFile), "Panelnav");
    // A fatal check, since the fields are indexed and converted next, and std::stoi throws on text
    // that is no number.
    ASSERT_EQ(nav.size(), 11u);
    // The side pane starts at the window's left edge; its trees end at the splitter.
    EXPECT_EQ(std::stoi(nav[4]) + std::stoi(nav[6]), 300);
}

TEST(SidePanelProgram, MinimalPresetRestartsIntoItsLook) {
    ScratchUser user;
    FirstRun(user);
    // Starting from mode "0", with a tree shown, makes the later "3" the work of the preset and
    // not a value that was already there.
    WriteConfValue(user, "[navigation bar]", "0");
    auto outcome = RunProgramWith("click pmspminimal");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    AwaitRestartedInstances(user);
    // Read before the second run, so these are the values the preset itself stored, not what a
    // later close wrote.
    const std::string conf = ReadText(user.ConfFile());
    EXPECT_EQ(ConfValue(conf, "[show menu bar]"), "0");
    EXPECT_EQ(ConfValue(conf, "[toolbar style]"), "3");
    EXPECT_EQ(ConfValue(conf, "[navigation bar]"), "3");
    EXPECT_EQ(ConfValue(conf, "[status bar view]"), "0");

    const std::string dumpFile = user.root().path() + "dump.txt";
    const std::string shot = user.root().path() + "minimal.png";
    outcome =
        RunProgramWith("waitfor Formkivch; screenshot " + shot + "; dump " + dumpFile + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string dump = ReadText(dumpFile);
    EXPECT_FALSE(Visible(dump, "MainMenu1"));
    EXPECT_TRUE(Visible(dump, "PanelBarOpen"));
    EXPECT_FALSE(Visible(dump, "Panelside"));
    EXPECT_FALSE(Visible(dump, "TreeViewNav"));
    // The bottom panel stays visible although the preset stores "0" for the status bar view.
    EXPECT_TRUE(Visible(dump, "PanelBottom"));
    // QImage is null when the file is missing or cannot be decoded, so this shows that a readable
    // picture was written.
    EXPECT_FALSE(QImage(QString::fromStdString(shot)).isNull());
}

TEST(ExtractHereLabel, TheNewFolderCaptionExtractsIntoANewFolderBesideTheArchive) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/one.txt", "first");
    temp.Write("src/two.txt", "second");
    // Packed from inside src with ".", so one.txt and two.txt lie at the top of the archive with
    // no src folder above them. Extracted loosely, they would land directly beside set.7z, which
    // the last check rules out.
    const platform::ProcessOutcome made =
        platform::RunAndCapture({"7zz", "a", "-bd", temp / "set.7z", "."}, {}, temp / "src");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "set.7z"});
    ASSERT_TRUE(form);
    listing::ListingGrid& grid = form->browserView->Grid();
    // The cells are set directly, from row 1 on, leaving out row 0. The marks are then refreshed
    // from them, before the click on the label.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, listing::column::kSelection, "1");
    form->browserView->RefreshClipboardMarks();

    auto* label = form->designed.Get<QLabel>("LabelExtHere");
    ASSERT_NE(label, nullptr);
    // The caption is part of the test's input: with text 76 on the label, the click must create
    // "set", named after set.7z, and extract into it.
    label->setText(QString::fromStdString(form->state.language.Text(76)));
    label->show();
    testing_support::SendMouse(label, QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton,
                               Qt::NoButton);

    EXPECT_EQ(testing_support::ReadWholeFile(temp / "set/one.txt"), "first");
    EXPECT_EQ(testing_support::ReadWholeFile(temp / "set/two.txt"), "second");
    EXPECT_FALSE(fs::exists(temp / "one.txt"));
    form->close();
}

} // namespace side_panel_program_tests
