// An output folder of a group, without the sticky bit (2775), where another member renames each
// staging folder a run makes the moment it appears and puts a link to the user's other folder in
// its place, checked from outside on the started program: OK's run and the saved script's
// delivery, as root and as an ordinary user (through setpriv), of a 7z and of a .tar.zst (whose
// TAR has a stage of its own). Nothing lands in the linked folder, the archive comes into the
// output folder whole, the run names what happened, and no stage of the run is left behind.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace shared_output_folder_program_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

constexpr const char* kDisplacedWords = "renamed this run's staging folder";

// Renames every staging folder that appears in folder to a name of its own and puts a link to
// target under its name, until it is told to end; what it renamed, by the new name.
class StageSwapper {
public:
    StageSwapper(const std::string& folder, const std::string& target)
        : worker_([this, folder, target] {
              while (!end_) {
                  std::error_code ignored;
                  for (const auto& item : fs::directory_iterator(folder, ignored)) {
                      const std::string name = item.path().filename().string();
                      if (name.rfind(".qetmp", 0) != 0 || item.is_symlink(ignored)) continue;
                      const std::string aside = folder + ".stolen" + std::to_string(count_);
                      if (::rename((folder + name).c_str(), aside.c_str()) != 0) continue;
                      ::symlink(target.c_str(), (folder + name).c_str());
                      ++count_;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~StageSwapper() {
        end_ = true;
        worker_.join();
    }
    int Count() const { return count_; }

private:
    std::atomic<bool> end_{false};
    std::atomic<int> count_{0};
    std::thread worker_;
};

struct SwapCase {
    const char* what;
    const char* kind; // "7z" or "tar.zst"
    bool asRoot;
};

void PrintTo(const SwapCase& c, std::ostream* out) {
    *out << c.what;
}

class SwappedStage : public ::testing::TestWithParam<SwapCase> {};

// T/big.bin (64 MiB of zeros, written first: the tool is at work a while) and T/z.txt after it.
std::string MakeArchive(const std::string& dir, const std::string& kind) {
    const std::string src = dir + "src/";
    fs::create_directories(src + "T");
    fs::resize_file((std::ofstream(src + "T/big.bin"), src + "T/big.bin"), 64u << 20);
    testing_support::WriteScratchFile(src + "T/z.txt", "last");
    const std::string archive = dir + "T." + kind;
    if (kind == "7z") {
        app_test::RunFormatTool(
            {"7zz", "a", "-bd", "-mx1", "-ms=off", archive, "T/big.bin", "T/z.txt"}, src);
    } else {
        app_test::RunFormatTool({"tar", "cf", dir + "T.tar", "T/big.bin", "T/z.txt"}, src);
        app_test::RunFormatTool({"zstd", "-q", "-1", dir + "T.tar", "-o", archive}, dir);
        fs::remove(dir + "T.tar");
    }
    fs::remove_all(src);
    return archive;
}

// The names in folder that a run or the swapper left: stages, renamed ones, links.
std::set<std::string> LeftItems(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(folder, ignored)) {
        const std::string name = item.path().filename().string();
        if (name[0] == '.') names.insert(name + (item.is_symlink(ignored) ? " (link)" : ""));
    }
    return names;
}

// Removes the links the swapper put in folder.
void RemoveSwapLinks(const std::string& folder) {
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(folder, ignored))
        if (item.is_symlink(ignored)) fs::remove(item.path(), ignored);
}

} // namespace

TEST_P(SwappedStage, LeadsNoWriteIntoTheLinkedFolder) {
    const SwapCase& c = GetParam();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    const std::string archive = MakeArchive(dir, c.kind);
    const std::string home = user.root().path() + "home/";
    const std::string victim = home + "tgt/";
    fs::create_directories(victim);
    for (const char* road : {"ok", "saved"}) {
        fs::create_directories(dir + road);
        ASSERT_EQ(::chmod((dir + road).c_str(), 02775), 0);
    }
    if (!c.asRoot) {
        ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, app_test::kOrdinaryUser));
    }
    const int asUser = c.asRoot ? -1 : app_test::kOrdinaryUser;
    const std::string saved = dir + "saved.sh";

    // The script saved first, then OK's run with the swapper at work.
    app_test::ProgramEnd ended;
    {
        const StageSwapper swapper(dir + "ok/", victim);
        ended = app_test::RunToEnd(
            {.arguments = {"-ext2main", archive},
             .folder = dir,
             .steps = "waitfor Formkivch; set CheckBoxFolder=0; set EditOutExtract=" + dir +
                      "saved/; click LabelTitleExtract3; file " + saved +
                      "; click BtnPjSaveExt; waitfor file " + saved +
                      "; click LabelTitleExtract1; set EditOutExtract=" + dir +
                      "ok/; click ButtonExtOk; waitfor FormDlg/bok; click bok; "
                      "waitfor FormGwrap=Done: Extract; close",
             .limitSeconds = 120,
             .asUser = asUser});
        EXPECT_GE(swapper.Count(), 1);
    }
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_NE(ended.errors.find(kDisplacedWords), std::string::npos) << ended.errors;

    platform::ProcessOutcome script;
    {
        const StageSwapper swapper(dir + "saved/", victim);
        std::vector<std::string> command = {"sh", saved};
        if (!c.asRoot)
            command.insert(command.begin(),
                           {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        script = platform::RunAndCapture(command, {}, dir);
        EXPECT_GE(swapper.Count(), 1);
    }
    EXPECT_EQ(script.exitCode, 0) << script.output;
    EXPECT_NE(script.output.find(kDisplacedWords), std::string::npos) << script.output;

    // Nothing in the linked folder; the archive whole in each output folder; the stages gone,
    // renamed ones too (only the swapper's links are left).
    EXPECT_EQ(testing_support::TreeSnapshot(victim), Tree{});
    for (const char* road : {"ok", "saved"}) {
        const std::string out = dir + road + "/";
        EXPECT_EQ(fs::file_size(out + "T/big.bin"), 64u << 20) << road;
        EXPECT_EQ(testing_support::ReadWholeFile(out + "T/z.txt"), "last") << road;
        for (const std::string& left : LeftItems(out))
            EXPECT_NE(left.find(" (link)"), std::string::npos) << road << ": " << left;
        RemoveSwapLinks(out);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SwappedStage,
                         ::testing::Values(SwapCase{"SevenZipAsRoot", "7z", true},
                                           SwapCase{"SevenZipAsUser", "7z", false},
                                           SwapCase{"TarZstAsRoot", "tar.zst", true},
                                           SwapCase{"TarZstAsUser", "tar.zst", false}),
                         testing_support::CaseName<SwapCase>);

} // namespace shared_output_folder_program_tests
