/*
 * Keeping the literal here lets a version change recompile only this file.
 */
#include "core/BuildInfo.h"

namespace tessaro {

std::string ProgramVersion() { return "0.1.0"; }

} // namespace tessaro
