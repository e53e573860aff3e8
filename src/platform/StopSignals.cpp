#include "platform/StopSignals.h"

#include <csignal>

namespace platform {

namespace {

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler alone: a signal handler can reach nothing else.
volatile std::sig_atomic_t caughtSignal = 0;
struct sigaction before[3];

void Catch(int signal) {
    caughtSignal = signal;
}

} // namespace

StopSignalCatch::StopSignalCatch() {
    struct sigaction catching {};
    catching.sa_handler = Catch;
    catching.sa_flags = SA_RESTART;
    sigemptyset(&catching.sa_mask);
    for (int i = 0; i < 3; ++i)
        ::sigaction(kStopSignals[i], &catching, &before[i]);
}

StopSignalCatch::~StopSignalCatch() {
    for (int i = 0; i < 3; ++i)
        ::sigaction(kStopSignals[i], &before[i], nullptr);
}

int StopSignalCatch::Caught() {
    return caughtSignal;
}

} // namespace platform
