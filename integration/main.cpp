/*
 * Returns RunConfigureTessaro's exit code for the arguments after the program name.
 */
#include "integration/DesktopIntegration.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return integration::RunConfigureTessaro(arguments, std::cout, std::cerr);
}
