#pragma once

#include <atomic>
#include <functional>
#include <string>

class QWidget;

// Runs work on a worker thread while the calling (GUI) thread goes on handling its events, user
// input excepted (no click can start other work meanwhile); returns when the work is done.
void RunOffGuiThread(const std::function<void()>& work);

// The same for work that can take long (a walk over a large tree): when it is not done within a
// moment, a small modal window (FormBusy) says what is being done, with a Stop button
// (ButtonBusyStop) that sets stop; work tests stop between its items. The window is the only one
// that takes input meanwhile. Returns when the work is done.
void RunOffGuiThreadWithStop(QWidget* parent, const std::string& doing, const std::string& stopText,
                             std::atomic<bool>& stop, const std::function<void()>& work);

// True for the busy window of the above: it keeps no program running, for once the program ends
// its work is stopped and waited for.
bool IsBusyWindow(const QWidget* window);

// Ends the program when none of its windows is on screen (a busy window aside): closing a hidden
// window ends no event loop by itself.
void QuitWhenNoWindowShows();

// From work run by the two above: runs step on the GUI thread, which handles it while it waits
// for the work, and returns once it is done; on the GUI thread itself, step runs right away. For
// what must happen there: a question to the user, a window's fields read.
void RunOnGuiThread(const std::function<void()>& step);
