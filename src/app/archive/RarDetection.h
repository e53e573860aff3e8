#pragma once

#include "app/jobpages/RarRules.h"

#include <string>

class TFormKivch;
struct AppState;

// The whole detection: DetectRarOptions, then the menus' recover and comment captions, the RAR
// profile item and the manual check box's hint. Run while the configuration is read and when
// the RAR or manual-path check box is clicked.
void DetectRar(TFormKivch& form);

// The rar program a job runs (sets RarAvailable; changes no field or caption). Empty: none.
std::string RarProgram(TFormKivch& form);

// The manual-path check box stores its setting and runs the detection again.
void ConnectRarDetection(TFormKivch& form);
