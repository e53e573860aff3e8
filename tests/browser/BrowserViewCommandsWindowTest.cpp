#include "app/AppTestSupport.h"
#include "app/ArchiveOpening.h"
#include "app/BrowserPage.h"
#include "app/BrowserViewCommands.h"
#include "app/ListingCommands.h"
#include "browser/BrowserView.h"
#include "platform/ChildProcess.h"
#include "util/ScriptedRun.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

struct ShownBrowser {
    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();
    BrowserView& view() { return *form->browserView; }
    QAbstractItemModel& model() { return *form->browser->ListViewBrowser->model(); }
    QStringList Names() {
        QStringList names;
        for (int row = 0; row < model().rowCount(); ++row)
            names << model().index(row, 0).data().toString();
        return names;
    }
    void Trigger(const char* name) {
        auto* action = form->designed.Get<QAction>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    QStringList Ticked(const QStringList& names) {
        QStringList ticked;
        for (const QString& name : names)
            if (auto* action = form->designed.Get<QAction>(name))
                if (action->isChecked()) ticked << name;
        return ticked;
    }
};

} // namespace

TEST(BrowserViewCommands, FoldersFirstAndSortingTwiceReverses) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    std::filesystem::create_directory(fx.path() + "zz");
    std::ofstream(fx.path() + "aa") << "a";
    std::ofstream(fx.path() + "mm") << "m";
    b.view().BrowsePath(fx.path());
    ASSERT_EQ(b.Names(), (QStringList{"zz", "aa", "mm"}));

    b.Trigger("mdirbeforefiles");
    EXPECT_EQ(b.form->state.settings.DirsBeforeFiles, 0);
    EXPECT_EQ(b.Names(), (QStringList{"aa", "mm", "zz"}));

    b.view().ListViewBrowserColumnClick(0);
    EXPECT_EQ(b.Names(), (QStringList{"zz", "mm", "aa"}));
    b.view().ListViewBrowserColumnClick(0);
    EXPECT_EQ(b.Names(), (QStringList{"aa", "mm", "zz"}));

    b.Trigger("mdirbeforefiles");
    EXPECT_EQ(b.form->state.settings.DirsBeforeFiles, 1);
    EXPECT_EQ(b.Names().front(), "zz");
}

TEST(BrowserViewCommands, ChecksumAlgorithmCaptionsTheColumnAndTicksOneItem) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    b.view().BrowsePath(fx.path());
    QStringList items;
    for (const char* name : {"pob_adler", "pob_crc32", "pob_sha256", "pob_whirlpool"})
        items << name;

    SetChecksumAlgorithm(*b.form, 12);
    EXPECT_EQ(b.Ticked(items), QStringList{"pob_sha256"});
    bool captioned = false;
    for (int column = 0; column < b.model().columnCount(); ++column)
        captioned |= b.model().headerData(column, Qt::Horizontal).toString() == "SHA256";
    EXPECT_TRUE(captioned);

    SetChecksumAlgorithm(*b.form, 0);
    EXPECT_TRUE(b.Ticked(items).isEmpty());

    b.Trigger("pob_crc32");
    EXPECT_EQ(b.form->state.settings.BrowserHashAlgorithm, 4);
    EXPECT_EQ(b.Ticked(items), QStringList{"pob_crc32"});
}

TEST(BrowserViewCommands, SearchSwitchesAndAddressStyleFollowTheirSettings) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    SetSimpleSearch(*b.form, 0);
    SetRecursiveSearch(*b.form, 1);
    EXPECT_EQ(b.Ticked({"msimplesearch", "mrecsearch", "pmsrec"}),
              (QStringList{"mrecsearch", "pmsrec"}));
    b.Trigger("msimplesearch");
    EXPECT_EQ(b.form->state.settings.SimpleSearch, 1);

    SetToolbarPreset(*b.form, 2);
    EXPECT_EQ(b.Ticked({"pmtool1", "pmtool2", "pmtool3"}), QStringList{"pmtool2"});
    SetToolbarPreset(*b.form, -1);
    EXPECT_EQ(b.form->state.settings.ToolbarVisible, 2);

    SetStylePreset(*b.form, 0);
    EXPECT_TRUE(b.form->browser->PanelClickAddress->isHidden());
    EXPECT_TRUE(b.form->browser->EditOpenInInteractive->isEnabled());
    SetStylePreset(*b.form, 3);
    EXPECT_FALSE(b.form->browser->PanelClickAddress->isHidden());
    EXPECT_FALSE(b.form->browser->EditOpenInInteractive->isEnabled());
    EXPECT_EQ(b.Ticked({"mbtext", "mbkde", "mbgnome", "mbgnome4", "mbmac"}),
              QStringList{"mbgnome4"});
}

