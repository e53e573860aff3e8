// A compressed TAR opened in the browser is listed from a copy of its TAR in the program's work
// folder. What the user changes there (an entry deleted, renamed or added, an edited entry taken
// back) lands in the archive the user opened, read back with tar itself, as it lands in a plain
// TAR; a kind of stream whose program is missing is refused with words before anything changes; a
// change that cannot be written says so and leaves the archive as it was. Every window names the
// user's archive, never the copy or the work folder. Checked on the started program.
#include "ProgramRunSupport.h"
#include "platform/ArchiveWriterLock.h"
#include "support/CaseNames.h"
#include "support/SmallTmpfs.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace compressed_tar_changes_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::Replaced;

// An archive made by tar, compressed through filter ("" for a plain TAR); tar reads it back the
// same way.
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
    {"zstd", "t.tar.zst", "zstd"},
    {"bzip2 short", "t.tb2", "bzip2"},
};

// One change made inside the open archive. The steps begin once its items are listed and end
// once the change is shown; {dump} is the dump file, {new} the file added, {marker} the file the
// editor leaves once it saved.
struct Change {
    const char* what;
    const char* steps;
    std::set<std::string> entries; // what the archive holds afterwards
    const char* aText;             // a.txt's content afterwards ("" when it is gone)
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.what;
}

const Change kChanges[] = {
    {"delete",
     "click ListViewBrowser[1]; click pmdelfromarchive; waitfor FormDlg/byes; click FormDlg/byes; "
     "waitfor ListViewBrowser[1]=b.txt",
     {"b.txt", "sub/", "sub/c.txt"},
     ""},
    {"rename",
     "click ListViewBrowser[1]; key F2; waitfor FormInput/Editinputquery; "
     "set Editinputquery=renamed.txt; click ButtonPanelInputOK; "
     "waitfor ListViewBrowser[2]=renamed.txt",
     {"renamed.txt", "b.txt", "sub/", "sub/c.txt"},
     ""},
    // The editor saves "edited\n" (7 bytes in place of 6); the answer updates the archive.
    {"edited entry",
     "click ListViewBrowser[1]; key Return; waitfor file {marker}; waitfor FormDlg/bok; "
     "click FormDlg/bok; waitfor ListViewBrowser[1]=7 B",
     {"a.txt", "b.txt", "sub/", "sub/c.txt"},
     "edited\n"},
    {"new folder",
     "click po_newfolder; waitfor FormInput/Editinputquery; set Editinputquery=made; "
     "click ButtonPanelInputOK; waitfor ListViewBrowser[0]=made",
     {"a.txt", "b.txt", "made/", "sub/", "sub/c.txt"},
     "alpha\n"},
    {"add",
     "click ButtonUn7zaAdd; file {new}; click pmAddFile; waitfor StringGridAdd[1]; "
     "click ButtonArchiveOK; waitfor ListViewBrowser[3]=new.txt",
     {"a.txt", "b.txt", "new.txt", "sub/", "sub/c.txt"},
     "alpha\n"},
};

