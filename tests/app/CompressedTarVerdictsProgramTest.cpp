// One verdict for the same TAR bytes, compressed or not, checked from outside: hand-made TARs
// (fields that do not read, long names and link targets past or short of their records, a folder
// with a size, repeated names, each kind of damage 7-Zip names in a TAR file), plain and in every
// compressed form, on every road that reads them. For each road, each compressed form leaves the
// tree, says the words and ends with the exit code the plain TAR does.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/HandMadeTars.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace compressed_tar_verdicts_program_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// The plain TAR first: every other form is held to what it gives.
struct Form {
    const char* extension;
    std::vector<std::string> compress; // run in the case's folder, from A.tar
};
const std::vector<Form> kForms = {
    {"tar", {}},
    {"tar.gz", {"gzip", "-k", "-n", "A.tar"}},
    {"tar.zst", {"zstd", "-q", "-k", "A.tar"}},
    {"tar.xz", {"xz", "-k", "A.tar"}},
    {"tar.br", {"brotli", "-k", "A.tar"}},
    {"tar.lz", {"lzip", "-k", "A.tar"}},
    {"tar.bz2", {"bzip2", "-k", "A.tar"}},
};

// A compressed TAR of a short form, made by its tool from A.tar.
Form ShortForm(const char* extension, const std::string& tool) {
    return {extension, {"sh", "-c", tool + " -c A.tar > A." + extension}};
}

// What a road did with one archive.
struct Verdict {
    int code = -1000;  // -1000: the run was of several archives, whose code is the run's
    std::string words; // what the end said, the archive's and its folder's names taken out
    Tree tree;         // what the road wrote where it writes (a converted archive: its listing)
    bool operator==(const Verdict&) const = default;
};

// A file of the tree by its size and a digest of its bytes: a failure names what differs
// without printing the bytes of a disk image.
std::string Described(const std::string& item) {
    if (item.rfind("file:", 0) != 0) return item;
    uint64_t digest = 14695981039346656037ull; // FNV-1a
    for (const unsigned char byte : item.substr(5))
        digest = (digest ^ byte) * 1099511628211ull;
    std::ostringstream text;
    text << "file of " << item.size() - 5 << " bytes, digest " << std::hex << digest;
    return text.str();
}

void PrintTo(const Verdict& verdict, std::ostream* out) {
    *out << "code " << verdict.code << ", words \"" << verdict.words << "\", tree {";
    for (const auto& [name, item] : verdict.tree)
        *out << " \"" << name << "\": " << Described(item) << ";";
    *out << " }";
}

struct Road {
    const char* name;
    const char* word;
    // Several archives in one run, each in a folder of its own, the end of each said on
    // standard error; else one run an archive, driven by steps.
    bool several;
    // The steps of a one-archive run before its end: {W} its folder, {A} the archive.
    const char* steps;
    // Steps once a failed run's task window waits: {F} the file its dump goes to.
    const char* afterFailure;
    const char* last; // steps at the very end
    // A conversion reads the TAR of a compressed TAR only with its own setting on.
    bool convertsInnerTar = false;
};

const char* const kCloseFailed = "waitfor FormGwrap=Error; dump {F}; click FormGwrap/ButtonOK; ";

const Road kRoads[] = {
    {"Here", "-ext2here_", true, "", "", ""},
    {"NewFolder", "-ext2newfolder_", true, "", "", ""},
    {"Smart", "-ext2smart_", true, "", "", ""},
    {"Test", "-ext2test", true, "", "", ""},
    {"List", "-ext2list", true, "", "", ""},
    {"To", "-ext2to", false, "file {W}; ", kCloseFailed, ""},
    {"Page", "-ext2main", false, "set EditOutExtract={W}; click ButtonExtOk; ", kCloseFailed, ""},
    // The browser opens the TAR (a compressed one's is staged and opened in turn) and extracts
    // all it holds from the extract page.
    {"Browser", "-ext2open", false,
     "waitfor Formkivch=| .tar; click MenuItemOpen_ext_all; waitfor StringGridExtract[1]; "
     "set EditOutExtract={W}; click ButtonExtOk; ",
     kCloseFailed, "close"},
    // The new archive is made from what the extraction gave, also after a failure.
    {"Convert", "-add2convimm", false, "",
     "waitfor FormGwrap=Error; dump {F}; click FormGwrap/ButtonOK; waitfor FormDlg/byes; click "
     "byes; ",
     "", true},
};

