/*
 * Writes the settings body as text lines and reads it back, with both directions driven by the
 * same walk over the entries. The two visitors here handle that walk, so a value is known by its
 * position alone. The reader stores a value and then, in AfterValue, passes it on to the hooks,
 * the process options or settings derived from it. These steps run during the walk, so one that
 * looks at a second setting sees whatever that setting holds at that moment.
 */
#include "config/ConfBody.h"

#include "config/ConfEntries.h"
#include "config/SettingsControls.h"
#include "platform/FileSystem.h"
#include "util/PathTextHelpers.h"

namespace {

// Item count of the archive page's action list (new archive, add, update, update only existing,
// synchronise); the list accepts -1 (no item) up to the last item.
constexpr int32_t kArchiveCreationActionCount = 5;

// Writes one line per value, a header for each entry and an empty line between entries. BodyReader
// has to consume exactly the same lines, so a change to one class needs its counterpart in the
// other.
class BodyWriter : public ConfEntryVisitor {
public:
    explicit BodyWriter(ConfLineWriter& writer) : writer_(writer) {}

protected:
    void OnEntry(const char* header) override {
        if (!first_) writer_.Empty();
        first_ = false;
        writer_.Text(header);
    }
    void OnByte(uint8_t& value, Action) override { writer_.Int(value); }
    void OnInt(int32_t& value, Action) override { writer_.Int(value); }
    void OnFlag(bool& value, Action) override { writer_.Flag(value); }
    // Any non-zero byte is written as a set flag, so 5 and 1 give the same line.
    void OnFlagByte(uint8_t& value) override { writer_.Flag(value != 0); }
    void OnText(std::string& value, Action) override { writer_.ValueText(value); }
    // The stored value is ignored and a fixed text goes out; the reader stores what it finds
    // without comparing it.
    void OnCheckValue(std::string&) override { writer_.Text(kConfCheckText); }
    // Holds a place in the layout that the reader skips. Leaving it out would shift the values
    // after it.
    void OnUnused() override { writer_.Empty(); }

private:
    ConfLineWriter& writer_;
    bool first_ = true;
};

// Keeps references to the reader, settings, hooks and process options, so they must outlive it.
// Where a value has an action, a read that returns false does not run it.
class BodyReader : public ConfEntryVisitor {
public:
    BodyReader(ConfLineReader& reader, Settings& settings, ConfReadContext& context)
        : reader_(reader), s_(settings), hooks_(context.hooks),
          processOptions_(context.processOptions) {}

protected:
    void OnEntry(const char*) override {
        // A build with fewer settings ends its file with the end line where the empty line after
        // an entry would be: its values stand and the later settings keep theirs.
        if (!first_ && reader_.NextIsLastLine(kConfEndLine)) reader_.Stop();
        if (!first_) reader_.Skip(); // the empty line after the previous entry
        first_ = false;
        reader_.Skip(); // the header, for people only
    }

    void OnByte(uint8_t& value, Action action) override {
        // Not read as a plain byte, because this line is accepted even when it holds no number.
        if (action == Action::ArchiveCreationAction) {
            ReadArchiveCreationAction(value);
            return;
        }
        if (reader_.ReadByte(value)) AfterValue(action);
    }

    void OnInt(int32_t& value, Action action) override {
        if (!GuardsItsConversion(action)) {
            if (reader_.ReadInt(value)) AfterValue(action);
            return;
        }
        std::string line;
        if (!reader_.ReadText(line)) return;
        // The 0 is assigned here whatever the failed parse left in value, and the action then runs
        // with it. Other integers go through ReadInt without this fallback.
        if (!ParseDecimalInt(line, value)) value = 0;
        AfterValue(action);
    }

    void OnFlag(bool& value, Action action) override {
        if (reader_.ReadFlag(value)) AfterValue(action);
    }

    void OnFlagByte(uint8_t& value) override { reader_.ReadByte(value); }

    void OnText(std::string& value, Action action) override {
        // Read into a local first, so a failed read leaves the setting untouched and StoreText can
        // still keep the old value. The action runs in that last case too.
        std::string line;
        if (!reader_.ReadText(line)) return;
        StoreText(value, std::move(line), action);
        AfterValue(action);
    }

    void OnCheckValue(std::string& value) override { reader_.ReadText(value); }
    void OnUnused() override { reader_.Skip(); }

private:
    // These settings take 0 from a line that is not a number and read on.
    static bool GuardsItsConversion(Action action) {
        return action == Action::ProcessMode || action == Action::IconInterpolation ||
               action == Action::MetacharacterMode;
    }

