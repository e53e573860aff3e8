/*
 * Keeps one question for the whole process and a task number for each thread.
 */
#include "platform/StartQuestion.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {

std::mutex startQuestionLock;
StartQuestion startQuestion;

std::atomic<uint64_t> lastTask{0};
thread_local uint64_t openTask = 0;
thread_local int openDepth = 0;

} // namespace

void SetStartQuestion(StartQuestion question) {
    std::lock_guard<std::mutex> hold(startQuestionLock);
    startQuestion = std::move(question);
}

bool StartAllowed(const std::vector<std::string>& words) {
    StartQuestion question;
    {
        std::lock_guard<std::mutex> hold(startQuestionLock);
        // The copy is asked after the lock is released, so a slow question does not block
        // SetStartQuestion.
        question = startQuestion;
    }
    return !question || question(words);
}

StartQuestionTask::StartQuestionTask() {
    // The outermost task takes, say, 7; one nested in it leaves 7 in place.
    if (openDepth++ == 0) openTask = ++lastTask;
}

StartQuestionTask::~StartQuestionTask() {
    if (--openDepth == 0) openTask = 0;
}

uint64_t CurrentStartQuestionTask() {
    return openTask;
}

} // namespace platform
