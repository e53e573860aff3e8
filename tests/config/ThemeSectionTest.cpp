/*
 * Writes and reads back one block of eleven text lines that holds a theme's settings, with no file
 * on disk: a line writer collects the text, and a line reader is fed a vector of lines. The
 * reading tests build a stored block, vary a line or two and compare the fields that the read put
 * into the settings. Between them they separate values that are accepted, values that are replaced
 * or pulled into range, and lines that fail the read and stop the reader.
 */
#include "config/ThemeSection.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace theme_section_tests {

namespace {

// Position alone gives a line its meaning: 0 is the folder, 1 the opacity, 2 to 6 the colours, 7
// the digits, 8 the zoom, 9 the spacing and 10 the temperature. Tests that overwrite lines[8] or
// lines[10] count on this order.
std::vector<std::string> BlockLines(const std::string& folder, const std::string& opacity,
                                    const std::string& textAccent, const std::string& digits,
                                    const std::string& zoom = "100") {
    return {folder,         opacity, "$00008AFF", "clWindow", textAccent, "clAppWorkspace",
            "clWindowText", digits,  zoom,        "6",        "0"};
}

// Keeps only what a newline ends: "a\nb" gives just "a". A block whose last line was not ended
// would come back one line short.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(ThemeSection, WritesTheBuiltInValuesOfALightSystem) {
    ThemeSettings theme;
    theme.current.color3 = kTextAccentOnLight;
    ConfLineWriter writer;
    WriteThemeSection(writer, theme);
    EXPECT_EQ(writer.text(), "themes/main-embedded/\n100\n$00008AFF\nclWindow\n$00006AD9\n"
                             "clAppWorkspace\nclWindowText\n0000102040\n100\n6\n0\n");
    EXPECT_EQ(writer.lineCount(), 11u);
}

TEST(ThemeSection, CurrentValuesReadBackAsWritten) {
    ThemeSettings written;
    written.themeName = "ocean";
    // Filled by position, so the order here must follow the order of the fields. The values differ
    // from those of the built-in block above, so a field that is not written or not read back
    // shows up.
    written.current = {"themes/ocean/",
                       85,
                       "$00112233",
                       "clBtnFace",
                       "$00ABCDEF",
                       "clWindow",
                       "clBlack",
                       {1, 5, 7, 1, 3, 8, 5, 5, 8, 2},
                       150,
                       18,
                       -3};
    ConfLineWriter writer;
    WriteThemeSection(writer, written);

    ThemeSettings read;
    read.themeName = "ocean";
    ConfLineReader reader(Lines(writer.text()));
    ASSERT_TRUE(ReadThemeSection(reader, read, true));
    // Line numbers count from 1, so 12 after an eleven-line block means that the read took the
    // whole block and nothing of what follows it.
    EXPECT_EQ(reader.nextLineNumber(), 12u);
    const ThemeValues& v = read.current;
    EXPECT_EQ(v.themeFolder, "themes/ocean/");
    EXPECT_EQ(v.opacity, 85);
    EXPECT_EQ(v.color1, "$00112233");
    EXPECT_EQ(v.color2, "clBtnFace");
    EXPECT_EQ(v.color3, "$00ABCDEF");
    EXPECT_EQ(v.color4, "clWindow");
    EXPECT_EQ(v.color5, "clBlack");
    EXPECT_EQ(v.styleDigits, (std::array<int, 10>{1, 5, 7, 1, 3, 8, 5, 5, 8, 2}));
    EXPECT_EQ(v.zoom, 150);
    EXPECT_EQ(v.spacing, 18);
    EXPECT_EQ(v.temperature, -3);
}

TEST(ThemeSection, DefaultSectionWritesTheThemesOwnValues) {
    ThemeSettings theme;
    // Different zooms in the two sets show which one is written: 80 has to come out, and 175 would
    // mean that the current values were taken.
    theme.current.zoom = 175;
    theme.fileValues.zoom = 80;
    theme.fileValues.themeFolder = "themes\\tux\\"; // made elsewhere
    ConfLineWriter writer;
    WriteDefaultThemeSection(writer, theme);
    const std::vector<std::string> lines = Lines(writer.text());
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "themes/tux/");
    EXPECT_EQ(lines[8], "80");
}

