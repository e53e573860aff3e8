// File URLs carry a path's bytes: a name that is not UTF-8 goes out and comes back whole.
#include "platform/FileUrls.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace file_urls_tests {

TEST(FileUrls, APathComesBackAsTheBytesItsUrlCarries) {
    // No path is expected for another host or another scheme, while localhost counts as this
    // machine. %FF becomes the single byte 0xFF, which is not valid UTF-8 and must survive.
    const struct {
        const char* uri;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///srcdir/bad%FF.txt", "/srcdir/bad\xff.txt"},
        {"file:///d/caf%C3%A9%20x.txt", "/d/caf\xc3\xa9 x.txt"},
        {"file://localhost/d/a", "/d/a"},
        {"file://elsewhere.example/d/a", std::nullopt},
        {"https://example.org/a", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::LocalPathOfUrl(QUrl::fromEncoded(c.uri)), c.path) << c.uri;
}

TEST(FileUrls, AUriListFromAnotherProgramGivesThePathsWithoutTheirFinalSeparator) {
    QMimeData data;
    // The lines of a URI list end with a carriage return and a line feed. The second URL names a
    // folder, and its final separator is dropped.
    data.setData("text/uri-list", "file:///srcdir/bad%FF.txt\r\nfile:///srcdir/in/\r\n");
    EXPECT_EQ(platform::LocalPathsOfUrls(data.urls()),
              (std::vector<std::string>{"/srcdir/bad\xff.txt", "/srcdir/in"}));
}

TEST(FileUrls, AnOutgoingUrlIsMadeOfTheBytes) {
    // The last path holds a literal percent sign; if it were not encoded itself, the path would
    // come back as "/a/A".
    for (const std::string path : {"/a/tgt\xfe/x y", "/a/\xff\xfe", "/a/caf\xc3\xa9", "/a/%41"}) {
        const QUrl url = platform::UrlOfLocalPath(path);
        // These three bytes are U+FFFD, the character that replaces undecodable bytes.
        EXPECT_FALSE(url.toEncoded().contains("%EF%BF%BD")) << path;
        EXPECT_EQ(platform::LocalPathOfUrl(url), path);
    }
    EXPECT_EQ(platform::UrlOfLocalPath("/a/tgt\xfe/x y").toEncoded(), "file:///a/tgt%FE/x%20y");
}

} // namespace file_urls_tests
