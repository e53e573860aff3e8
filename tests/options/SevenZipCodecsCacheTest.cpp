// The "7z i" answer kept between runs: read back for the same program file only.
#include "options/SevenZipLists.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace seven_zip_codecs_cache_tests {

namespace fs = std::filesystem;

TEST(SevenZipCodecsCache, KeptForTheSameProgramFileOnly) {
    testing_support::TempFolder tmp;
    const std::string program = tmp.Write("bin/7z", "#!/bin/sh\necho one\n");
    ::chmod(program.c_str(), 0755);
    fs::create_symlink(program, tmp / "link7z");
    const std::string cache = tmp / "7z-codecs.txt";
    const std::vector<std::string> codecs = {"LZMA2", "PPMD", "7ZAES"};

    const std::string key = SevenZipCodecsCacheKey(program);
    ASSERT_FALSE(key.empty());
    // A link to the program is the same program.
    EXPECT_EQ(SevenZipCodecsCacheKey(tmp / "link7z"), key);
    EXPECT_FALSE(ReadCachedSevenZipCodecs(cache, key)); // nothing kept yet
    ASSERT_TRUE(WriteCachedSevenZipCodecs(cache, key, codecs));
    EXPECT_EQ(ReadCachedSevenZipCodecs(cache, key), codecs);
    EXPECT_EQ(fs::status(cache).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The program replaced (other size) or touched (other time): asked again.
    tmp.Write("bin/7z", "#!/bin/sh\necho a longer program\n");
    EXPECT_NE(SevenZipCodecsCacheKey(program), key);
    EXPECT_FALSE(ReadCachedSevenZipCodecs(cache, SevenZipCodecsCacheKey(program)));
    const std::string touchedKey = SevenZipCodecsCacheKey(program);
    struct utimbuf times {
        100000, 100000
    };
    ::utime(program.c_str(), &times);
    EXPECT_NE(SevenZipCodecsCacheKey(program), touchedKey);

    // No program, no key; a cache that is a link is not read.
    EXPECT_EQ(SevenZipCodecsCacheKey(tmp / "bin/none"), "");
    EXPECT_FALSE(ReadCachedSevenZipCodecs(cache, ""));
    fs::rename(cache, tmp / "real.txt");
    fs::create_symlink(tmp / "real.txt", cache);
    EXPECT_FALSE(ReadCachedSevenZipCodecs(cache, key));
}

} // namespace seven_zip_codecs_cache_tests
