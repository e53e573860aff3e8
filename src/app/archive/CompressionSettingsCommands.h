#pragma once

#include "config/CompressionSettings.h"

#include <string>

class TFormKivch;

// The save and load commands of compression settings files, the 16 shipped presets and their
// menu captions, on the archive page of the main window.

// The archive page's options to a settings file and back, without dialogs or the job.
bool WriteArchivePageSettings(TFormKivch& form, const std::string& path);
CompressionSettingsReadResult ReadArchivePageSettings(TFormKivch& form, const std::string& path,
                                                      bool forConversion);

// Writes the archive page's options to a file chosen in the "Compression settings" folder.
void SaveCompressionSettings(TFormKivch& form);
// Loads a file chosen in that folder.
void LoadCompressionSettings(TFormKivch& form);
// Brings the browser's selection into the archive page, applies the file and, when the setting
// asks for it, starts the job.
void LoadCompressionSettingsFile(TFormKivch& form, const std::string& path);
// One of the shipped presets, "1.txt" .. "16.txt".
void LoadPreset(TFormKivch& form, const std::string& name);
// The captions of the 16 preset items, from the presets' displayed names.
void LoadPresetNames(TFormKivch& form);
void ConnectCompressionSettingsCommands(TFormKivch& form);
