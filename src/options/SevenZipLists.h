#pragma once

#include "options/OptionsModel.h"

#include <optional>
#include <string>
#include <vector>

// The lists of the 7z-family panel: methods, levels, dictionary, word and passes per format and
// method, the level defaults, the thread switch and the cipher names. The captions are read back
// by the 7z command builder: a dictionary is a whole number, a blank and "KB" or "MB"; word,
// passes and threads are bare numbers.

// Rebuilds the panel for the family word ("7z", "xz", "wim", "tar", "zip", "bz2", "gz"), the
// method caption and the level name. A call with the same three arguments as the last changes
// nothing, so the user's picks in the lists survive.
void FillSevenZipOptions(OptionsContext& context, const std::string& format,
                         const std::string& method, const std::string& level);

// "on": enables the thread list and selects the stored threads option; "off": disables it; any
// other mode changes nothing.
void SwitchSevenZipThreads(OptionsContext& context, const std::string& mode);

// Caption and switch word of a 7z cipher kind 0..5 ("AES256" and "" for any other kind).
std::string GetEncryptionMethodName(int kind);
std::string GetEncryptionMethodSwitch(int kind);

// The methods the 7Z and ZIP formats offer, in list order.
const std::vector<std::string>& SevenZipFormatMethods();
const std::vector<std::string>& ZipFormatMethods();

// Whether the installed 7z can run a 7Z method (or, for kind 1..5, a cipher). Before the codec
// list is known the stock methods count as runnable.
bool SevenZipMethodRunnable(const OptionsState& options, const std::string& method);
bool SevenZipCipherRunnable(const OptionsState& options, int kind);

// The method that a 7Z or ZIP fill uses for method: method itself when the format offers it and
// the installed 7z runs it, otherwise the format's first standard method ("LZMA2", "Deflate").
// Other formats keep method.
std::string UsableSevenZipMethod(const OptionsState& options, const std::string& format,
                                 const std::string& method);

// The 7Z method asked for (by a preset or the stored choice) that the installed 7z cannot run,
// which the lists show replaced by the standard one; empty when the archive about to be made is
// no compressed 7Z or its method runs.
std::string UnrunnableSevenZipMethod(OptionsContext& context);

// The codec names in the output of "7z i" (the Codecs: block), upper case.
std::vector<std::string> ParseSevenZipCodecs(const std::string& output);

// The "7z i" answer kept between runs, one cache file for one 7z program file: the key names the
// program's resolved path, size and modification time, so another or a replaced 7z is asked
// again. Empty key when the program cannot be found.
std::string SevenZipCodecsCacheKey(const std::string& program);
// The codecs kept under key, or nothing when the file holds another key or cannot be read.
std::optional<std::vector<std::string>> ReadCachedSevenZipCodecs(const std::string& cacheFile,
                                                                 const std::string& key);
// Keeps codecs under key (replacing what the file held); false when it cannot be written.
bool WriteCachedSevenZipCodecs(const std::string& cacheFile, const std::string& key,
                               const std::vector<std::string>& codecs);