TEST(BrowserViewCommands, UpGoesToTheParentThenToTheComputerView) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    std::filesystem::create_directory(fx.path() + "sub");
    b.view().BrowsePath(fx.path() + "sub/");
    b.view().GoUpFolder();
    EXPECT_EQ(b.view().Location(), fx.path());
    b.view().BrowsePath("/");
    b.view().GoUpFolder();
    EXPECT_TRUE(b.view().IsComputerView());
}

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(BrowserViewCommands, SavedListingKeepsItsColumnsWhateverTheNames) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    testing_support::TempFolder out;
    std::filesystem::create_directory(fx.path() + "zz");
    std::ofstream(fx.path() + "a;b.txt") << "abc";
    std::ofstream(fx.path() + "say \"hi\"") << "q";
    std::ofstream(fx.path() + "tab\there") << "t";
    b.view().BrowsePath(fx.path());
    scripted_run::Activate();

    scripted_run::QueueFileAnswer("");
    EXPECT_FALSE(SaveListingAs(*b.form, "csv", ";"));

    scripted_run::QueueFileAnswer(out.path() + "list.csv");
    ASSERT_TRUE(SaveListingAs(*b.form, "csv", ";"));
    const std::string csv = ReadAll(out.path() + "list.csv");
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::string> rows = Lines(csv.substr(3));
    ASSERT_EQ(rows.size(), 4u); // no header
    EXPECT_EQ(rows[0].substr(0, 3), "zz;");
    int quoted = 0;
    for (const std::string& row : rows) {
        EXPECT_EQ(row.back(), ';') << row;
        if (row.rfind("\"a;b.txt\";", 0) == 0) ++quoted;
        if (row.rfind("\"say \"\"hi\"\"\";", 0) == 0) ++quoted;
    }
    EXPECT_EQ(quoted, 2) << csv;

    scripted_run::QueueFileAnswer(out.path() + "list.tsv");
    ASSERT_TRUE(SaveListingAs(*b.form, "tsv", ";"));
    for (const std::string& row : Lines(ReadAll(out.path() + "list.tsv").substr(3))) {
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 8) << row;
        EXPECT_EQ(row.find("tab\there"), std::string::npos);
    }
}

namespace {

// A 7z holding the folders a/b and c, made with the real archiver.
std::string Make7z(const std::string& folder) {
    std::filesystem::create_directories(folder + "src/a/b");
    std::filesystem::create_directories(folder + "src/c");
    const std::string archive = folder + "t.7z";
    EXPECT_EQ(
        platform::RunAndCapture({"7zz", "a", archive, "a", "c"}, {}, folder + "src/").exitCode, 0);
    return archive;
}

} // namespace

TEST(BrowserViewCommands, NewFolderInTheFolderShownAndInsideA7zLevel) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    b.view().BrowsePath(fx.path());
    EXPECT_EQ(CreateNewFolderNamed(*b.form, "report."), NewFolderOutcome::InvalidName);
    EXPECT_NE(InvalidFolderNameMessage(*b.form, "report.").find("is not a valid name."),
              std::string::npos);
    EXPECT_EQ(CreateNewFolderNamed(*b.form, "fresh"), NewFolderOutcome::Created);
    EXPECT_TRUE(std::filesystem::is_directory(fx.path() + "fresh"));
    EXPECT_TRUE(b.Names().contains("fresh"));
    EXPECT_EQ(CreateNewFolderNamed(*b.form, "fresh"), NewFolderOutcome::Exists);

    const std::string archive = Make7z(fx.path());
    OpenArchiveOrFolder(b.form->state, archive);
    ASSERT_EQ(b.form->state.BackendKey, "UN7Z");
    b.form->state.archiveBrowser.BrowseArchiveLevel("a/");
    EXPECT_EQ(CreateNewFolderNamed(*b.form, "new one"), NewFolderOutcome::Created);
    const std::string listed = platform::RunAndCapture({"7zz", "l", archive}).output;
    EXPECT_NE(listed.find("a/new one"), std::string::npos) << listed;
}

TEST(BrowserViewCommands, UpInsideA7zWalksItsLevelsThenLeavesIt) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    const std::string archive = Make7z(fx.path());
    OpenArchiveOrFolder(b.form->state, archive);
    ASSERT_EQ(b.form->state.BackendKey, "UN7Z");
    b.form->state.archiveBrowser.BrowseArchiveLevel("a/b/");
    b.view().GoUpFolder();
    EXPECT_EQ(b.form->state.listingState.currentLevel, "a/");
    EXPECT_EQ(b.Names(), QStringList{"b"});
    b.view().GoUpFolder();
    EXPECT_EQ(b.form->state.listingState.currentLevel, "");
    b.view().GoUpFolder();
    EXPECT_EQ(b.form->state.BackendKey, "FILEBROWSER");
    EXPECT_EQ(b.view().Location(), fx.path());
}
