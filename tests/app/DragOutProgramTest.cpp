// A row of the browser list dragged with the mouse onto another program's window, on a real X
// server (Xvfb) started by the test: the other program asks for the data after the drop, as
// programs do, and gets the file's URI, its name's bytes percent-encoded. An entry of an open
// archive is extracted for the drag and delivered as itself.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"
#include "support/TreeSnapshot.h"
#include "support/XServer.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace drag_out_program_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::WaitUntil;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
// The other program's window, at the right edge of the screen.
constexpr int kTargetWidth = 300;
constexpr int kTargetLeft = kScreenWidth - kTargetWidth - 20;
constexpr int kTargetTop = 60;
// Enough rows to fill the list, so that a point in its middle lies on a row.
constexpr int kRows = 60;

std::string Read(const std::string& path) {
    return platform::ReadRegularFile(path).value_or(std::string());
}

// A program started on the X server, ended with the test when it is still running.
struct OnScreen {
    platform::ChildProcess process;
    OnScreen(const std::string& display, const std::string& executable,
             std::vector<std::string> parameters,
             std::vector<std::pair<std::string, std::string>> environment = {}) {
        process.executable = executable;
        process.parameters = std::move(parameters);
        process.output = platform::OutputMode::CaptureSeparately;
        process.extraEnvironment = std::move(environment);
        process.extraEnvironment.push_back({"DISPLAY", display});
        process.extraEnvironment.push_back({"QT_QPA_PLATFORM", "xcb"});
        process.Start();
    }
    ~OnScreen() {
        if (process.Running()) process.Terminate();
        process.WaitForExit();
    }
    bool EndsWithin(int seconds) { return process.WaitForEnd(seconds * 1000); }
};

// The pointer, through the X server's test extension.
bool Pointer(const std::vector<std::string>& words) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), words.begin(), words.end());
    return platform::RunAndCapture(command).exitCode == 0;
}

// A path as a file URI: each byte but the unreserved ones and "/" percent-encoded.
std::string FileUri(const std::string& path) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            uri += char(c);
        } else {
            uri += '%';
            uri += kDigits[c >> 4];
            uri += kDigits[c & 15];
        }
    }
    return uri;
}

