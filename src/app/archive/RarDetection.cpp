/*
 * Looks for a rar program through the settings, the program folder and the bin folder, and carries
 * the outcome into the window's menus. A full detection goes through DetectRarOptions and relabels
 * items only when that result asks for it, while a job's lookup runs the bare search and updates
 * just the availability flag.
 */
#include "app/archive/RarDetection.h"

#include "app/frame/MainMenu.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindow.h"
#include "config/Settings.h"

#include <QAbstractButton>
#include <QAction>

namespace {

RarSearch Search(const AppState& state) {
    return FindRarProgram(state.settings, state.folders.ProgramFolder, state.folders.BinFolder);
}

} // namespace

void DetectRar(TFormKivch& form) {
    AppState& state = form.state;
    const RarSearch search = DetectRarOptions(state);
    // When the captions need not follow, the menu texts, the profile item and the hint all stay as
    // they were.
    if (!search.captionsFollow) return;
    const RarCaptions captions = RarCaptionsFor(search.available, state.settings.RarAsCustom == 1,
                                                RarCaptionTextsOf(state.language));
    auto caption = [&form](const std::string& name, const std::string& text) {
        if (auto* item = form.designed.Get<QAction>(QString::fromStdString(name)))
            item->setText(QString::fromStdString(text));
    };
    for (const std::string& name : RarRecoverItems())
        caption(name, captions.recoverItems);
    for (const std::string& name : RarCommentItems())
        caption(name, captions.commentItems);
    if (auto* profile = form.designed.Get<QAction>("mprofilerar"))
        profile->setVisible(captions.rar);
    if (captions.rar)
        if (auto* manual = form.designed.Get<QAbstractButton>("cbRARmanual"))
            manual->setToolTip(
                QString::fromStdString(state.options.controls.Text("EditNameCustom")));
}

std::string RarProgram(TFormKivch& form) {
    const RarSearch search = Search(form.state);
    form.state.RarAvailable = search.available;
    // Callers test the returned text for emptiness, so a program is handed out only when the
    // search also calls it available.
    return search.available ? search.program : std::string();
}

void ConnectRarDetection(TFormKivch& form) {
    auto* manual = form.designed.Get<QAbstractButton>("cbRARmanual");
    if (manual == nullptr) return;
    QObject::connect(manual, &QAbstractButton::toggled, &form, [&form](bool on) {
        // The setting is stored before detecting again, because the search reads it from the same
        // settings.
        form.state.settings.ManualRarBinary = on ? 1 : 0;
        DetectRar(form);
    });
}
