#pragma once

#include "app/frame/ProgramWindows.h"

// Creates the fifteen in their fixed order: drop target, input, password, password manager,
// keyfile, advanced filters, web search, image resize, image crop, paths, selection, message
// dialog, task window, comment editor, image viewer.
void CreateSecondaryWindows(TFormKivch& owner, SecondaryWindows& windows);
