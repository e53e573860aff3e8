// A folder whose name is not UTF-8 ("tgt\xfe"), and files so named, on the started program: every
// road of the main window that writes into the folder shown, opens it or runs a task there keeps
// the name's bytes. Nothing lands in a sibling named with U+FFFD, and no such text reaches the
// disk.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"
#include "util/FileDigests.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace non_utf8_folder_program_tests {

namespace {

namespace fs = std::filesystem;

using testing_support::ReadWholeFile;

const std::string kNu = "nu/tgt\xfe/";
// Beside NU, so that NU's rows stay as the roads count them.
const std::string kKeyed = "nu/key\xfe/";
const std::string kReplacement = "\xEF\xBF\xBD";

struct Road {
    const char* what;
    std::string open;  // what -ext2open opens, below the fixture folder
    std::string steps; // "{fx}" stands for the fixture folder, "{out}" for a folder beside it
    // Below the fixture (or "{out}..."): the path and its content, none for a folder.
    std::vector<std::pair<std::string, std::string>> made;
    std::vector<std::string> gone = {};
    std::string script = {};  // a script the run saved, run after it with /bin/sh
    std::string archive = {}; // an archive that must hold bad\xff.txt and ok.txt
};

void PrintTo(const Road& road, std::ostream* out) {
    *out << road.what;
}

std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        text.replace(at, key.size(), value);
    return text;
}

void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

int SevenZip(const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<std::string> command = {"7zz"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return platform::RunAndCapture(command, {}, folder).exitCode;
}

// Listed in NU: the folders ex, in, inner, then p.7z and t.txt.
const std::string kNuListed = "waitfor ListViewBrowser[4]=t.txt; ";
const std::string kInnerListed = "waitfor ListViewBrowser[1]=mv.txt; ";
const std::string kArchiveRow = "click ListViewBrowser[3]; ";
const std::string kBookmarkNu = "click MenuItemOpen_addtobookmarks; ";
// The extract page's output: the folder of the archive chosen.
const std::string kOutputBeside = "click MenuItemOpen_here; ";
const std::vector<std::pair<std::string, std::string>> kExtractedHere = {
    {kNu + "d/f.txt", "packed"}};

class NonUtf8Folder : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fx = user.root().path() + "fx/";
        out = user.root().path() + "out/";
        const std::string nu = fx + kNu;
        Write(nu + "t.txt", "mine");
        Write(nu + "inner/in.txt", "in");
        Write(nu + "inner/mv.txt", "mv");
        Write(nu + "in/bad\xff.txt", "bad");
        Write(nu + "in/ok.txt", "ok");
        Write(out + "src/d/f.txt", "packed");
        fs::create_directories(nu + "ex");
        ASSERT_EQ(SevenZip({"a", "-bd", nu + "p.7z", "d"}, out + "src"), 0);
        ASSERT_EQ(SevenZip({"a", "-bd", nu + "ex/arc\xfe.7z", "d"}, out + "src"), 0);
        // An archive whose password is the digest of a keyfile lying beside it.
        Write(fx + kKeyed + "key.bin", "key material");
        std::string keyed;
        ASSERT_EQ(HashFileBase64(keyed, fx + kKeyed + "key.bin", true), 0);
        ASSERT_EQ(SevenZip({"a", "-bd", "-p" + keyed, fx + kKeyed + "k.7z", "d"}, out + "src"), 0);
        fs::remove_all(out + "src");
        // The opener reads the preview copy whole before "opened" appears: the run may end then.
        testing_support::WriteFakeProgram(out + "opener", "cat \"$1\" > '" + out +
                                                              "opening' && mv '" + out +
                                                              "opening' '" + out + "opened'\n");
    }

    app_test::ScratchUser user;
    std::string fx, out;
};