    // The line goes through the archive page's action list: a line that is no number, or an index
    // the list refuses, selects the first item; no selection (-1) is out of the byte's range.
    void ReadArchiveCreationAction(uint8_t& value) {
        std::string line;
        if (!reader_.ReadText(line)) return;
        int32_t index = 0;
        // With 5 actions, "3" stays 3, while "abc", "5" and "-2" become 0. Only -1 passes this
        // test below zero; it then fails the read and leaves value as it was.
        if (!ParseDecimalInt(line, index) || index < -1 || index >= kArchiveCreationActionCount)
            index = 0;
        if (index < 0) {
            reader_.Fail();
            return;
        }
        value = static_cast<uint8_t>(index);
    }

    void StoreText(std::string& value, std::string line, Action action) {
        switch (action) {
        case Action::DesktopPath:
            // A folder that is gone keeps the desktop found at start-up.
            if (!line.empty() && DirExistsLoose(line)) value = std::move(line);
            return;
        case Action::LastOutputPath:
            // An empty line takes DesktopPath as it stands at this moment. A path given here is
            // not checked for existence, unlike the extraction path below.
            value = line.empty() ? s_.DesktopPath : std::move(line);
            return;
        case Action::LastExtractPath:
            // A folder that is gone is dropped and leaves the setting empty; no other folder takes
            // its place.
            value = (!line.empty() && !DirExistsLoose(line)) ? std::string() : std::move(line);
            return;
        case Action::SevenZipAlias:
            value = line.empty() ? std::string("7z") : std::move(line);
            return;
        default:
            value = std::move(line);
        }
    }

