/*
 * Runs the built configure-tessaro tool as a child process and checks the menu entries, scripts
 * and MIME cache it writes into a home folder and later removes. Apart from the quoting test, the
 * tests work in a ScratchHome: they put a fake program in a folder beside the home, run the tool
 * with /DIR=, then look at the files or read keys back through KeyValue and ExecArguments. The
 * fake program records its arguments in a file next to itself, which shows what an installed
 * script really passes on. The program folder has to exist before an install, and the install has
 * to come before the /REMOVE that is measured.
 */
#include "integration/DesktopIntegration.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace desktop_integration_tests {

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {

// The path comes from the build folder macro, so the tests run the tool that was just built and
// not an installed copy.
const std::string kTool = std::string(TESSARO_BUILD_DIR) + "/res/bin/configure-tessaro";

// Reads an Exec value back as a launcher does: the string-value escapes first, then the quoted
// arguments with their backslash escapes and "%%".
std::vector<std::string> ExecArguments(const std::string& value) {
    // Two passes are needed because the value is escaped twice. For "/a b/\\$x" in quotes, the
    // first pass turns the two backslashes into one, and the second turns the remaining backslash
    // and dollar into a plain dollar, giving /a b/$x.
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape, so the length test sends it to the
        // other branch, which keeps it as it is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            unescaped += value[i];
        }
    }
    std::vector<std::string> words;
    std::string word;
    // any records that a word has begun even if it holds no characters: a bare pair of quotes
    // gives an empty argument, while several spaces in a row give none.
    bool quoted = false, any = false;
    for (size_t i = 0; i < unescaped.size(); ++i) {
        char c = unescaped[i];
        // Only inside quotes does a backslash escape the next character here; outside them it is
        // copied like other characters.
        if (quoted && c == '\\' && i + 1 < unescaped.size()) {
            word += unescaped[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            // Two percent signs become one, so "100%%" reads as "100%". A single one falls through
            // to the last branch, and a field code such as %f comes back unchanged.
            word += '%';
            ++i;
        } else if (c == ' ' && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    // The last word has no space after it to push it, so it is added here.
    if (any) words.push_back(word);
    return words;
}

// Gives the value of the first line that starts with the key, or an empty string when the file
// gives no text or lacks the key; a caller cannot tell these from an empty value. The newline in
// the search keeps "Name" from matching inside "GenericName=", and also means that a key on the
// file's first line is not found.
std::string KeyValue(const std::string& file, const std::string& key) {
    std::string text = platform::ReadRegularFile(file).value_or("");
    size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    // The match begins at the newline, so the step passes the newline, the key and the equals
    // sign: 6 characters for "Exec".
    at += key.size() + 2;
    // On a last line without a newline, find returns npos; the length is then larger than what is
    // left, and substr stops at the end of the text.
    return text.substr(at, text.find('\n', at) - at);
}

// A scratch home with a program folder; configure-tessaro runs with that home.
struct ScratchHome {
    // Members are initialised in the order they are declared, and each path below is built from an
    // earlier one, so root has to stay first and home has to stay before the two folders made from
    // it.
    TempFolder root;
    std::string home = root.path() + "home/";
    // Where the tool puts its files when XDG_DATA_HOME is empty, which is what Run passes unless
    // told otherwise.
    std::string dataFolder = home + ".local/share/";
    std::string configHome = home + ".config/";

    // Only the home itself is made. The data folder is left out, so an install has to create it.
    ScratchHome() { fs::create_directories(home); }

    // A fake program that writes its arguments, one a line, to the file named by its folder.
    std::string MakeProgramFolder(const std::string& name) {
        // The returned path ends with a slash because callers append "tessaro" straight to it.
        std::string folder = root.path() + name + "/";
        fs::create_directories(folder);
        // $0 is the path the script was called by, so running folder/tessaro writes
        // folder/tessaro.args. The ">" replaces the file, which therefore describes the latest
        // call only, and printf copies an argument such as "-n" that some echo commands would
        // swallow.
        std::string program =
            root.Write(name + "/tessaro", "#!/bin/sh\nfor a in \"$@\"; do "
                                          "printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
        ::chmod(program.c_str(), 0755);
        return folder;
    }

    // Runs the tool to its end and returns its exit code and output. All three variables are
    // passed on each run, with XDG_DATA_HOME empty by default, so that the folders of the user who
    // runs the tests do not decide where files go.
    platform::ProcessOutcome Run(const std::vector<std::string>& arguments,
                                 const std::string& dataHome = "") {
        platform::ChildProcess process;
        process.executable = kTool;
        process.parameters = arguments;
        process.extraEnvironment = {
            {"HOME", home}, {"XDG_DATA_HOME", dataHome}, {"XDG_CONFIG_HOME", configHome}};
        platform::ProcessOutcome outcome;
        // There is an exit code to wait for only if the process started; otherwise the outcome
        // keeps its default values.
        if (process.Start()) outcome.exitCode = process.WaitForExit(&outcome.output);
        return outcome;
    }

    // Directory iteration has no fixed order, so the list is sorted to be the same on each run.
    // The paths keep the given folder as their prefix, and a folder that does not exist makes the
    // iterator throw.
    std::vector<std::string> FilesBelow(const std::string& folder) const {
        std::vector<std::string> files;
        for (const auto& item : fs::recursive_directory_iterator(folder))
            if (!item.is_directory()) files.push_back(item.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

} // namespace

// Sends paths with a space, dollar, backtick, backslash, percent sign and both kinds of quotes
// through DesktopExecArgument and expects ExecArguments to return them. Since two matching
// mistakes could cancel out in such a round trip, the literals at the end pin the exact text.
TEST(DesktopIntegration, ExecArgumentsSurviveTheDesktopEntryQuoting) {
    const std::vector<std::string> paths = {
        "/opt/tessaro/tessaro",   "/home/u/my apps/tessaro", "/x/$HOME/tessaro", "/x/a`b`/tessaro",
        "/x/back\\slash/tessaro", "/x/100%/tessaro",         "/x/\"q\"/tessaro", "/x/it's/tessaro"};
    for (const std::string& path : paths) {
        // The field code after the path shows that the quoted argument ends where it should: it
        // has to come back as a second word of its own.
        const std::string value = integration::DesktopExecArgument(path) + " %f";
        EXPECT_EQ(ExecArguments(value), (std::vector<std::string>{path, "%f"})) << value;
    }
    // Without the C++ escapes the expected text has two backslashes before the dollar: one
    // protects the dollar inside the quotes, and the string-value layer doubles it.
    EXPECT_EQ(integration::DesktopExecArgument("/a b/$x"), "\"/a b/\\\\$x\"");
    // A single quote cannot stand inside shell single quotes, so the string is closed, an escaped
    // quote is added, and a new string is opened.
    EXPECT_EQ(integration::ShellSingleQuoted("it's"), "'it'\\''s'");
}

// The folder name holds spaces, a variable and backticks, so a layer that forgets to quote it
// would split or expand the path and the fake program would not be reached.
TEST(DesktopIntegration, InstallsValidFilesThatRunTheProgram) {
    ScratchHome scratch;
    const std::string folder = scratch.MakeProgramFolder("my apps $HOME `x`");
    const std::string program = folder + "tessaro";
    auto outcome = scratch.Run({"/DIR=" + folder});
    // An ASSERT, because the checks below read files that only a successful install leaves.
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;

    const std::string desktop = scratch.dataFolder + "applications/tessaro.desktop";
    auto validation = platform::RunAndCapture({"desktop-file-validate", desktop});
    EXPECT_EQ(validation.exitCode, 0) << validation.output;
    // The validator can print warnings and still exit with 0, so its output has to be empty as
    // well.
    EXPECT_EQ(validation.output, "");
    EXPECT_EQ(ExecArguments(KeyValue(desktop, "Exec")), (std::vector<std::string>{program, "%f"}));
    // Each type is searched together with its semicolon, so "application/zip" is not satisfied by
    // a longer type that merely starts the same way.
    const std::string mimeTypes = KeyValue(desktop, "MimeType");
    for (const char* type : {"application/x-7z-compressed", "application/zip", "application/x-tar",
                             "application/gzip", "application/x-xz", "application/zstd"})
        EXPECT_NE(mimeTypes.find(std::string(type) + ";"), std::string::npos) << type;

    // One line per file; nothing lands in the home outside the data folder.
    const auto files = integration::IntegrationPaths();
    for (const std::string& relative : files)
        EXPECT_NE(outcome.output.find("written: " + scratch.dataFolder + relative),
                  std::string::npos)
            << relative;
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    for (const std::string& file : scratch.FilesBelow(scratch.home))
        EXPECT_EQ(file.rfind(scratch.dataFolder, 0), 0u) << file;

    // The service menus are executable, as Plasma 6 asks.
    struct stat info {};
    ASSERT_EQ(
        ::stat((scratch.dataFolder + "kio/servicemenus/tessaro-extract.desktop").c_str(), &info),
        0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
    // The add entry uses %F, the field code for a list of files, so a whole selection goes into
    // one command; the main entry above takes a single file with %f.
    EXPECT_EQ(ExecArguments(
                  KeyValue(scratch.dataFolder + "kio/servicemenus/tessaro-add.desktop", "Exec")),
              (std::vector<std::string>{program, "-add2archive", "%F"}));

    // The Nautilus script and the Nemo helper hand every selected file to the program unchanged.
    const std::vector<std::string> selection = {"/data/a b.zip", "/data/-odd $name.7z"};
    // The two names hold a space, a leading dash and a dollar. The record must show three lines,
    // the switch and two files; a name split at its space would add a line, and an expanded $name
    // would vanish from it.
    std::vector<std::string> call = {"/bin/sh",
                                     scratch.dataFolder + "nautilus/scripts/Tessaro/Extract here"};
    call.insert(call.end(), selection.begin(), selection.end());
    ASSERT_EQ(platform::RunAndCapture(call).exitCode, 0);
    EXPECT_EQ(platform::ReadRegularFile(program + ".args"),
              "-ext2here_\n/data/a b.zip\n/data/-odd $name.7z\n");
    // Unlike the Nautilus script, which carries its switch inside, this helper receives the switch
    // as its first argument and passes it on.
    ASSERT_EQ(
        platform::RunAndCapture({"/bin/sh", scratch.dataFolder + "nemo/actions/tessaro-run.sh",
                                 "-ext2test", "/data/x.zip"})
            .exitCode,
        0);
    EXPECT_EQ(platform::ReadRegularFile(program + ".args"), "-ext2test\n/data/x.zip\n");

    // A second run refreshes the same files.
    EXPECT_EQ(scratch.Run({"/DIR=" + folder}).exitCode, 0);
    // An exact count, so that a refresh which left numbered or renamed copies would fail. The
    // cache is not among the integration paths and is counted only if it exists.
    EXPECT_EQ(scratch.FilesBelow(scratch.home).size(),
              files.size() +
                  (fs::exists(scratch.dataFolder + "applications/mimeinfo.cache") ? 1 : 0));
}

TEST(DesktopIntegration, RemoveTakesOnlyItsOwnFiles) {
    ScratchHome scratch;
    const std::string folder = scratch.MakeProgramFolder("bin");
    ASSERT_EQ(scratch.Run({"/DIR=" + folder}).exitCode, 0);
    const std::string foreign = scratch.dataFolder + "applications/other.desktop";
    // The stream is a temporary, destroyed at the end of the statement, so the file is complete
    // and closed before the tool runs.
    std::ofstream(foreign) << "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n";

    // A removal takes no program folder; giving /DIR= and /REMOVE together is refused, as
    // BadArgumentsWriteNothing checks.
    auto outcome = scratch.Run({"/REMOVE"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    for (const std::string& relative : integration::IntegrationPaths())
        EXPECT_FALSE(fs::exists(scratch.dataFolder + relative)) << relative;
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_FALSE(fs::exists(scratch.dataFolder + "nautilus/scripts/Tessaro"));
    // Nothing left to remove is no failure.
    EXPECT_EQ(scratch.Run({"/REMOVE"}).exitCode, 0);
}

// update-desktop-database leaves a cache of the folder's MIME types: the removal takes the one
// the install made, and keeps one that was there before it or that other programs' entries need.
TEST(DesktopIntegration, RemoveTakesTheMimeCacheItsInstallMade) {
    // The folder is created here because one case calls this before the install has made it; where
    // it exists already, create_directories does nothing.
    const auto otherDesktopFile = [](const ScratchHome& scratch, const std::string& mimeType) {
        const std::string applications = scratch.dataFolder + "applications/";
        fs::create_directories(applications);
        std::ofstream(applications + "other.desktop")
            << "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=" << mimeType
            << ";\n";
    };
    const auto refresh = [](const ScratchHome& scratch) {
        return platform::RunAndCapture(
                   {"update-desktop-database", "-q", scratch.dataFolder + "applications"})
            .exitCode;
    };
    struct Case {
        const char* what;
        bool cacheBefore; // another program's entry and its cache before the install
        bool entryAfter;  // another program's entry added after the install
        bool cacheKept;
    };
    // In the second case the cache first lists only the other entry, the install adds
    // tessaro.desktop to it, and the removal has to bring it back to the other entry alone.
    const Case cases[] = {
        {"a cache the install made", false, false, false},
        {"a cache that was there before", true, false, true},
        {"a cache the install made that another entry needs now", false, true, true},
    };
    for (const Case& c : cases) {
        // A new home for each case, so that a cache left by one is not taken by the next for one
        // that was there before its install.
        ScratchHome scratch;
        const std::string cache = scratch.dataFolder + "applications/mimeinfo.cache";
        if (c.cacheBefore) {
            otherDesktopFile(scratch, "text/x-other");
            ASSERT_EQ(refresh(scratch), 0) << c.what;
        }
        ASSERT_EQ(scratch.Run({"/DIR=" + scratch.MakeProgramFolder("bin")}).exitCode, 0) << c.what;
        // Checks that the install really produced a cache naming its entry. Without this, the
        // first case would pass on a system where no cache is ever made.
        ASSERT_NE(platform::ReadRegularFile(cache).value_or("").find("tessaro.desktop"),
                  std::string::npos)
            << c.what;
        // The cache is deliberately not refreshed here and so does not know text/x-other yet.
        // Finding that type in it at the end shows that the removal rebuilt the cache.
        if (c.entryAfter) otherDesktopFile(scratch, "text/x-other");

        const auto outcome = scratch.Run({"/REMOVE"});
        EXPECT_EQ(outcome.exitCode, 0) << c.what << outcome.output;
        EXPECT_EQ(fs::exists(cache), c.cacheKept) << c.what;
        // The tool's report has to agree with the disk: the "removed:" line appears exactly when
        // the cache is gone.
        EXPECT_EQ(outcome.output.find("removed: " + cache) != std::string::npos, !c.cacheKept)
            << c.what << outcome.output;
        if (c.cacheKept) {
            const std::string kept = platform::ReadRegularFile(cache).value_or("");
            EXPECT_EQ(kept.find("tessaro.desktop"), std::string::npos) << c.what << kept;
            EXPECT_NE(kept.find("text/x-other=other.desktop;"), std::string::npos) << c.what;
        }
    }
}

namespace {

// Every folder and file below folder, relative to it, folders ending with "/".
std::set<std::string> ItemsBelow(const std::string& folder) {
    std::set<std::string> items;
    // The iterator would throw on a folder that does not exist; an empty set says the same without
    // failing the test.
    if (!fs::exists(folder)) return items;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        // Works only if folder ends with a slash, as ScratchHome's home does; otherwise the
        // relative paths would begin with one.
        std::string relative = item.path().string().substr(folder.size());
        // is_directory follows links, so the second test keeps a link to a folder from being
        // listed as a folder.
        if (item.is_directory() && !item.is_symlink()) relative += "/";
        items.insert(relative);
    }
    return items;
}

} // namespace

// What the removal leaves is what was there before the first install, whatever the installs
// made on the way: the folders they made go once nothing else lies in them.
TEST(DesktopIntegration, RemoveTakesTheFoldersItsInstallsMade) {
    struct Case {
        const char* what;
        std::vector<std::string> before; // below the home: folders end with "/"
        int installs;
        std::vector<std::string> addedAfter; // a file of another program, after the installs
    };
    // In the third case kio/ exists beforehand but kio/servicemenus/ does not: the removal has to
    // take the inner folder and leave the outer one, although it is then empty.
    const Case cases[] = {
        {"a home without a data folder", {}, 1, {}},
        {"installed twice", {}, 2, {}},
        {"a data folder with folders of its own",
         {".local/share/kio/", ".local/share/nemo/actions/", ".local/share/icons/"},
         1,
         {}},
        {"another program's file in a folder the install made",
         {},
         1,
         {".local/share/nemo/actions/other.nemo_action"}},
    };
    for (const Case& c : cases) {
        ScratchHome scratch;
        for (const std::string& item : c.before) {
            if (item.back() == '/')
                fs::create_directories(scratch.home + item);
            else
                scratch.root.Write("home/" + item, "other\n");
        }
        // Taken before the first install, as this is the state the removal has to restore. The
        // program folder lies beside the home and so does not appear in it.
        const std::set<std::string> before = ItemsBelow(scratch.home);
        const std::string folder = scratch.MakeProgramFolder("bin");
        // The second install finds the folders of the first already there and must not count them
        // as the user's own.
        for (int install = 0; install < c.installs; ++install)
            ASSERT_EQ(scratch.Run({"/DIR=" + folder}).exitCode, 0) << c.what;
        std::set<std::string> expected = before;
        for (const std::string& item : c.addedAfter) {
            scratch.root.Write("home/" + item, "other\n");
            // A file that stays keeps its parent folders too. For the nemo action this adds
            // ".local/", ".local/share/", ".local/share/nemo/" and ".local/share/nemo/actions/".
            for (size_t slash = item.find('/'); slash != std::string::npos;
                 slash = item.find('/', slash + 1))
                expected.insert(item.substr(0, slash + 1));
            expected.insert(item);
        }

        const auto outcome = scratch.Run({"/REMOVE"});
        EXPECT_EQ(outcome.exitCode, 0) << c.what << outcome.output;
        EXPECT_EQ(ItemsBelow(scratch.home), expected) << c.what << "\n" << outcome.output;
    }
}

TEST(DesktopIntegration, BadArgumentsWriteNothing) {
    ScratchHome scratch;
    fs::create_directories(scratch.root.path() + "empty");
    // Written without the chmod that MakeProgramFolder does, so this folder holds a tessaro that
    // is not a program to run.
    const std::string notExecutable = scratch.root.Write("plain/tessaro", "x");
    const std::vector<std::vector<std::string>> calls = {
        {},
        {"/DIR=" + scratch.root.path() + "empty/"},
        {"/DIR=" + scratch.root.path() + "plain/"},
        {"/DIR=relative/folder/"},
        {"/DIR=" + scratch.root.path() + "empty/", "/REMOVE"},
        {"--help"},
    };
    for (const auto& call : calls)
        EXPECT_EQ(scratch.Run(call).exitCode, 7) << (call.empty() ? "" : call.front());
    // The calls share one home that started empty, so a single look at the end covers them all.
    EXPECT_TRUE(fs::is_empty(scratch.home));
}

TEST(DesktopIntegration, DataFolderRulesAndLinks) {
    ScratchHome scratch;
    const std::string folder = scratch.MakeProgramFolder("bin");
    // A relative XDG_DATA_HOME is ignored; an absolute one is used.
    ASSERT_EQ(scratch.Run({"/DIR=" + folder}, "relative/data").exitCode, 0);
    EXPECT_TRUE(fs::exists(scratch.dataFolder + "applications/tessaro.desktop"));
    const std::string other = scratch.root.path() + "data/";
    ASSERT_EQ(scratch.Run({"/DIR=" + folder}, other).exitCode, 0);
    EXPECT_TRUE(fs::exists(other + "applications/tessaro.desktop"));

    // A folder below the data folder that is a link is never written through.
    const std::string elsewhere = scratch.root.path() + "elsewhere/";
    fs::create_directories(elsewhere);
    const std::string linked = scratch.root.path() + "linked/";
    fs::create_directories(linked);
    // The link takes the place of the applications folder, so following it would put the desktop
    // entry into elsewhere.
    fs::create_directory_symlink(elsewhere, linked + "applications");
    auto outcome = scratch.Run({"/DIR=" + folder}, linked);
    // Here 2 stands for an install done in part: the linked folder is left out, but the Nemo
    // helper is still written. Bad arguments give 7 and write nothing.
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(fs::exists(linked + "nemo/actions/tessaro-run.sh"));
}

namespace {

// The shipped English language file with every text N of the main group written "T<N>", as
// "numbers.txt" of the program folder's "lang" folder.
void WriteNumberedLanguage(const std::string& programFolder) {
    const std::string shipped = std::string(TESSARO_BUILD_DIR) + "/res/share/lang/default.txt";
    std::ifstream in(shipped, std::ios::binary);
    std::ostringstream out;
    bool inMainGroup = false;
    for (std::string line; std::getline(in, line);) {
        // The flag limits the rewriting to the lines between the two markers; numbered lines of
        // other groups are copied as they are.
        if (line == "=== Tessaro text group ===") inMainGroup = true;
        if (line == "=== end Tessaro text group ===") inMainGroup = false;
        const size_t colon = line.find(": ");
        // True when only digits stand before the first ": ". For a line starting "77: " the colon
        // and the first non-digit are both at 2, and the line becomes "77: T77". A line that
        // starts with the colon has 0 for both and is ruled out by colon > 0.
        if (inMainGroup && colon != std::string::npos && colon > 0 &&
            line.find_first_not_of("0123456789") == colon)
            line = line.substr(0, colon + 2) + "T" + line.substr(0, colon);
        out << line << "\n";
    }
    fs::create_directories(programFolder + "res/share/lang");
    std::ofstream(programFolder + "res/share/lang/numbers.txt", std::ios::binary) << out.str();
}

// Replaces the configuration file, with the language section between two others so that the tool
// has to find it by its heading. The choice takes effect at the next run of the tool.
void ChooseLanguage(const std::string& configHome, const std::string& name) {
    fs::create_directories(configHome + "tessaro");
    std::ofstream(configHome + "tessaro/conf.txt", std::ios::binary) << "[other]\nx\n[language]\n"
                                                                     << name << "\n[after]\ny\n";
}

} // namespace

TEST(DesktopIntegration, CaptionsFollowTheChosenLanguage) {
    ScratchHome scratch;
    const std::string folder = scratch.MakeProgramFolder("bin");
    WriteNumberedLanguage(folder);
    ChooseLanguage(scratch.configHome, "numbers.txt");
    ASSERT_EQ(scratch.Run({"/DIR=" + folder}).exitCode, 0);

    const std::string extractMenu = scratch.dataFolder + "kio/servicemenus/tessaro-extract.desktop";
    const std::string menu = platform::ReadRegularFile(extractMenu).value_or("");
    // The newline ends the caption, so "Name=T77" cannot be satisfied by a longer number such as
    // T776.
    for (const char* caption : {"Name=T946\n", "Name=T77\n", "Name=T76\n", "Name=T1224\n"})
        EXPECT_NE(menu.find(caption), std::string::npos) << caption;
    EXPECT_EQ(KeyValue(scratch.dataFolder + "kio/servicemenus/tessaro-add.desktop", "Name"),
              "T797");
    EXPECT_EQ(KeyValue(scratch.dataFolder + "nemo/actions/tessaro-ext2test.nemo_action", "Name"),
              "T1224 (Tessaro)");
    const std::string scripts = scratch.dataFolder + "nautilus/scripts/Tessaro/";
    // The caption is the script's file name, so a change of language renames the files, and an
    // install has to clear away the names of the language before.
    EXPECT_TRUE(fs::exists(scripts + "T946"));
    EXPECT_FALSE(fs::exists(scripts + "Extract here"));
    // The renamed script still runs its switch.
    ASSERT_EQ(platform::RunAndCapture({"/bin/sh", scripts + "T797", "/data/a"}).exitCode, 0);
    EXPECT_EQ(platform::ReadRegularFile(folder + "tessaro.args"), "-add2archive\n/data/a\n");

    // Back to a language the program folder does not hold: English, and no script of the other
    // language is left.
    ChooseLanguage(scratch.configHome, "gone.txt");
    ASSERT_EQ(scratch.Run({"/DIR=" + folder}).exitCode, 0);
    EXPECT_EQ(KeyValue(scratch.dataFolder + "kio/servicemenus/tessaro-add.desktop", "Name"),
              "Add to archive");
    EXPECT_TRUE(fs::exists(scripts + "Extract here"));
    EXPECT_FALSE(fs::exists(scripts + "T946"));
    // Only one old name is checked above; the exact count shows that the other translated scripts
    // are gone too.
    size_t count = 0;
    for (const auto& item : fs::directory_iterator(scripts)) {
        (void)item;
        ++count;
    }
    EXPECT_EQ(count, 5u);

    // The removal takes the scripts of every language.
    ChooseLanguage(scratch.configHome, "numbers.txt");
    // Installs once more so that the scripts bear their translated names when the removal runs.
    ASSERT_EQ(scratch.Run({"/DIR=" + folder}).exitCode, 0);
    ASSERT_EQ(scratch.Run({"/REMOVE"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(scratch.dataFolder + "nautilus/scripts/Tessaro"));
}

} // namespace desktop_integration_tests
