// A change inside an archive read back before it counts, with the real tar and 7-Zip: a TAR's
// own rewrite deletes and renames stored "./x" names, keeps the stored order (a hard link stays
// after its target) and renames a target with its links; an archiver's change that did not come
// out as asked is found and the archive put back as it was.
#include "create/ArchiveChangeCheck.h"

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace archive_change_check_tests {

namespace {

namespace fs = std::filesystem;

// The 7-Zip from the build tree, not one installed on the system, so that the tests run against
// the copy that was built along with them.
std::string SevenZip() {
    return std::string(TESSARO_BUILD_DIR) + "/res/bin/7z/7z";
}

// A file that cannot be opened gives an empty string and no error, so a missing file shows up as a
// difference from the expected bytes.
std::string Bytes(const std::string& path) {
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

// Every test gets a new fixture and with it a new temporary folder, so archives and leftovers of
// one test cannot reach another. The folder "d" is the tree that the archives are made from.
class ArchiveChangeCheck : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.Write("d/usr/bin/hello", "hello\n");
        tmp.Write("d/usr/bin/other", "other\n");
        tmp.Write("d/z/file", "linked\n");
        // A hard link whose target sorts after it: tar stores the target first.
        fs::create_hard_link(tmp / "d/z/file", tmp / "d/a_link");
    }
    // Commands run with the temporary folder as their working folder, which is why short names
    // such as "d" and "t.tar" work in them.
    platform::ProcessOutcome Run(const std::vector<std::string>& words) {
        return platform::RunAndCapture(words, {}, tmp.path());
    }
    // A TAR as "tar -C d -cf t.tar ." writes it: every name begins with "./".
    std::string MakeTar(const std::string& format = "gnu") {
        // Writes "t.tar" anew on each call, so a loop over cases starts each one from an unchanged
        // archive.
        const auto made = Run({"tar", "--format=" + format, "-C", "d", "-cf", "t.tar", "."});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return tmp / "t.tar";
    }
    // Gives the names in the order they are stored, with a slash at the end of folders; the tests
    // compare this order as well as the names.
    std::vector<std::string> Members(const std::string& tar) {
        const auto listed = Run({"tar", "-tf", tar});
        EXPECT_EQ(listed.exitCode, 0) << listed.output;
        return Lines(listed.output);
    }
    // tar, then 7-Zip, extract the whole archive; the link holds its target's bytes.
    void ExpectExtractsWithLink(const std::string& tar, const std::string& link) {
        for (const char* tool : {"tar", "7z"}) {
            const std::string out = tmp / (std::string("x-") + tool);
            // The folder may still hold the files of an earlier case. Without this, an old
            // "a_link" could satisfy the check after an extraction that wrote none.
            fs::remove_all(out);
            fs::create_directories(out);
            const auto run = std::string(tool) == "tar"
                                 ? Run({"tar", "-C", out, "-xf", tar})
                                 : Run({SevenZip(), "x", "-y", "-o" + out, tar});
            EXPECT_EQ(run.exitCode, 0) << tool << ": " << run.output;
            EXPECT_EQ(Bytes(out + "/" + link), "linked\n") << tool;
        }
    }
    // What the program left in the folder under its temporaries' mark.
    std::vector<std::string> Temporaries() {
        // Looks at the top level only, which is where the archives lie and where temporaries
        // beside them would be seen.
        std::vector<std::string> left;
        for (const auto& item : fs::directory_iterator(tmp.path()))
            if (item.path().filename().string().rfind(".tsr", 0) == 0)
                left.push_back(item.path().filename().string());
        return left;
    }
    // Begin has to succeed before the change is made; both calls return an empty text for success
    // and the reason otherwise. The checked change is gone when this returns, so a test that looks
    // for temporaries afterwards also covers its cleanup.
    std::string Change(const std::string& archive, const create::ArchiveChangeMade& change) {
        create::CheckedArchiveChange checked(archive, SevenZip(), "");
        if (std::string why = checked.Begin(); !why.empty()) return why;
        EXPECT_TRUE(checked.IsTar());
        return checked.ChangeTar(change);
    }

    testing_support::TempFolder tmp;
};

TEST_F(ArchiveChangeCheck, TarChangesTakeStoredDotNamesAndKeepTheStoredOrder) {
    // What becomes of each member tar stored: its new name, "" when it goes.
    using Fate = std::function<std::string(const std::string&)>;
    // Renames by prefix, so a folder takes its contents along: with "./z/" to "./y/", "./z/file"
    // becomes "./y/file". The texts are captured by value because the lambda that is returned
    // outlives this call.
    const auto renamed = [](std::string from, std::string to) -> Fate {
        return [from, to](const std::string& member) {
            return member.rfind(from, 0) == 0 ? to + member.substr(from.size()) : member;
        };
    };
    struct Case {
        const char* what;
        create::ArchiveChangeMade change;
        Fate fate;
    };
    // A change lists the deleted names, then the pairs of old and new names, then the added names.
    // "./usr" is given without a slash although tar lists the folder as "./usr/", and deleting it
    // takes everything below it.
    const std::vector<Case> cases = {
        {"delete a file",
         {{"./usr/bin/hello"}, {}, {}},
         [](const std::string& m) { return m == "./usr/bin/hello" ? "" : m; }},
        {"delete a folder",
         {{"./usr"}, {}, {}},
         [](const std::string& m) { return m.rfind("./usr/", 0) == 0 ? "" : m; }},
        {"rename a file",
         {{}, {{"./usr/bin/hello", "./usr/bin/hi"}}, {}},
         renamed("./usr/bin/hello", "./usr/bin/hi")},
        {"rename a hard link's target folder", {{}, {{"./z", "./y"}}, {}}, renamed("./z/", "./y/")},
        {"replace by a rename",
         {{"./usr/bin/other"}, {{"./usr/bin/hello", "./usr/bin/other"}}, {}},
         [](const std::string& m) {
             // The renamed file keeps its own place in the order and does not move to that of the
             // file it replaces.
             return m == "./usr/bin/other" ? "" : m == "./usr/bin/hello" ? "./usr/bin/other" : m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tar = MakeTar();
        std::vector<std::string> expected;
        // The expected list is worked out from the archive just made, because the order in which
        // tar reads a folder is not fixed. Members without a new name drop out and the others keep
        // their places.
        for (const std::string& member : Members(tar))
            if (const std::string now = c.fate(member); !now.empty()) expected.push_back(now);
        ASSERT_EQ(Change(tar, c.change), "");
        EXPECT_EQ(Members(tar), expected);
        ExpectExtractsWithLink(tar, "a_link");
    }
}

TEST_F(ArchiveChangeCheck, FilesAddedToATarFollowItsMembersUnderItsOwnNames) {
    tmp.Write("n/new", "new\n");
    tmp.Write("n/tree/inner/deep", "deep\n");
    tmp.Write("n/hello", "hello again\n");
    // The name field of a tar header has 100 bytes, so a single name of 120 cannot be stored in it
    // directly.
    const std::string longName = std::string(120, 'l');
    tmp.Write("n/" + longName, "long\n");
    struct Case {
        const char* what;
        create::ArchiveChangeMade change;
        std::vector<std::string> appended; // members after the stored ones, in order
        const char* read;                  // a member's content afterwards: "name=content"
    };
    const std::string n = tmp / "n/";
    // The fourth list gives the file on disk for each added name, at the same position in the
    // list. A folder brings its whole tree, so the one name "./tree" adds three members.
    const std::vector<Case> cases = {
        {"a file into a folder",
         {{}, {}, {"./usr/bin/new"}, {n + "new"}},
         {"./usr/bin/new"},
         "./usr/bin/new=new\n"},
        {"a folder tree at the root",
         {{}, {}, {"./tree"}, {n + "tree"}},
         {"./tree/", "./tree/inner/", "./tree/inner/deep"},
         "./tree/inner/deep=deep\n"},
        {"a name longer than a header holds",
         {{}, {}, {"./usr/" + longName}, {n + longName}},
         {"./usr/" + longName},
         ""},
        // An update of a stored name takes its place: nothing follows.
        {"a stored name replaced",
         {{}, {}, {"./usr/bin/hello"}, {n + "hello"}},
         {},
         "./usr/bin/hello=hello again\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tar = MakeTar();
        std::vector<std::string> expected = Members(tar);
        // New members are expected behind all the stored ones. A replaced name adds nothing here,
        // so its case also checks that the old place in the order is kept.
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        ASSERT_EQ(Change(tar, c.change), "");
        EXPECT_EQ(Members(tar), expected);
        ExpectExtractsWithLink(tar, "a_link");
        const std::string read = c.read;
        if (read.empty()) continue;
        // The first equals sign divides the text: "./usr/bin/new=new\n" asks for the member
        // "./usr/bin/new" and expects "new\n".
        const size_t equals = read.find('=');
        // "-O" sends the content to standard output, so nothing is written to disk and the
        // captured output can be compared directly.
        EXPECT_EQ(Run({"tar", "-xOf", tar, read.substr(0, equals)}).output,
                  read.substr(equals + 1));
    }
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

TEST_F(ArchiveChangeCheck, RenamesCarryLongNamesInEveryFormat) {
    // Over the 100 bytes of a header's name: ustar splits it, gnu and posix carry it whole.
    const std::string deep(95, 'n');
    // "./usr/", 95 letters and "/f" make 103 bytes, so the name is too long for the plain field
    // even before the rename.
    tmp.Write("d/usr/" + deep + "/f", "deep\n");
    for (const char* format : {"gnu", "posix", "ustar"}) {
        SCOPED_TRACE(format);
        const std::string tar = MakeTar(format);
        // The new name has 195 bytes. ustar can still hold it, as it may cut a name at a slash
        // into a prefix of up to 155 bytes and a rest of up to 100; here both sides have 97.
        ASSERT_EQ(Change(tar, {{}, {{"./usr", "./long-" + std::string(90, 'l')}}, {}}), "");
        const std::string renamed = "./long-" + std::string(90, 'l') + "/" + deep + "/f";
        const auto read = Run({"tar", "-xOf", tar, renamed});
        EXPECT_EQ(read.output, "deep\n");
        // A target renamed to a name longer than a header holds: its link follows it.
        ASSERT_EQ(Change(tar, {{}, {{"./z/file", "./z/" + std::string(130, 'f')}}, {}}), "");
        // The target's new name is 134 bytes, and its last part alone is over 100, so cutting at a
        // slash does not help. The name that a hard link stores for its target has no prefix field
        // at all. Extracting the link shows that both were written in a form that tar can follow.
        const std::string out = tmp / "x-long";
        fs::remove_all(out);
        fs::create_directories(out);
        const auto run = Run({"tar", "-C", out, "-xf", tar});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Bytes(out + "/a_link"), "linked\n");
    }
}

TEST_F(ArchiveChangeCheck, ANameNoEntryHoldsLeavesTheArchiveAsItWas) {
    const std::string tar = MakeTar();
    // Taken before both attempts and compared after them, so neither a refused deletion nor a
    // refused rename may change a single byte.
    const std::string before = Bytes(tar);
    // 7-Zip takes "usr/bin/hello" for the stored "./usr/bin/hello"; the TAR's rewrite does not.
    EXPECT_NE(Change(tar, {{"usr/bin/hello"}, {}, {}}).find("no entry"), std::string::npos);
    EXPECT_NE(Change(tar, {{}, {{"nothing", "else"}}, {}}).find("no entry"), std::string::npos);
    EXPECT_EQ(Bytes(tar), before);
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

TEST_F(ArchiveChangeCheck, AnArchiversChangeThatDidNotComeOutAsAskedIsPutBack) {
    for (const char* name : {"s.7z", "s.zip"}) {
        SCOPED_TRACE(name);
        const std::string archive = tmp / name;
        // 7-Zip stores a folder given as "./d/usr" under its last part, so the entries are
        // "usr/..." and "z/...", without "d/" or "./". The names below rely on this.
        ASSERT_EQ(Run({SevenZip(), "a", archive, "./d/usr", "./d/z"}).exitCode, 0);
        const std::string before = Bytes(archive);
        struct Step {
            const char* what;
            std::vector<std::string> toolDeletes; // what the tool really deletes
            const char* words;                    // found in what is said
        };
        // The request is the same in both steps, to delete "usr/bin/hello"; only what the tool
        // does differs. One step leaves the entry in place and the other removes "z" along with
        // it.
        for (const Step& step :
             {Step{"the tool deletes nothing", {}, "usr/bin/hello is still in it"},
              Step{"the tool deletes more", {"usr/bin/hello", "z"}, "z/file is missing"}}) {
            SCOPED_TRACE(step.what);
            create::CheckedArchiveChange checked(archive, SevenZip(), "");
            // Begin has to come before the tool runs, because the state it finds is what Settle
            // later compares with and puts back.
            ASSERT_EQ(checked.Begin(), "");
            EXPECT_FALSE(checked.IsTar());
            if (!step.toolDeletes.empty()) {
                std::vector<std::string> words{SevenZip(), "d", archive};
                words.insert(words.end(), step.toolDeletes.begin(), step.toolDeletes.end());
                ASSERT_EQ(Run(words).exitCode, 0);
            }
            const std::string said = checked.Settle({{"usr/bin/hello"}, {}, {}});
            EXPECT_NE(said.find(step.words), std::string::npos) << said;
            EXPECT_NE(said.find("as it was"), std::string::npos) << said;
            // Equal bytes mean that the archive itself was restored, not packed again with the
            // same contents. The next step and the good change below use the same archive and
            // depend on this.
            EXPECT_EQ(Bytes(archive), before);
        }
        // A change that came out as asked stands, and leaves nothing beside the archive.
        create::CheckedArchiveChange checked(archive, SevenZip(), "");
        ASSERT_EQ(checked.Begin(), "");
        ASSERT_EQ(Run({SevenZip(), "d", archive, "usr/bin/hello"}).exitCode, 0);
        EXPECT_EQ(checked.Settle({{"usr/bin/hello"}, {}, {}}), "");
        // Without this, a Settle that quietly put the old archive back and reported success would
        // pass.
        EXPECT_NE(Bytes(archive), before);
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }
}

TEST(ArchiveChangeDifference, SaysWhatDiffersFromTheChange) {
    using create::ReadBackEntry;
    // Each entry gives its name, whether it is a folder, its size, its CRC and the target of a
    // hard link. The first three have no CRC, as in a TAR, so their names, sizes and links are all
    // there is to compare.
    const std::vector<ReadBackEntry> before = {
        {"./z", true, "0", "", ""},
        {"./z/file", false, "7", "", ""},
        {"./a_link", false, "0", "", "./z/file"},
        {"./b", false, "3", "ABCD", ""},
    };
    struct Case {
        const char* what;
        create::ArchiveChangeMade change;
        std::vector<ReadBackEntry> after;
        const char* words; // empty: no difference
    };
    // A rename has to reach the stored target of a link too: with "./z" now "./y", a link that
    // still points to "./z/file" counts as changed. In the case of the moved link all remaining
    // entries are right and only their order is wrong, since a link cannot be extracted before its
    // target exists.
    const std::vector<Case> cases = {
        {"a rename with its link",
         {{}, {{"./z", "./y"}}, {}},
         {{"./y", true, "0", "", ""},
          {"./y/file", false, "7", "", ""},
          {"./a_link", false, "0", "", "./y/file"},
          {"./b", false, "3", "ABCD", ""}},
         ""},
        {"a link left behind",
         {{}, {{"./z", "./y"}}, {}},
         {{"./y", true, "0", "", ""},
          {"./y/file", false, "7", "", ""},
          {"./a_link", false, "0", "", "./z/file"},
          {"./b", false, "3", "ABCD", ""}},
         "./a_link is not as it was"},
        {"a link moved before its target",
         {{"./b"}, {}, {}},
         {{"./a_link", false, "0", "", "./z/file"},
          {"./z", true, "0", "", ""},
          {"./z/file", false, "7", "", ""}},
         "the hard link ./a_link now comes before the file it links to"},
        {"a CRC changed",
         {{"./z"}, {}, {}},
         {{"./a_link", false, "0", "", "./z/file"}, {"./b", false, "3", "ABCE", ""}},
         "./b is not as it was"},
        {"an entry added",
         {{}, {}, {"./c"}},
         {{"./z", true, "0", "", ""},
          {"./z/file", false, "7", "", ""},
          {"./a_link", false, "0", "", "./z/file"},
          {"./b", false, "3", "ABCD", ""},
          {"./c", false, "9", "", ""}},
         ""},
        {"an entry not added", {{}, {}, {"./c"}}, before, "./c was not put into it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string said = create::ChangeDifference(before, c.change, c.after);
        // An empty expectation needs its own check: searching for an empty text succeeds in any
        // message, so the other branch would accept a reported difference.
        if (std::string(c.words).empty())
            EXPECT_EQ(said, "");
        else
            EXPECT_NE(said.find(c.words), std::string::npos) << said;
    }
}

} // namespace

} // namespace archive_change_check_tests
