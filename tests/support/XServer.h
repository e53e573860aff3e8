#pragma once

#include "FakePrograms.h"
#include "platform/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace testing_support {

// An X server of its own (Xvfb) for a test that needs a real one, optionally with a window
// manager. The server picks a free display itself and tells its number (-displayfd), so tests
// running at once never reach for the same fixed number. Both programs end with the object,
// each stopped by its own process id.
class XServer {
public:
    static bool Installed() { return !platform::FindExecutable("Xvfb").empty(); }

    // Starts the server with a screen of width x height and waits, bounded, until it is ready
    // (it tells its display once it takes connections). Display() stays empty when it is not.
    XServer(int width, int height) {
        // The number comes on descriptor 3, the pipe read here; the server's own words go nowhere,
        // so no pipe left unread can fill up and stop it.
        server_.executable = "/bin/sh";
        server_.parameters = {"-c", "exec Xvfb -displayfd 3 -nolisten tcp -screen 0 " +
                                        std::to_string(width) + "x" + std::to_string(height) +
                                        "x24 3>&1 >/dev/null 2>&1"};
        server_.output = platform::OutputMode::CaptureMerged;
        if (!server_.Start()) return;
        std::string number;
        WaitUntil(
            [&] {
                server_.WaitForOutput(50);
                server_.ReadAvailable(number);
                return number.find('\n') != std::string::npos || !server_.Running();
            },
            std::chrono::seconds(60));
        if (number.find('\n') != std::string::npos)
            display_ = ":" + number.substr(0, number.find('\n'));
    }
    ~XServer() {
        if (manager_.Started()) manager_.Terminate(5000);
        if (server_.Started()) server_.Terminate(5000); // time to remove its lock file
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& Display() const { return display_; }

    // Starts openbox on the server and waits, bounded, until it manages the screen (it runs its
    // start-up command then, which leaves a file in folder). Empty once it does, else why not.
    std::string StartWindowManager(const std::string& folder) {
        if (display_.empty()) return "no X server";
        const std::string ready = folder + "/window-manager-ready";
        manager_.executable = "openbox";
        manager_.parameters = {"--startup", "touch '" + ready + "'"};
        manager_.output = platform::OutputMode::Discard;
        manager_.extraEnvironment = {{"DISPLAY", display_}};
        if (!manager_.Start()) return "openbox: " + manager_.StartError();
        if (!WaitUntil([&] { return std::filesystem::exists(ready); }, std::chrono::seconds(60)))
            return "openbox did not start";
        return {};
    }

private:
    platform::ChildProcess server_;
    platform::ChildProcess manager_;
    std::string display_;
};

} // namespace testing_support
