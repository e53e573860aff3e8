/*
 * Gives the settings tests a recorder for reader callbacks, helpers that split and rejoin settings
 * text by line number, and a fixture that holds one set of settings, theme and process options.
 * SetUp fills the settings with defaults through the recorder and then empties its log, so a test
 * sees only the calls its own work causes. Compose turns the fixture's state into text and Parse
 * reads text back into the same state, so a test can change one line with WithLine in between and
 * watch the effect.
 */
#pragma once

#include "config/ConfEntries.h"
#include "config/ConfFile.h"
#include "config/SettingsDefaults.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"
#include "util/PathTextHelpers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace conf_test {

// Remembers the calls reading makes, as "Name" or "Name value".
class RecordingHooks : public ConfHooks {
public:
    std::vector<std::string> calls;

    // The whole recorded entry must match, value included: after SetFlatArchives(1) the log holds
    // "SetFlatArchives 1", and asking for "SetFlatArchives" alone finds nothing.
    bool Called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }

    void LoadLanguage(const std::string& name) override { calls.push_back("LoadLanguage " + name); }
    void SetFlatArchives(uint8_t style) override { Record("SetFlatArchives", style); }
    void ApplyBrowserLevel(uint8_t level) override { Record("ApplyBrowserLevel", level); }
    void SyncRenderingMenu(int32_t style) override { Record("SyncRenderingMenu", style); }
    // The list itself is left alone, so made-up paths such as "/d.7z" are not removed by this
    // hook.
    void PurgeMissingRecentArchives(std::array<std::string, 8>&) override {
        calls.push_back("PurgeMissingRecentArchives");
    }
    void ReadcbHash(uint8_t index) override { Record("ReadcbHash", index); }
    void SetBrowserSortOrder(bool ascending) override { Record("SetBrowserSortOrder", ascending); }
    void DisableRelativeExtractionCheckBox() override {
        calls.push_back("DisableRelativeExtractionCheckBox");
    }
    void UpdateSearchHistoryMenus() override { calls.push_back("UpdateSearchHistoryMenus"); }
    void PurgeMissingRecentFolders(std::array<std::string, 8>&) override {
        calls.push_back("PurgeMissingRecentFolders");
    }
    void UpdateRecentPathMenus() override { calls.push_back("UpdateRecentPathMenus"); }
    void FillRecentGrid() override { calls.push_back("FillRecentGrid"); }
    void MarkVolatileOptions(int32_t value) override { Record("MarkVolatileOptions", value); }
    void EnableForcedTypeList(bool enabled) override { Record("EnableForcedTypeList", enabled); }
    void EnableDragTimer(bool enabled) override { Record("EnableDragTimer", enabled); }
    // The extension text is not logged, so a test can tell that the call was made but not with
    // what.
    void ParseEvaluateExtensions(const std::string&) override {
        calls.push_back("ParseEvaluateExtensions");
    }
    void LoadLayout(const std::string& path) override { calls.push_back("LoadLayout " + path); }
    void ApplyToolbarStyle() override { calls.push_back("ApplyToolbarStyle"); }
    void SetDirsBeforeFiles(int32_t value) override { Record("SetDirsBeforeFiles", value); }
    void SetSevenZipSyntaxTag(uint8_t level) override { Record("SetSevenZipSyntaxTag", level); }
    void DetectRar() override { calls.push_back("DetectRar"); }
    void CheckTabSaveMenu(bool checked) override { Record("CheckTabSaveMenu", checked); }
    void SetCodePageMenus() override { calls.push_back("SetCodePageMenus"); }
    void ApplyTarPipeOption() override { calls.push_back("ApplyTarPipeOption"); }
    void ApplyUntarPipeOption() override { calls.push_back("ApplyUntarPipeOption"); }
    void ParseEvaluateExtensionsSecondary(const std::string&) override {
        calls.push_back("ParseEvaluateExtensionsSecondary");
    }
    void SetIncludeHiddenItems(bool include) override { Record("SetIncludeHiddenItems", include); }
    void SetVirtualModeDefaultCaption() override {
        calls.push_back("SetVirtualModeDefaultCaption");
    }
    void ApplyLogMenuState(uint8_t value) override { Record("ApplyLogMenuState", value); }
    void SetKeyfileWindowSizeLimit(int32_t value) override {
        Record("SetKeyfileWindowSizeLimit", value);
    }

private:
    // The wide signed parameter takes bool, uint8_t and int32_t arguments alike: true is logged as
    // 1, level 255 as 255 and a style of -1 as -1.
    void Record(const char* name, int64_t value) {
        calls.push_back(std::string(name) + " " + std::to_string(value));
    }
};

// The lines of a conf.txt text after its byte-order mark, numbered from 1 by index + 1.
inline std::vector<std::string> ConfLines(const std::string& text) {
    // Searching backwards from position 0 can match only at the very start, so a mark further on
    // stays in the text. The mark is three bytes long in UTF-8; text without it is used whole.
    std::string body = text.rfind(kUtf8Bom, 0) == 0 ? text.substr(3) : text;
    std::vector<std::string> lines;
    size_t start = 0;
    // A final newline adds no extra line, while empty lines in between count: "a\n\nb\n" gives
    // "a", "" and "b". If the last newline is absent, end is set to the size, start moves one past
    // it and the loop stops.
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        lines.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline std::string ReadRegularFileText(const std::string& path) {
    // An unreadable file gives the same empty text as an empty file, so a test that must tell them
    // apart has to use the platform call itself.
    return platform::ReadRegularFile(path).value_or(std::string());
}

// The text with one line (numbered from 1) replaced.
inline std::string WithLine(const std::string& text, size_t line, const std::string& content);

// Starts with the byte-order mark and ends each line, the last one too, with a newline. ConfLines
// undoes this exactly as long as no element contains a newline itself.
inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text = kUtf8Bom;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

inline std::string WithLine(const std::string& text, size_t line, const std::string& content) {
    std::vector<std::string> lines = ConfLines(text);
    lines.at(line - 1) = content;
    return JoinLines(lines);
}

// A model, a theme and the program state reading fills, with the defaults of a machine whose
// desktop is a real folder.
class ConfTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_ = folder_.path() + "Desktop/";
        std::filesystem::create_directories(desktop_);
        SetDefaultSettings(settings_, {desktop_}, hooks_);
        hooks_.calls.clear();
    }

    // Starts from fresh settings, so changes a test made to settings_ do not show up here. The
    // desktop is the fixture's own, which keeps its path the same in both, and the separate hooks
    // object keeps these calls out of the log.
    std::string DefaultText() {
        Settings defaults;
        ConfHooks plain;
        SetDefaultSettings(defaults, {desktop_}, plain);
        return ComposeConf(defaults, ThemeSettings{}, plain);
    }

    // Reads text into settings_ (which holds the defaults).
    ConfReadResult Parse(const std::string& text) {
        // Nothing is reset between calls, so a second Parse in one test works on the settings the
        // first one left.
        ConfReadContext context{hooks_, processOptions_};
        return ParseConf(text, settings_, theme_, context, false);
    }

    std::string Compose() { return ComposeConf(settings_, theme_, hooks_); }

    testing_support::TempFolder folder_;
    std::string desktop_;
    Settings settings_;
    ThemeSettings theme_;
    RecordingHooks hooks_;
    ProcessOptions processOptions_;
};

} // namespace conf_test
