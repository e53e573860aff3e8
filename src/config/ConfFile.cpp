/*
 * Turns the text of conf.txt into the settings model and theme values, and back into text. Reading
 * passes one ConfLineReader through the theme path, the theme block and the body in that order, so
 * the position and any failure carry over from part to part. Saving has two steps:
 * UpdateSettingsBeforeSave changes the model itself, then ComposeConf writes from a copy in which
 * SettingsAsWritten has replaced further values. Those replacements reach the file but not the
 * model.
 */
#include "config/ConfFile.h"

#include "config/ConfLines.h"
#include "config/ThemeSection.h"
#include "platform/FileSystem.h"
#include "util/PathTextHelpers.h"

#include <algorithm>

namespace {

// Older files wrote the relative theme path with "\".
std::string WithForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Called for Stopped and Unreadable results only, so a Shorter read keeps the formats it has.
// After a stopped read both values are replaced even if their own lines had been read.
void ApplyFailedReadDefaults(Settings& settings) {
    settings.DefaultArchiveFormat = 18;
    settings.LastArchiveFormat = 0;
}

// The body's values as they are written: window values the hooks report and the values a preset
// run stashed take the place of the model's.
Settings SettingsAsWritten(const Settings& settings, ConfHooks& hooks,
                           const CompressionPresetStash& presets) {
    Settings out = settings;
    if (presets.sevenZipActive) {
        out.SevenZipLevel = presets.sevenZipLevel;
        out.SevenZipMethod = presets.sevenZipMethod;
    }
    if (presets.zipActive) {
        out.ZipLevel = presets.zipLevel;
        out.ZipMethod = presets.zipMethod;
    }
    // Column 0 is taken from the list whether or not it is marked as shown; the others only while
    // shown, so a hidden column keeps its stored width. Columns 5 and 6 are not taken at all.
    if (out.BrowserViewStyle == 0) {
        if (auto columns = hooks.BrowserListColumnsNow();
            columns && columns->showsFolderOrArchive) {
            out.BrowserColumnWidths[0] = columns->widths[0];
            for (size_t column : {1, 2, 3, 4, 9, 10})
                if (out.ShowColumn[column])
                    out.BrowserColumnWidths[column] = columns->widths[column];
            // The method and comment columns only fill for archives listed through 7z.
            if (columns->backendKey == "UN7Z")
                for (size_t column : {7, 8})
                    if (out.ShowColumn[column])
                        out.BrowserColumnWidths[column] = columns->widths[column];
        }
    }
    if (auto checked = hooks.ExtractToNewFolderChecked()) out.ExtractToNewFolder = *checked;
    if (auto checked = hooks.ParallelJobsChecked()) out.ParallelJobs = *checked;
    if (auto checked = hooks.RestartableCopyChecked()) out.RestartableCopy = *checked;
    // The entries are blanked rather than removed, and only in the copy: the model still holds its
    // search history.
    if (out.KeepRecentHistory == 0) out.SearchHistory.fill(std::string());
    // One active preset, 7z or zip, is enough to keep the list indexes out; the model's four
    // values are then written.
    if (!presets.sevenZipActive && !presets.zipActive) {
        if (auto indexes = hooks.SevenZipAdvancedIndexes()) {
            out.SevenZipDictionary = (*indexes)[0];
            out.SevenZipWordSize = (*indexes)[1];
            out.SevenZipPasses = (*indexes)[2];
            out.SevenZipSolidMode = (*indexes)[3];
        }
    }
    // No selection (-1) would end the next read at this line: the stored action is kept then.
    if (auto index = hooks.ArchiveCreationActionIndex(); index && *index >= 0 && *index <= 255)
        out.ArchiveCreationAction = static_cast<uint8_t>(*index);
    if (auto checked = hooks.TaskWindowCompactChecked()) out.TaskWindowCompact = *checked;
    return out;
}

} // namespace

