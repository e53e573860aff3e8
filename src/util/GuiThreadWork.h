#pragma once

#include <functional>

// Runs work on a worker thread while the calling (GUI) thread goes on handling its events, user
// input excepted (no click can start other work meanwhile); returns when the work is done.
void RunOffGuiThread(const std::function<void()>& work);