// A folder that is not accepted does not fail the read; the built-in folder takes its place.
// "themes\tux" only gains its closing slash, while "themes/../../secret/" starts with the right
// word and is still turned down.
TEST(ThemeSection, FolderLine) {
    struct Case {
        std::string stored;
        std::string expected;
    };
    const Case cases[] = {
        {"themes\\main-embedded\\", "themes/main-embedded/"}, // either separator
        {"themes\\tux", "themes/tux/"},
        {"res\\themes\\old\\", "themes/main-embedded/"}, // an older layout
        {"r", "themes/main-embedded/"},
        {"../../etc/", "themes/main-embedded/"}, // never outside the themes folder
        {"/etc/", "themes/main-embedded/"},
        {"themes/../../secret/", "themes/main-embedded/"},
    };
    for (const Case& c : cases) {
        ThemeSettings theme;
        ConfLineReader reader(BlockLines(c.stored, "100", kTextAccentOnDark, "0000102040"));
        ASSERT_TRUE(ReadThemeSection(reader, theme, false)) << c.stored;
        EXPECT_EQ(theme.current.themeFolder, c.expected) << c.stored;
    }
}

// The two built-in accents are exchanged to suit the system: a stored "$00008AFF" becomes
// "$00006AD9" on a light one, and the reverse happens on a dark one. The same colour in lower case
// does not match and is kept.
TEST(ThemeSection, TextAccentFollowsTheSystemWindowOnlyForTheBuiltInTheme) {
    struct Case {
        std::string themeName;
        bool lightSystem;
        std::string stored;
        std::string expected;
    };
    const Case cases[] = {
        {"main-embedded", true, "$00008AFF", "$00006AD9"},
        {"main-embedded", false, "$00006AD9", "$00008AFF"},
        {"main-embedded", true, "$00006AD9", "$00006AD9"},
        {"main-embedded", false, "$00008AFF", "$00008AFF"},
        {"main-embedded", true, "$00008aff", "$00008aff"}, // exact text only
        {"ocean", true, "$00008AFF", "$00008AFF"},
    };
    for (const Case& c : cases) {
        ThemeSettings theme;
        theme.themeName = c.themeName;
        // The folder is the same in every case, so the name of the theme is what decides whether
        // the accent may change.
        ConfLineReader reader(BlockLines("themes/x/", "100", c.stored, "0000102040"));
        ASSERT_TRUE(ReadThemeSection(reader, theme, c.lightSystem));
        EXPECT_EQ(theme.current.color3, c.expected) << c.themeName << " " << c.stored;
    }
}

// A line of fewer than ten digits is replaced as a whole, not padded: the nine digits of
// "000010204" would put a 4 in the ninth place, and a 0 is expected there.
TEST(ThemeSection, DigitLine) {
    struct Case {
        std::string line;
        std::array<int, 10> expected;
    };
    const Case cases[] = {
        {"0000102040", {0, 0, 0, 0, 1, 0, 2, 0, 4, 0}},
        {"000010204", {0, 0, 0, 0, 1, 0, 2, 0, 0, 0}}, // too short: the fixed values
        {"", {0, 0, 0, 0, 1, 0, 2, 0, 0, 0}},
        {"15713643829999", {1, 5, 7, 1, 3, 6, 4, 3, 8, 2}}, // first ten only
    };
    for (const Case& c : cases) {
        ThemeSettings theme;
        ConfLineReader reader(BlockLines("themes/x/", "100", kTextAccentOnDark, c.line));
        ASSERT_TRUE(ReadThemeSection(reader, theme, false)) << c.line;
        EXPECT_EQ(theme.current.styleDigits, c.expected) << c.line;
    }
}

