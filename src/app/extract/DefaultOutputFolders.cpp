/*
 * Lets the user set or drop a fixed output folder for new archives, with one command that works as
 * a switch. UseDefaultArchiveFolder changes the setting, and ShowDefaultOutputFolder then brings
 * the menu item, the label and the option model into line with it. ConnectDefaultOutputFolders
 * ties the command to its menu item and label, and also connects the extract page's label to its
 * own command.
 */
#include "app/extract/DefaultOutputFolders.h"

#include "app/extract/ExtractEntryPoints.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/jobpages/TaskOptions.h"
#include "app/window/WindowDrops.h"
#include "platform/Environment.h"
#include "util/FileDialogs.h"
#include "util/SmallWindowParts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kTextArchive = 818;
constexpr int kTextAlwaysUseDefault = 664;
constexpr int kTextSetDefault = 249;

const char* const kArchiveItems[] = {"mdefaultarchive"};

} // namespace

// An empty folder means no default: the caption ends in the "set" text and the ticks go off.
// Otherwise it ends in the "always use" text, a space and the folder, and the ticks go on. The
// model is written even for an item or label that is not found in the window.
void ShowDefaultOutputFolder(TFormKivch& form, int pageText, const std::string& folder,
                             std::initializer_list<const char*> items, const char* label) {
    const std::string caption = Text(form, pageText) + " > " +
                                (folder.empty() ? Text(form, kTextSetDefault)
                                                : Text(form, kTextAlwaysUseDefault) + " " + folder);
    // The option model keeps these too: the page's snapshots read the tick from it, and a
    // refresh of the page would otherwise put its older caption back.
    OptionControls& controls = form.state.options.controls;
    for (const char* name : items) {
        controls.SetText(name, caption);
        controls.SetChecked(name, !folder.empty());
        if (auto* item = form.designed.Get<QAction>(name)) {
            item->setCheckable(true);
            item->setChecked(!folder.empty());
            item->setText(QString::fromStdString(caption));
        }
    }
    controls.SetText(label, caption);
    if (auto* shown = form.findChild<QLabel*>(label))
        shown->setText(QString::fromStdString(caption));
}

// With a default stored, a call clears it without asking; with none, it asks for a folder.
void UseDefaultArchiveFolder(TFormKivch& form) {
    Settings& settings = form.state.settings;
    const auto show = [&form](const std::string& folder) {
        ShowDefaultOutputFolder(form, kTextArchive, folder, {kArchiveItems[0]},
                                "lsetdefaultout_arc");
    };
    // Emptied before SetDefaultArchiveName runs, so the old default is gone by the time the name
    // is made anew.
    if (!settings.DefaultArchiveOutput.empty()) {
        settings.DefaultArchiveOutput.clear();
        show("");
        // Without a default the archive goes beside its inputs again, as a new name would.
        SetDefaultArchiveName(form);
        return;
    }
    std::string start = form.state.options.controls.Text("EditAddFilepath");
    // The dialog starts at the archive page's present path, or at the desktop when that field is
    // empty.
    if (start.empty()) start = form.state.places.DesktopFolder;
    const std::string folder = AskFolder(&form, {Text(form, kTextArchive), start, "", ""});
    if (folder.empty()) {
        // Cancelling stores nothing, but the click may already have flipped the checkable item's
        // tick, so the display is put back to "no default".
        show("");
        return;
    }
    // The setting holds the folder with its closing separator, and the page gets that same stored
    // form, so both agree with the caption.
    settings.DefaultArchiveOutput = platform::WithTrailingSeparator(folder);
    SetArchiveOutputFolder(form.state, settings.DefaultArchiveOutput);
    show(settings.DefaultArchiveOutput);
}

void ConnectDefaultOutputFolders(TFormKivch& form) {
    if (auto* item = form.designed.Get<QAction>(kArchiveItems[0]))
        QObject::connect(item, &QAction::triggered, &form,
                         [&form] { UseDefaultArchiveFolder(form); });
    if (auto* link = form.designed.Get<QWidget>("lsetdefaultout_arc"))
        OnLabelClick(link, [&form] { UseDefaultArchiveFolder(form); });
    // Only the label is connected for extracting; its handler is UseDefaultExtractFolder, not the
    // archive command above.
    if (auto* link = form.designed.Get<QWidget>("lsetdefaultout_ext"))
        OnLabelClick(link, [&form] { UseDefaultExtractFolder(form); });
}
