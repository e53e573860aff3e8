#include "AppTestSupport.h"
#include "app/archive/ArchiveJobRun.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/OptionsPages.h"
#include "listing/ListingGrid.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/ScratchTree.h"
#include "util/ScriptedRun.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace open_archive_items_tests {

namespace {

namespace fs = std::filesystem;
namespace col = listing::column;

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Little(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A RAR 2.9 archive holding one stored file, written byte by byte: the marker, the main header
// with its flags (4 locks the archive), a file header with the data, the end block.
std::string Rar4Archive(uint16_t mainFlags, const std::string& name, const std::string& data) {
    auto block = [](const std::string& body) { return Little(Crc32(body) & 0xFFFF, 2) + body; };
    std::string archive("Rar!\x1a\x07\x00", 7);
    archive += block("\x73" + Little(mainFlags, 2) + Little(13, 2) + std::string(6, '\0'));
    const std::string file = "\x74" + Little(0x8000, 2) + Little(32 + name.size(), 2) +
                             Little(data.size(), 4) + Little(data.size(), 4) + '\0' +
                             Little(Crc32(data), 4) + Little(0x58210000, 4) + char(20) + '\x30' +
                             Little(name.size(), 2) + Little(0x20, 4) + name;
    archive += block(file) + data;
    archive += block("\x7b" + Little(0x4000, 2) + Little(7, 2));
    return archive;
}

// The archive open in the real window, with the real tools, in a scratch user's home.
class OpenArchiveItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = app_test::ShownProgram();
        ASSERT_TRUE(form);
        dir = user.root().path() + "u/";
        Write("src/a.txt", "alpha\n");
        Write("src/docs/b.txt", "bravo\n");
        Write("src/docs/img/c.txt", "charlie\n");
        Write("new/x.txt", "x-ray\n");
        form->state.settings.TaskWindowKeepOpenMode = 4;
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    std::string Tool(const std::vector<std::string>& words, const std::string& folder = "") {
        const platform::ProcessOutcome run =
            platform::RunAndCapture(words, {}, folder.empty() ? dir + "src" : folder);
        EXPECT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
        return run.output;
    }

    std::string Make7z(const std::string& name = "t.7z") {
        Tool({"7zz", "a", "-bd", dir + name, "a.txt", "docs"});
        return dir + name;
    }

    QAction* Item(const char* name) { return form->designed.Get<QAction>(QString(name)); }

    listing::ListingGrid& Grid() { return form->state.listing.StringGridList; }

    size_t RowNamed(const std::string& name) {
        for (size_t row = 1; row < Grid().RowCount(); ++row)
            if (Grid().Cell(row, col::kName) == name) return row;
        return 0;
    }

    void Mark(const std::string& name) {
        const size_t row = RowNamed(name);
        ASSERT_NE(row, 0u) << name;
        QTableView* list = form->browser->ListViewBrowser;
        list->setFocus();
        list->selectionModel()->setCurrentIndex(list->model()->index(int(row) - 1, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        QApplication::processEvents();
    }

    // A key as the list receives it from the keyboard.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(form->browser->ListViewBrowser, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(form->browser->ListViewBrowser, &release);
    }

    std::string Caption() { return form->windowTitle().toStdString(); }

    // Every modal window of the rest of the test is cancelled as it opens (the password window
    // that a listing which failed opens, for one).
    void CancelModalWindows() {
        auto* timer = new QTimer(form.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                if (modal->isVisible()) modal->reject();
        });
        timer->start();
    }

    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form;
    std::string dir;
};

} // namespace

