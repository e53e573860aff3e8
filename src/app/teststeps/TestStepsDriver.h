#pragma once

#include "app/teststeps/TestStepsText.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <vector>

// Runs the test steps from the event loop, one at a time: each step is tried from a zero-length
// timer after the previous one was handled, so steps also run inside modal loops (a question, a
// task window kept open). A step whose control is missing or disabled is tried again every 50 ms
// for 5 s; then "test step failed: STEP" goes to standard error and the program ends with 3.
class TestStepsDriver : public QObject {
public:
    static constexpr int kRetryMs = 50;
    static constexpr int kPatienceMs = 5000;
    // How long a "waitfor" step waits for what it names: generous, for a loaded machine.
    static constexpr int kWaitForMs = 120000;
    static constexpr int kFailureExitCode = 3;

    // onFailure ends the program; the default writes nothing more and exits at once.
    explicit TestStepsDriver(std::vector<TestStep> steps, std::function<void(int)> onFailure = {});

    // The first step is tried as soon as an event loop runs.
    void Start();
    bool Finished() const { return next_ >= steps_.size(); }

private:
    void RunNext();
    void Fail(const TestStep& step, const std::string& reason);

    std::vector<TestStep> steps_;
    size_t next_ = 0;
    int waitForMs_ = kWaitForMs; // "patience MS" sets it for the steps after it

    QElapsedTimer waiting_; // since the current step was first tried
    std::function<void(int)> onFailure_;
};

// Starts the driver for the steps of this run when there are any: it lives as long as the
// application object. Also turns on the scripted answers of the dialogs.
void StartTestSteps(const std::string& stepsText);
