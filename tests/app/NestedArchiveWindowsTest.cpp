// An archive opened from inside another one (the TAR of a compressed TAR) in a second window: the
// first window leaves a note, the second one shows the outer archive as its address, goes up to
// the outer archive's folder and stands one step beside the first. Real tar and gzip archives.
#include "AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/OpenItems.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/places/AddressBarWindow.h"
#include "config/NewWindowNote.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPoint>
#include <QScreen>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace nested_archive_windows_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// Events run until done holds, for up to a minute.
bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string Location(TFormKivch& form) {
    return form.browser->EditOpenIn->text().toStdString();
}

std::string Typed(TFormKivch& form) {
    return form.browser->EditOpenInInteractive->text().toStdString();
}

// m.tar.<extension> of a folder "in" with two files, made by tar and the compressor in folder.
std::string CompressedTar(const std::string& folder, const std::vector<std::string>& compress,
                          const std::string& extension) {
    fs::create_directories(folder + "in");
    std::ofstream(folder + "in/a.txt") << "a";
    std::ofstream(folder + "in/b.txt") << "b";
    EXPECT_EQ(platform::RunAndCapture({"tar", "cf", "m.tar", "in"}, {}, folder).exitCode, 0);
    std::vector<std::string> command = compress;
    command.push_back("m.tar");
    EXPECT_EQ(platform::RunAndCapture(command, {}, folder).exitCode, 0);
    fs::remove(folder + "m.tar");
    return folder + "m.tar." + extension;
}

} // namespace

TEST(NestedArchiveNotes, AreReadOnceAndOnlyForTheirPath) {
    ScratchUser user;
    ProgramFolders folders;
    folders.TempFolder = user.TempFolder();
    fs::create_directories(folders.TempFolder);
    const std::string copy = folders.TempFolder + "tessaro-tmp/.tqtmp/.qtmpX/m\nodd.tar";
    NewWindowNote note;
    note.window = {10, 20, 700, 500};
    note.shownPath = "/data/a b\n.tar.gz";
    ASSERT_TRUE(WriteNewWindowNote(folders, copy, note));
    EXPECT_FALSE(TakeNewWindowNote(folders, copy + "x"));
    const auto read = TakeNewWindowNote(folders, copy);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->shownPath, note.shownPath);
    EXPECT_EQ(read->window.x, 10);
    EXPECT_EQ(read->window.height, 500);
    EXPECT_FALSE(read->maximized);
    EXPECT_FALSE(TakeNewWindowNote(folders, copy)) << "a note is read once";
}

TEST(NestedArchiveNotes, SecondWindowStandsOneStepBesideTheFirstOnScreen) {
    const WindowBox screen{0, 0, 1600, 1000};
    const struct {
        WindowBox first;
        WindowBox expected;
    } cases[] = {
        {{100, 80, 800, 600}, {132, 112, 800, 600}},
        // Past the right or bottom edge: one step in from the top-left corner.
        {{790, 80, 800, 600}, {32, 32, 800, 600}},
        {{100, 390, 800, 600}, {32, 32, 800, 600}},
        // Wider than the screen: cut to it, at its left edge.
        {{0, 0, 2000, 600}, {0, 32, 1600, 600}},
    };
    for (const auto& c : cases) {
        const WindowBox box = CascadedWindowBox(c.first, screen, 32);
        EXPECT_EQ(box.x, c.expected.x) << c.first.x << "," << c.first.y;
        EXPECT_EQ(box.y, c.expected.y) << c.first.x << "," << c.first.y;
        EXPECT_EQ(box.width, c.expected.width);
        EXPECT_EQ(box.height, c.expected.height);
    }
    // A panel at the top: the available area starts below it.
    const WindowBox below = CascadedWindowBox({0, 0, 800, 600}, {0, 40, 1600, 960}, 32);
    EXPECT_EQ(below.y, 72);
}

TEST(NestedArchiveWindows, TheTarOpenedInASecondWindowIsShownAsTheOuterArchive) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string dir = user.root().path() + "x/";
    const std::string archive = CompressedTar(dir, {"gzip"}, "gz");
    auto first = ShownProgram();
    ASSERT_NE(first, nullptr);
    // The TAR is opened by hand: the double click starts a new instance on the copy.
    first->state.settings.OpenInnerTar = 0;
    const std::string log = temp.path() + "instance.log";
    const std::string fake = temp.path() + "tessaro";
    testing_support::WriteFakeProgram(fake, "for a in \"$@\"; do echo \"$a\"; done > '" + log +
                                                ".part'; mv '" + log + ".part' '" + log + "'\n");
    first->state.programPath = fake;
    first->setGeometry(100, 90, 700, 450);
    OpenArchiveOrFolder(first->state, archive);
    ASSERT_TRUE(PumpUntil([&] { return first->state.listing.StringGridList.RowCount() == 2; }));
    ASSERT_EQ(first->state.listing.StringGridList.Cell(1, 1), "m.tar");
    QAbstractItemView* list = first->browserView->ActiveList();
    list->setCurrentIndex(list->model()->index(0, 0));
    OpenItem(*first);
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(log); }));
    const std::string started = testing_support::ReadWholeFile(log);
    ASSERT_EQ(started.rfind("-ext2open\n", 0), 0u) << started;
    const std::string copy = started.substr(10, started.size() - 11);
    ASSERT_EQ(copy.rfind(user.WorkFolder(), 0), 0u) << copy;

    // The second window, on the copy the first one extracted.
    StartOptions options;
    options.arguments = {"tessaro", "-ext2open", copy};
    options.programFolder = BuildProgramFolder();
    ProgramSession session = StartProgram(options);
    ASSERT_FALSE(session.ended);
    TFormKivch& second = *session.mainWindow;
    second.FormShow();
    ASSERT_TRUE(PumpUntil([&] {
        return second.state.listing.StringGridList.RowCount() >= 2 &&
               second.state.listing.StringGridList.Cell(1, 1) == "in";
    }));
    EXPECT_EQ(Location(second), copy);
    EXPECT_EQ(Typed(second), archive);
    EXPECT_EQ(ShownAddress(second), archive);
    EXPECT_EQ(second.extract->EditOutExtract->text().toStdString().rfind(dir, 0), 0u)
        << second.extract->EditOutExtract->text().toStdString();
    // Placed beside the first one, not over it.
    ASSERT_FALSE(second.isMaximized());
    const QRect area = second.screen()->availableGeometry();
    // From the first window's bounds as laid out (its pages may ask more than 700 px).
    const QRect placed = first->geometry();
    const WindowBox expected =
        CascadedWindowBox({placed.x(), placed.y(), placed.width(), placed.height()},
                          {area.x(), area.y(), area.width(), area.height()}, 32);
    // Its place; its width follows what its own pages ask once laid out.
    EXPECT_EQ(second.geometry().topLeft(), QPoint(expected.x, expected.y));
    EXPECT_TRUE(area.contains(second.frameGeometry().topLeft()));
    EXPECT_NE(second.geometry().topLeft(), first->geometry().topLeft());
    // Up leads to the folder holding the outer archive.
    second.browserView->GoUpFolder();
    ASSERT_TRUE(PumpUntil([&] { return second.state.BackendKey == "FILEBROWSER"; }));
    EXPECT_EQ(Location(second), dir);
    second.close();
    first->close();
}

} // namespace nested_archive_windows_tests
