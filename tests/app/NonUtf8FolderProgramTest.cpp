// A folder whose name is not UTF-8 ("tgt\xfe"), and files so named, on the started program: every
// road of the main window that writes into the folder shown, opens it or runs a task there keeps
// the name's bytes. Nothing lands in a sibling named with U+FFFD, and no such text reaches the
// disk.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/ScratchTree.h"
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
// A folder holding a line break, where list files cannot carry the name: t.txt, in/, inner/.
const std::string kBreak = "nl/new\nline/";
// Names the renames start from, each alone in its folder below r/.
const std::string kLatin = "r/latin/caf\xe9";
const std::string kByteNamed = "r/byte/tgt\xfe";
const std::string kTwoBytes = "r/two/\xff\xfe";
const std::string kLongest = std::string(255, 'l'); // the longest name a folder takes
// Below r/deep/: folders whose path ends past 3,800 bytes, a file f.txt in the deepest.
std::string DeepFolder() {
    std::string folder = "r/deep/";
    for (int level = 0; level < 19; ++level)
        folder += std::string(200, 'd') + "/";
    return folder;
}
// Beside NU, so that NU's rows stay as the roads count them.
const std::string kKeyed = "nu/key\xfe/";
const std::string kReplacement = "\xEF\xBF\xBD";

struct Road {
    const char* what;
    std::string open;  // what -ext2open opens, below the fixture folder
    std::string steps; // "{fx}" stands for the fixture folder, "{out}" for a folder beside it
    // Below the fixture (or "{out}..."): the path and its content, none for a folder.
    std::vector<std::pair<std::string, std::string>> made = {};
    std::vector<std::string> gone = {};
    std::string script = {};  // a script the run saved, run after it with /bin/sh
    std::string archive = {}; // an archive that must hold bad\xff.txt and ok.txt
    // Steps of an earlier start (on NU unless told), whose close leaves what the run then
    // starts from.
    std::string earlier = {};
    std::string earlierOpen = kNu;
    // What the messages shown must say, each in one of them; none: no message at all.
    std::vector<std::string> says = {};
};

using app_test::Replaced;

void PrintTo(const Road& road, std::ostream* out) {
    *out << road.what;
}

void Write(const std::string& path, const std::string& text) {
    testing_support::WriteScratchFile(path, text);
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
// A folder beside NU with one file, reached by typing its address.
const std::string kOtherListed = "waitfor ListViewBrowser[0]=o.txt; ";
const std::string kToOther =
    "click ImageBCtext; set EditOpenInInteractive={fx}other/; key Return; " + kOtherListed;
const std::string kIntoInner = "click ListViewBrowser[2]; key Return; " + kInnerListed;

const std::string kBreakListed = "waitfor ListViewBrowser[2]=t.txt; ";
const std::string kAnswered = "; waitfor FormDlg/bok; click FormDlg/bok";

// F2 on the one file listed, then OK, after the keys given (none: the name as offered).
std::string RenameTo(const std::string& keys) {
    return "waitfor ListViewBrowser[0]; click ListViewBrowser[0]; key F2; "
           "waitfor FormInput/Editinputquery; " +
           keys + "click ButtonPanelInputOK";
}

// A new folder made in the folder listed: where it lands tells which folder that is.
std::string NewFolder(const std::string& name) {
    return "click po_newfolder; set Editinputquery=" + name + "; click ButtonPanelInputOK";
}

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
        Write(fx + "other/o.txt", "other");
        Write(fx + kBreak + "t.txt", "mine");
        Write(fx + kBreak + "inner/in.txt", "in");
        Write(fx + kBreak + "in/ok.txt", "ok");
        Write(fx + "nl/split/new\nline.bin.001", "first half, ");
        Write(fx + "nl/split/new\nline.bin.002", "second half");
        // The sum of the joined file, its name escaped as the coreutils write one with a break.
        Write(
            fx + "nl/split/new\nline.bin.sha256",
            "\\8b4756ee8369020609b69fad9fc7e13db5500dbfd410b70e50a4d2a03e37c7bc  new\\nline.bin\n");
        for (const std::string& name : {kLatin, kByteNamed, kTwoBytes})
            Write(fx + name, "renamed");
        Write(fx + "r/taken/a.txt", "a");
        Write(fx + "r/taken/b.txt", "b");
        Write(fx + "r/long/x.txt", "x");
        Write(fx + "r/bulk/x.txt", "x");
        Write(fx + "r/own/" + kLongest, "own");
        Write(fx + DeepFolder() + "f.txt", "deep");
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
        testing_support::WriteFakeProgram(
            out + "opener", "printf %s \"$1\" > '" + out + "argument'; cat \"$1\" > '" + out +
                                "opening' && mv '" + out + "opening' '" + out + "opened'\n");
    }

    app_test::ScratchUser user;
    std::string fx, out;
};

