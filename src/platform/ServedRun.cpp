/*
 * Runs a program to its end, feeding its input from a second thread while this one collects the
 * output and calls the caller back between reads.
 */
#include "platform/ServedRun.h"

#include <thread>

namespace platform {

ProcessOutcome RunAndCaptureServing(const std::vector<std::string>& programAndArguments,
                                    const std::string& inputText, const std::string& workingFolder,
                                    const std::function<void()>& whileWaiting) {
    ProcessOutcome outcome;
    if (programAndArguments.empty()) return outcome;
    ChildProcess process;
    process.executable = programAndArguments.front();
    process.parameters.assign(programAndArguments.begin() + 1, programAndArguments.end());
    process.workingFolder = workingFolder;
    // Without input there is no feeder to close a pipe, so none is asked for.
    process.inputPipe = !inputText.empty();
    if (!process.Start()) return outcome;
    // Feed the input from a thread: a large input and a large output must not block each other.
    std::thread feeder;
    if (!inputText.empty())
        feeder = std::thread([&] {
            process.WriteInput(inputText);
            // A program that reads to the end of its input would wait forever if this end stayed
            // open.
            process.CloseInput();
        });
    if (whileWaiting) {
        while (process.OutputOpen()) {
            process.WaitForOutput(20);
            process.ReadAvailable(outcome.output);
            whileWaiting();
        }
    }
    outcome.exitCode = process.WaitForExit(&outcome.output);
    // The feeder uses process and inputText by reference, so it must end before they go;
    // destroying a joinable thread would also terminate the program.
    if (feeder.joinable()) feeder.join();
    return outcome;
}

} // namespace platform
