// Files named as compressed TARs read by what their bytes are, checked from outside: a ".tlz" of
// LZMA (not lzip), a ".tar.zst" that holds no zstd stream, a sound gzip of a file that is no TAR,
// and a cut stream that 7-Zip itself unpacks, each on the roads that read it.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace compressed_tar_content_program_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

class CompressedTarContent : public app_test::ScratchUserFolder {
protected:
    // A one-shot run of word on archive, without steps: nobody is there to answer.
    app_test::ProgramEnd Run(const std::string& word, const std::string& archive) {
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {word, archive}, .folder = dir, .limitSeconds = 60});
        EXPECT_TRUE(ended.byItself) << word << ": " << ended.errors;
        return ended;
    }

    // The archive alone in a folder of its own below dir, named name; its path.
    std::string Placed(const std::string& source, const std::string& name) {
        const std::string folder =
            dir + "x-" + fs::path(source).filename().string() + "-" + name + "/";
        fs::create_directories(folder);
        fs::copy_file(source, folder + name);
        return folder + name;
    }

    // What an extraction beside archive delivered, the archive left out.
    Tree Beside(const std::string& archive) {
        const std::string folder = archive.substr(0, archive.rfind('/') + 1);
        Tree tree = testing_support::TreeSnapshot(folder);
        tree.erase(archive.substr(folder.size()));
        return tree;
    }
};

// A ".tlz" that "xz --format=lzma" wrote (as some distributions ship packages): tested, listed
// and extracted as 7-Zip reads LZMA, not refused by lzip as damaged; one lzip wrote still goes to
// lzip, and both give the tree of their TAR.
TEST_F(CompressedTarContent, TlzByItsFirstBytes) {
    testing_support::WriteScratchTree(dir + "src/",
                                      {{"t/a.txt", "alpha\n"}, {"t/b.txt", "beta\n"}});
    Tool({"tar", "-cf", dir + "t.tar", "t"}, dir + "src");
    Tool({"sh", "-c", "xz --format=lzma -c t.tar > lzma.tlz && lzip -c t.tar > lzip.tlz"}, dir);
    for (const char* form : {"lzma.tlz", "lzip.tlz"}) {
        SCOPED_TRACE(form);
        const std::string archive = Placed(dir + form, "t.tlz");
        for (const char* word : {"-ext2test", "-ext2list", "-ext2here_"}) {
            const app_test::ProgramEnd ended = Run(word, archive);
            EXPECT_EQ(ended.code, 0) << word << ": " << ended.errors;
        }
        EXPECT_EQ(Beside(archive), testing_support::TreeSnapshot(dir + "src"));
    }
}

// A file named as a zstd-compressed TAR that holds no zstd stream is read as what it is: a ZIP
// comes out as the ZIP (as one named x.tar.gz does); random bytes end as damaged with 2, not as a
// warning with 1.
TEST_F(CompressedTarContent, ZstNameWithoutZstdStream) {
    testing_support::WriteScratchTree(dir + "src/", {{"one.txt", "one\n"}});
    Tool({"7zz", "a", "-bd", "-tzip", dir + "z.zip", "one.txt"}, dir + "src");
    for (const char* name : {"z.tar.zst", "z.tzst"}) {
        SCOPED_TRACE(name);
        const std::string archive = Placed(dir + "z.zip", name);
        EXPECT_EQ(Run("-ext2here_", archive).code, 0);
        EXPECT_EQ(Beside(archive), (Tree{{"one.txt", "file:one\n"}}));
    }
    testing_support::WriteScratchFile(dir + "noise", testing_support::RandomBytes(5000, 23));
    const std::string noise = Placed(dir + "noise", "r.tar.zst");
    const app_test::ProgramEnd ended = Run("-ext2here_", noise);
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_NE(ended.errors.find("damaged"), std::string::npos) << ended.errors;
    EXPECT_EQ(Beside(noise), Tree{});
}

// A sound gzip (and zstd) of a file that is no TAR, named as a compressed TAR: 7-Zip's own
// reading of the stream gives the file, and so does the program: extracted under the TAR's name,
// tested and listed well.
TEST_F(CompressedTarContent, StreamOfAFileThatIsNoTarGivesTheFile) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + " of a text\n";
    testing_support::WriteScratchFile(dir + "x.tar", text);
    Tool({"sh", "-c",
          "gzip -c x.tar > x.tar.gz && gzip -c x.tar > x.tgz && zstd -q -c x.tar > "
          "x.tar.zst"},
         dir);
    for (const char* name : {"x.tar.gz", "x.tgz", "x.tar.zst"}) {
        SCOPED_TRACE(name);
        const std::string archive = Placed(dir + name, name);
        for (const char* word : {"-ext2test", "-ext2list", "-ext2here_"}) {
            const app_test::ProgramEnd ended = Run(word, archive);
            EXPECT_EQ(ended.code, 0) << word << ": " << ended.errors;
        }
        EXPECT_EQ(Beside(archive), (Tree{{"x.tar", "file:" + text}}));
    }
}

// A cut stream that 7-Zip itself unpacks (gzip, xz): its test and its list end with 7-Zip's own
// words of the damage, not with a bare "Fatal error occurred".
TEST_F(CompressedTarContent, CutStreamSaysSevenZipsWords) {
    testing_support::WriteScratchTree(dir + "src/",
                                      {{"big.bin", testing_support::RandomBytes(3000000, 24)}});
    Tool({"tar", "-cf", dir + "c.tar", "big.bin"}, dir + "src");
    Tool({"sh", "-c",
          "gzip -1 -c c.tar | head -c 1500000 > c.tar.gz; xz -0 -c c.tar | "
          "head -c 1500000 > c.tar.xz"},
         dir);
    for (const char* name : {"c.tar.gz", "c.tar.xz"}) {
        for (const char* word : {"-ext2test", "-ext2list"}) {
            SCOPED_TRACE(std::string(name) + " " + word);
            const app_test::ProgramEnd ended = Run(word, dir + name);
            EXPECT_EQ(ended.code, 2) << ended.errors;
            EXPECT_NE(ended.errors.find("The archive is damaged or incomplete: ERROR: "),
                      std::string::npos)
                << ended.errors;
            EXPECT_EQ(ended.errors.find("Fatal error occurred"), std::string::npos) << ended.errors;
        }
    }
}

} // namespace

} // namespace compressed_tar_content_program_tests
