#pragma once

#include "platform/RunJournal.h"

#include <string>

// 7-Zip rewrites an archive through a temporary beside it: it writes "<archive>.tmp", deletes the
// archive, then renames. A run stopped between the two leaves no archive under its name; what it
// wrote is given the name when 7-Zip's own test finds it whole.
namespace extract {

// Whether 7-Zip's test finds the file a whole archive. Without the password of an archive whose
// data is encrypted, an archive that opens and whose test fails only for the password counts.
bool SevenZipFindsWhole(const std::string& sevenZip, const std::string& path,
                        const std::string& password);
platform::ArchiveWholeCheck SevenZipWholeCheck(const std::string& sevenZip,
                                               const std::string& password = "");

// What the user is told when a run's temporary was put right after the run ended: empty unless
// 7-Zip was stopped between deleting the archive and renaming (the temporary then took the
// archive's name, or is kept as its only copy).
std::string ReplacedArchiveText(const platform::TemporaryEnd& end);

// Why 7-Zip cannot rewrite the archive (its "<archive>.tmp" would pass the longest name or path
// the folder takes), said as the user is told it; empty when it can.
std::string SevenZipRewriteRefusal(const std::string& archive);

} // namespace extract
