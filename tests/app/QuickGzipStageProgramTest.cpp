// A .tar.gz is read as a user reads it by hand where pigz is installed: pigz writes its TAR and
// 7-Zip reads the file. pigz takes quietly what 7-Zip refuses (bytes after the gzip stream), so
// wherever pigz does not end well the road runs with 7-Zip, which judges. Checked from outside:
// the test, the list and the extraction of sound and damaged .tar.gz files end with the words,
// the code and the tree they end with where pigz is not installed.
#include "ProgramRunSupport.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quick_gzip_stage_program_tests {

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    bool sound;
};
const Case kCases[] = {
    {"whole", true},        {"two-members", true},  {"junk-after", false},
    {"zeros-after", false}, {"crc-damaged", false}, {"cut", false},
};

struct Outcome {
    int code = -1000;
    std::map<std::string, std::string> words; // each case's lines of the end, by case
    std::map<std::string, std::map<std::string, std::string>> trees; // each case's folder
};

class QuickGzipStage : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        root = user.root().path();
        user.root().Write("src/t/a.txt", "alpha\n");
        user.root().Write("src/t/sub/b.txt", std::string(70000, 'b'));
        ASSERT_EQ(platform::RunAndCapture({"tar", "-czf", root + "t.tar.gz", "t"}, {}, root + "src")
                      .exitCode,
                  0);
        whole = testing_support::ReadWholeFile(root + "t.tar.gz");
        app_test::FirstRun(user);
        app_test::UseToolsFromPath(user);
        // Two folders of tools, the same but for pigz.
        for (const char* bin : {"with/", "without/"}) {
            fs::create_directories(root + bin);
            fs::create_symlink("/usr/bin/7zz", root + bin + "7z");
        }
        fs::create_symlink("/usr/bin/pigz", root + "with/pigz");
    }

    std::string Bytes(const std::string& name) const {
        if (name == "two-members") return whole + whole;
        if (name == "junk-after") return whole + "junk after the stream\n";
        if (name == "zeros-after") return whole + std::string(1024, '\0');
        if (name == "cut") return whole.substr(0, whole.size() / 2);
        if (name == "crc-damaged") {
            std::string damaged = whole;
            damaged[damaged.size() - 6] = char(damaged[damaged.size() - 6] ^ 0x5a);
            return damaged;
        }
        return whole;
    }

    // Every case in one run of road, each archive in a folder of its own, with the tools of bin.
    Outcome RunAll(const std::string& road, const std::string& bin) {
        std::vector<std::string> arguments{road};
        for (const Case& c : kCases) {
            const std::string folder = root + "runs/" + bin + c.name + "/";
            fs::create_directories(folder);
            user.root().Write("runs/" + bin + c.name + "/" + c.name + ".tar.gz", Bytes(c.name));
            arguments.push_back(folder + c.name + ".tar.gz");
        }
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = arguments,
                                .folder = root,
                                // The tools of bin alone: /usr/bin holds a pigz of its own.
                                .environment = {{"PATH", root + bin}},
                                .limitSeconds = 120});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        Outcome outcome;
        outcome.code = ended.code;
        for (const Case& c : kCases) {
            const std::string folder = root + "runs/" + bin + c.name + "/";
            const std::string archive = std::string(c.name) + ".tar.gz";
            for (const std::string& line : app_test::Split(ended.errors, '\n'))
                if (line.rfind("tessaro: ", 0) == 0 &&
                    (line.find(" " + archive + ":") != std::string::npos ||
                     line.find(" " + archive + " ") != std::string::npos))
                    outcome.words[c.name] += line + "\n";
            auto tree = testing_support::TreeSnapshot(folder);
            tree.erase(archive);
            outcome.trees[c.name] = tree;
        }
        return outcome;
    }

    app_test::ScratchUser user;
    std::string root, whole;
};

TEST_P(QuickGzipStage, EveryStreamEndsAsWithoutPigz) {
    const std::string road = GetParam();
    Outcome without = RunAll(road, "without/");
    Outcome with = RunAll(road, "with/");
    EXPECT_EQ(with.code, without.code);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(with.words[c.name], without.words[c.name]);
        EXPECT_EQ(with.trees[c.name], without.trees[c.name]);
        // A damaged stream is said; a sound one is not.
        EXPECT_EQ(with.words[c.name].empty(), c.sound) << with.words[c.name];
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, QuickGzipStage,
                         ::testing::Values("-ext2test", "-ext2list", "-ext2here_"),
                         [](const auto& info) { return std::string(info.param + 5); });

} // namespace

} // namespace quick_gzip_stage_program_tests