void PrintTo(const Road& road, std::ostream* out) {
    *out << road.name;
}

void PrintTo(const Form& form, std::ostream* out) {
    *out << form.extension;
}

// Every compressed long form and every short form the program knows: also those whose stream
// 7-Zip gives no name (".tb2", ".taz"...).
std::vector<Form> EveryCompressedForm() {
    std::vector<Form> forms(kForms.begin() + 1, kForms.end());
    for (const char* gzip : {"tgz", "tpz"})
        forms.push_back(ShortForm(gzip, "gzip -n"));
    for (const char* bzip2 : {"tbz2", "tbz", "tb2", "tbzip2", "tbzip"})
        forms.push_back(ShortForm(bzip2, "bzip2"));
    for (const char* compress : {"taz", "tz"})
        forms.push_back(ShortForm(compress, "compress"));
    forms.push_back(ShortForm("txz", "xz"));
    forms.push_back(ShortForm("tzst", "zstd -q"));
    forms.push_back(ShortForm("tlz", "lzip"));
    return forms;
}

std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    return app_test::Replaced(std::move(text), key, value);
}

// The folder of a form: "form-" and its extension with "_" for the dots.
std::string FolderOf(const Form& form) {
    std::string name = form.extension;
    std::replace(name.begin(), name.end(), '.', '_');
    return "form-" + name;
}

// text with the archive's name and its folder's name taken out; a compressed TAR's TAR (which
// the browser opens) is named as the plain TAR is.
std::string WithoutNames(std::string text, const Form& form) {
    text = Replaced(text, "A." + std::string(form.extension), "ARCHIVE");
    text = Replaced(text, "A.tar", "ARCHIVE");
    return Replaced(text, FolderOf(form), "FOLDER");
}

// The entries of an archive the program made, with their sizes and CRCs, by 7-Zip's listing.
Tree ListingOf(const std::string& archive) {
    const platform::ProcessOutcome listed = platform::RunAndCapture({"7zz", "l", "-slt", archive});
    Tree tree;
    std::string path;
    for (const std::string& line : app_test::Split(listed.output, '\n')) {
        if (line.rfind("Path = ", 0) == 0) path = line.substr(7);
        for (const char* key : {"Size = ", "CRC = ", "Folder = "})
            if (line.rfind(key, 0) == 0 && !path.empty() && path != archive)
                tree[path] += line + ";";
    }
    return tree;
}