TEST_P(NonUtf8Folder, KeepsTheBytesOfTheName) {
    const Road& road = GetParam();
    const std::string steps = Replaced(Replaced(road.steps, "{fx}", fx), "{out}", out);
    const app_test::ProgramEnd run =
        app_test::RunToEnd({.arguments = {"-ext2open", fx + road.open},
                            .steps = steps + "; close",
                            .environment = {{"TESSARO_OPENER", out + "opener"}},
                            .limitSeconds = 150});
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(("\n" + run.errors).find("\ndialog:"), std::string::npos) << run.errors;
    if (!road.script.empty()) {
        const std::string script = out + road.script;
        ASSERT_TRUE(fs::exists(script)) << run.errors;
        EXPECT_EQ(ReadWholeFile(script).find(kReplacement), std::string::npos);
        EXPECT_EQ(platform::RunAndCapture({"/bin/sh", script}, {}, out).exitCode, 0)
            << ReadWholeFile(script);
    }
    for (const auto& [path, content] : road.made) {
        const std::string named = Replaced(path, "{out}", out);
        const std::string made = named.front() == '/' ? named : fx + named;
        EXPECT_TRUE(fs::exists(made)) << path;
        if (!content.empty()) {
            EXPECT_EQ(ReadWholeFile(made), content) << path;
        }
    }
    for (const std::string& path : road.gone)
        EXPECT_FALSE(fs::exists(fx + path)) << path;
    if (!road.archive.empty()) {
        const platform::ProcessOutcome listed =
            platform::RunAndCapture({"7zz", "l", "-slt", fx + road.archive});
        EXPECT_NE(listed.output.find("bad\xff.txt\n"), std::string::npos) << listed.output;
        EXPECT_NE(listed.output.find("ok.txt\n"), std::string::npos) << listed.output;
    }
    // Nothing on disk, names or contents (the configuration's lists too), holds U+FFFD.
    for (const auto& [name, content] : testing_support::TreeSnapshot(user.root().path())) {
        EXPECT_EQ(name.find(kReplacement), std::string::npos) << name;
        EXPECT_EQ(content.find(kReplacement), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, NonUtf8Folder,
    ::testing::Values(
        Road{"paste",
             kNu + "inner/",
             kInnerListed + "click ListViewBrowser[0]; click po_copy; click ctrlup; " + kNuListed +
                 "click po_paste; waitfor ListViewBrowser[5]=t.txt",
             {{kNu + "in.txt", "in"}, {kNu + "inner/in.txt", "in"}}},
        Road{"cut and paste",
             kNu + "inner/",
             kInnerListed + "click ListViewBrowser[1]; click po_cut; click ctrlup; " + kNuListed +
                 "click po_paste; waitfor ListViewBrowser[5]=t.txt",
             {{kNu + "mv.txt", "mv"}},
             {kNu + "inner/mv.txt"}},
        Road{"new folder",
             kNu,
             kNuListed + "click po_newfolder; set Editinputquery=made; click ButtonPanelInputOK",
             {{kNu + "made/", ""}}},
        Road{"extract here", kNu, kNuListed + kArchiveRow + "click pmextherehere", kExtractedHere},
        Road{"Ctrl and the number of a bookmark", kNu,
             kNuListed + kBookmarkNu + kArchiveRow + "key Ctrl+3", kExtractedHere},
        Road{"extract to a bookmark", kNu, kNuListed + kBookmarkNu + kArchiveRow + "click mexttob3",
             kExtractedHere},
        Road{"extract to a level of the address", kNu, kNuListed + kArchiveRow + "click mexttoc1",
             kExtractedHere},
        Road{"extract to a place of the session", kNu, kNuListed + kArchiveRow + "click mexttos1",
             kExtractedHere},
        // Opening the archive makes its folder the first recent folder.
        Road{"extract to a recent folder", kNu + "p.7z",
             "waitfor ListViewBrowser[0]=d; click ctrlup; " + kNuListed + kArchiveRow +
                 "click mexttoh1",
             kExtractedHere},
        Road{"F5 stays in the folder",
             kNu + "inner/",
             kInnerListed + "key F5; " + kInnerListed +
                 "click po_newfolder; set Editinputquery=again; click ButtonPanelInputOK",
             {{kNu + "inner/again/", ""}}},
        Road{"Enter on an entry of an archive there",
             kNu + "p.7z",
             "waitfor ListViewBrowser[0]=d; click ListViewBrowser[0]; key Return; "
             "waitfor ListViewBrowser[0]=f.txt; click ListViewBrowser[0]; key Return; "
             "waitfor file {out}opened",
             {{"{out}opened", "packed"}}},
        Road{"a level of the breadcrumb",
             kNu + "inner/",
             kInnerListed + "waitfor LabelClickAddress7=tgt; click LabelClickAddress7; " +
                 kNuListed +
                 "click po_newfolder; set Editinputquery=crumb; click ButtonPanelInputOK",
             {{kNu + "crumb/", ""}}},
        Road{"a keyfile chosen there",
             kKeyed,
             "waitfor ListViewBrowser[1]=key.bin; click ListViewBrowser[0]; click pmextherehere; "
             "waitfor FormPW/ButtonPanelPWOK; file {fx}" +
                 kKeyed +
                 "key.bin; click FormPW/ButtonPWkeyfile; click FormPW/ButtonPanelPWOK; "
                 "waitfor file {fx}" +
                 kKeyed + "d/f.txt",
             {{kKeyed + "d/f.txt", "packed"}}},
        Road{"archive console launch",
             kNu + "in/",
             "waitfor ListViewBrowser[1]=ok.txt; click po_selectall; click po_addtoarchive; "
             "waitfor StringGridAdd[2]; click LabelTitleAdd3; click BtnPjLaunchAdd; "
             "waitfor file {fx}" +
                 kNu + "in/in.7z",
             {},
             {},
             "",
             kNu + "in/in.7z"},
        Road{"archive console saved script",
             kNu + "in/",
             "waitfor ListViewBrowser[1]=ok.txt; click po_selectall; click po_addtoarchive; "
             "waitfor StringGridAdd[2]; click LabelTitleAdd3; file {out}add.sh; "
             "click BtnPjSaveAdd",
             {},
             {},
             "add.sh",
             kNu + "in/in.7z"},
        Road{"extract console launch",
             kNu + "ex/",
             "waitfor ListViewBrowser[0]; click ListViewBrowser[0]; "
             "click MenuItemOpen_ext_selected; waitfor StringGridExtract[1]; " +
                 kOutputBeside +
                 "click LabelTitleExtract3; click BtnPjLaunchExt; waitfor file {fx}" + kNu +
                 "ex/d/f.txt",
             {{kNu + "ex/d/f.txt", "packed"}}},
        Road{"extract console saved script",
             kNu + "ex/",
             "waitfor ListViewBrowser[0]; click ListViewBrowser[0]; "
             "click MenuItemOpen_ext_selected; waitfor StringGridExtract[1]; " +
                 kOutputBeside + "click LabelTitleExtract3; file {out}ext.sh; click BtnPjSaveExt",
             {{kNu + "ex/d/f.txt", "packed"}},
             {},
             "ext.sh"}),
    testing_support::CaseName<Road>);

} // namespace

} // namespace non_utf8_folder_program_tests
