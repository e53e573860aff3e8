#pragma once

#include "app/teststeps/TestStepsText.h"

#include <functional>
#include <string>

// What a click, set or key step does to the program's controls, as a user's input would.

struct StepPlan {
    enum class State {
        Ready,  // act does the step
        NotYet, // the control is missing or disabled for now: look again later
        Invalid // the step can never be done (a value the control does not take)
    };
    State state = State::NotYet;
    std::function<void()> act;
    std::string reason; // why it is not ready, for the failure message
};

StepPlan PlanClick(const ControlPath& path);
// A press and release of the right button, or of the left one with Ctrl held, on a row.
StepPlan PlanRowClick(const ControlPath& path, const std::string& how);
// A click on the header of a table's column.
StepPlan PlanHeaderClick(const ControlPath& path, int column);
StepPlan PlanSet(const Assignment& assignment);
StepPlan PlanKey(const std::string& sequence);
