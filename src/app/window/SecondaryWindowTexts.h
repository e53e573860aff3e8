#pragma once

class TFormKivch;
struct AppState;

// Put the language texts on the windows beside the main window and on the About page's buttons,
// and hand the other windows' units the texts, folders and settings they use on their own. Each
// only sets properties; none shows a window. The first show runs them in this order (with the
// keyfile window's suggestion tick after ApplyTextsKF); leaving the settings pages runs
// ApplyTextsPW, ApplyTextsKF and ApplyTextsAdvf again.
void ApplyTextsComment(TFormKivch& form);
void ApplyTextsPaths(TFormKivch& form);
void ApplyTextsPW(TFormKivch& form);
void ApplyTextsPM(TFormKivch& form);
void ApplyTextsKF(TFormKivch& form);
void ApplyTextsAdvf(TFormKivch& form);
void ApplyTextsWeb(TFormKivch& form);
void ApplyTextsImgViewer(TFormKivch& form);
void ApplyTextsAboutButtons(TFormKivch& form);
void ApplyTextsDlg(TFormKivch& form);
// The task window's settings from the program's settings, folders, theme and sizes.
void FillTaskWindowSettings(AppState& state);
void PassSettingsToTaskRunner(TFormKivch& form);
void ApplyTextsSelect(TFormKivch& form);
