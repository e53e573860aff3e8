/*
 * Runs the computer view inside the shown main window, mostly against the real volumes of the
 * machine. BrowsePath or ShowComputerRoot fills the listing grid, and RefreshDrives fills the
 * drive table behind the numbered menu items, so it has to run after a volume is mounted or
 * unmounted. The free space question and the status labels are driven by writing their inputs into
 * the shared application state and then calling the view. Where a call opens a modal dialog, its
 * handler is registered first, because the call returns only once the dialog is closed.
 */
#include "app/AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "support/DialogDriver.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSysInfo>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <thread>

namespace computer_view_window_tests {

namespace column = listing::column;

namespace {

// The scratch user is declared first, so it exists before the program starts and is removed only
// after the window is gone.
struct ShownBrowser {
    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();
    BrowserView& view() { return *form->browserView; }
    AppState& state() { return form->state; }
    listing::ListingGrid& grid() { return form->state.listing.StringGridList; }
    // Row 0 is the header, which leaves 0 free to mean not found. Mount points are compared with
    // their closing slash.
    size_t RowOf(const std::string& mountPoint) {
        for (size_t row = 1; row < grid().RowCount(); ++row)
            if (grid().Cell(row, column::kPath) == mountPoint) return row;
        return 0;
    }
    QAction* Item(const QString& name) { return form->findChild<QAction*>(name); }
};

// Drops the last character unchecked, so the path must not be empty and must end in a slash.
std::string WithoutSlash(std::string path) {
    path.pop_back();
    return path;
}

} // namespace

// Needs a machine whose root is a fixed volume that answers in time; only what holds on all such
// machines is compared.
TEST(ComputerViewWindow, TheMachineRootIsListedWithItsFileSystemAndNoPseudoVolumes) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    b.view().BrowsePath("Computer's root");
    EXPECT_EQ(b.form->windowTitle(), "Computer's root");
    EXPECT_EQ(b.state().listingState.summaryText, QSysInfo::machineHostName().toStdString());

    const size_t root = b.RowOf("/");
    ASSERT_NE(root, 0u);
    // A search from position 0 backwards can match only at the start, so this is a prefix test.
    EXPECT_EQ(b.grid().Cell(root, column::kName).rfind("(/) ", 0), 0u);
    EXPECT_EQ(b.grid().Cell(root, column::kType), "Local disk");
    EXPECT_FALSE(b.grid().Cell(root, column::kSize).empty());
    EXPECT_FALSE(b.grid().Cell(root, column::kPacked).empty());
    const std::string fileSystem = b.grid().Cell(root, column::kModified);
    // The file system's name differs between machines, so only the separator and the ending are
    // checked, as in "ext4, 41% free".
    EXPECT_NE(fileSystem.find(", "), std::string::npos) << fileSystem;
    EXPECT_EQ(fileSystem.substr(fileSystem.size() - 6), "% free") << fileSystem;
    for (size_t row = 1; row < b.grid().RowCount(); ++row)
        for (const char* pseudo : {"/proc/", "/sys/", "/dev/pts/", "/sys/fs/cgroup/"})
            EXPECT_NE(b.grid().Cell(row, column::kPath), pseudo);
    // The header row is not a unit, hence one less than the row count.
    const std::string units = std::to_string(b.grid().RowCount() - 1) + " units; ";
    EXPECT_EQ(b.state().browserView.LocationSpaceText.rfind(units, 0), 0u);
    // Entered at start-up, the root's row is the one marked.
    EXPECT_EQ(b.grid().Cell(root, column::kSelection), "1");
}

