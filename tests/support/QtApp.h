#pragma once

#include <QApplication>

namespace testing_support {

// The one QApplication of a test program, made on first use and kept to the end.
inline QApplication& EnsureQApplication() {
    static int argc = 1;
    static char name[] = "tessaro-tests";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QApplication::instance())) return *existing;
    return *new QApplication(argc, argv);
}

} // namespace testing_support
