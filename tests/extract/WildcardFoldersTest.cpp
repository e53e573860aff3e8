#include "extract/ExtractCommon.h"
#include "extract/ExtractDispatch.h"
#include "extract/ExtractJob.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/ExtractTools.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace wildcard_folders_tests {

// Output folders and archives whose names hold "*" and "?", extracted by the real tools: 7z reads
// "*" in its "-o" switch as the archive's name, so the items must still land in the folder the
// user chose and nowhere else.
namespace {

namespace fs = std::filesystem;
using testing_support::BuiltToolInputs;
using testing_support::Tool;

// Every file below root whose name is leaf, relative to root; staging folders too.
std::set<std::string> Found(const std::string& root, const std::string& leaf) {
    std::set<std::string> found;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        const std::string name = it->path().filename().string();
        if (name == leaf || name.rfind(".qetmp", 0) == 0)
            found.insert(fs::relative(it->path(), root).string());
    }
    return found;
}

struct FolderCase {
    const char* what;
    const char* archive; // made below the scratch folder from the folder "d"
    const char* output;  // the output folder, below the scratch folder
    bool ownFolder;      // each archive below a folder named after it
    const char* landed;  // where d/a.txt is expected, below the scratch folder
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.what;
}

class WildcardFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(WildcardFolders, ItemsLandInTheChosenFolderOnly) {
    const FolderCase& c = GetParam();
    testing_support::TempFolder tmp;
    tmp.Write("src/d/a.txt", "alpha");
    tmp.Write("src/d/sub/b.txt", "beta");
    const std::string archive = tmp / c.archive;
    fs::create_directories(fs::path(archive).parent_path());
    const std::string ext = fs::path(archive).extension().string();
    if (ext == ".zpaq")
        ASSERT_EQ(Tool({"zpaq", "a", archive, "d"}, tmp / "src"), 0);
    else if (ext == ".gz")
        ASSERT_EQ(Tool({"tar", "czf", archive, "d"}, tmp / "src"), 0);
    else
        ASSERT_EQ(Tool({"7zz", "a", "-bd", archive, "d"}, tmp / "src"), 0);

    extract::ExtractInputs in = BuiltToolInputs();
    in.newFolderPerArchive = c.ownFolder;
    extract::ExtractJobOptions options;
    options.newFolderPerArchive = c.ownFolder;
    options.tools = in.tools;
    // zpaq reads "*" and "?" in a name as parts: its copy lies in the work folder.
    options.workFolder = tmp / "work/";
    fs::create_directories(options.workFolder);
    const extract::ExtractJobResult result = extract::RunExtractJobItems(
        {archive}, tmp / c.output, options, extract::MakeDirectJobHooks(in));
    EXPECT_TRUE(result.AllSucceeded()) << c.what;
    const std::string landed = c.landed;
    EXPECT_EQ(testing_support::TreeSnapshot(tmp / landed),
              testing_support::TreeSnapshot(tmp / "src/d"))
        << c.what;
    // One copy, where it belongs; nothing staged is left.
    EXPECT_TRUE(fs::is_empty(tmp / "work"));
    fs::remove(tmp / "work");
    EXPECT_EQ(Found(tmp.path(), "a.txt"), (std::set<std::string>{"src/d/a.txt", landed + "/a.txt"}))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, WildcardFolders,
    ::testing::Values(FolderCase{"star in the output", "a.7z", "out*x", false, "out*x/d"},
                      FolderCase{"star and mark in the output", "a.7z", "o?t*x", true, "o?t*x/a/d"},
                      FolderCase{"mark in the output", "a.7z", "o?t", true, "o?t/a/d"},
                      FolderCase{"star in the archive", "in/q*.7z", "plain", true, "plain/q*/d"},
                      FolderCase{"stars everywhere", "in/s*?.7z", "t*?r", true, "t*?r/s*?/d"},
                      FolderCase{"compressed tar", "in/c*.tar.gz", "g*z", true, "g*z/c*/d"},
                      FolderCase{"compressed tar without own folder", "in/c.tar.gz", "g*z", false,
                                 "g*z/d"},
                      // zpaq writes below its own folder; the folder "d" it holds stays.
                      FolderCase{"zpaq", "z.zpaq", "z*?q", false, "z*?q/z/d"}),
    testing_support::CaseName<FolderCase>);

} // namespace

} // namespace wildcard_folders_tests
