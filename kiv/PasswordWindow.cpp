/*
 * Asks for a password through modal Qt input boxes, creating the application object just for that
 * one call.
 */
#include "PasswordWindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <cstdlib>

namespace kiv {

namespace {

bool Ask(const QString& label, std::string& answer) {
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, QStringLiteral("kiv"), label,
                                               QLineEdit::Password, QString(), &ok);
    answer = text.toStdString();
    return ok;
}

} // namespace

bool AskPasswordInWindow(bool confirm, std::string& password) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = platform && std::string(platform) == "offscreen";
    // Checked before QApplication is built, because Qt ends the process when it can't reach a
    // display.
    if (offscreen || (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))) return false;
    int argc = 1;
    char name[] = "kiv";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    std::string again;
    if (!Ask(QStringLiteral("Password:"), password)) return false;
    // The second answer is compared only if its box was accepted; password keeps the first answer
    // even when false is returned.
    if (confirm && (!Ask(QStringLiteral("Password again:"), again) || again != password))
        return false;
    return true;
}

} // namespace kiv