// The row must appear even without an answer: its mount point and kind come from the volume list,
// and only the sizes depend on the query.
TEST(ComputerViewWindow, AVolumeThatNeverAnswersLeavesItsSizesEmptyAndTheViewComes) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    // Shared with the reader, since a query thread can still be looping on it after this test has
    // returned.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Set only once the window is up, so the start-up reading still uses the real volumes and the
    // time measured below is that of one call.
    platform::SetVolumeReaderForTests([release](const platform::UserVolume&) {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return platform::VolumeReading{};
    });
    const auto start = std::chrono::steady_clock::now();
    b.view().ShowComputerRoot();
    const auto took = std::chrono::steady_clock::now() - start;
    platform::SetVolumeReaderForTests(nullptr);
    *release = true;

    // The query itself never ends: the view comes after its time anyway.
    EXPECT_LT(took, browser::kVolumeQueryTimeout + std::chrono::seconds(20));
    const size_t root = b.RowOf("/");
    ASSERT_NE(root, 0u);
    EXPECT_EQ(b.grid().Cell(root, column::kName), "(/) Local disk");
    EXPECT_EQ(b.grid().Cell(root, column::kSize), "");
    EXPECT_EQ(b.grid().Cell(root, column::kModified), "");
}

// The folder's name has a space and brackets, so a path cut out of the caption by its brackets
// would come out wrong. Without the right to mount, the test is skipped.
TEST(ComputerViewWindow, AMountedRamDiskComesAndGoesInTheViewAndTheFourDriveMenus) {
    testing_support::TempFolder fx;
    const std::string point = fx / "m a(1)/";
    std::filesystem::create_directory(point);
    if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting needs root";
    // Declared after the temporary folder and before the window, so the order of destruction is
    // window, mount, folder. The lazy unmount works even while the disk is in use; after the
    // test's own unmount it merely fails, and the result is ignored.
    struct Unmount {
        std::string point;
        ~Unmount() { ::umount2(point.c_str(), MNT_DETACH); }
    } unmount{point};

    ShownBrowser b;
    ASSERT_TRUE(b.form);
    b.view().RefreshDrives();
    b.view().BrowsePath("Computer's root");
    const size_t row = b.RowOf(point);
    ASSERT_NE(row, 0u);
    const std::string caption = "(" + WithoutSlash(point) + ") RAM disk";
    EXPECT_EQ(b.grid().Cell(row, column::kName), caption);
    EXPECT_EQ(b.grid().Cell(row, column::kType), "RAM disk");
    // The mount option of 1m is 1 × 1024 × 1024 bytes.
    EXPECT_EQ(b.grid().Cell(row, column::kSize), "1048576");

    // Menu items are numbered from 1 while the table counts from 0, so the drive at index 2 has
    // item 3, and 0 means it was not found.
    size_t entry = 0;
    const auto& table = b.state().browserView.DriveTable;
    for (size_t k = 0; k < table.size(); ++k)
        if (table[k].mountPoint == point) entry = k + 1;
    ASSERT_NE(entry, 0u);
    const QString number = QString::number(entry);
    // The same number stands for the same drive in all four menus.
    for (const char* family : {"pmjd", "pojdn", "pajdn", "mextto"}) {
        QAction* item = b.Item(family + number);
        ASSERT_NE(item, nullptr) << family;
        EXPECT_TRUE(item->isVisible()) << family;
        EXPECT_EQ(item->text().toStdString(), caption) << family;
    }
    // Items past the end of the table stay hidden; this expects a machine with fewer than 26
    // volumes.
    EXPECT_FALSE(b.Item("pmjd26")->isVisible());

    // The drive's item lists its root, taken from the table, not from the caption.
    b.Item("pmjd" + number)->trigger();
    EXPECT_EQ(b.form->browser->EditOpenIn->text().toStdString(), point);
    // This family fills the output field of the extract page instead of browsing.
    b.Item("pojdn" + number)->trigger();
    EXPECT_EQ(b.form->findChild<QLineEdit*>("EditOutExtract")->text().toStdString(), point);

    // The view leaves the disk before the plain unmount, which would fail as busy while anything
    // still used it.
    b.view().BrowsePath("Computer's root");
    ASSERT_EQ(::umount2(point.c_str(), 0), 0);
    b.view().RefreshDrives();
    b.view().BrowsePath("Computer's root");
    EXPECT_EQ(b.RowOf(point), 0u);
    // After the refresh the old number may belong to another volume, so every item is checked for
    // being visible with the old caption.
    for (size_t k = 1; k <= browser::kDriveMenuCount; ++k) {
        QAction* item = b.Item("pmjd" + QString::number(k));
        EXPECT_FALSE(item->isVisible() && item->text().toStdString() == caption);
    }
}