    // Works from the members of s_ and not from a value passed in, so the value must be stored
    // before the call. There is no default case, so a compiler with switch warnings can report an
    // Action that is not handled.
    void AfterValue(Action action) {
        switch (action) {
        case Action::None:
            break;
        case Action::LanguageName:
            hooks_.LoadLanguage(s_.LanguageName);
            break;
        case Action::ConsoleInterfaceMode:
            s_.ConsoleInterfaceModeActive = s_.ConsoleInterfaceMode;
            break;
        case Action::ProcessMode:
            processOptions_.startMode = s_.ProcessModeSetting;
            break;
        case Action::ArchiveBrowserStyle:
            // Styles 0 and 20 give 0 and any other gives 1, so style 3 gives 1.
            s_.ArchiveViewFlat =
                (s_.ArchiveBrowserStyle == 0 || s_.ArchiveBrowserStyle == 20) ? 0 : 1;
            hooks_.SetFlatArchives(s_.ArchiveBrowserStyle);
            break;
        case Action::BrowserSpeedLevel:
            hooks_.ApplyBrowserLevel(s_.BrowserSpeedLevel);
            break;
        case Action::IconInterpolation:
            hooks_.SyncRenderingMenu(s_.IconInterpolation);
            break;
        case Action::RecentArchives:
            hooks_.PurgeMissingRecentArchives(s_.RecentArchives);
            break;
        case Action::ChecksumAlgorithm:
            hooks_.ReadcbHash(s_.ChecksumOptions[2]);
            break;
        case Action::DesktopPath:
            // This changes a different setting: InitialBrowserFolder is replaced if it is a device
            // path, even when the desktop path itself was left as it was.
            if (IsDevicePath(s_.InitialBrowserFolder))
                s_.InitialBrowserFolder = hooks_.ComputerRootText();
            break;
        case Action::BrowserSortAscending:
            hooks_.SetBrowserSortOrder(s_.BrowserSortAscending);
            break;
        case Action::ToolbarMode:
            s_.ToolbarModeActive = s_.ToolbarMode;
            break;
        case Action::WorkingDirectoryMode:
            // Other modes call nothing and leave the check box in its current state.
            if (s_.WorkingDirectoryMode == 5) hooks_.DisableRelativeExtractionCheckBox();
            break;
        case Action::RemoteVolumeInfo:
            s_.RemoteVolumeInfoActive = s_.RemoteVolumeInfo;
            break;
        case Action::SearchHistory:
            hooks_.UpdateSearchHistoryMenus();
            break;
        case Action::RecentFolders:
            // The purge has to come first, so that the menus and the grid are refreshed after it
            // and not before.
            hooks_.PurgeMissingRecentFolders(s_.RecentFolders);
            hooks_.UpdateRecentPathMenus();
            hooks_.FillRecentGrid();
            break;
        case Action::ShowVolatileOptions:
            hooks_.MarkVolatileOptions(s_.ShowVolatileOptions);
            break;
        case Action::NonCanonicalEdit:
            hooks_.EnableForcedTypeList(s_.NonCanonicalEdit == 1);
            break;
        case Action::NativeDragDrop:
            // Anything but 0 or 1 becomes 1 before it is used below, and OwnDragDropMode gets the
            // opposite value. A stored 7 therefore gives NativeDragDrop 1, OwnDragDropMode 0 and
            // an enabled timer.
            if (s_.NativeDragDrop < 0 || s_.NativeDragDrop > 1) s_.NativeDragDrop = 1;
            s_.OwnDragDropMode = s_.NativeDragDrop == 1 ? 0 : 1;
            hooks_.EnableDragTimer(s_.NativeDragDrop == 1);
            break;
        case Action::ExtractAllExtensions:
            hooks_.ParseEvaluateExtensions(s_.ExtractAllExtensions);
            break;
        case Action::LayoutFileAtStart:
            // LoadLayoutAtStart must already be up to date when the path is read, otherwise its
            // earlier value decides.
            if (s_.LoadLayoutAtStart == 1 && !s_.LayoutFileAtStart.empty() &&
                platform::IsFile(s_.LayoutFileAtStart))
                hooks_.LoadLayout(s_.LayoutFileAtStart);
            break;
        case Action::LargeToolbarIconSize:
            // A text-only tool bar is rebuilt for the new icon size.
            if (s_.ToolbarMode == 0) {
                s_.ToolbarModeActive = 0;
                hooks_.ApplyToolbarStyle();
            }
            break;
        case Action::DirsBeforeFiles:
            hooks_.SetDirsBeforeFiles(s_.DirsBeforeFiles);
            break;
        case Action::SevenZipSyntaxLevel:
            hooks_.SetSevenZipSyntaxTag(s_.SevenZipSyntaxLevel);
            break;
        case Action::ManualRarBinary:
            hooks_.DetectRar();
            break;
        case Action::SaveTabsOnExit:
            hooks_.CheckTabSaveMenu(s_.SaveTabsOnExit == 1);
            break;
        case Action::SideBarMode:
            hooks_.SetCodePageMenus();
            break;
        case Action::TarPipe:
            // The pipe options never survive a restart.
            s_.TarPipe = 0;
            hooks_.ApplyTarPipeOption();
            break;
        case Action::UntarPipe:
            // Cleared before the hook is called, as for TarPipe, so the value read from the file
            // does not reach it through the settings.
            s_.UntarPipe = 0;
            hooks_.ApplyUntarPipeOption();
            break;
        case Action::RunConfirmExtensions:
            hooks_.ParseEvaluateExtensionsSecondary(s_.RunConfirmExtensions);
            break;
        case Action::ShowHiddenItems:
            hooks_.SetIncludeHiddenItems(s_.ShowHiddenItems);
            break;
        case Action::VirtualModeOption:
            ApplyVirtualModeOption();
            break;
        case Action::KeepTaskLog:
            processOptions_.logFlag = s_.KeepTaskLog;
            hooks_.ApplyLogMenuState(s_.KeepTaskLog);
            break;
        case Action::KeyfileSizeLimit:
            hooks_.SetKeyfileWindowSizeLimit(s_.KeyfileSizeLimit);
            break;
        case Action::MetacharacterMode:
            processOptions_.metacharacterMode = s_.MetacharacterMode;
            break;
        case Action::LastOutputPath:
        case Action::LastExtractPath:
        case Action::SevenZipAlias:
        case Action::ArchiveCreationAction:
            break; // handled while storing
        }
    }

    void ApplyVirtualModeOption() {
        // The leading :: picks the free function; without it the name would mean this member,
        // which takes no arguments. The caption is reset only when that function returns true.
        if (::ApplyVirtualModeOption(s_, s_.VirtualModeOption))
            hooks_.SetVirtualModeDefaultCaption();
    }

    ConfLineReader& reader_;
    Settings& s_;
    ConfHooks& hooks_;
    ProcessOptions& processOptions_;
    bool first_ = true;
};

} // namespace

void WriteConfBody(ConfLineWriter& writer, const Settings& settings) {
    Settings copy = settings; // the table hands out references; the writer only reads them
    BodyWriter visitor(writer);
    VisitConfEntries(copy, visitor);
}

bool ReadConfBody(ConfLineReader& reader, Settings& settings, ConfReadContext& context) {
    BodyReader visitor(reader, settings, context);
    VisitConfEntries(settings, visitor);
    // On false, settings read so far stay changed and their hooks have already run, so a caller
    // that wants the old state back must keep its own copy.
    return !reader.failed();
}
