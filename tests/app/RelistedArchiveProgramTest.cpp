// After a change inside an open archive the archive is listed again, on a worker that empties and
// refills the listing the window shows. Meanwhile the list keeps the rows it showed and reads
// nothing of that half-filled listing (reading it raced the worker, and a window once crashed
// so); the new listing shows once it is whole. The listing tool is held halfway through its output
// by a stand-in, so the window is looked at exactly while the worker fills the listing.
#include "ProgramRunSupport.h"
#include "support/FakePrograms.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace relisted_archive_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::Replaced;

// An archive kind, made by its own tool from the folder src.
struct Kind {
    const char* name;
    const char* archive;
    const char* make; // run in src; {archive} is the archive's path
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.archive;
}

const Kind kKinds[] = {
    {"zstd_tar", "t.tar.zst", "tar -cf - $(ls -r) | zstd -q -o {archive}"},
    {"seven_zip", "t.7z", "/usr/bin/7zz a -bd {archive} . > /dev/null"},
};

// The rows of the browser's list in a dump, without their selection mark.
std::vector<std::string> ListRows(const std::string& dump) {
    std::vector<std::string> rows;
    for (std::string line : app_test::Split(dump, '\n')) {
        if (!line.starts_with("ListViewBrowser[")) continue;
        if (line.ends_with("\tselected")) line.resize(line.size() - 9);
        rows.push_back(line);
    }
    return rows;
}

class RelistedArchive : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        root = user.root().path();
        // Enough rows that a half-filled listing differs from the whole one.
        for (int i = 0; i < 40; ++i)
            user.root().Write("src/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt",
                              "f\n");
        user.root().Write("src/a.txt", "alpha\n");
        user.root().Write("src/sub/c.txt", "gamma\n");
        fs::create_directories(root + "w");
        app_test::FirstRun(user);
        app_test::UseToolsFromPath(user);
        // The stand-in 7z: the listing after the change prints half its lines, says so, and
        // prints the rest once the window was looked at (a minute at most).
        const std::string bin = root + "bin/";
        fs::create_directories(bin);
        fs::create_symlink("/usr/bin/zstd", bin + "zstd");
        testing_support::WriteFakeProgram(
            bin + "7z",
            Replaced(
                "if [ \"$1\" = l ] && [ -e '{root}before.txt' ] && [ ! -e '{root}during.txt' ]; "
                "then\n"
                "  case \"$*\" in *'-ir!*')\n"
                "    /usr/bin/7zz \"$@\" > '{root}listing.txt'; code=$?\n"
                "    half=$(( $(wc -l < '{root}listing.txt') / 2 ))\n"
                "    head -n $half '{root}listing.txt'\n"
                "    touch '{root}held'\n"
                "    i=0; while [ ! -e '{root}during.txt' ] && [ $i -lt 600 ]; do\n"
                "      sleep 0.1; i=$((i + 1)); done\n"
                "    tail -n +$((half + 1)) '{root}listing.txt'\n"
                "    exit $code;;\n"
                "  esac\n"
                "fi\n"
                "exec /usr/bin/7zz \"$@\"\n",
                "{root}", root));
        path = bin + ":/usr/bin:/bin";
    }

    app_test::ScratchUser user;
    std::string root, path;
};

TEST_P(RelistedArchive, TheListKeepsItsRowsWhileTheArchiveIsListedAgain) {
    const Kind& kind = GetParam();
    const std::string archive = root + "w/" + kind.archive;
    const auto made = platform::RunAndCapture(
        {"sh", "-c", Replaced(kind.make, "{archive}", archive)}, {}, root + "src");
    ASSERT_EQ(made.exitCode, 0) << made.output;

    // a.txt is deleted; the window is looked at while the stand-in holds the listing after it.
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2open", archive},
         .folder = root,
         .steps = Replaced("waitfor ListViewBrowser[1]=a.txt; dump {root}before.txt; "
                           "click ListViewBrowser[1]; click pmdelfromarchive; "
                           "waitfor FormDlg/byes; click FormDlg/byes; waitfor file {root}held; "
                           "dump {root}during.txt; waitfor ListViewBrowser[1]=f00.txt; "
                           "dump {root}after.txt; close",
                           "{root}", root),
         .environment = {{"PATH", path}},
         .limitSeconds = 120});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;

    const std::vector<std::string> before = ListRows(app_test::ReadText(root + "before.txt"));
    ASSERT_EQ(before.size(), 42u); // sub, a.txt, f00.txt ... f39.txt
    EXPECT_EQ(ListRows(app_test::ReadText(root + "during.txt")), before);
    // The new listing, whole, once the tool has ended.
    std::vector<std::string> after = ListRows(app_test::ReadText(root + "after.txt"));
    ASSERT_EQ(after.size(), 41u);
    EXPECT_EQ(app_test::Split(after[1], '\t').at(1), "f00.txt");
    EXPECT_EQ(app_test::Split(after.back(), '\t').at(1), "f39.txt");
    const auto listed = platform::RunAndCapture({"/usr/bin/7zz", "l", "-slt", archive});
    EXPECT_EQ(listed.output.find("Path = a.txt"), std::string::npos) << listed.output;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RelistedArchive, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace relisted_archive_program_tests
