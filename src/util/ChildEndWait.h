#pragma once

namespace platform {
class ChildProcess;
}

// Waits for a started program's end while the calling (GUI) thread goes on handling its events.
// The end is noticed as it happens; checkMs is how often it is looked for where the system gives
// no notice of it (and while a pipe's first stage still runs).
void WaitForEndWithEvents(platform::ChildProcess& child, int checkMs);
