#pragma once

#include <string>

class TFormKivch;

// The main window's property that is true while a batch of image edits runs.
inline constexpr const char* kImageBatchRunning = "ImageBatchRunning";

// The browser's batch image tools: rotate, flip, mirror, resize, fit, convert and crop of the
// marked pictures of a folder, from the image tool bar, its two drop-down menus and the context
// menu's image manager, and the resize and crop dialogs.

// Rotates ("left", "right", "180"), flips ("flip") or mirrors ("mirror") the marked pictures.
void RotateImages(TFormKivch& form, const std::string& kind);
// Resizes and/or converts the marked pictures; percentages when pctW and pctH are both non-zero.
void ResizeImages(TFormKivch& form, int pctW, int pctH, int w, int h, int action,
                  const std::string& format, int quality);
void CropSelectedImages(TFormKivch& form, int top, int bottom, int left, int right, bool percent);
// The two dialogs: on OK the batch runs and the choices are stored.
void ResizeConvertImages(TFormKivch& form);
void CropImages(TFormKivch& form);

// Connects the tool-bar buttons, their drop-down menus and the context menu's items.
void ConnectImageTools(TFormKivch& form);
