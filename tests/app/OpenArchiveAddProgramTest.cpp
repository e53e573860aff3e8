// Files added to an opened archive count only once it is read back holding them: a TAR as
// "tar -C dir -cf t.tar ." writes it (every name "./x") takes a file added, or a new folder made,
// in ./usr/bin under a name like its siblings', after its last member, so a hard link stored after
// the file it links to still extracts with tar, plain and compressed alike; an add the archiver
// says it made and did not make is said, ends with 2, and leaves the archive byte for byte as it
// was. Checked on the started program.
#include "ProgramRunSupport.h"
#include "platform/ArchiveWriterLock.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace open_archive_add_program_tests {

namespace {

namespace fs = std::filesystem;

struct Form {
    const char* what;
    const char* name;
    const char* filter;
};

void PrintTo(const Form& form, std::ostream* out) {
    *out << form.name;
}

const Form kForms[] = {
    {"plain", "t.tar", ""},
    {"gzip", "t.tar.gz", "gzip"},
};

// Into ./usr/bin through the tree; the change's steps follow, {new} the file added.
constexpr const char* kIntoUsrBin =
    "waitfor ListViewBrowser[0]=.; click ListViewBrowser[0]; key Return; "
    "waitfor ListViewBrowser[0]=usr; click ListViewBrowser[0]; key Return; "
    "waitfor ListViewBrowser[0]=bin; click ListViewBrowser[0]; key Return; "
    "waitfor ListViewBrowser[1]=other; ";

// A change that puts a member into ./usr/bin; member: what tar lists after the stored ones.
struct Change {
    const char* what;
    const char* steps;
    const char* member;
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.what;
}

const Change kChanges[] = {
    {"add",
     "click ButtonUn7zaAdd; file {new}; click pmAddFile; waitfor StringGridAdd[1]; "
     "click ButtonArchiveOK; waitfor ListViewBrowser[2]=other; close",
     "./usr/bin/new.txt"},
    {"new folder",
     "click po_newfolder; waitfor FormInput/Editinputquery; set Editinputquery=made; "
     "click ButtonPanelInputOK; waitfor ListViewBrowser[0]=made; close",
     "./usr/bin/made/"},
};

std::string Steps(const std::string& steps, const std::string& added) {
    std::string text = kIntoUsrBin + steps;
    const size_t at = text.find("{new}");
    return at == std::string::npos ? text : text.replace(at, 5, added);
}

class OpenArchiveAdd : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        root = user.root().path();
        w = root + "w/";
        user.root().Write("d/usr/bin/hello", "hello\n");
        user.root().Write("d/usr/bin/other", "other\n");
        user.root().Write("d/z/file", "linked\n");
        user.root().Write("n/new.txt", "new\n");
        // Its name sorts before its target's: tar stores it after.
        fs::create_hard_link(root + "d/z/file", root + "d/a_link");
        fs::create_directories(w);
    }

    static std::vector<std::string> Tar(const std::string& filter, std::vector<std::string> words) {
        words.insert(words.begin(), "tar");
        if (!filter.empty()) words.insert(words.begin() + 1, {"-I", filter});
        return words;
    }

    // tar's listing of the members' names, in stored order.
    static std::vector<std::string> Members(const std::string& archive, const std::string& filter) {
        const auto listed = platform::RunAndCapture(Tar(filter, {"-tf", archive}));
        EXPECT_EQ(listed.exitCode, 0) << listed.output;
        std::vector<std::string> members;
        for (const std::string& line : app_test::Split(listed.output, '\n'))
            if (!line.empty()) members.push_back(line);
        return members;
    }

    std::vector<std::string> Beside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(w))
            if (!platform::IsWriterLockName(entry.path().filename().string()))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    app_test::ScratchUser user;
    std::string root, w;
};

class DotNamedAdd : public OpenArchiveAdd,
                    public ::testing::WithParamInterface<std::tuple<Form, Change>> {};

TEST_P(DotNamedAdd, AFileAddedIntoADotNamedFolderFollowsTheStoredMembers) {
    const auto& [form, change] = GetParam();
    const std::string archive = w + form.name;
    const auto made =
        platform::RunAndCapture(Tar(form.filter, {"-C", root + "d", "-cf", archive, "."}));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::vector<std::string> expected = Members(archive, form.filter);
    expected.push_back(change.member);
    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = {"-ext2open", archive},
                            .folder = root,
                            .steps = Steps(change.steps, root + "n/new.txt"),
                            .limitSeconds = 120});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(Members(archive, form.filter), expected);
    // tar extracts it whole: the link after its target, the new file where it was put.
    const std::string out = root + "x/";
    fs::create_directories(out);
    const auto extracted = platform::RunAndCapture(Tar(form.filter, {"-C", out, "-xf", archive}));
    EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
    EXPECT_EQ(testing_support::ReadWholeFile(out + "a_link"), "linked\n");
    if (std::string(change.what) == "add")
        EXPECT_EQ(testing_support::ReadWholeFile(out + "usr/bin/new.txt"), "new\n");
    else
        EXPECT_TRUE(fs::is_directory(out + "usr/bin/made"));
    EXPECT_EQ(Beside(), std::vector<std::string>{form.name});
}

INSTANTIATE_TEST_SUITE_P(FormsAndChanges, DotNamedAdd,
                         ::testing::Combine(::testing::ValuesIn(kForms),
                                            ::testing::ValuesIn(kChanges)),
                         [](const ::testing::TestParamInfo<std::tuple<Form, Change>>& info) {
                             std::string name = std::string(std::get<0>(info.param).what) + "_" +
                                                std::get<1>(info.param).what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A 7-Zip that says it added and writes nothing.
TEST_F(OpenArchiveAdd, AnAddTheArchiverDidNotMakeIsSaidAndTheArchiveStaysAsItWas) {
    const std::string archive = w + "s.7z";
    const auto made = platform::RunAndCapture({"7zz", "a", "-bd", archive, "hello", "other"}, {},
                                              root + "d/usr/bin");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string before = testing_support::ReadWholeFile(archive);
    const std::string program = app_test::CopyProgramFolder(user.root());
    const std::string sevenZip = program + "res/bin/7z/7z";
    fs::remove(sevenZip);
    testing_support::WriteFakeProgram(sevenZip,
                                      "case \"$1\" in a|u) exit 0;; esac\nexec 7zz \"$@\"\n");
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2open", archive},
         .folder = root,
         .steps = "waitfor ListViewBrowser[1]=other; click ButtonUn7zaAdd; file " + root +
                  "n/new.txt; click pmAddFile; waitfor StringGridAdd[1]; click ButtonArchiveOK; "
                  "waitfor FormDlg/bok; click FormDlg/bok; close",
         .limitSeconds = 120,
         .program = program + "tessaro"});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_NE(ended.errors.find("dialog: Error: " + archive +
                                "\\r\\n\\r\\nThe files were not added. The change did not come "
                                "out as asked: new.txt was not put into it."),
              std::string::npos)
        << ended.errors;
    EXPECT_EQ(testing_support::ReadWholeFile(archive), before);
    EXPECT_EQ(Beside(), std::vector<std::string>{"s.7z"});
}

} // namespace

} // namespace open_archive_add_program_tests