class VerdictRuns : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        root = user.root().path();
    }

    // The user's settings the road asks for.
    void SetUpRoad(const Road& road) {
        if (!road.convertsInnerTar) return;
        app_test::FirstRun(user);
        const std::string header =
            "[automatically extract TAR archive from TAR.* files, for extract and convert]";
        const std::string conf =
            app_test::WithConfValue(app_test::ReadText(user.ConfFile()), header, "1", 2);
        std::ofstream(user.ConfFile(), std::ios::trunc) << conf;
    }

    // The forms of the case's A.tar, beside it.
    void Compress(const std::string& name, const std::vector<Form>& forms) {
        for (const Form& form : forms)
            if (!form.compress.empty()) {
                const platform::ProcessOutcome made =
                    platform::RunAndCapture(form.compress, {}, root + "made/" + name);
                ASSERT_EQ(made.exitCode, 0) << form.compress.back() << made.output;
            }
    }

    // Which plain TARs of the cases fail: their runs of one archive wait for the failure to be
    // seen.
    void FindFailingCases(const std::vector<std::string>& names) {
        std::vector<std::string> arguments{"-ext2here_"};
        for (const std::string& name : names) {
            const std::string folder = root + "probe/" + name + "/";
            fs::create_directories(folder);
            fs::copy_file(root + "made/" + name + "/A.tar", folder + "A.tar");
            arguments.push_back(folder + "A.tar");
        }
        const app_test::ProgramEnd ended = app_test::RunToEnd({.arguments = arguments});
        ASSERT_TRUE(ended.byItself) << ended.errors;
        for (const std::string& line : app_test::Split(ended.errors, '\n'))
            for (const std::string& name : names)
                if (line.rfind("tessaro: ", 0) == 0 &&
                    line.find(" to " + name + ":") != std::string::npos)
                    failing.insert(name);
    }

    // Every form of the case on the road: each ends as the plain TAR.
    void ExpectEveryFormAsThePlainTar(const Road& road, const std::string& name,
                                      const std::vector<Form>& forms) {
        SCOPED_TRACE(name);
        const std::vector<Verdict> verdicts =
            road.several ? Several(road, name, forms) : OneByOne(road, name, forms);
        ASSERT_EQ(verdicts.size(), forms.size());
        // The plain TAR's own verdict is what the case is made for: a failure says why.
        if (failing.count(name)) {
            EXPECT_NE(verdicts[0].words, "") << name;
        }
        for (size_t i = 1; i < verdicts.size(); ++i)
            EXPECT_EQ(verdicts[i], verdicts[0]) << forms[i].extension;
    }

    // The case's archive of form, alone in a fresh folder of its own; its path.
    std::string Placed(const std::string& name, const Form& form, const std::string& run) {
        const std::string folder = root + "w/" + run + "/" + FolderOf(form) + "/";
        fs::create_directories(folder);
        // The user's own file of the name the TAR has without its extension.
        if (besideUsersFile) testing_support::WriteScratchFile(folder + "A", "mine\n");
        const std::string archive = "A." + std::string(form.extension);
        fs::copy_file(root + "made/" + name + "/" + archive, folder + archive);
        return folder + archive;
    }

    // What is in the archive's folder afterwards, the archive and the dump left out; for a
    // conversion, the listing of the archive it made.
    Tree Written(const std::string& archive, bool converted) {
        const std::string folder = archive.substr(0, archive.rfind('/') + 1);
        if (converted) {
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == ".7z") return ListingOf(entry.path().string());
            return {{"no archive made", ""}};
        }
        Tree tree = testing_support::TreeSnapshot(folder);
        tree.erase(archive.substr(folder.size()));
        tree.erase("dump.txt");
        return tree;
    }

    // Every form of the case in one run, each archive in its own folder.
    std::vector<Verdict> Several(const Road& road, const std::string& name,
                                 const std::vector<Form>& forms) {
        std::vector<std::string> arguments{road.word};
        for (const Form& form : forms)
            arguments.push_back(Placed(name, form, name));
        const app_test::ProgramEnd ended = app_test::RunToEnd({.arguments = arguments});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        std::vector<Verdict> verdicts;
        for (size_t i = 0; i < forms.size(); ++i) {
            Verdict verdict;
            const std::string archive = "A." + std::string(forms[i].extension);
            for (const std::string& line : app_test::Split(ended.errors, '\n'))
                if (line.rfind("tessaro: ", 0) == 0 &&
                    (line.find(" " + archive + " ") != std::string::npos ||
                     line.find(" " + archive + ":") != std::string::npos))
                    verdict.words += WithoutNames(line, forms[i]) + "\n";
            verdict.tree = Written(arguments[i + 1], false);
            verdicts.push_back(std::move(verdict));
        }
        // The run ends with the code of its last failure: the same for every form.
        EXPECT_EQ(ended.code != 0, failing.count(name) != 0) << ended.errors;
        return verdicts;
    }

    // One run for each form, its end awaited as the plain TAR's: a failure's task window waits.
    std::vector<Verdict> OneByOne(const Road& road, const std::string& name,
                                  const std::vector<Form>& forms) {
        const bool fails = failing.count(name) != 0;
        std::vector<Verdict> verdicts;
        for (const Form& form : forms) {
            const std::string archive = Placed(name, form, name);
            const std::string folder = archive.substr(0, archive.rfind('/') + 1);
            const std::string dump = folder + "dump.txt";
            std::string steps =
                std::string(road.steps) + (fails ? road.afterFailure : "") + road.last;
            steps = Replaced(Replaced(Replaced(steps, "{W}", folder), "{A}", archive), "{F}", dump);
            const app_test::ProgramEnd ended = app_test::RunToEnd(
                {.arguments = {road.word, archive}, .folder = folder, .steps = steps});
            EXPECT_TRUE(ended.byItself) << form.extension << ": " << ended.errors;
            EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos)
                << form.extension << ": " << ended.errors;
            Verdict verdict;
            verdict.code = ended.code;
            const std::string report = app_test::ReadText(dump);
            for (const char* control : {"FormGwrap", "FormGwrap/l6"}) {
                const std::vector<std::string> line = app_test::DumpLine(report, control);
                if (line.size() > 8) verdict.words += WithoutNames(line[8], form) + "\n";
            }
            verdict.tree = Written(archive, std::string(road.word) == "-add2convimm");
            verdicts.push_back(std::move(verdict));
        }
        return verdicts;
    }

    app_test::ScratchUser user;
    std::string root;
    std::set<std::string> failing;
    bool besideUsersFile = false;
};

} // namespace