class CompressedTarChanges : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        root = user.root().path();
        w = root + "w/";
        user.root().Write("src/a.txt", "alpha\n");
        user.root().Write("src/b.txt", "beta\n");
        user.root().Write("src/sub/c.txt", "gamma\n");
        user.root().Write("new/new.txt", "new\n");
        fs::create_directories(w);
        marker = root + "edited.flag";
        savedAt = root + "saved-at.txt";
        // The "editor" the program opens an entry with: it saves new content, notes where the
        // file lay, then says it is done.
        editor = root + "editor.sh";
        std::ofstream(editor, std::ios::binary)
            << "#!/bin/sh\nprintf 'edited\\n' > \"$1\"\nprintf '%s' \"$1\" > '" << savedAt
            << "'\ntouch '" << marker << "'\n";
        ::chmod(editor.c_str(), 0755);
    }

    // tar's own words for the archive of form: filter as tar's compression program.
    static std::vector<std::string> Tar(const std::string& filter, std::vector<std::string> words) {
        words.insert(words.begin(), "tar");
        if (!filter.empty()) words.insert(words.begin() + 1, {"-I", filter});
        return words;
    }

    std::string Make(const std::string& folder, const std::string& name,
                     const std::string& filter) {
        const auto made = platform::RunAndCapture(
            Tar(filter, {"-cf", folder + name, "a.txt", "b.txt", "sub"}), {}, root + "src");
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return folder + name;
    }

    // The entries the archive holds, as tar lists them.
    static std::set<std::string> Entries(const std::string& archive, const std::string& filter) {
        const auto listed = platform::RunAndCapture(Tar(filter, {"-tf", archive}));
        EXPECT_EQ(listed.exitCode, 0) << listed.output;
        std::set<std::string> entries;
        for (const std::string& line : app_test::Split(listed.output, '\n'))
            if (!line.empty()) entries.insert(line);
        return entries;
    }

    static std::string Content(const std::string& archive, const std::string& filter,
                               const std::string& entry) {
        const auto read = platform::RunAndCapture(Tar(filter, {"-xOf", archive, entry}));
        return read.exitCode == 0 ? read.output : "";
    }

    app_test::ProgramEnd Run(const std::string& archive, const std::string& steps,
                             const std::string& program = {}) {
        return app_test::RunToEnd({.arguments = {"-ext2open", archive},
                                   .folder = root,
                                   .steps = Replaced(Replaced(Replaced(steps, "{dump}", dump),
                                                              "{new}", root + "new/new.txt"),
                                                     "{marker}", marker),
                                   .environment = {{"TESSARO_OPENER", editor}},
                                   .limitSeconds = 120,
                                   .program = program});
    }

    // What the program wrote names no folder of the program's own (the work folder lies below
    // the scratch user's home, runtime or cache folders; the archives below w/).
    void ExpectNoWorkFolder(const std::string& text) {
        for (const char* own : {"home/", "run/", "cache/", "state/"})
            EXPECT_EQ(text.find(root + own), std::string::npos) << text;
    }

    // The names in folder, the archive's writer lock beside it left out.
    static std::set<std::string> Names(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (!platform::IsWriterLockName(entry.path().filename().string()))
                names.insert(entry.path().filename().string());
        return names;
    }

    // The text (or the tooltip) of a control in the dump.
    std::string Shown(const std::string& name, size_t field = 8) {
        const std::vector<std::string> line = app_test::DumpLine(app_test::ReadText(dump), name);
        return line.size() > field ? line[field] : "<none>";
    }

    app_test::ScratchUser user;
    std::string root, w, marker, savedAt, editor;
    std::string dump = user.root().path() + "dump.txt";
};

class EveryForm : public CompressedTarChanges,
                  public ::testing::WithParamInterface<std::tuple<Form, Change>> {};