// Going up inside an archive marks the level just left and makes it the list's current row.
TEST_F(OpenArchiveItemsTest, GoingUpInsideAnArchiveMarksTheLevelLeft) {
    Tool({"7zz", "a", "-tzip", dir + "bare.zip", "docs/img/c.txt"}); // no folder entries
    struct Case {
        std::string archive, from, to, marked; // marked empty: nothing marked
    } cases[] = {
        {Make7z(), "docs/img/", "docs/", "img"},
        {dir + "t.7z", "docs/img/", "", "docs"},  // two levels at once: the ancestor on the way
        {dir + "t.7z", "docs/", "docs/img/", ""}, // going down marks nothing
        {dir + "bare.zip", "docs/img/", "docs/", "img"},
    };
    for (const Case& c : cases) {
        OpenArchiveOrFolder(form->state, c.archive);
        form->state.archiveBrowser.BrowseArchiveLevel(c.from);
        form->state.archiveBrowser.BrowseArchiveLevel(c.to);
        ASSERT_EQ(CurrentArchiveFolder(form->state), c.to) << c.archive;
        size_t marked = 0;
        for (size_t row = 1; row < Grid().RowCount(); ++row)
            if (Grid().Cell(row, col::kSelection) == "1") marked = row;
        if (c.marked.empty()) {
            EXPECT_EQ(marked, 0u) << c.from << " to " << c.to;
            continue;
        }
        ASSERT_NE(marked, 0u) << c.archive << " " << c.from << " to " << c.to;
        EXPECT_EQ(Grid().Cell(marked, col::kName), c.marked);
        EXPECT_EQ(form->browserView->FocusedListingRow(), marked);
        EXPECT_EQ(form->browser->ListViewBrowser->currentIndex().row(), int(marked) - 1);
        EXPECT_TRUE(form->browser->ListViewBrowser->selectionModel()->isRowSelected(int(marked) - 1,
                                                                                    QModelIndex()));
    }
}

// Ctrl+C on files of a folder, Ctrl+V inside an open archive: the archive page adds them to it.
TEST_F(OpenArchiveItemsTest, PastingCopiedFilesIntoAnOpenArchiveAddsThem) {
    Tool({"zpaq", "a", dir + "t.zpaq", "a.txt"});
    struct Case {
        std::string archive;
        std::vector<std::string> listCommand;
    } cases[] = {
        {Make7z(), {"7zz", "l", dir + "t.7z"}},
        {dir + "t.zpaq", {"zpaq", "l", dir + "t.zpaq"}},
    };
    for (const Case& c : cases) {
        form->browserView->BrowsePath(dir + "new/");
        Mark("x.txt");
        Key(Qt::Key_C, Qt::ControlModifier);
        ASSERT_EQ(form->state.browserView.ClipboardRecords.size(), 1u);

        OpenArchiveOrFolder(form->state, c.archive);
        ASSERT_NE(RowNamed("a.txt"), 0u) << c.archive;
        Mark("a.txt");
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(form->state.pages.CurrentPage, "archive") << c.archive;
        ASSERT_TRUE(form->state.jobLists.UpdatingOpenArchive);
        ASSERT_EQ(form->state.jobLists.add.DataRowCount(), 1u);
        EXPECT_EQ(form->state.jobLists.add.Row(0).path, dir + "new/x.txt");
        StartArchiveTask(*form);
        EXPECT_EQ(form->state.exitCode, 0) << c.archive;
        const std::string listing = Tool(c.listCommand, dir);
        EXPECT_NE(listing.find("x.txt"), std::string::npos) << listing;
        EXPECT_NE(listing.find("a.txt"), std::string::npos) << listing;
        form->state.jobLists.add.Clear();
    }
}

// A listing that reports problems shows the errors label and the warning button; both tell
// what the tool said. A sound archive shows neither.
TEST_F(OpenArchiveItemsTest, DamagedArchivesShowTheErrorsLabelAndTheWarningButton) {
    Tool({"7zz", "a", "-bd", "-tzip", dir + "cut.zip", "a.txt", "docs"});
    fs::resize_file(dir + "cut.zip", fs::file_size(dir + "cut.zip") - 30);
    Make7z("junk.7z");
    std::ofstream(dir + "junk.7z", std::ios::binary | std::ios::app) << std::string(100, 'j');
    scripted_run::Activate();
    struct Case {
        std::string archive;
        bool damaged;
    } cases[] = {{dir + "cut.zip", true}, {Make7z("sound.7z"), false}, {dir + "junk.7z", true}};
    for (const Case& c : cases) {
        OpenArchiveOrFolder(form->state, c.archive);
        QLabel* label = form->designed.Get<QLabel>("LabelErrors");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->isVisible(), c.damaged) << c.archive;
        EXPECT_EQ(form->browser->ctrlwarning->isVisible(), c.damaged) << c.archive;
        if (!c.damaged) continue;
        EXPECT_EQ(label->text().toStdString(), "[archive may contain errors]");
        std::string shown;
        testing_support::WhenModalOpens([&shown](QWidget* modal) {
            for (QLabel* text : modal->findChildren<QLabel*>())
                shown += text->text().toStdString() + "\n";
            testing_support::ClickButton(modal, "bok");
        });
        form->browser->ctrlwarning->click();
        EXPECT_NE(shown.find("Archive may not be valid"), std::string::npos) << shown;
    }
    // A folder listed after them shows neither.
    form->browserView->BrowsePath(dir + "src/");
    EXPECT_FALSE(form->designed.Get<QLabel>("LabelErrors")->isVisible());
    EXPECT_FALSE(form->browser->ctrlwarning->isVisible());
}

