#pragma once

namespace platform {

// The windowed program keeps its heap in transparent huge pages: its start makes tens of
// thousands of small objects, and faulting them in 4 KiB at a time costs about a tenth of a short
// run. The C library reads the setting only when a program starts, so the launcher sets it for
// the program it starts, unless the caller set tunables of their own.
void TuneMemoryOfStartedProgram();
// Called first by the started program: the launcher's setting is taken out of the environment
// again, so what the program starts sees the caller's environment.
void ForgetLauncherMemoryTuning();

} // namespace platform
