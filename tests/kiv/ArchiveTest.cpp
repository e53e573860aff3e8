/*
 * Tests the kiv archiver from its command line to the files on disk: it builds a tree in a scratch
 * folder, packs it with KIV arguments, opens it with UNKIV arguments and compares the result with
 * the source. MakeTree, Archive and ExpectSameTree share one layout, with the source in "src" and
 * the archives one folder below the scratch folder. Other tests feed in damaged volumes, wrong
 * secrets, unacceptable paths, a full disk or a stop request, and check both the exit code and
 * what is left on disk. The stop test calls kiv::RunKiv directly, because a stop request is state
 * of the running process.
 */
#include "ArchiveFormat.h"
#include "ArchiveWrite.h"
#include "KivTestSupport.h"
#include "support/KivEntries.h"
#include "support/RandomBytes.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace archive_tests {

namespace fs = std::filesystem;
using kiv_test::Kiv;
using kiv_test::RunProgram;
using kiv_test::RunTool;

namespace {

// A small tree with a nested folder, an empty file, binary data, a link and set times and modes.
void MakeTree(const testing_support::TempFolder& scratch) {
    // The list test depends on these sizes: 6 + 0 + 200000 bytes make its total of 200006, and
    // src, sub, deeper and hollow are its 4 folders. A change here has to be carried over there.
    scratch.Write("src/a.txt", "hello\n");
    scratch.Write("src/empty", "");
    scratch.Write("src/sub/deeper/big.bin", testing_support::RandomBytes(200000, 3));
    // The target is relative, so the link points to the copy of a.txt once it is extracted
    // elsewhere.
    fs::create_symlink("a.txt", scratch / "src/link");
    // No file lies in this folder, so it survives only if folders are stored as entries of their
    // own.
    fs::create_directories(scratch / "src/hollow");
    ::chmod((scratch / "src/a.txt").c_str(), 0640);
    // Access and modification time are both set, with a nanosecond part that would reveal rounding
    // to seconds. This has to come last, because creating something in src/sub would change that
    // folder's time again.
    const timespec times[2] = {{1577934245, 123456789}, {1577934245, 123456789}};
    ::utimensat(AT_FDCWD, (scratch / "src/a.txt").c_str(), times, 0);
    ::utimensat(AT_FDCWD, (scratch / "src/sub").c_str(), times, 0);
}

// Links are compared as links and not by what they point to. The copy's path is relative to the
// scratch folder, where diff runs. diff does not compare times or modes, so a test that cares
// about them checks them itself.
void ExpectSameTree(const testing_support::TempFolder& scratch, const std::string& copy) {
    auto diff = RunTool({"diff", "-r", "--no-dereference", "src", copy}, scratch.path());
    EXPECT_EQ(diff.code, 0) << diff.out;
}

// Puts together a KIV command line whose input is found from the archive's name: two steps up from
// "scratch/d/rep" is the scratch folder, and "src" is added to it. A name at another depth would
// pack the wrong folder. secret holds the words between the stream word and FROMCL: BATCH alone
// for an archive without a key, or BATCH, password and keyfile.
std::vector<std::string> Archive(const std::string& name, const std::string& volume,
                                 const std::string& word, std::vector<std::string> secret) {
    std::vector<std::string> args = {"KIV", name, volume, "KCOMPRESS2", "CRC32", "SHA3_256", word};
    args.insert(args.end(), secret.begin(), secret.end());
    args.push_back("FROMCL");
    args.push_back((fs::path(name).parent_path().parent_path() / "src").string());
    return args;
}

struct Stat {
    mode_t mode;
    int64_t mtime;
};

// Uses lstat so that a link is described itself and not its target. A path that cannot be read
// gives zeros, since info starts zeroed.
Stat StatOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    // The mask drops the file type and keeps the permission bits. Seconds and nanoseconds are
    // joined into one number, so 1577934245 and 123456789 become 1577934245123456789, which fits
    // in 64 bits.
    return {info.st_mode & 07777, int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

// The list words read and check the archive as a test does and name every entry, with its size
// (and with details its mode and the archive's words); nothing is written, and a damaged archive
// lists nothing and fails.
TEST(KivArchive, ListNamesEveryEntryAndWritesNothing) {
    testing_support::TempFolder scratch;
    MakeTree(scratch);
    ASSERT_EQ(RunProgram(Archive(scratch / "d/rep", "0", "RIPEMD160", {"BATCH"})).code, 0);
    for (const char* word : {"EXTRACT2LIST", "EXTRACT2LISTV"}) {
        SCOPED_TRACE(word);
        // A target is part of the command line even for a listing; the check at the end of the
        // loop shows that it is not created.
        const auto listed = RunProgram({"UNKIV", scratch / "d/rep.kiv", scratch / "out/rep",
                                        "RESETDATE", "RESETATTR", word, "INTERACTIVE"});
        ASSERT_EQ(listed.code, 0) << listed.err;
        for (const char* entry : {"src/a.txt", "src/empty", "src/sub/deeper/big.bin"})
            EXPECT_NE(listed.out.find(entry), std::string::npos) << entry << "\n" << listed.out;
        EXPECT_NE(listed.out.find("200000  "), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("src/link -> a.txt"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("3 files, 4 folders, 1 links, 200006 bytes"), std::string::npos)
            << listed.out;
        const bool details = std::string(word) == "EXTRACT2LISTV";
        // Compared with details and not just searched for, so the short listing is also required
        // to leave the mode and the stream word out.
        EXPECT_EQ(listed.out.find("Stream = RIPEMD160") != std::string::npos, details);
        EXPECT_EQ(listed.out.find("0640 src/a.txt") != std::string::npos, details);
        EXPECT_FALSE(fs::exists(scratch / "out"));
    }
    std::string bytes = testing_support::ReadWholeFile(scratch / "d/rep.kiv");
    // XOR with a value other than zero changes the byte whatever it was, so the copy is certain to
    // differ from the good archive.
    bytes[bytes.size() / 2] ^= 0x55;
    std::ofstream(scratch / "d/cut.kiv", std::ios::binary) << bytes;
    const auto damaged = RunProgram({"UNKIV", scratch / "d/cut.kiv", scratch / "out/cut",
                                     "EXTRACT2LIST", "BATCH", "nocrypt", "NOKEYFILE"});
    EXPECT_NE(damaged.code, 0);
    // Names may be printed only after the whole archive has been checked; a listing written while
    // reading could show this one before it met the damage.
    EXPECT_EQ(damaged.out.find("src/a.txt"), std::string::npos) << damaged.out;
}

TEST(KivArchive, PlainArchiveRoundTripsThroughTheProgramWithTimesAndModes) {
    testing_support::TempFolder scratch;
    MakeTree(scratch);
    auto made = RunProgram(Archive(scratch / "d/rep", "0", "RIPEMD160", {"BATCH"}));
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_TRUE(fs::exists(scratch / "d/rep.kiv"));
    // With these words the copies have to get back both the stored times and the stored modes, as
    // the comparisons below demand down to the nanosecond.
    auto opened = RunProgram({"UNKIV", scratch / "d/rep.kiv", scratch / "out/rep", "RESETDATE",
                              "SETATTR", "EXTRACT2DIR", "INTERACTIVE"});
    ASSERT_EQ(opened.code, 0) << opened.err;
    ExpectSameTree(scratch, "out/rep/src");
    EXPECT_TRUE(fs::is_symlink(scratch / "out/rep/src/link"));
    // The folder is the harder case: its time changes whenever an entry is made in it, so it has
    // to be set after its contents are in place.
    for (const char* item : {"src/a.txt", "src/sub"}) {
        EXPECT_EQ(StatOf(scratch / item).mtime,
                  StatOf(scratch / (std::string("out/rep/") + item)).mtime)
            << item;
        EXPECT_EQ(StatOf(scratch / item).mode,
                  StatOf(scratch / (std::string("out/rep/") + item)).mode)
            << item;
    }
    // No staging folder is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "out"), fs::directory_iterator()), 1);

    // A second extraction never replaces: the folder comes in under a numbered name.
    auto again = Kiv({"UNKIV", scratch / "d/rep.kiv", scratch / "out/rep", "EXTRACT2DIR", "BATCH",
                      "nocrypt", "NOKEYFILE"});
    // 1 and not 2, because the files do come out, only under a changed name.
    EXPECT_EQ(again.code, 1) << again.err;
    EXPECT_TRUE(fs::exists(scratch / "out/rep/src - 1/a.txt"));
    // An existing archive name is never replaced.
    EXPECT_EQ(Kiv(Archive(scratch / "d/rep", "0", "RIPEMD160", {"BATCH"})).code, 2);
}

TEST(KivArchive, EveryStreamWordRoundTripsAndRefusesAWrongPassword) {
    testing_support::TempFolder scratch;
    MakeTree(scratch);
    for (const char* word : {"SRIATS", "HRITSA5", "TRISAT10", "EAX256", "TF256", "SP256", "EAX",
                             "TF", "SP", "HMAC", "RIPEMD160"}) {
        SCOPED_TRACE(word);
        const bool keyed = std::string(word) != "RIPEMD160";
        // An archive without a key takes BATCH alone; a keyed one also needs its password and a
        // word in the keyfile's place.
        const std::vector<std::string> secret =
            keyed ? std::vector<std::string>{"BATCH", "pw", "NOKEYFILE"}
                  : std::vector<std::string>{"BATCH"};
        const std::string name = scratch / (std::string("d/") + word);
        auto made = Kiv(Archive(name, "0", word, secret));
        ASSERT_EQ(made.code, 0) << made.err;
        const std::string target = scratch / (std::string("out/") + word);
        // The password is given for RIPEMD160 as well, although that archive has none, and the
        // extraction still has to succeed.
        auto opened =
            Kiv({"UNKIV", name + ".kiv", target, "EXTRACT2DIR", "BATCH", "pw", "NOKEYFILE"});
        ASSERT_EQ(opened.code, 0) << opened.err;
        ExpectSameTree(scratch, std::string("out/") + word + "/src");
        // The slow work loads are spared a third key derivation.
        const bool workLoad =
            std::string(word).size() > 6 && std::string(word).substr(1, 2) == "RI";
        // The length and letter test in workLoad picks HRITSA5 and TRISAT10. SRIATS has the
        // letters but only 6 characters, so it still gets the wrong password tried; RIPEMD160 has
        // no key to get wrong.
        if (!keyed || workLoad) continue;
        // Uses a target of its own, since the first one exists already and could not show that
        // nothing was created.
        auto wrong = Kiv(
            {"UNKIV", name + ".kiv", target + "-bad", "EXTRACT2DIR", "BATCH", "bad", "NOKEYFILE"});
        EXPECT_EQ(wrong.code, 2);
        EXPECT_FALSE(fs::exists(target + "-bad"));
    }
}

TEST(KivArchive, VolumesRefuseAChangedByteACutOrAMissingVolume) {
    testing_support::TempFolder scratch;
    MakeTree(scratch);
    auto made =
        RunProgram(Archive(scratch / "d/rep", "65536", "SRIATS", {"BATCH", "pw", "NOKEYFILE"}));
    ASSERT_EQ(made.code, 0) << made.err;
    // Three volumes hold 3 * 65536 = 196608 bytes, less than the 200000 random bytes that
    // compression cannot shrink, so there must be a fourth.
    ASSERT_TRUE(fs::exists(scratch / "d/rep.000004.kiv"));
    EXPECT_EQ(fs::file_size(scratch / "d/rep.000001.kiv"), 65536u);
    const std::string first = scratch / "d/rep.000001.kiv";
    auto test =
        Kiv({"UNKIV", first, scratch / "out/rep", "EXTRACT2TESTB", "BATCH", "pw", "NOKEYFILE"});
    EXPECT_EQ(test.code, 0);
    // The output is compared whole: this word prints the verdict and nothing else.
    EXPECT_EQ(test.out, "OK\n");

    // The password on standard input, off the command line.
    auto piped = RunTool({"sh", "-c",
                          "printf 'pw\\r\\n' | \"$0\" UNKIV d/rep.000001.kiv out/rep EXTRACT2DIR "
                          "BATCH - NOKEYFILE",
                          std::string(TESSARO_BUILD_DIR) + "/kiv"},
                         scratch.path());
    // The archive was made with "pw", so a successful opening shows that the carriage return and
    // the newline were both taken off the piped line. In these commands sh puts the argument after
    // the script into $0, which is how the script gets the program's path.
    ASSERT_EQ(piped.code, 0) << piped.out;
    ExpectSameTree(scratch, "out/rep/src");
    // INTERACTIVE takes the line of a pipe too.
    auto asked = RunTool({"sh", "-c",
                          "echo pw | \"$0\" UNKIV d/rep.000001.kiv out/asked EXTRACT2TESTB "
                          "INTERACTIVE",
                          std::string(TESSARO_BUILD_DIR) + "/kiv"},
                         scratch.path());
    EXPECT_EQ(asked.code, 0) << asked.out;
    EXPECT_EQ(asked.out, "OK\n");

    // Copies the good volumes to a new folder, lets damage spoil the copy, and expects both the
    // test and the extraction to refuse it with nothing written. Removing the old copy first keeps
    // one kind of damage from adding to the next. damage receives the path up to "rep." and
    // appends the volume number itself.
    const auto damaged = [&](const char* what, auto damage) {
        SCOPED_TRACE(what);
        fs::remove_all(scratch / "e");
        fs::copy(scratch / "d", scratch / "e");
        damage(scratch / "e/rep.");
        auto result = Kiv({"UNKIV", scratch / "e/rep.000001.kiv", scratch / "bad/rep",
                           "EXTRACT2TESTB", "BATCH", "pw", "NOKEYFILE"});
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.out.rfind("ERROR: ", 0), 0u) << result.out;
        result = Kiv({"UNKIV", scratch / "e/rep.000001.kiv", scratch / "bad/rep", "EXTRACT2DIR",
                      "BATCH", "pw", "NOKEYFILE"});
        EXPECT_EQ(result.code, 2);
        EXPECT_FALSE(fs::exists(scratch / "bad"));
    };
    damaged("a changed byte", [](const std::string& stem) {
        std::fstream file(stem + "000002.kiv", std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(30000);
        const char byte = static_cast<char>(file.get() ^ 1);
        // Reading moved the stream past the byte, and a file stream has one position for reading
        // and writing, so it has to go back before the put.
        file.seekp(30000);
        file.put(byte);
    });
    damaged("the last volume cut short", [](const std::string& stem) {
        // The test is sure only of the fourth volume, so the loop looks for later ones and ends at
        // the real last. The name is built for one digit after five zeros, which holds up to
        // volume 9.
        std::string last = stem + "000004.kiv";
        for (int i = 5; fs::exists(stem + "00000" + std::to_string(i) + ".kiv"); ++i)
            last = stem + "00000" + std::to_string(i) + ".kiv";
        // A single byte is the smallest possible cut.
        fs::resize_file(last, fs::file_size(last) - 1);
    });
    damaged("a middle volume missing",
            [](const std::string& stem) { fs::remove(stem + "000002.kiv"); });
    damaged("the last volume missing", [](const std::string& stem) {
        // Here the volumes that remain are all intact, so the loss can be noticed only because the
        // archive does not reach its end.
        std::string last = stem + "000004.kiv";
        for (int i = 5; fs::exists(stem + "00000" + std::to_string(i) + ".kiv"); ++i)
            last = stem + "00000" + std::to_string(i) + ".kiv";
        fs::remove(last);
    });
}

TEST(KivArchive, AKeyfileOnlyArchiveOpensOnlyWithThatKeyfile) {
    testing_support::TempFolder scratch;
    MakeTree(scratch);
    // Both keyfiles have the same size and differ in content, so it is the content that has to
    // tell them apart.
    const std::string key = scratch.Write("key.bin", testing_support::RandomBytes(5000, 9));
    const std::string other = scratch.Write("other.bin", testing_support::RandomBytes(5000, 10));
    // "nocrypt" stands where the password would be, which leaves the keyfile as the only secret.
    auto made = Kiv(Archive(scratch / "d/rep", "0", "EAX256", {"BATCH", "nocrypt", key}));
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string archive = scratch / "d/rep.kiv";
    // Needs no secret: the stream word and the fact that the archive is encrypted can be read
    // without the keyfile.
    const std::string info = Kiv({"list", "info", archive}).out;
    EXPECT_NE(info.find("stream: EAX256 (AES, 256-bit keys, key derivation PBKDF2"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("encrypted: yes"), std::string::npos);
    // A different keyfile and, below, no keyfile at all must both be refused, so neither falls
    // back to opening without a key.
    EXPECT_EQ(
        Kiv({"UNKIV", archive, scratch / "x", "EXTRACT2TEST", "BATCH", "nocrypt", other}).code, 2);
    EXPECT_EQ(
        Kiv({"UNKIV", archive, scratch / "x", "EXTRACT2TEST", "BATCH", "nocrypt", "NOKEYFILE"})
            .code,
        2);
    auto opened = Kiv({"UNKIV", archive, scratch / "out", "EXTRACT2DIR", "BATCH", "nocrypt", key});
    ASSERT_EQ(opened.code, 0) << opened.err;
    ExpectSameTree(scratch, "out/src");
}

TEST(KivArchive, HostileEntriesAreRefusedAndNothingIsWritten) {
    // The paths climb out with "..", start at the root, or contain "." or an empty part. Links are
    // judged from the folder they lie in: for "a/l" with "b/../../..", the walk goes from a to
    // a/b, back to a, up to the target folder and then out of it. "l" lies at the top, so its
    // single ".." already leaves.
    struct Case {
        kiv::EntryKind kind;
        const char* path;
        const char* link;
    } cases[] = {
        {kiv::EntryKind::File, "../escape", ""},    {kiv::EntryKind::File, "/tmp/absolute", ""},
        {kiv::EntryKind::File, "a/./b", ""},        {kiv::EntryKind::File, "a//b", ""},
        {kiv::EntryKind::Folder, "a/../../up", ""}, {kiv::EntryKind::Link, "l", "../outside"},
        {kiv::EntryKind::Link, "a/l", "/etc"},      {kiv::EntryKind::Link, "a/l", "b/../../.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing_support::TempFolder scratch;
        std::string error;
        // The entries are written directly, because packing a real tree would not produce such
        // paths. The third value is the content for a file and the link's target otherwise, which
        // is empty for a folder.
        ASSERT_TRUE(testing_support::WriteKivEntries(
            scratch / "hostile",
            {{c.kind, c.path, c.kind == kiv::EntryKind::File ? std::string("boo") : c.link}},
            error))
            << error;
        // Made beforehand and required to be empty afterwards, which also catches a file that
        // climbed one level out of rep or a staging folder left beside it.
        fs::create_directories(scratch / "out");
        auto result = RunProgram(
            {"UNKIV", scratch / "hostile.kiv", scratch / "out/rep", "EXTRACT2DIR", "INTERACTIVE"});
        EXPECT_EQ(result.code, 2);
        EXPECT_FALSE(fs::exists(scratch / "escape"));
        EXPECT_FALSE(fs::exists(scratch / "out/rep"));
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "out"), fs::directory_iterator()),
                  0);
    }
}

TEST(KivArchive, CommandLineFaultsAndUnreadableInputs) {
    testing_support::TempFolder scratch;
    MakeTree(scratch);
    // A missing field before FROMCL (a builder's empty index) is a command-line error.
    EXPECT_EQ(Kiv({"KIV", scratch / "d/x", "0", "KCOMPRESS2", "CRC32", "SHA256", "SRIATS", "BATCH",
                   "pw", "FROMCL", scratch / "src"})
                  .code,
              7);
    EXPECT_EQ(Kiv({"KIV", scratch / "d/x", "0", "KCOMPRESS9", "CRC32", "SHA256", "RIPEMD160",
                   "BATCH", "FROMCL", scratch / "src"})
                  .code,
              7);
    // Too few words after the target: this is refused as a command-line fault before it matters
    // whether the archive exists.
    EXPECT_EQ(Kiv({"UNKIV", scratch / "d/x.kiv", scratch / "out"}).code, 7);
    // An input that cannot be read leaves no archive.
    fs::create_directories(scratch / "d");
    // The first input is fine and only the second is missing, yet no archive of the good part may
    // remain. The command line itself is valid, so the code is 2 and not 7.
    EXPECT_EQ(Kiv({"KIV", scratch / "d/x", "0", "KCOMPRESS2", "CRC32", "SHA256", "RIPEMD160",
                   "BATCH", "FROMCL", scratch / "src", scratch / "missing"})
                  .code,
              2);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "d"), fs::directory_iterator()), 0);
    // Not an archive at all.
    scratch.Write("junk.kiv", "KIVARC but not really");
    EXPECT_EQ(Kiv({"UNKIV", scratch / "junk.kiv", scratch / "out", "EXTRACT2DIR", "BATCH", "pw",
                   "NOKEYFILE"})
                  .code,
              2);
}