// The caption carries the notice of the last archive listing.
TEST_F(OpenArchiveItemsTest, TheCaptionCarriesTheListingNotice) {
    const std::string archive = Make7z();
    Tool({"7zz", "a", "-bd", "-pSecret", dir + "locked.7z", "a.txt"});
    OpenArchiveOrFolder(form->state, archive);
    EXPECT_EQ(Caption(), "t.7z | .7z/7Z");
    form->state.archiveBrowser.BrowseArchiveLevel("missing/");
    EXPECT_EQ(Caption(), "t.7z | .7z/7Z | no match");

    // An encrypted archive: the notice follows "(encrypted)".
    OpenArchiveOrFolder(form->state, dir + "locked.7z");
    ASSERT_TRUE(form->state.listingState.encrypted);
    form->state.archiveBrowser.BrowseArchiveLevel("missing/");
    EXPECT_EQ(Caption(), "locked.7z | .7z/7Z (encrypted) | no match");

    // A folder has no notice.
    form->browserView->BrowsePath(dir + "src/");
    EXPECT_EQ(Caption(), "src");
}

// A locked RAR gets " | locked"; with a RAR program and the RAR option the repair and
// recovery-record items are offered for an open RAR.
TEST_F(OpenArchiveItemsTest, ALockedRarIsMarkedAndRarRepairItemsAreOffered) {
    const std::string data = "rar content\n";
    std::ofstream(dir + "locked.rar", std::ios::binary) << Rar4Archive(0x0004, "r.txt", data);
    std::ofstream(dir + "open.rar", std::ios::binary) << Rar4Archive(0x0000, "r.txt", data);
    form->state.RarAvailable = true;
    form->state.settings.RarAsCustom = 1;
    // The 7-Zip of this system lists no RAR: the listing fails and asks for a password.
    CancelModalWindows();
    const char* repairItems[] = {"pmmorerr", "pmmorerecover", "po_rr", "po_recover"};
    for (const char* name : {"locked.rar", "open.rar"}) {
        OpenArchiveOrFolder(form->state, dir + name);
        ASSERT_EQ(form->state.BackendKey, "UN7Z");
        const bool locked = std::string(name) == "locked.rar";
        const std::string suffix = " | locked";
        const std::string caption = Caption();
        EXPECT_EQ(caption.size() > suffix.size() &&
                      caption.compare(caption.size() - suffix.size(), suffix.size(), suffix) == 0,
                  locked)
            << caption;
        for (const char* item : repairItems)
            EXPECT_TRUE(Item(item)->isVisible()) << name << " " << item;
    }
    // Without the RAR program they stay hidden; a folder never shows the lock.
    form->state.RarAvailable = false;
    OpenArchiveOrFolder(form->state, dir + "locked.rar");
    for (const char* item : repairItems)
        EXPECT_FALSE(Item(item)->isVisible()) << item;
    form->browserView->BrowsePath(dir + "src/");
    EXPECT_EQ(Caption().find("locked"), std::string::npos);
}