// Each change lands in the archive the user opened, compressed as it was, as in a plain TAR;
// the window and the questions name that archive.
TEST_P(EveryForm, TheChangeLandsInTheArchiveTheUserOpened) {
    const auto& [form, change] = GetParam();
    const std::string archive = Make(w, form.name, form.filter);
    const app_test::ProgramEnd ended =
        Run(archive, "waitfor ListViewBrowser[1]=a.txt; " + std::string(change.steps) +
                         "; dump {dump}; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(Entries(archive, form.filter), change.entries);
    EXPECT_EQ(Content(archive, form.filter, "a.txt"), change.aText);
    // Nothing beside it but what the test made.
    EXPECT_EQ(Names(w), std::set<std::string>{fs::path(archive).filename().string()});
    // The title names the archive; the questions too.
    EXPECT_EQ(Shown("Formkivch").rfind(std::string(form.name) + " | ", 0), 0u)
        << Shown("Formkivch");
    if (std::string(change.what) == "edited entry") {
        EXPECT_NE(ended.errors.find("dialog: Info: " + std::string(form.name) +
                                    "\\r\\nPreviewed file has been modified"),
                  std::string::npos)
            << ended.errors;
    }
    if (std::string(change.what) == "add") {
        // The page names the archive. A TAR takes the files from the program's own writer, as
        // it takes a delete or a rename: no archiver's task window runs for it.
        EXPECT_EQ(Shown("EditNameUpdate"), archive);
    }
    ExpectNoWorkFolder(ended.errors);
}

std::string FormAndChangeName(const ::testing::TestParamInfo<std::tuple<Form, Change>>& info) {
    std::string name =
        std::string(std::get<0>(info.param).what) + "_" + std::get<1>(info.param).what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(FormsAndChanges, EveryForm,
                         ::testing::Combine(::testing::ValuesIn(kForms),
                                            ::testing::ValuesIn(kChanges)),
                         FormAndChangeName);

// compress's .Z (also as .taz) and the raw lzma stream, written by ncompress and xz: an entry
// taken out and one put in.
const Form kOlderForms[] = {
    {"compress", "t.tar.Z", "compress"},
    {"compress short", "t.taz", "compress"},
    {"lzma", "t.tar.lzma", "xz --format=lzma"},
};

INSTANTIATE_TEST_SUITE_P(OlderFormsAndChanges, EveryForm,
                         ::testing::Combine(::testing::ValuesIn(kOlderForms),
                                            ::testing::Values(kChanges[0], kChanges[4])),
                         FormAndChangeName);

// An entry clicked the moment the compressed TAR's tree shows is the entry deleted: the click
// comes at a different point of the opening each time, so the run is repeated. A lost click
// leaves the delete without its question, and the run ends at its limit.
TEST_F(CompressedTarChanges, AnEntryClickedAsTheTreeShowsIsTheOneDeleted) {
    user.root().Write("pair/a.txt", "alpha\n");
    user.root().Write("pair/b.txt", "beta\n");
    for (const Form& form : {kForms[1], kForms[2]}) {
        for (int run = 0; run < 8; ++run) {
            SCOPED_TRACE(std::string(form.name) + " run " + std::to_string(run));
            const std::string archive = w + form.name;
            const auto made = platform::RunAndCapture(
                Tar(form.filter, {"-cf", archive, "a.txt", "b.txt"}), {}, root + "pair");
            ASSERT_EQ(made.exitCode, 0) << made.output;
            const app_test::ProgramEnd ended = app_test::RunToEnd(
                {.arguments = {"-ext2open", archive},
                 .folder = root,
                 .steps = "waitfor ListViewBrowser[0]=a.txt; click ListViewBrowser[0]; "
                          "click pmdelfromarchive; waitfor FormDlg/byes; click FormDlg/byes; "
                          "waitfor ListViewBrowser[0]=b.txt; close",
                 .limitSeconds = 20});
            ASSERT_TRUE(ended.byItself) << ended.errors;
            EXPECT_EQ(ended.code, 0) << ended.errors;
            EXPECT_EQ(Entries(archive, form.filter), std::set<std::string>{"b.txt"});
            fs::remove(archive);
        }
    }
}

// A kind of stream whose program is missing from the program's tool folder (compress's .Z): each
// change is refused, in words naming the archive, before anything changes; the edited entry is
// said not to reach it.
struct Refusal {
    const char* what;
    const char* steps;
    const char* words;
    int code;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.what;
}

const Refusal kRefusals[] = {
    {"delete", "click ListViewBrowser[1]; click pmdelfromarchive",
     "This archive cannot be changed here: the program that writes its compress (.Z) stream", 2},
    {"rename", "click ListViewBrowser[1]; key F2",
     "This archive cannot be changed here: the program that writes its compress (.Z) stream", 2},
    {"add", "click ButtonUn7zaAdd",
     "This archive cannot be changed here: the program that writes its compress (.Z) stream", 2},
    {"edited entry", "click ListViewBrowser[1]; key Return; waitfor file {marker}",
     "this archive cannot take a changed file back", 0},
};

class UnwritableKind : public CompressedTarChanges,
                       public ::testing::WithParamInterface<Refusal> {};

TEST_P(UnwritableKind, IsRefusedWithWordsBeforeAnythingChanges) {
    const Refusal& refusal = GetParam();
    const std::string archive = Make(w, "t.tar.Z", "compress");
    const std::string before = testing_support::ReadWholeFile(archive);
    // A program folder whose tools are 7-Zip and zstd alone.
    const std::string program = app_test::CopyProgramFolder(user.root()) + "tessaro";
    const app_test::ProgramEnd ended =
        Run(archive,
            "waitfor ListViewBrowser[1]=a.txt; " + std::string(refusal.steps) +
                "; waitfor FormDlg/bok; click FormDlg/bok; "
                "waitfor Formkivch=t.tar.Z | ; dump {dump}; close",
            program);
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, refusal.code) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_NE(ended.errors.find(refusal.words), std::string::npos) << ended.errors;
    EXPECT_NE(ended.errors.find(archive), std::string::npos) << ended.errors;
    // Nothing was asked before the refusal, nothing changed, the browser stays in the archive.
    EXPECT_EQ(ended.errors.find("Do you want to delete"), std::string::npos) << ended.errors;
    EXPECT_EQ(testing_support::ReadWholeFile(archive), before);
    EXPECT_EQ(Names(w), std::set<std::string>{fs::path(archive).filename().string()});
    EXPECT_EQ(Shown("Formkivch").rfind("t.tar.Z | ", 0), 0u) << Shown("Formkivch");
}

INSTANTIATE_TEST_SUITE_P(Changes, UnwritableKind, ::testing::ValuesIn(kRefusals),
                         testing_support::CaseName<Refusal>);

// The compressed archive cannot be written where it lies (its disk is full): the change does not
// stand anywhere, the words say so where the user looks (a message, or the task window's end in
// place of "Done") and name the archive, the run fails, and the list shows again what the archive
// holds.
struct Unwritten {
    const char* what;
    const char* steps;
    const char* told; // the dump line that holds the words; empty: a message said them
    const char* said; // how the road says what did not happen, before the full disk
};

void PrintTo(const Unwritten& unwritten, std::ostream* out) {
    *out << unwritten.what;
}

class FullDisk : public CompressedTarChanges, public ::testing::WithParamInterface<Unwritten> {};

TEST_P(FullDisk, AChangeThatCannotBeWrittenIsSaidAndUndone) {
    const Unwritten& unwritten = GetParam();
    testing_support::SmallTmpfs disk("1m");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    const std::string archive = Make(disk.path(), "t.tar.gz", "gzip");
    const std::string before = testing_support::ReadWholeFile(archive);
    disk.FillLeaving(0);
    const app_test::ProgramEnd ended =
        Run(archive, "waitfor ListViewBrowser[1]=a.txt; " + std::string(unwritten.steps) +
                         "; waitfor ListViewBrowser[1]=a.txt; dump {dump}; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    const std::string words =
        archive + "\\r\\n\\r\\n" + unwritten.said + ": the disk of " + disk.path() + " is full";
    if (*unwritten.told == '\0') {
        EXPECT_NE(ended.errors.find("dialog: Error: " + words), std::string::npos) << ended.errors;
    } else {
        EXPECT_EQ(Shown("FormGwrap").rfind("Error: ", 0), 0u) << Shown("FormGwrap");
        EXPECT_NE(Shown(unwritten.told).find(words), std::string::npos) << Shown(unwritten.told);
    }
    EXPECT_EQ(testing_support::ReadWholeFile(archive), before);
    const std::string shown = app_test::ReadText(dump);
    EXPECT_NE(shown.find("\nListViewBrowser[2]\tb.txt\t"), std::string::npos);
    EXPECT_EQ(shown.find("\nListViewBrowser[3]\t"), std::string::npos);
    // No temporary of the run is left beside the archive.
    EXPECT_EQ(Names(disk.path()), (std::set<std::string>{".filler", "t.tar.gz"}));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FullDisk,
    ::testing::Values(Unwritten{"delete",
                                "click ListViewBrowser[1]; click pmdelfromarchive; "
                                "waitfor FormDlg/byes; click FormDlg/byes; waitfor FormDlg/bok; "
                                "click FormDlg/bok",
                                "", "Nothing was deleted"},
                      Unwritten{"add",
                                "click ButtonUn7zaAdd; file {new}; click pmAddFile; "
                                "waitfor StringGridAdd[1]; click ButtonArchiveOK; "
                                "waitfor FormDlg/bok; click FormDlg/bok",
                                "", "The files were not added"}),
    testing_support::CaseName<Unwritten>);

// Inside an archive that cannot take a changed file back (zpaq, CAB), the user learns, before the
// changed copy goes, that the change does not reach the archive and where that copy is.
struct Keeper {
    const char* what;
    std::vector<std::string> make; // run in src/, {a} the archive
    const char* name;
};

void PrintTo(const Keeper& keeper, std::ostream* out) {
    *out << keeper.what;
}

class EditsThatStayOut : public CompressedTarChanges,
                         public ::testing::WithParamInterface<Keeper> {};

TEST_P(EditsThatStayOut, AreSaidWithWhereTheChangedCopyIs) {
    const Keeper& keeper = GetParam();
    const std::string archive = w + keeper.name;
    std::vector<std::string> words;
    for (const std::string& word : keeper.make)
        words.push_back(Replaced(word, "{a}", archive));
    const auto made = platform::RunAndCapture(words, {}, root + "src");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string before = testing_support::ReadWholeFile(archive);
    const app_test::ProgramEnd ended =
        Run(archive, "waitfor ListViewBrowser[0]=a.txt; click ListViewBrowser[0]; key Return; "
                     "waitfor file {marker}; waitfor FormDlg/bok; click FormDlg/bok; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    const std::string copy = app_test::ReadText(savedAt);
    const std::string folder = fs::path(copy).parent_path().string();
    EXPECT_NE(ended.errors.find("dialog: Warning: " + std::string(keeper.name) +
                                "\\r\\n\\r\\nA file opened from this archive was changed, but "
                                "this archive cannot take a changed file back: the change does "
                                "not reach " +
                                archive + ".\\r\\nThe changed copy is in " + folder),
              std::string::npos)
        << ended.errors;
    EXPECT_EQ(testing_support::ReadWholeFile(archive), before);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, EditsThatStayOut,
    ::testing::Values(Keeper{"zpaq", {"zpaq", "a", "{a}", "a.txt", "b.txt"}, "z.zpaq"},
                      Keeper{"cab", {"gcab", "-c", "{a}", "a.txt", "b.txt"}, "t.cab"}),
    testing_support::CaseName<Keeper>);

// The file menu's deletions of the open archive itself take the archive the user opened, never
// the program's copy of its TAR, and the browser then shows the archive's folder.
struct Removal {
    const char* what;
    const char* item;
    const char* question;
};

void PrintTo(const Removal& removal, std::ostream* out) {
    *out << removal.what;
}

class OpenArchiveRemoval : public CompressedTarChanges,
                           public ::testing::WithParamInterface<Removal> {};

TEST_P(OpenArchiveRemoval, TakesTheArchiveTheUserOpened) {
    const Removal& removal = GetParam();
    const std::string archive = Make(w, "t.tar.gz", "gzip");
    user.root().Write("w/keep.txt", "kept\n");
    const app_test::ProgramEnd ended =
        Run(archive, "waitfor ListViewBrowser[1]=a.txt; click " + std::string(removal.item) +
                         "; waitfor FormDlg/byes; click FormDlg/byes; "
                         "waitfor ListViewBrowser[0]=keep.txt; dump {dump}; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_NE(ended.errors.find(removal.question), std::string::npos) << ended.errors;
    EXPECT_NE(ended.errors.find("\\r\\n\\r\\n" + archive + "\n"), std::string::npos)
        << ended.errors;
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(Shown("EditOpenIn"), w);
    ExpectNoWorkFolder(ended.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Items, OpenArchiveRemoval,
    ::testing::Values(Removal{"quick", "pmquickdelete", "Do you want to delete selected file(s)?"},
                      Removal{"secure", "pmsecuredelete",
                              "Do you want to securely delete selected file(s)?"}),
    testing_support::CaseName<Removal>);

// Read from inside an opened compressed TAR, the archive's information, the task window of an
// extraction and its tray menu name the archive the user opened and its folder; after "Extract
// here" the browser shows that folder, never the work folder.
TEST_F(CompressedTarChanges, ReadingInsideNamesTheArchiveTheUserOpened) {
    const std::string archive = Make(w, "t.tar.gz", "gzip");
    const app_test::ProgramEnd ended =
        Run(archive, "waitfor ListViewBrowser[1]=a.txt; click po_details; waitfor FormDlg/bok; "
                     "click FormDlg/bok; click LabelExtHere; waitfor ListViewBrowser[3]=t.tar.gz; "
                     "dump {dump}; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_NE(ended.errors.find("dialog: Info: t.tar.gz\\n"), std::string::npos) << ended.errors;
    EXPECT_NE(ended.errors.find("Path = " + archive), std::string::npos) << ended.errors;
    ExpectNoWorkFolder(ended.errors);
    EXPECT_EQ(Shown("FormGwrap"), "Done: Extract t.tar.gz to w");
    EXPECT_EQ(Shown("FormGwrap/l2"), "t.tar.gz");
    EXPECT_EQ(Shown("FormGwrap/l2", 9), w.substr(0, w.size() - 1));
    EXPECT_EQ(Shown("FormGwrap/pm2ei"), "Explore t.tar.gz");
    EXPECT_EQ(Shown("FormGwrap/LabelDeleteInput"), "Delete t.tar.gz");
    EXPECT_EQ(Shown("EditOpenIn"), w);
    EXPECT_EQ(testing_support::ReadWholeFile(w + "a.txt"), "alpha\n");
}

} // namespace

} // namespace compressed_tar_changes_program_tests
