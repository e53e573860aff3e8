/*
 * Checks how file names are turned into type codes, classes, expected compression percentages and
 * the names of TARs inside compressed files. The tests are tables of names and results, and most
 * of the names belong to no real file, since the answer comes from the text alone. GetArchiveClass
 * is the exception: when asked to, it looks on disk for folders. The numbers are fixed values that
 * the functions must keep returning.
 */
#include "util/ArchiveTypes.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace archive_types_tests {

TEST(GetArchiveTypeCode, CodesByExtension) {
    // The ending .00 counts only after .rar, in either case, while .001 and endings such as .aa or
    // .zaa give 10000 after any name; the single letter in "a.a" is too short. "[Content]" is
    // matched as a whole name, and a dot in a folder name is not taken for an extension.
    const std::pair<const char*, int> cases[] = {
        {"ARCHIVE.ZIP", 6},
        {"a.tar.gz", 2},
        {"a.rar.00", 13},
        {"a.RAR.00", 13},
        {"a.zip.00", -1},
        {"a.00", -1},
        {"a.001", 10000},
        {"a.aa", 10000},
        {"a.zaa", 10000},
        {"a.a", -1},
        {"a.kiv", 10001},
        {"[Content]", 108},
        {"/some/folder/[Content]", 108},
        {"README", -1},
        {"/with.dot/README", -1},
        {"x.7z", 0},
        {"x.tgz", 2},
        {"x.Z", 14},
        {"x.xz", 16},
        {"x.lz", 11},
        {"x.zst", 5002},
        {"x.br", 5001},
        {"x.zpaq", 2000},
        {"x.paq8o", 2004},
        {"x.lpaq8", 2508},
        {"x.wrc", 4002},
        {"x.docx", 502},
        {"x.appimage", 131},
        {"x.ext4", 219},
        {"x.exe", 500},
        {"x.xyz", -1},
    };
    for (const auto& [path, code] : cases)
        EXPECT_EQ(GetArchiveTypeCode(path), code) << path;
}

TEST(GetArchiveClass, BackendClasses) {
    // Several type codes can share a class: .docx, .7z and .iso have different backends' codes yet
    // all give 3. An unknown extension, whose type code is -1, gives class 0.
    const std::pair<const char*, int> cases[] = {
        {"x.paq8o", 5}, {"x.wrc", 9},   {"x.docx", 3}, {"x.xyz", 0},   {"x.kiv", 1},
        {"x.001", 4},   {"x.bcm", 6},   {"x.ace", 7},  {"x.lpaq1", 8}, {"x.zpaq", 10},
        {"x.br", 11},   {"x.tzst", 12}, {"x.7z", 3},   {"x.iso", 3},
    };
    for (const auto& [path, archiveClass] : cases)
        EXPECT_EQ(GetArchiveClass(path, false), archiveClass) << path;
}

TEST(GetArchiveClass, FoldersOnlyWhenAsked) {
    testing_support::TempFolder folder;
    std::filesystem::create_directory(folder / "x");
    std::filesystem::create_directory(folder / "photos.zip");
    // A slash at the end makes no difference to a folder.
    EXPECT_EQ(GetArchiveClass(folder / "x", true), 1000);
    EXPECT_EQ(GetArchiveClass(folder / "x/", true), 1000);
    // Without the folder check "x" is just a name with no extension, so it gets the class of an
    // unknown type.
    EXPECT_EQ(GetArchiveClass(folder / "x", false), 0);
    // A folder named like an archive gets the class of its extension.
    EXPECT_EQ(GetArchiveClass(folder / "photos.zip", true), 3);
    // Asking for folders is not enough: the path must exist as one to give 1000.
    EXPECT_EQ(GetArchiveClass(folder / "missing", true), 0);
}

TEST(EstimateCompressedPercent, ExplicitListsThenArchiveTypes) {
    // An extension with its own entry keeps that value even if it is an archive type as well:
    // .docx has type code 502 and gives 80. Names that nothing matches, with or without an
    // extension, give 50.
    const std::pair<const char*, int> cases[] = {
        {"a.TXT", 10},  {"a.rb", 10},   {"a.csv", 30},  {"a.dll", 40}, {"a.exe", 50},
        {"a.gif", 70},  {"a.docx", 80}, {"a.png", 90},  {"a.mp4", 95}, {"a.iso", 55},
        {"a.tar", 55},  {"a.wim", 55},  {"a.zip", 95},  {"a.gz", 95},  {"a.7z", 100},
        {"a.rar", 100}, {"a.xz", 100},  {"a.arc", 100}, {"a.xyz", 50}, {"noext", 50},
    };
    for (const auto& [path, percent] : cases)
        EXPECT_EQ(EstimateCompressedPercent(path), percent) << path;
}