// Inside an open 7z the context menu offers "Delete from archive", and it deletes.
TEST_F(OpenArchiveItemsTest, DeleteFromArchiveIsOfferedInsideA7zAndDeletes) {
    OpenArchiveOrFolder(form->state, Make7z());
    for (const char* name : {"po_delete", "pmdelfromarchive"}) {
        EXPECT_TRUE(Item(name)->isVisible()) << name;
        EXPECT_EQ(Item(name)->text().toStdString(), "Delete from archive (Del)") << name;
    }
    EXPECT_TRUE(Item("Separator52")->isVisible());

    Mark("a.txt");
    testing_support::WhenModalOpens(
        [](QWidget* modal) { testing_support::ClickButton(modal, "byes"); });
    Item("pmdelfromarchive")->trigger();
    const std::string listing = Tool({"7zz", "l", dir + "t.7z"}, dir);
    EXPECT_EQ(listing.find("a.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("docs"), std::string::npos) << listing;

    form->browserView->BrowsePath(dir + "src/");
    EXPECT_FALSE(Item("pmdelfromarchive")->isVisible());
    EXPECT_FALSE(Item("Separator52")->isVisible());
    EXPECT_EQ(Item("po_delete")->text().toStdString(), "Quick delete (Shift+Del)");
}

// The list's context menu items of navigation, settings and export, the search menu's "Select...",
// and the "90s" look of the style menu.
TEST_F(OpenArchiveItemsTest, MenuItemsOfTheListAndTheSearchButtonAct) {
    form->browserView->BrowsePath(dir + "src/docs/img/");
    for (const char* name : {"MenuItemOpen_up", "msettings", "pmrselect", "pmspold"})
        ASSERT_NE(Item(name), nullptr) << name;
    Item("MenuItemOpen_up")->trigger();
    EXPECT_EQ(form->browser->EditOpenIn->text().toStdString(), dir + "src/docs/");

    Item("msettings")->trigger();
    EXPECT_TRUE(form->options->PanelOptions->isVisible());
    form->browserView->BrowsePath(dir + "src/docs/");

    std::string opened;
    testing_support::WhenModalOpens([&opened](QWidget* modal) {
        opened = modal->objectName().toStdString();
        modal->close();
    });
    Item("pmrselect")->trigger();
    EXPECT_EQ(opened, "FormSelect");

    scripted_run::Activate();
    const struct {
        const char* item;
        const char* file;
        const char* row; // the start of the row of b.txt
    } exports[] = {{"MenuItemOpen_saveascsv", "l.csv", "b.txt,"},
                   {"MenuItemOpen_saveascsvl", "l2.csv", "b.txt;"},
                   {"MenuItemOpen_saveastsv", "l.tsv", "b.txt\t"},
                   {"MenuItemOpen_saveastxt", "l.txt", "b.txt"}};
    for (const auto& e : exports) {
        ASSERT_NE(Item(e.item), nullptr) << e.item;
        scripted_run::QueueFileAnswer(dir + e.file);
        Item(e.item)->trigger();
        std::ifstream in(dir + e.file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find(e.row), std::string::npos) << e.item << ": " << text;
    }
    QMenu* saveAs = Item("MenuItemOpen_saveas")->menu();
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(saveAs->actions().size(), 4);

    QMenu* style = form->designed.Get<QMenu>("pmstyle");
    ASSERT_NE(style, nullptr);
    // The look presets are a sub-menu of the style menu.
    EXPECT_TRUE(style->actions().contains(Item("pmstylepresets")));
    ASSERT_NE(Item("pmstylepresets")->menu(), nullptr);
    EXPECT_TRUE(Item("pmstylepresets")->menu()->actions().contains(Item("pmspold")));
    EXPECT_EQ(Item("pmspold")->text().toStdString(), "90s");
}

// The drop menu's "Add" and "Extract" act on the folder of the drop.
TEST_F(OpenArchiveItemsTest, DropMenuItemsActOnTheDropFolder) {
    const std::string target = dir + "drop/";
    fs::create_directories(target);
    form->state.DropTargetFolder = target;
    form->browserView->BrowsePath(dir + "src/");
    Mark("a.txt");
    // No archive is among the marked files: the page says it left a.txt out.
    std::string said;
    testing_support::WhenModalOpens([&said](QWidget* window) {
        if (auto* label = window->findChild<QLabel*>("LabelDlg"))
            said = label->text().toStdString();
        testing_support::ClickButton(window, "bok");
    });
    Item("pmintddextract")->trigger();
    EXPECT_NE(said.find("1 file(s) not added"), std::string::npos) << said;
    EXPECT_EQ(form->extract->EditOutExtract->text().toStdString(), target);
    EXPECT_EQ(form->state.pages.CurrentPage, "extract");

    form->browserView->BrowsePath(dir + "src/");
    Mark("a.txt");
    Item("pmintddadd")->trigger();
    EXPECT_EQ(form->state.pages.CurrentPage, "archive");
    EXPECT_EQ(form->state.jobLists.add.DataRowCount(), 1u);
    EXPECT_EQ(form->archive->EditAddFilepath->text().toStdString(), target);
}

} // namespace open_archive_items_tests
