// The new-folder roads over every compressed TAR, checked from outside against 7z: each switch and
// the extract page's "Extract to new folder" leave, for a .tar.gz, .tgz, .tar.bz2, .tar.xz,
// .tar.zst, .tar.lz and .tar.br, the tree they leave for a 7z of the same items, a user's file
// beside the archive included ("here" shown for contrast).
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace compressed_tar_folders_program_tests {

namespace {

namespace fs = std::filesystem;

using testing_support::TreeSnapshot;
using Tree = std::map<std::string, std::string>;

struct Road {
    const char* name;
    const char* word;    // the switch the program is started with
    bool page;           // the extract page with "Extract to new folder" checked, then OK
    bool asksFolder;     // the switch asks for the output folder first
    bool makesNewFolder; // the archive's items go below a folder named after it
};

const Road kRoads[] = {
    {"NewFolder", "-ext2newfolder_", false, false, true},
    {"Smart", "-ext2smart_", false, false, true},
    {"Folder", "-ext2folder_", false, false, true},
    {"ToNewFolder", "-ext2tonewfolder", false, true, true},
    {"PageNewFolder", "-ext2main", true, false, true},
    {"Here", "-ext2here_", false, false, false},
};

// What an archive holds: several top items, or one top folder named as the archive.
struct Content {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> topItems;
};

const Content kContents[] = {
    {"several", {{"one.txt", "one\n"}, {"sub/two.txt", "two\n"}}, {"one.txt", "sub"}},
    {"one top", {{"A/a.txt", "alpha\n"}}, {"A"}},
};

// Every format, by the extension of A.EXT; 7z first, the tree the others are held to.
const char* const kFormats[] = {"7z",     "tar.gz",  "tgz",    "tar.bz2",
                                "tar.xz", "tar.zst", "tar.lz", "tar.br"};

class CompressedTarFolders : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override {
        root = user.root().path();
        // The archives are made once for the road's whole table.
        for (const Content& content : kContents) {
            const std::string source = root + "src/" + content.name + "/";
            for (const auto& [name, text] : content.files)
                user.root().Write("src/" + std::string(content.name) + "/" + name, text);
            const std::string made = ArchivesOf(content);
            fs::create_directories(made);
            std::vector<std::string> sevenZip = {"7zz", "a", "-bd", made + "A.7z"};
            std::vector<std::string> tar = {"tar", "-cf", made + "A.tar"};
            for (const std::string& item : content.topItems) {
                sevenZip.push_back(item);
                tar.push_back(item);
            }
            Tool(sevenZip, source);
            Tool(tar, source);
            Tool({"7zz", "a", "-bd", "-tgzip", "A.tar.gz", "A.tar"}, made);
            fs::copy_file(made + "A.tar.gz", made + "A.tgz");
            Tool({"7zz", "a", "-bd", "-tbzip2", "A.tar.bz2", "A.tar"}, made);
            Tool({"7zz", "a", "-bd", "-txz", "A.tar.xz", "A.tar"}, made);
            Tool({"zstd", "-q", "A.tar", "-o", "A.tar.zst"}, made);
            Tool({"lzip", "-k", "A.tar"}, made);
            Tool({"brotli", "A.tar", "-o", "A.tar.br"}, made);
        }
    }

    std::string ArchivesOf(const Content& content) const {
        return root + "archives/" + content.name + "/";
    }

    void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
        const platform::ProcessOutcome outcome = platform::RunAndCapture(arguments, {}, folder);
        ASSERT_EQ(outcome.exitCode, 0) << arguments[0] << ": " << outcome.output;
    }

    // The road over A.EXT of content, in a folder of its own that holds the archive and, for
    // several items, the user's one.txt; the folder's tree afterwards, the archive left out.
    Tree Extract(const Road& road, const Content& content, const std::string& format) {
        const std::string archive = "A." + format;
        const std::string w = root + "w/" + content.name + "/" + format + "/";
        fs::create_directories(w);
        fs::copy_file(ArchivesOf(content) + archive, w + archive);
        if (content.topItems.size() > 1) testing_support::WriteScratchFile(w + "one.txt", "mine\n");
        std::string steps;
        if (road.asksFolder) steps = "file " + w;
        if (road.page)
            steps = "set CheckBoxFolder=1; set EditOutExtract=" + w + "; click ButtonExtOk";
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {road.word, w + archive}, .folder = w, .steps = steps});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        Tree tree = TreeSnapshot(w);
        tree.erase(archive);
        return tree;
    }

    app_test::ScratchUser user;
    std::string root;
};

} // namespace

TEST_P(CompressedTarFolders, EveryCompressedTarLandsAs7zDoes) {
    const Road& road = GetParam();
    for (const Content& content : kContents) {
        SCOPED_TRACE(content.name);
        const Tree sevenZip = Extract(road, content, "7z");
        // The road does what it says for 7z: a new folder named after the archive, or none.
        EXPECT_EQ(sevenZip.count("A") == 1 && sevenZip.at("A") == "folder",
                  road.makesNewFolder || content.topItems.size() == 1);
        if (content.topItems.size() > 1) {
            EXPECT_EQ(sevenZip.at("one.txt"), "file:mine\n");
        }
        for (const char* format : kFormats) {
            if (std::string(format) == "7z") continue;
            SCOPED_TRACE(format);
            EXPECT_EQ(Extract(road, content, format), sevenZip);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, CompressedTarFolders, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.name);
                         });

} // namespace compressed_tar_folders_program_tests
