#pragma once

#include "app/frame/WindowVerbs.h"

#include <memory>

// The window's answers to what the wings ask of it (see frame/WindowVerbs.h).
std::unique_ptr<WindowVerbs> MakeWindowVerbs(TFormKivch& form);