// The path a file URI names: its percent-encoded bytes decoded.
std::string PathOfUri(const std::string& uri) {
    std::string path;
    for (size_t i = std::string("file://").size(); i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size()) {
            path += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

// With the button held down on a row: the pointer moves over the other program's window until
// that window takes part in the drag, and drops there. False when the drag never reached it.
bool DropOnTarget(const std::string& out, int targetX, int targetY) {
    int step = 0;
    const bool over = WaitUntil([&] {
        if (Read(out + ".log").find("move") != std::string::npos) return true;
        ++step;
        return !Pointer({"mousemove", std::to_string(targetX + step % 7), std::to_string(targetY)});
    });
    Pointer({"mouseup", "1"});
    return over;
}

// The row the last dump shows selected, or empty.
std::string SelectedRow(const std::string& dump) {
    for (const std::string& line : app_test::Split(dump, '\n'))
        if (line.rfind("ListViewBrowser[", 0) == 0 && line.size() > 9 &&
            line.compare(line.size() - 9, 9, "\tselected") == 0)
            return line;
    return "";
}

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// The program on an X server of its own, started with arguments once its list shows waitedRow,
// and the other program's window beside it. The test drags, then lets the program end.
class DragScene {
public:
    DragScene(const std::string& root, std::vector<std::string> arguments,
              const std::string& waitedRow)
        : root_(root), server_(kScreenWidth, kScreenHeight) {
        if (server_.Display().empty()) return;
        display_.emplace("DISPLAY", server_.Display());
        program_.emplace(server_.Display(), app_test::BuildProgramFolder() + "tessaro",
                         std::move(arguments),
                         std::vector<std::pair<std::string, std::string>>{
                             {"TESSARO_TEST_STEPS", "waitfor " + waitedRow + "; dump " + first() +
                                                        "; waitfor file " + done() + "; dump " +
                                                        last() + "; close"}});
        // The dump is appended while it is read: wait for the two lines it must hold.
        WaitUntil(
            [&] {
                dump_ = Read(first());
                window_ = app_test::DumpLine(dump_, "Formkivch");
                list_ = app_test::DumpLine(dump_, "ListViewBrowser");
                return window_.size() == 11 && list_.size() == 11;
            },
            std::chrono::seconds(60));
        if (window_.size() != 11 || list_.size() != 11) return;
        target_.emplace(
            server_.Display(), std::string(TESSARO_BUILD_DIR) + "/tests/app/tessaro_drop_target",
            std::vector<std::string>{out(), std::to_string(kTargetLeft), std::to_string(kTargetTop),
                                     std::to_string(kTargetWidth), "300"});
        ready_ = WaitUntil([&] { return fs::exists(out() + ".ready"); });
    }

    // Why the scene is not ready; empty when it is.
    std::string Trouble() const {
        if (server_.Display().empty()) return "Xvfb did not start";
        if (window_.size() != 11 || list_.size() != 11) return "no list shown: " + dump_;
        return ready_ ? "" : "the other program's window did not show";
    }

    // The list on the screen: its left and top edge, width and height.
    int ListLeft() const { return std::stoi(window_[4]) + std::stoi(list_[4]); }
    int ListTop() const { return std::stoi(window_[5]) + std::stoi(list_[5]); }
    int ListHeight() const { return std::stoi(list_[7]); }

    // With the button down on a row: moves over the other window and drops there; then what
    // it got (its formats on the first line, then the URIs). Empty when nothing was dropped.
    std::string Drop() {
        const int targetX = kTargetLeft + kTargetWidth / 2, targetY = kTargetTop + 150;
        const bool over = DropOnTarget(out(), targetX, targetY);
        EXPECT_TRUE(over) << "the drag never reached the other window";
        if (!over || !WaitUntil([&] { return fs::exists(out()); })) return "";
        target_->EndsWithin(10);
        return Read(out());
    }

    // Lets the program dump its list and end; that dump.
    std::string End() {
        std::ofstream(done()) << "done";
        EXPECT_TRUE(program_->EndsWithin(60));
        return Read(last());
    }

private:
    std::string first() const { return root_ + "first.txt"; }
    std::string last() const { return root_ + "last.txt"; }
    std::string done() const { return root_ + "done"; }
    std::string out() const { return root_ + "dropped"; }

    std::string root_;
    testing_support::XServer server_;
    std::optional<testing_support::ScopedVariable> display_;
    std::optional<OnScreen> program_;
    std::optional<OnScreen> target_;
    std::string dump_;
    std::vector<std::string> window_, list_;
    bool ready_ = false;
};

struct DraggedName {
    const char* what;
    std::string prefix; // of every name listed; the row's number follows
};

void PrintTo(const DraggedName& c, std::ostream* out) {
    *out << c.what;
}

class DragOut : public ::testing::TestWithParam<DraggedName> {};

TEST_P(DragOut, TheOtherProgramGetsTheDraggedFilesUriAfterTheDrop) {
    if (!testing_support::XServer::Installed())
        GTEST_SKIP() << "Xvfb is not installed: no X server";
    const DraggedName& c = GetParam();
    app_test::ScratchUser user;
    const std::string root = user.root().path();
    const std::string fx = root + "fx/";
    fs::create_directories(fx);
    for (int n = 1; n <= kRows; ++n)
        std::ofstream(fx + c.prefix + TwoDigits(n) + ".txt") << n;

    DragScene scene(root, {"-ext2open", fx}, "ListViewBrowser[" + std::to_string(kRows - 1) + "]");
    ASSERT_EQ(scene.Trouble(), "");
    // Press on a row in the middle of the full list, move past the drag distance, then drop.
    const int pressX = scene.ListLeft() + 60;
    const int pressY = scene.ListTop() + scene.ListHeight() / 2;
    ASSERT_LT(pressX, kTargetLeft - 40);
    ASSERT_TRUE(Pointer({"mousemove", std::to_string(pressX), std::to_string(pressY)}));
    ASSERT_TRUE(Pointer({"mousedown", "1"}));
    ASSERT_TRUE(Pointer({"mousemove", std::to_string(pressX + 40), std::to_string(pressY)}));
    const std::string dropped = scene.Drop();
    ASSERT_FALSE(dropped.empty()) << "nothing was dropped";

    // The row dragged is the row selected.
    const std::string lastDump = scene.End();
    const std::string selected = SelectedRow(lastDump);
    const size_t number = selected.find(".txt");
    ASSERT_NE(number, std::string::npos) << lastDump;
    const std::string name = c.prefix + selected.substr(number - 2, 2) + ".txt";

    const std::string formats = dropped.substr(0, dropped.find('\n'));
    EXPECT_NE(formats.find("text/uri-list"), std::string::npos) << formats;
    EXPECT_EQ(dropped.substr(dropped.find('\n') + 1), FileUri(fx + name) + "\r\n") << dropped;
}

INSTANTIATE_TEST_SUITE_P(Names, DragOut,
                         ::testing::Values(DraggedName{"a plain name", "good-"},
                                           DraggedName{"a name that is not UTF-8", "x\xff-"}),
                         testing_support::CaseName<DraggedName>);

// An archive made by its own tool of the files a.txt ("alpha") and b.txt ("beta"), or by the Kiv
// engine of a folder Tkiv holding them (the archive K.kiv is listed as one row).
struct DraggedArchive {
    const char* what;
    std::string name;
    std::vector<std::string> tool; // the archive's path and the files follow, or {} for Kiv
    // The files as the tool is given them: in the folder of their own or by their full paths
    // ("@" stands for it), so the archive stores them with that folder; or that folder itself,
    // which the archive then holds as an entry of its own.
    std::vector<std::string> files = {"a.txt", "b.txt"};
    // Folders and files sorted together by name, so that a file's row comes first.
    bool foldersAmongFiles = false;
};

void PrintTo(const DraggedArchive& c, std::ostream* out) {
    *out << c.what;
}

class DragOutOfArchive : public ::testing::TestWithParam<DraggedArchive> {};

// The list's first row lies below its header, whose height is the style's: the press goes down
// from the list's top edge until a press and a move start a drag (the program makes its drag
// folder then). False when none did; the button is down on the row when true.
bool PressFirstRow(const DragScene& scene, const std::string& workFolder) {
    const auto dragFolderMade = [&workFolder] {
        std::error_code error;
        for (const auto& item : fs::directory_iterator(workFolder, error))
            if (item.path().filename().string().rfind(".qdtmp", 0) == 0) return true;
        return false;
    };
    const int x = scene.ListLeft() + 60;
    for (int y = scene.ListTop() + 4; y < scene.ListTop() + 120; y += 6) {
        if (!Pointer({"mousemove", std::to_string(x), std::to_string(y)}) ||
            !Pointer({"mousedown", "1"}) ||
            !Pointer({"mousemove", std::to_string(x + 40), std::to_string(y)}))
            return false;
        if (WaitUntil(dragFolderMade, std::chrono::seconds(5))) return true;
        Pointer({"mouseup", "1"});
    }
    return false;
}

// The first row of an open archive dragged out is delivered as that entry alone, extracted and
// at the level of the place it is dropped on: one file of the two for zpaq (whose list holds
// more than one row; stored by rooted names, or in a folder the archive holds too, whose own row
// comes after the files) and a cabinet, the folder the Kiv archive holds with its files right in
// it.
TEST_P(DragOutOfArchive, TheDraggedEntryArrivesAsItself) {
    if (!testing_support::XServer::Installed())
        GTEST_SKIP() << "Xvfb is not installed: no X server";
    const DraggedArchive& c = GetParam();
    app_test::ScratchUser user;
    const std::string root = user.root().path();
    const std::string src = root + "src/";
    fs::create_directories(src + "Tkiv");
    fs::create_directories(src + "0dir");
    for (const std::string& folder : {src, src + "Tkiv/", src + "0dir/"}) {
        std::ofstream(folder + "a.txt") << "alpha";
        std::ofstream(folder + "b.txt") << "beta";
    }
    const std::string archive = root + c.name;
    std::vector<std::string> make = c.tool;
    if (make.empty())
        make = {app_test::BuildProgramFolder() + "kiv",
                "KIV",
                root + "K",
                "0",
                "KCOMPRESS2",
                "CRC32",
                "SHA256",
                "RIPEMD160",
                "BATCH",
                "FROMCL",
                src + "Tkiv"};
    else
        make.push_back(archive);
    for (const std::string& file : c.files)
        if (!c.tool.empty()) make.push_back(app_test::Replaced(file, "@", src));
    const platform::ProcessOutcome made = platform::RunAndCapture(make, {}, src);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ASSERT_TRUE(fs::is_regular_file(archive));

    if (c.foldersAmongFiles) {
        app_test::FirstRun(user);
        const std::string conf = app_test::ReadText(user.ConfFile());
        std::ofstream(user.ConfFile(), std::ios::binary | std::ios::trunc)
            << app_test::WithConfValue(conf, "[sort dirs before files]", "0");
    }

    DragScene scene(root, {"-ext2open", archive}, "ListViewBrowser[0]");
    ASSERT_EQ(scene.Trouble(), "");
    ASSERT_TRUE(PressFirstRow(scene, user.WorkFolder())) << "no drag started from the first row";
    const std::string dropped = scene.Drop();
    const std::vector<std::string> uris =
        app_test::Split(dropped.substr(dropped.find('\n') + 1), '\n');
    // What the drop brings lies in the program's drag folder while the program runs.
    const std::string path =
        uris.size() == 1 ? PathOfUri(uris[0].substr(0, uris[0].find('\r'))) : std::string();
    const std::map<std::string, std::string> delivered =
        path.empty() ? std::map<std::string, std::string>()
                     : testing_support::TreeSnapshot(fs::path(path).parent_path().string());
    const std::string lastDump = scene.End();
    ASSERT_FALSE(dropped.empty()) << "nothing was dropped";
    ASSERT_EQ(uris.size(), 1u) << dropped;
    const std::string item = fs::path(path).filename().string();

    std::map<std::string, std::string> expected;
    if (c.tool.empty()) {
        expected = {{"Tkiv", "folder"}, {"Tkiv/a.txt", "file:alpha"}, {"Tkiv/b.txt", "file:beta"}};
    } else {
        // The row dragged is the row selected.
        const std::string row = SelectedRow(lastDump);
        const std::string name = row.substr(row.find('\t') + 1, 5);
        ASSERT_TRUE(name == "a.txt" || name == "b.txt") << row;
        expected = {{name, name == "a.txt" ? "file:alpha" : "file:beta"}};
    }
    // What the drop brings: the dragged entry, nothing beside it.
    EXPECT_EQ(delivered, expected) << path;
    EXPECT_EQ(item, expected.begin()->first);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DragOutOfArchive,
    ::testing::Values(
        DraggedArchive{"zpaq", "t.zpaq", {"zpaq", "a"}},
        DraggedArchive{
            "zpaq of rooted names", "r.zpaq", {"zpaq", "a"}, {"@Tkiv/a.txt", "@Tkiv/b.txt"}},
        DraggedArchive{"zpaq holding its folder", "d.zpaq", {"zpaq", "a"}, {"0dir"}, true},
        DraggedArchive{"cabinet", "t.cab", {"gcab", "-c"}}, DraggedArchive{"Kiv", "K.kiv", {}}),
    testing_support::CaseName<DraggedArchive>);

} // namespace

} // namespace drag_out_program_tests