TEST(ThemeSection, NonDigitEndsTheReadAfterTheDigitsBeforeIt) {
    ThemeSettings theme;
    // Digits are stored one by one as they are read. "00001x2000" replaces the first five sevens
    // and stops at the x; the sevens left over and the zoom of 125 mark what the read never
    // reached.
    theme.current.styleDigits = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    theme.current.zoom = 125;
    std::vector<std::string> lines =
        BlockLines("themes/x/", "90", kTextAccentOnDark, "00001x2000", "150");
    // Leaves the reader a line to give, so that the refusal of the next ReadText comes from the
    // failed state and not from the end of the lines.
    lines.push_back("after the block");
    ConfLineReader reader(lines);
    EXPECT_FALSE(ReadThemeSection(reader, theme, false));
    EXPECT_TRUE(reader.failed());
    std::string next;
    EXPECT_FALSE(reader.ReadText(next)); // the whole conf.txt read ends here
    // What was read before the bad character stays; the rest keeps its earlier values.
    EXPECT_EQ(theme.current.themeFolder, "themes/x/");
    EXPECT_EQ(theme.current.opacity, 90);
    EXPECT_EQ(theme.current.styleDigits, (std::array<int, 10>{0, 0, 0, 0, 1, 7, 7, 7, 7, 7}));
    EXPECT_EQ(theme.current.zoom, 125);
}

// An opacity of 300 or -1 fails the read, unlike a zoom or spacing that is merely too large, which
// the next test sees pulled into range. Text that is no whole number fails as well.
TEST(ThemeSection, ReadErrors) {
    const std::vector<std::vector<std::string>> bad = {
        BlockLines("", "100", kTextAccentOnDark, "0000102040"),
        BlockLines("themes/x/", "300", kTextAccentOnDark, "0000102040"),
        BlockLines("themes/x/", "-1", kTextAccentOnDark, "0000102040"),
        BlockLines("themes/x/", "full", kTextAccentOnDark, "0000102040"),
        BlockLines("themes/x/", "100", kTextAccentOnDark, "0000102040", "big"),
        BlockLines("themes/x/", "100", kTextAccentOnDark, "0000102040", "1.5"),
        {"themes/x/", "100", "$00008AFF"}, // the file ends inside the block
    };
    for (const auto& lines : bad) {
        ThemeSettings theme;
        ConfLineReader reader(lines);
        EXPECT_FALSE(ReadThemeSection(reader, theme, false)) << lines[0] << " " << lines[1];
        EXPECT_TRUE(reader.failed());
    }
}

// Numbers that parse but do not fit are corrected and the read goes on: zoom 0 becomes 50, spacing
// 1000 becomes 24 and temperature -40 becomes -4. An opacity of 0 becomes 100, not the nearest
// small value, and an empty accent gets the built-in one.
TEST(ThemeSection, ValuesAreHeldWithinTheirControlsRanges) {
    std::vector<std::string> lines = BlockLines("themes/x/", "0", kTextAccentOnDark, "2611489699");
    lines[2] = "";     // accent
    lines[8] = "0";    // zoom
    lines[9] = "1000"; // spacing
    lines[10] = "-40"; // temperature
    ThemeSettings theme;
    ConfLineReader reader(lines);
    ASSERT_TRUE(ReadThemeSection(reader, theme, false));
    const ThemeValues& v = theme.current;
    EXPECT_EQ(v.opacity, 100);
    EXPECT_EQ(v.color1, "$00008AFF");
    // Each place among the digits has its own rule: the 9 in the seventh place gives 2, the 9 in
    // the ninth gives 8 and the 9 in the tenth gives 0, while the 8 in the sixth is kept.
    EXPECT_EQ(v.styleDigits, (std::array<int, 10>{0, 0, 1, 1, 1, 8, 2, 0, 8, 0}));
    EXPECT_EQ(v.zoom, 50);
    EXPECT_EQ(v.spacing, 24);
    EXPECT_EQ(v.temperature, -4);

    lines[8] = "99999";
    ConfLineReader again(lines);
    ASSERT_TRUE(ReadThemeSection(again, theme, false));
    EXPECT_EQ(theme.current.zoom, 200);
}

} // namespace

} // namespace theme_section_tests
