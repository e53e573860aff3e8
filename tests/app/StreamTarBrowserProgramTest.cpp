// A compressed TAR whose TAR has no room in the cache folder (a small tmpfs mounted there), opened
// in the browser of the started program: it shows the entries of its TAR, listed from its stream,
// and its folders; Extract selected brings the picked entries out whole; a change, which needs the
// program's copy of the TAR, is refused before anything changes, in words that give the room that
// copy takes and the folder that lacks it.
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/SmallTmpfs.h"
#include "support/TreeSnapshot.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace stream_tar_browser_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::Replaced;

struct Form {
    const char* what;
    const char* extension;
    const char* compress; // a shell line run in the archive's folder, from A.tar
};

void PrintTo(const Form& form, std::ostream* out) {
    *out << form.extension;
}

const Form kForms[] = {
    {"gzip", "tar.gz", "gzip -k A.tar"},
    {"zstd", "tar.zst", "zstd -q -k A.tar"},
};

// The names whose items differ between two trees (big files are not printed whole).
std::vector<std::string> Differing(const std::map<std::string, std::string>& got,
                                   const std::map<std::string, std::string>& wanted) {
    std::vector<std::string> names;
    for (const auto& [name, item] : got)
        if (!wanted.count(name) || wanted.at(name) != item) names.push_back(name);
    for (const auto& [name, item] : wanted)
        if (!got.count(name)) names.push_back(name);
    return names;
}

// What the browser shows of A.tar's top level once its entries are listed: sub first.
constexpr const char* kListed = "waitfor ListViewBrowser[1]=a.txt; ";

class StreamTarBrowser : public app_test::ScratchUserFolder,
                         public ::testing::WithParamInterface<Form> {
protected:
    void SetUp() override {
        ScratchUserFolder::SetUp();
        cache.emplace("1m");
        if (!cache->Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        testing_support::WriteScratchFile(dir + "src/a.txt", "alpha\n");
        testing_support::WriteScratchFile(dir + "src/big.bin",
                                          testing_support::RandomBytes(3000000, 71));
        testing_support::WriteScratchFile(dir + "src/sub/c.txt", "gamma\n");
        // As tar makes it: its entries without "./".
        Tool({"tar", "-cf", dir + "A.tar", "a.txt", "big.bin", "sub"}, dir + "src");
        Tool({"sh", "-c", GetParam().compress}, dir);
        tarSize = fs::file_size(dir + "A.tar");
        fs::remove(dir + "A.tar");
        archive = dir + "A." + GetParam().extension;
        archiveBytes = testing_support::ReadWholeFile(archive);
        dump = dir + "dump.txt";
    }

    void TearDown() override { cache.reset(); }

    app_test::ProgramEnd Run(const std::string& steps) {
        return app_test::RunToEnd(
            {.arguments = {"-ext2open", archive},
             .folder = dir,
             .steps = Replaced(Replaced(steps, "{dump}", dump), "{out}", dir + "out/"),
             .environment = {{"XDG_CACHE_HOME", cache->path()}},
             .limitSeconds = 120});
    }

    std::optional<testing_support::SmallTmpfs> cache;
    std::string archive, archiveBytes;
    uintmax_t tarSize = 0;
    std::string dump;
};

// The browser shows the TAR's entries, level by level, not one row for the TAR.
TEST_P(StreamTarBrowser, ShowsTheEntriesOfItsTar) {
    const app_test::ProgramEnd ended =
        Run(std::string(kListed) + "dump {dump}; click ListViewBrowser[0]; key Return; "
                                   "waitfor ListViewBrowser[0]=c.txt; dump {dump}.sub; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
    EXPECT_EQ(app_test::BrowserRowNames(app_test::ReadText(dump)),
              (std::vector<std::string>{"sub", "a.txt", "big.bin"}));
    EXPECT_EQ(app_test::BrowserRowNames(app_test::ReadText(dump + ".sub")),
              (std::vector<std::string>{"c.txt"}));
}

// Extract selected of two entries brings them out as the TAR holds them, and nothing else.
TEST_P(StreamTarBrowser, ExtractSelectedDeliversThePickedEntriesWhole) {
    const app_test::ProgramEnd ended =
        Run(std::string(kListed) +
            "click ListViewBrowser[1]; click ListViewBrowser[2] ctrl; "
            "click MenuItemOpen_ext_selected; waitfor StringGridExtract[1]; "
            "set EditOutExtract={out}; click ButtonExtOk; waitfor FormGwrap=Done: Extract; "
            "click FormGwrap/ButtonOK; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
    std::map<std::string, std::string> expected = testing_support::TreeSnapshot(dir + "src/");
    expected.erase("sub");
    expected.erase("sub/c.txt");
    EXPECT_EQ(Differing(testing_support::TreeSnapshot(dir + "out/"), expected),
              std::vector<std::string>{});
}

// A delete is refused before it is asked for, with the room the copy of the TAR takes and the
// cache folder that lacks it; the archive stays as it was.
TEST_P(StreamTarBrowser, ADeleteIsRefusedWithTheRoomItNeeds) {
    const app_test::ProgramEnd ended =
        Run(std::string(kListed) + "click ListViewBrowser[1]; click pmdelfromarchive; "
                                   "waitfor FormDlg/bok; click FormDlg/bok; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    std::string refusal;
    for (const std::string& line : app_test::Split(ended.errors, '\n'))
        if (line.rfind("dialog: ", 0) == 0) refusal += line + "\n";
    EXPECT_NE(refusal.find(archive), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(std::to_string(tarSize) + " bytes"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(cache->path()), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Nothing was changed"), std::string::npos) << refusal;
    EXPECT_TRUE(testing_support::ReadWholeFile(archive) == archiveBytes);
}

INSTANTIATE_TEST_SUITE_P(Forms, StreamTarBrowser, ::testing::ValuesIn(kForms),
                         testing_support::CaseName<Form>);

} // namespace

} // namespace stream_tar_browser_program_tests