TEST(ComputerViewWindow, FreeSpaceWarningAsksOnlyWhenTheJobIsLarger) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    // With this mode the work path's free space stays at -1, leaving the destination as the only
    // limit.
    b.state().settings.WorkingDirectoryMode = 5;
    b.view().UpdateFreeSpaceTexts(fx / "out.7z");
    browser::BrowserViewState& view = b.state().browserView;
    ASSERT_GT(view.DestinationFreeBytes, 0);
    EXPECT_EQ(view.WorkPathFreeBytes, -1);

    // A job exactly as large as the free space fits, so no dialog may open; no handler is
    // registered for one here.
    view.RequiredBytes = view.DestinationFreeBytes;
    EXPECT_FALSE(b.view().FreeSpaceWarning());

    // The result says whether to stop: answering no gives true, answering yes gives false. One
    // byte above the free space is enough to be asked.
    for (const char* answer : {"bno", "byes"}) {
        view.RequiredBytes = view.DestinationFreeBytes + 1;
        std::string message;
        // Registered before the call, which blocks in the dialog until the handler clicks a
        // button.
        testing_support::WhenModalOpens([&](QWidget* dialog) {
            if (auto* label = dialog->findChild<QLabel*>("LabelDlg"))
                message = label->text().toStdString();
            testing_support::ClickButton(dialog, answer);
        });
        EXPECT_EQ(b.view().FreeSpaceWarning(), std::string(answer) == "bno");
        EXPECT_EQ(message.rfind("Free space on destination may not be enough (", 0), 0u) << message;
        EXPECT_NE(message.find("Continue anyway?"), std::string::npos);
    }
}

// The hint lists the first five of the seven records, numbers 0 to 4, and then three dots. The bar
// in a stored name is shown as a slash, so f|4 reads f/4.
TEST(ComputerViewWindow, StatusLabelsCarryTheClipboardSummaryAndTheInformation) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    auto& records = b.state().browserView.ClipboardRecords;
    for (int i = 0; i < 7; ++i)
        records.push_back({"Copy", "f|" + std::to_string(i), ".txt"});
    b.view().UpdateStatusLabels();
    EXPECT_EQ(b.form->browser->LabelStatusClip->text(), "Clipboard: Copy 7 file(s)");
    EXPECT_FALSE(b.form->browser->LabelStatusClip->isHidden());
    const QString hint = b.form->browser->LabelStatus->toolTip();
    EXPECT_TRUE(hint.contains("Copy f/4\n..."));
    EXPECT_FALSE(hint.contains("f/5"));

    // With no records the label is hidden again rather than left with a count of 0.
    records.clear();
    b.view().UpdateStatusLabels();
    EXPECT_TRUE(b.form->browser->LabelStatusClip->isHidden());
}

TEST(ComputerViewWindow, InfoItemAndWarningButtonShowTheirMessages) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    b.view().BrowsePath("Computer's root");
    // An empty expected text stands for the status information, which depends on the machine and
    // is read from the state after the click.
    struct Case {
        std::function<void()> click;
        std::string expected;
    } cases[] = {
        {[&] { b.Item("MenuItemInfo")->trigger(); }, ""},
        {[&] { b.form->browser->ctrlwarning->click(); }, "tool said: damaged|header"},
    };
    // The bar has to reach the dialog unchanged, unlike in the clipboard hint, where it becomes a
    // slash.
    b.state().listingState.ListingWarningMessage = "tool said: damaged|header";
    for (Case& c : cases) {
        std::string message;
        testing_support::WhenModalOpens([&](QWidget* dialog) {
            if (auto* label = dialog->findChild<QLabel*>("LabelDlg"))
                message = label->text().toStdString();
            testing_support::ClickButton(dialog, "bok");
        });
        c.click();
        if (c.expected.empty()) {
            // The computer view's information: no location line, the machine's lines.
            EXPECT_EQ(message, b.state().browserView.StatusInfoText);
            EXPECT_NE(message.find("CPU"), std::string::npos) << message;
            EXPECT_EQ(message.find("Computer's root"), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, c.expected);
        }
    }
}

} // namespace computer_view_window_tests
