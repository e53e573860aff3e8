#pragma once

#include "config/Settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The entries of conf.txt from its "[language]" line on, in file order: each entry is a header
// line, its value lines and, except after the last entry, an empty line. VisitConfEntries walks
// the one table of entries, so the writer, the reader and the tests see the same lines.

// What the reader does beyond storing a value (the writer ignores it).
enum class ConfValueAction {
    None,
    LanguageName,
    ConsoleInterfaceMode,
    ProcessMode,
    ArchiveBrowserStyle,
    BrowserSpeedLevel,
    IconInterpolation,
    RecentArchives,
    ChecksumAlgorithm,
    DesktopPath,
    LastOutputPath,
    BrowserSortAscending,
    ToolbarMode,
    WorkingDirectoryMode,
    RemoteVolumeInfo,
    LastExtractPath,
    SearchHistory,
    RecentFolders,
    ShowVolatileOptions,
    NonCanonicalEdit,
    NativeDragDrop,
    ExtractAllExtensions,
    LayoutFileAtStart,
    ArchiveCreationAction,
    LargeToolbarIconSize,
    DirsBeforeFiles,
    SevenZipSyntaxLevel,
    SevenZipAlias,
    ManualRarBinary,
    SaveTabsOnExit,
    SideBarMode,
    TarPipe,
    UntarPipe,
    RunConfirmExtensions,
    ShowHiddenItems,
    VirtualModeOption,
    KeepTaskLog,
    KeyfileSizeLimit,
    MetacharacterMode,
};

// Receives the table, one call per header line and per value line.
class ConfEntryVisitor {
public:
    using Action = ConfValueAction;
    virtual ~ConfEntryVisitor() = default;

    ConfEntryVisitor& Entry(const char* header) {
        OnEntry(header);
        return *this;
    }
    ConfEntryVisitor& Byte(uint8_t& value, Action action = Action::None) {
        OnByte(value, action);
        return *this;
    }
    ConfEntryVisitor& Int(int32_t& value, Action action = Action::None) {
        OnInt(value, action);
        return *this;
    }
    ConfEntryVisitor& Flag(bool& value, Action action = Action::None) {
        OnFlag(value, action);
        return *this;
    }
    // A byte setting written as "1" or "0" (mirrors a check box).
    ConfEntryVisitor& FlagByte(uint8_t& value) {
        OnFlagByte(value);
        return *this;
    }
    ConfEntryVisitor& Text(std::string& value, Action action = Action::None) {
        OnText(value, action);
        return *this;
    }
    // The check line: the writer writes kConfCheckText, the reader stores what the line holds.
    ConfEntryVisitor& CheckValue(std::string& value) {
        OnCheckValue(value);
        return *this;
    }
    // An empty value line that keeps the place of a dropped setting.
    ConfEntryVisitor& Unused() {
        OnUnused();
        return *this;
    }

    // Runs of one kind: elements first..last, each on its own line.
    template <size_t N>
    ConfEntryVisitor& Bytes(std::array<uint8_t, N>& values, size_t first, size_t last) {
        for (size_t i = first; i <= last; ++i)
            Byte(values.at(i));
        return *this;
    }
    template <size_t N>
    ConfEntryVisitor& Ints(std::array<int32_t, N>& values, size_t first, size_t last) {
        for (size_t i = first; i <= last; ++i)
            Int(values.at(i));
        return *this;
    }
    template <size_t N>
    ConfEntryVisitor& Flags(std::array<bool, N>& values, size_t first, size_t last) {
        for (size_t i = first; i <= last; ++i)
            Flag(values.at(i));
        return *this;
    }
    // A whole recent list; the action follows its last line.
    template <size_t N>
    ConfEntryVisitor& Texts(std::array<std::string, N>& values, Action action = Action::None) {
        for (size_t i = 0; i < N; ++i)
            Text(values[i], i + 1 == N ? action : Action::None);
        return *this;
    }

protected:
    // Called before the header of every entry; the first entry has no empty line before it.
    virtual void OnEntry(const char* header) = 0;
    virtual void OnByte(uint8_t& value, Action action) = 0;
    virtual void OnInt(int32_t& value, Action action) = 0;
    virtual void OnFlag(bool& value, Action action) = 0;
    virtual void OnFlagByte(uint8_t& value) = 0;
    virtual void OnText(std::string& value, Action action) = 0;
    virtual void OnCheckValue(std::string& value) = 0;
    virtual void OnUnused() = 0;
};

void VisitConfEntries(Settings& s, ConfEntryVisitor& v);
