// The kiv engine: wipe, sanitise, checksums, compare, split and join, previews and reports.
#include "Kiv.h"

#include <iostream>
#include <new>

int main(int argc, char** argv) {
    kiv::InstallStopHandlers();
    kiv::Args args(argv + 1, argv + argc);
    kiv::Streams streams{std::cout, std::cerr};
    try {
        int code = kiv::RunKiv(args, streams);
        std::cout.flush();
        return code;
    } catch (const std::bad_alloc&) {
        std::cerr << "kiv: out of memory\n";
        return kiv::kExitNoMemory;
    }
}