TEST(IsTextFileExtension, ListedExtensionsAnyCase) {
    EXPECT_TRUE(IsTextFileExtension(".HTML"));
    EXPECT_TRUE(IsTextFileExtension(".xht"));
    EXPECT_TRUE(IsTextFileExtension(".txt"));
    EXPECT_FALSE(IsTextFileExtension(".json"));
    // The dot is part of the extension, so the bare word does not match.
    EXPECT_FALSE(IsTextFileExtension("txt"));
    EXPECT_FALSE(IsTextFileExtension(""));
}

// One list of compressed TARs: the long forms of every single-stream compression and each short
// form, whose type is its compression's.
TEST(CompressedTarNames, LongAndShortFormsAndTheTarTheyHold) {
    // The inner name keeps the case of the original while the compression is in lower case:
    // x.TAR.Zst gives x.TAR and .zst. Short forms lose their extension and gain .tar, so a.b.tgz
    // becomes a.b.tar.
    const struct {
        const char* path;
        const char* tar;
        const char* compression;
        int type;
    } cases[] = {
        {"/d/x.tar.gz", "x.tar", ".gz", 2},      {"/d/x.TAR.Zst", "x.TAR", ".zst", 5002},
        {"/d/x.tar.br", "x.tar", ".br", 5001},   {"/d/x.tar.lz", "x.tar", ".lz", 11},
        {"/d/x.tar.xz", "x.tar", ".xz", 16},     {"/d/x.tar.bz2", "x.tar", ".bz2", 1},
        {"/d/x.tar.lzma", "x.tar", ".lzma", 19}, {"/d/x.tar.Z", "x.tar", ".z", 14},
        {"/d/x.tgz", "x.tar", ".gz", 2},         {"/d/x.tpz", "x.tar", ".gz", 2},
        {"/d/x.TBZ2", "x.tar", ".bz2", 1},       {"/d/x.tbz", "x.tar", ".bz2", 1},
        {"/d/x.tb2", "x.tar", ".bz2", 1},        {"/d/x.tbzip2", "x.tar", ".bz2", 1},
        {"/d/x.taz", "x.tar", ".z", 14},         {"/d/x.tz", "x.tar", ".z", 14},
        {"/d/x.txz", "x.tar", ".xz", 16},        {"/d/x.tzst", "x.tar", ".zst", 5002},
        {"/d/x.tlz", "x.tar", ".lz", 11},        {"/d/a.b.tgz", "a.b.tar", ".gz", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompressedTarInnerName(c.path), c.tar) << c.path;
        EXPECT_EQ(CompressedTarCompression(c.path), c.compression) << c.path;
        EXPECT_TRUE(IsCompressedTarName(c.path)) << c.path;
        // The type code is that of the compression, so x.tgz and x.tar.gz both give 2, the code of
        // gzip.
        EXPECT_EQ(GetArchiveTypeCode(c.path), c.type) << c.path;
    }
    // Refused are names with nothing before the TAR ending, TARs inside 7z or ZIP, which are
    // archives and not single streams, and a path whose .tgz is a folder. In "tar.gz" no dot
    // precedes tar, so it is an ordinary name.
    for (const char* other : {"/d/x.gz", "/d/x.tar", "/d/.tar.gz", "/d/.tgz", "/d/x.tar.7z",
                              "/d/x.tar.zip", "/d/tar.gz", "/d/x.tgz/y"}) {
        EXPECT_EQ(CompressedTarInnerName(other), "") << other;
        EXPECT_FALSE(IsCompressedTarName(other)) << other;
    }
}

TEST(LowerCaseExtension, LastDotOfTheLastComponent) {
    EXPECT_EQ(LowerCaseExtension("/a/B.TAR.GZ"), ".gz");
    EXPECT_EQ(LowerCaseExtension("/a.b/name"), "");
    // A leading dot counts as the start of an extension here, unlike in std::filesystem, where
    // .bashrc has none.
    EXPECT_EQ(LowerCaseExtension(".bashrc"), ".bashrc");
    EXPECT_EQ(LowerCaseExtension("trailing."), ".");
}

} // namespace archive_types_tests