TEST_P(NonUtf8Folder, KeepsTheBytesOfTheName) {
    const Road& road = GetParam();
    const auto placed = [&](const std::string& text) {
        return Replaced(Replaced(text, "{fx}", fx), "{out}", out);
    };
    if (!road.earlier.empty()) {
        const app_test::ProgramEnd before =
            app_test::RunToEnd({.arguments = {"-ext2open", fx + road.earlierOpen},
                                .steps = placed(road.earlier) + "; close"});
        ASSERT_EQ(before.code, 0) << before.errors;
    }
    const std::string steps = placed(road.steps);
    std::vector<std::string> arguments;
    if (!road.open.empty()) arguments = {"-ext2open", fx + road.open};
    const app_test::ProgramEnd run =
        app_test::RunToEnd({.arguments = arguments,
                            .steps = steps + "; close",
                            .environment = {{"TESSARO_OPENER", out + "opener"}},
                            .limitSeconds = 150});
    EXPECT_EQ(run.code, 0) << run.errors;
    if (road.says.empty()) {
        EXPECT_EQ(("\n" + run.errors).find("\ndialog:"), std::string::npos) << run.errors;
    }
    for (const std::string& said : road.says)
        EXPECT_NE(run.errors.find(placed(said)), std::string::npos) << said << "\n" << run.errors;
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
            EXPECT_EQ(ReadWholeFile(made), placed(content)) << path;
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
             "ext.sh"},
        // Going back to the folder and its tabs: each opens it, and what is made next lands
        // there, never in the folder shown before.
        Road{.what = "a tab of the folder",
             .open = kNu,
             .steps = kNuListed + "click mtab; click pmtabsnew; waitfor TabBar[2]; " + kToOther +
                      "click TabBar[0]; " + kNuListed + NewFolder("after-tab"),
             .made = {{kNu + "after-tab/", ""}},
             .gone = {"other/after-tab"}},
        // The earlier start leaves two tabs, the folder's and the other one's, the active one.
        Road{.what = "its tab restored at the next start",
             .open = "",
             .steps = kOtherListed + "click TabBar[0]; " + kNuListed + NewFolder("restored"),
             .made = {{kNu + "restored/", ""}},
             .gone = {"other/restored"},
             .earlier = kNuListed + "click mtab; click pmtabsave; click pmtabsnew; " +
                        "waitfor TabBar[2]; " + kToOther},
        Road{.what = "back",
             .open = kNu,
             .steps = kNuListed + kIntoInner + "click ctrlback; " + kNuListed + NewFolder("back"),
             .made = {{kNu + "back/", ""}},
             .gone = {kNu + "inner/back"}},
        Road{.what = "Alt and Left",
             .open = kNu,
             .steps = kNuListed + kIntoInner + "key Alt+Left; " + kNuListed + NewFolder("left"),
             .made = {{kNu + "left/", ""}},
             .gone = {kNu + "inner/left"}},
        Road{.what = "forward",
             .open = kNu,
             .steps = kNuListed + kIntoInner + "click ctrlback; " + kNuListed + "click ctrlfwd; " +
                      kInnerListed + NewFolder("fwd"),
             .made = {{kNu + "inner/fwd/", ""}},
             .gone = {kNu + "fwd"}},
        Road{.what = "the session history menu",
             .open = kNu,
             .steps = kNuListed + kIntoInner + "click mhistory2; " + kNuListed + NewFolder("menu"),
             .made = {{kNu + "menu/", ""}},
             .gone = {kNu + "inner/menu"}},
        Road{.what = "the address bar's history menu",
             .open = kNu,
             .steps = kNuListed + kIntoInner + "click pmh2; " + kNuListed + NewFolder("bar"),
             .made = {{kNu + "bar/", ""}},
             .gone = {kNu + "inner/bar"}},
        // Typing after the address the bar shows: what was not retyped keeps its bytes.
        Road{.what = "a folder typed after the address shown",
             .open = kNu,
             .steps = kNuListed + "click ImageBCtext; set EditOpenInInteractive={fx}" + kNu +
                      "inner/; key Return; " + kInnerListed + NewFolder("typed"),
             .made = {{kNu + "inner/typed/", ""}},
             .gone = {kNu + "typed"}},
        // A file dialog returns the names it shows as text: the path is found again on disk.
        Road{.what = "a keyfile chosen there as the dialog shows it",
             .open = kKeyed,
             .steps = "waitfor ListViewBrowser[1]=key.bin; click ListViewBrowser[0]; "
                      "click pmextherehere; waitfor FormPW/ButtonPanelPWOK; "
                      "file {fx}nu/key\xEF\xBF\xBD/key.bin; click FormPW/ButtonPWkeyfile; "
                      "click FormPW/ButtonPanelPWOK; waitfor file {fx}" +
                      kKeyed + "d/f.txt",
             .made = {{kKeyed + "d/f.txt", "packed"}}},
        // The password manager's master keyfile there: the list is kept with its key.
        Road{.what = "the password manager's master keyfile",
             .open = kKeyed,
             .steps = "waitfor ListViewBrowser[1]=key.bin; click mpm; "
                      "waitfor FormPM/ButtonPanelPMOK; file {fx}" +
                      kKeyed +
                      "key.bin; click FormPM/ButtonEditName3; click FormPM/ButtonPanelPMOK",
             .made = {{"{out}../config/tessaro/pm", ""}}},
        // The recent folders' list: its menu acts on the path the list holds.
        Road{.what = "the recent list's explore path here",
             .open = kNu + "p.7z",
             .steps = "waitfor ListViewBrowser[0]=d; click pmmstatus_ra; "
                      "waitfor StringGridRecent[1]; click StringGridRecent[1]; click mhkiv; " +
                      kNuListed + NewFolder("recent"),
             .made = {{kNu + "recent/", ""}},
             .gone = {"nu/recent"}},
        Road{.what = "the recent list's explore path",
             .open = kNu + "p.7z",
             .steps = "waitfor ListViewBrowser[0]=d; click pmmstatus_ra; "
                      "waitfor StringGridRecent[1]; click StringGridRecent[1]; click mhexplore; "
                      "waitfor file {out}argument",
             .made = {{"{out}argument", "{fx}" + kNu}}},
        // A name that is not UTF-8 renamed: unchanged, nothing happens; changed, the bytes the
        // user left as they were stay.
        Road{.what = "F2 and OK on a Latin-1 name",
             .open = "r/latin/",
             .steps = RenameTo(""),
             .made = {{kLatin, "renamed"}}},
        Road{.what = "F2 and OK on a name ending in a byte",
             .open = "r/byte/",
             .steps = RenameTo(""),
             .made = {{kByteNamed, "renamed"}}},
        Road{.what = "F2 and OK on a name of two bytes",
             .open = "r/two/",
             .steps = RenameTo(""),
             .made = {{kTwoBytes, "renamed"}}},
        Road{.what = "F2 and a letter added to a Latin-1 name",
             .open = "r/latin/",
             .steps = RenameTo("key End; key 2; "),
             .made = {{kLatin + "2", "renamed"}},
             .gone = {kLatin}},
        Road{.what = "F2 and a letter put before a name of two bytes",
             .open = "r/two/",
             .steps = RenameTo("key Home; key x; "),
             .made = {{"r/two/x\xff\xfe", "renamed"}},
             .gone = {kTwoBytes}},
        // Renames the system refuses: one message naming the item and the reason.
        Road{.what = "F2 onto a name that is taken",
             .open = "r/taken/",
             .steps = RenameTo("set Editinputquery=b.txt; ") + kAnswered,
             .made = {{"r/taken/a.txt", "a"}, {"r/taken/b.txt", "b"}},
             .says = {"a.txt -> b.txt: File exists"}},
        Road{.what = "F2 to a name of 256 bytes",
             .open = "r/long/",
             .steps = RenameTo("set Editinputquery=" + std::string(256, 'n') + "; ") + kAnswered,
             .made = {{"r/long/x.txt", "x"}},
             .says = {"x.txt -> " + std::string(256, 'n') + ": File name too long"}},
        Road{.what = "F2 to a path past 4096 bytes",
             .open = DeepFolder(),
             .steps = RenameTo("set Editinputquery=" + std::string(250, 'n') + "; ") + kAnswered,
             .made = {{DeepFolder() + "f.txt", "deep"}},
             .says = {"f.txt -> " + std::string(250, 'n') + ": File name too long"}},
        Road{.what = "a bulk rename to names past 255 bytes",
             .open = "r/bulk/",
             .steps = "waitfor ListViewBrowser[0]; click po_selectall; click po_rename_add; "
                      "waitfor FormInput/Editinputquery; set Editinputquery=" +
                      std::string(251, 'z') +
                      "; click ButtonPanelInputOK; waitfor FormInput/Editinputquery; "
                      "set Editinputquery=1; click ButtonPanelInputOK" +
                      kAnswered,
             .made = {{"r/bulk/x.txt", "x"}},
             .says = {"x.txt -> " + std::string(251, 'z') + "x.txt: File name too long"}},
        Road{.what = "a copy of the longest name into its own folder",
             .open = "r/own/",
             .steps = "waitfor ListViewBrowser[0]; click ListViewBrowser[0]; click po_copy; "
                      "click po_paste" +
                      kAnswered,
             .made = {{"r/own/" + kLongest, "own"}},
             .says = {kLongest + ": File name too long"}},
        // A folder holding a line break: what a list file cannot carry is refused, and said so.
        Road{.what = "a bookmark of a folder holding a line break",
             .open = kBreak,
             .steps = kBreakListed + kBookmarkNu + "waitfor FormDlg/bok; click FormDlg/bok",
             .says = {"holds a line break, was not bookmarked"}},
        Road{.what = "the archive console on a folder holding a line break",
             .open = kBreak + "in/",
             .steps = "waitfor ListViewBrowser[0]=ok.txt; click po_selectall; "
                      "click po_addtoarchive; waitfor StringGridAdd[1]; click LabelTitleAdd3; "
                      "click BtnPjLaunchAdd" +
                      kAnswered,
             .says = {"a name holding a line break cannot be written"}},
        // The next start returns to the folder holding it (the only folder conf.txt can name).
        Road{.what = "the next start after a folder holding a line break",
             .open = "",
             .steps = "waitfor ListViewBrowser[1]=split; " + NewFolder("next"),
             .made = {{"nl/next/", ""}},
             .earlier = kBreakListed,
             .earlierOpen = kBreak},
        Road{.what = "a join of volumes whose name holds a line break",
             .open = "nl/split/",
             .steps = "waitfor ListViewBrowser[1]; click ListViewBrowser[0]; click po_join" +
                      kAnswered,
             .made = {{"nl/split/new\nline.bin", "first half, second half"}},
             .says = {"dialog: Info: {fx}nl/split/new\\nline.bin: OK, matches"}}),
    testing_support::CaseName<Road>);

} // namespace

} // namespace non_utf8_folder_program_tests