ConfReadResult ParseConf(const std::string& text, Settings& settings, ThemeSettings& theme,
                         ConfReadContext& context, bool systemWindowIsLight) {
    ConfLineReader reader(SplitTextLines(SkipUtf8Bom(text)));
    std::string themePath;
    reader.ReadText(themePath);
    theme.themePath = WithForwardSlashes(themePath);
    // A failed theme block skips the body, so no setting is read from it. The body's result can be
    // dropped because the reader remembers how the read ended.
    if (ReadThemeSection(reader, theme, systemWindowIsLight))
        ReadConfBody(reader, settings, context);
    if (reader.stopped()) return {ConfReadStatus::Shorter, 0};
    if (!reader.failed()) return {ConfReadStatus::Complete, 0};
    ApplyFailedReadDefaults(settings);
    return {ConfReadStatus::Stopped, reader.nextLineNumber() - 1};
}

ConfReadResult ReadConfFile(const std::string& path, Settings& settings, ThemeSettings& theme,
                            ConfReadContext& context, bool systemWindowIsLight) {
    std::optional<std::string> text = platform::ReadRegularFile(path);
    if (!text) {
        ApplyFailedReadDefaults(settings);
        return {ConfReadStatus::Unreadable, 0};
    }
    return ParseConf(*text, settings, theme, context, systemWindowIsLight);
}

void UpdateSettingsBeforeSave(Settings& settings, ConfHooks& hooks) {
    if (auto placement = hooks.MainWindowPlacementNow()) {
        if (placement->normalState) {
            settings.WindowMaximized = 0;
            settings.WindowLeft = placement->left;
            settings.WindowTop = placement->top;
            settings.WindowWidth = placement->width;
            settings.WindowHeight = placement->height;
        } else {
            settings.WindowMaximized = 1; // the bounds stay those of the normal state
        }
    }
    if (auto ascending = hooks.BrowserListSortedAscending())
        settings.BrowserSortAscending = *ascending;
    // Cleared in the model itself, unlike the search history, so the running program loses both
    // folders too.
    if (settings.KeepRecentHistory == 0) {
        settings.LastOutputPath.clear();
        settings.LastExtractPath.clear();
    }
    if (auto lettersDigitsOnly = hooks.PasswordLettersDigitsOnlyNow())
        settings.PasswordLettersDigitsOnly = *lettersDigitsOnly ? 1 : 0;
}

std::string ComposeConf(const Settings& settings, const ThemeSettings& theme, ConfHooks& hooks,
                        const CompressionPresetStash& presets, ConfThemeLines themeLines) {
    ConfLineWriter writer;
    // Values are found by place, so this order has to match ParseConf: path, theme block, body.
    writer.ValueText(theme.themePath);
    if (themeLines == ConfThemeLines::ThemeFile)
        WriteDefaultThemeSection(writer, theme);
    else
        WriteThemeSection(writer, theme);
    WriteConfBody(writer, SettingsAsWritten(settings, hooks, presets));
    writer.Text(kConfEndLine);
    return WithUtf8Bom(writer.text());
}

bool SaveConfFile(const std::string& path, Settings& settings, const ThemeSettings& theme,
                  ConfHooks& hooks, const CompressionPresetStash& presets) {
    // Has to come first, since ComposeConf cannot change the model. These changes stay even when
    // the write fails.
    UpdateSettingsBeforeSave(settings, hooks);
    return platform::WriteFileAtomically(path, ComposeConf(settings, theme, hooks, presets));
}

bool WriteDefaultConfFile(const std::string& path, Settings& settings, const ThemeSettings& theme,
                          ConfHooks& hooks) {
    // Changes the model as well as the file. UpdateSettingsBeforeSave is not run here, so the
    // window bounds are the model's own.
    settings.LanguageName = kDefaultLanguageName;
    return platform::WriteFileAtomically(
        path, ComposeConf(settings, theme, hooks, {}, ConfThemeLines::ThemeFile));
}