// A disk that fills up as the engine writes: the file that does not fit is not left cut, it is
// named by the path it would have had, with the system's reason, and the run fails; every file
// written whole, before it and after it, is in the target, and no staging folder is left.
TEST(KivArchive, AFullDiskKeepsWhatIsWholeAndNamesWhatIsNot) {
    testing_support::TempFolder scratch;
    scratch.Write("src/a.txt", "first\n");
    // Random data of 3000000 bytes cannot fit on the 1 MiB disk below, while the two small files
    // can. Their names put one before the big file and one after it.
    scratch.Write("src/big.bin", testing_support::RandomBytes(3000000, 5));
    scratch.Write("src/z.txt", "last\n");
    ASSERT_EQ(Kiv(Archive(scratch / "d/rep", "0", "RIPEMD160", {"BATCH"})).code, 0);
    testing_support::SmallTmpfs disk("1m");
    // Skips instead of failing where the small disk cannot be mounted, as that says nothing about
    // the archiver.
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();

    const auto run =
        Kiv({"UNKIV", scratch / "d/rep.kiv", disk / "rep", "EXTRACT2DIR", "INTERACTIVE"});
    EXPECT_EQ(run.code, 2);
    // The message has to show the path in the target, not the staging path where the write
    // actually failed.
    EXPECT_NE(run.err.find(disk / "rep/src/big.bin: No space left on device\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(kiv_test::Slurp(disk / "rep/src/a.txt"), "first\n");
    EXPECT_EQ(kiv_test::Slurp(disk / "rep/src/z.txt"), "last\n");
    EXPECT_FALSE(fs::exists(disk / "rep/src/big.bin"));
    std::vector<std::string> top;
    for (const auto& item : fs::directory_iterator(disk.path()))
        top.push_back(item.path().filename().string());
    // A staging folder left on the disk would appear here as a second name.
    EXPECT_EQ(top, std::vector<std::string>{"rep"});
}

TEST(KivArchive, AStopLeavesNoArchiveAndNoStagingFolder) {
    testing_support::TempFolder scratch;
    MakeTree(scratch);
    // Made before the stop is requested, so that the extraction below has a good archive to open.
    ASSERT_EQ(Kiv(Archive(scratch / "d/rep", "0", "RIPEMD160", {"BATCH"})).code, 0);
    std::ostringstream out, err;
    kiv::Streams streams{out, err};
    // Set in this process, which is why the two runs below call RunKiv and do not start a child: a
    // child would not see the request.
    kiv::RequestStop(); // as SIGTERM does
    const int made =
        kiv::RunKiv(Archive(scratch / "d/other", "0", "RIPEMD160", {"BATCH"}), streams);
    const int opened = kiv::RunKiv(
        {"UNKIV", scratch / "d/rep.kiv", scratch / "out/rep", "EXTRACT2DIR", "INTERACTIVE"},
        streams);
    // Cleared before the expectations, so that the request does not outlive the two runs and stop
    // later work in the same process.
    kiv::ClearStopRequest();
    EXPECT_EQ(made, 255);
    EXPECT_EQ(opened, 255);
    // The one item is rep.kiv; a partial or temporary file of the stopped run would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "d"), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(scratch / "out"));
}

// Payloads of many blocks: the blocks read ahead, decrypted on several cores, chunks that span
// two blocks and volumes that end inside a block all give back the files, and a byte changed in
// a late block is still refused before anything is written.
TEST(KivArchive, LargeArchivesOverManyBlocksAndVolumesRoundTrip) {
    testing_support::TempFolder scratch;
    scratch.Write("src/random.bin", testing_support::RandomBytes(11'000'007, 17));
    std::string text;
    // The multiplication scatters the numbers: i = 1 gives 7919 and i = 13 gives 102947 % 100003 =
    // 2944. About 233,000 lines reach the wanted size; the int product would overflow beyond i =
    // 271181, so a much longer text needs a wider type.
    for (int i = 0; text.size() < 3'000'000; ++i)
        text += "record " + std::to_string(i * 7919 % 100003) + "\n";
    scratch.Write("src/text.txt", text);
    // The odd size keeps the ends of these files from falling on round block limits, and the
    // differing second argument gives the files different contents.
    for (int i = 0; i < 40; ++i)
        scratch.Write("src/many/f" + std::to_string(i), testing_support::RandomBytes(70'001, i));
    for (const char* volume : {"0", "5000000"}) {
        SCOPED_TRACE(volume);
        const std::string name = scratch / (std::string("d/big") + volume);
        // Written out in full because Archive fixes KCOMPRESS2 and SHA3_256, and this test uses
        // other words.
        std::vector<std::string> args = {"KIV",   name,        volume,   "KCOMPRESS0",
                                         "CRC32", "SHA256",    "TRISAT", "BATCH",
                                         "pw",    "NOKEYFILE", "FROMCL", scratch / "src"};
        auto made = Kiv(args);
        ASSERT_EQ(made.code, 0) << made.err;
        // Gives the name to open in both cases: the plain archive for size 0, and the first
        // numbered volume otherwise.
        const std::string first = kiv::VolumeFileName(name, std::stoull(volume), 1);
        const std::string out = std::string("out/big") + volume;
        auto opened =
            Kiv({"UNKIV", first, scratch / out, "EXTRACT2DIR", "BATCH", "pw", "NOKEYFILE"});
        ASSERT_EQ(opened.code, 0) << opened.err;
        ExpectSameTree(scratch, out + "/src");
    }
    // Here the size only has to be other than zero to select numbered names; the last argument is
    // the volume. The random files alone come to 11000007 + 40 * 70001 = 13800047 bytes, so a
    // third volume of 5000000 must exist.
    const std::string last = kiv::VolumeFileName(scratch / "d/big5000000", 1, 3);
    ASSERT_TRUE(fs::exists(last));
    {
        // The stream lives only inside these braces, so the changed byte has reached the file
        // before the archive is opened again.
        std::fstream file(last, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(4'000'000);
        const char byte = static_cast<char>(file.get() ^ 0x10);
        file.seekp(4'000'000);
        file.put(byte);
    }
    auto damaged = Kiv({"UNKIV", kiv::VolumeFileName(scratch / "d/big5000000", 1, 1),
                        scratch / "bad", "EXTRACT2DIR", "BATCH", "pw", "NOKEYFILE"});
    EXPECT_EQ(damaged.code, 2);
    // The byte lies about 14 million bytes into the archive, after much that is still good, and
    // even so nothing of the good part may have been written.
    EXPECT_FALSE(fs::exists(scratch / "bad"));
}

// Archives written by an earlier build (fixtures) still extract to the same files, so a change
// of the cipher kernels or of how the layers share the work cannot change the stream.
TEST(KivArchive, ArchivesOfAnEarlierBuildExtractUnchanged) {
    testing_support::TempFolder scratch;
    std::string lines, pattern;
    // Both texts have to equal what was packed into the fixtures byte for byte, so changing either
    // formula makes the comparison fail although the archiver is right.
    for (int i = 0; i < 3000; ++i)
        lines += "line " + std::to_string(i) + "\n";
    // The division shifts the sequence by one every 251 bytes, so it does not simply repeat every
    // 256: i = 251 gives (1757 + 1) % 256 = 222, where the product alone would give 221.
    for (int i = 0; i < 70000; ++i)
        pattern += char((i * 7 + i / 251) % 256);
    scratch.Write("src/a.txt", lines);
    scratch.Write("src/sub/b.bin", pattern);
    for (const char* word : {"SP256", "EAX256", "TRISAT"}) {
        SCOPED_TRACE(word);
        // These archives are read from the fixtures folder and not made here; packing them anew
        // would only show that today's code agrees with itself.
        const std::string archive = std::string(TESSARO_TEST_FIXTURES) + "/kiv/" + word + ".kiv";
        const std::string target = scratch / (std::string("out/") + word);
        auto opened = Kiv(
            {"UNKIV", archive, target, "EXTRACT2DIR", "BATCH", "fixture password", "NOKEYFILE"});
        ASSERT_EQ(opened.code, 0) << opened.err;
        ExpectSameTree(scratch, std::string("out/") + word + "/src");
    }
}

} // namespace archive_tests
