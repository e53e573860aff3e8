/*
 * Runs a child process and passes its standard output on in chunks while collecting the end of its
 * error output. The order matters: start, close the input, drain both pipes in one loop until the
 * output closes, then wait for the exit code.
 */
#include "listing/ToolOutputStream.h"

#include "platform/ChildProcess.h"

namespace listing {

StreamedRun StreamToolOutput(const std::vector<std::string>& programAndArguments,
                             const std::function<void(std::string_view)>& onOutput,
                             const std::string& workingFolder, size_t errorTailLimit) {
    StreamedRun run;
    if (programAndArguments.empty()) return run;
    platform::ChildProcess process;
    process.executable = programAndArguments.front();
    process.parameters.assign(programAndArguments.begin() + 1, programAndArguments.end());
    process.workingFolder = workingFolder;
    process.output = platform::OutputMode::CaptureSeparately;
    // An empty, closed input: a tool that asks for a password ends instead of waiting.
    process.inputPipe = true;
    if (!process.Start()) {
        // exitCode keeps its 127 here, and the reason takes the place of the tool's error text.
        run.errorTail = process.StartError();
        return run;
    }
    process.CloseInput();
    std::string chunk;
    while (process.OutputOpen()) {
        process.WaitForOutput(-1);
        chunk.clear();
        process.ReadAvailable(chunk);
        if (!chunk.empty()) onOutput(chunk);
        process.ReadAvailableErrors(run.errorTail);
        // Cutting only beyond twice the limit spares a move of the text on each pass; the cut
        // after the loop brings it down to the limit itself.
        if (run.errorTail.size() > 2 * errorTailLimit)
            run.errorTail.erase(0, run.errorTail.size() - errorTailLimit);
    }
    run.exitCode = process.WaitForExit(nullptr, &run.errorTail);
    if (run.errorTail.size() > errorTailLimit)
        run.errorTail.erase(0, run.errorTail.size() - errorTailLimit);
    return run;
}

} // namespace listing