// One hand-made case on one road.
class CompressedTarVerdicts : public VerdictRuns,
                              public ::testing::WithParamInterface<std::tuple<Road, std::string>> {
};

TEST_P(CompressedTarVerdicts, EveryFormEndsAsThePlainTar) {
    const auto& [road, name] = GetParam();
    SetUpRoad(road);
    testing_support::MakeHandMadeTars(root + "made/");
    Compress(name, kForms);
    FindFailingCases({name});
    ExpectEveryFormAsThePlainTar(road, name, kForms);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CompressedTarVerdicts,
    ::testing::Combine(::testing::ValuesIn(kRoads),
                       ::testing::ValuesIn(testing_support::HandMadeTarCases())),
    [](const ::testing::TestParamInfo<std::tuple<Road, std::string>>& info) {
        std::string name =
            std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// One compressed form of the sparse TAR on one road, beside the plain TAR.
class SparseCompressedTars : public VerdictRuns,
                             public ::testing::WithParamInterface<std::tuple<Road, Form>> {};

// A GNU sparse TAR made by "tar -S" (a disk image of 8 MB with three written blocks, and small
// files after it), plain and in a compressed form (long or short: name.tzst, name.tgz...), beside
// the user's own file named as the TAR without its extension: the form comes back whole, as the
// plain TAR does, and the user's file stays.
TEST_P(SparseCompressedTars, FormComesBackWholeAsThePlainTar) {
    const auto& [road, form] = GetParam();
    SetUpRoad(road);
    const std::string source = root + "source/";
    fs::create_directories(source);
    {
        std::ofstream image(source + "disk.img", std::ios::binary);
        for (const auto& [at, text] : std::vector<std::pair<long, std::string>>{
                 {0, "head"}, {3000000, "middle"}, {8388000, "tail"}}) {
            image.seekp(at);
            image << text;
        }
        image.seekp((8 << 20) - 1);
        image << '\0';
    }
    std::vector<std::string> tar{"tar", "-S", "-cf", root + "made/sparse/A.tar", "disk.img"};
    for (int i = 1; i <= 6; ++i) {
        testing_support::WriteScratchFile(source + "f" + std::to_string(i) + ".txt",
                                          "file " + std::to_string(i) + "\n");
        tar.push_back("f" + std::to_string(i) + ".txt");
    }
    fs::create_directories(root + "made/sparse");
    const platform::ProcessOutcome made = platform::RunAndCapture(tar, {}, source);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ASSERT_LT(fs::file_size(root + "made/sparse/A.tar"), 1u << 20);
    const std::vector<Form> forms = {kForms[0], form};
    Compress("sparse", forms);
    besideUsersFile = true;
    ExpectEveryFormAsThePlainTar(road, "sparse", forms);
    // The plain TAR's run is whole: every file where the road puts it, the user's file kept.
    const std::string plain = root + "w/sparse/form-tar/";
    EXPECT_EQ(app_test::ReadText(plain + "A"), "mine\n");
    if (std::string(road.word) == "-ext2here_" || std::string(road.word) == "-ext2to" ||
        std::string(road.word) == "-ext2main") {
        Tree expected = testing_support::TreeSnapshot(source);
        Tree written = testing_support::TreeSnapshot(plain);
        for (const char* other : {"A", "A.tar", "dump.txt"})
            written.erase(other);
        EXPECT_TRUE(written == expected) << testing::PrintToString(written.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, SparseCompressedTars,
                         ::testing::Combine(::testing::ValuesIn(kRoads),
                                            ::testing::ValuesIn(EveryCompressedForm())),
                         [](const ::testing::TestParamInfo<std::tuple<Road, Form>>& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                FolderOf(std::get<1>(info.param));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace compressed_tar_verdicts_program_tests
