/*
 * Connects a running file operation to a progress window through a set of callbacks.
 * ShellFileOperationWithWindow makes the window and the hooks and then runs the operation, which
 * calls back to show progress, ask about replacing, handle events and learn whether to stop.
 * Cancelling only sets a flag that the operation polls, so the window stays until the hide hook
 * runs.
 */
#include "util/UnitFileOp.h"

#include "util/MessageDialog.h"
#include "util/SizeFormatting.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormFileOp::TFormFileOp(QWidget* parent) : QDialog(parent) {
    setObjectName("FormFileOp");
    setWindowTitle("Tessaro");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    LabelFileOpName = new QLabel(this);
    LabelFileOpName->setObjectName("LabelFileOpName");
    LabelFileOpName->setTextFormat(Qt::PlainText);
    LabelFileOpName->setMinimumWidth(420);
    ProgressBarFileOp = new QProgressBar(this);
    ProgressBarFileOp->setObjectName("ProgressBarFileOp");
    // The bar counts in thousandths, for smoother movement than whole percent.
    ProgressBarFileOp->setRange(0, 1000);
    LabelFileOpBytes = new QLabel(this);
    LabelFileOpBytes->setObjectName("LabelFileOpBytes");
    ButtonFileOpCancel = new QPushButton("Cancel", this);
    ButtonFileOpCancel->setObjectName("ButtonFileOpCancel");
    layout->addWidget(LabelFileOpName);
    layout->addWidget(ProgressBarFileOp);
    layout->addWidget(LabelFileOpBytes);
    layout->addWidget(ButtonFileOpCancel, 0, Qt::AlignRight);
    connect(ButtonFileOpCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormFileOp::ShowProgress(const ShellProgress& progress) {
    LabelFileOpName->setText(QString::fromStdString(progress.name));
    if (progress.bytesTotal > 0) {
        // Multiplying before dividing keeps the fraction: 250 of 2000 bytes gives 125, where
        // dividing first would give 0. The cap holds the bar at its end if more bytes are done
        // than were announced.
        ProgressBarFileOp->setValue(static_cast<int>(
            std::min<uint64_t>(1000, progress.bytesDone * 1000 / progress.bytesTotal)));
        LabelFileOpBytes->setText(QString::fromStdString(
            FormatByteSize(std::to_string(progress.bytesDone), kByteUnitBinary) + " / " +
            FormatByteSize(std::to_string(progress.bytesTotal), kByteUnitBinary)));
    } else {
        ProgressBarFileOp->setRange(0, 0); // busy: a move or delete has no byte count
    }
    // The window appears with the first progress report, not when it is created.
    if (!isVisible()) show();
}

void TFormFileOp::Reset() {
    cancelRequested_ = false;
    // The range comes before the value, as a busy bar has the range 0 to 0.
    ProgressBarFileOp->setRange(0, 1000);
    ProgressBarFileOp->setValue(0);
    LabelFileOpName->clear();
    LabelFileOpBytes->clear();
}

// Deliberately leaves out QDialog::reject, which would hide the window while the operation is
// still running. The disabled button shows that the request was taken.
void TFormFileOp::reject() {
    cancelRequested_ = true;
    ButtonFileOpCancel->setEnabled(false);
}

ShellOperationHooks MakeShellOperationHooks(TFormFileOp& window, MessageDialogs& dialogs,
                                            const std::string& existsText) {
    // Clears an earlier cancel, which would otherwise stop the new operation at its first poll.
    // The button is enabled separately because Reset does not do it.
    window.Reset();
    window.ButtonFileOpCancel->setEnabled(true);
    ShellOperationHooks hooks;
    // The hooks keep references to window and dialogs, so dialogs too must live as long as they
    // are used.
    hooks.askReplace = [&dialogs](const std::string& message) {
        return dialogs.AskWarningYesNoCancel(message);
    };
    hooks.showProgress = [&window](const ShellProgress& progress) {
        window.ShowProgress(progress);
    };
    hooks.hideProgress = [&window] { window.hide(); };
    // The operation holds up the event loop while it runs; without this a click on Cancel would
    // never arrive. The limit of 10 milliseconds keeps a stream of events from stalling the work.
    hooks.processEvents = [] { QApplication::processEvents(QEventLoop::AllEvents, 10); };
    hooks.cancelRequested = [&window] { return window.CancelRequested(); };
    // An empty text leaves the one the hooks came with.
    if (!existsText.empty()) hooks.existsText = existsText;
    return hooks;
}

int ShellFileOperationWithWindow(QWidget* parent, MessageDialogs& dialogs,
                                 const std::string& existsText,
                                 const std::vector<std::string>& paths, int high,
                                 const std::string& dest, int op, int kind,
                                 std::vector<FileOperationFailure>* failures) {
    // Declared before the hooks that refer to it, so it is destroyed after them.
    TFormFileOp window(parent);
    ShellOperationHooks hooks = MakeShellOperationHooks(window, dialogs, existsText);
    const int result = ShellFileOperation(paths, high, dest, op, kind, hooks);
    // Replaces whatever the caller's list held, and does so whether the operation succeeded or
    // not.
    if (failures != nullptr) *failures = std::move(hooks.failures);
    return result;
}
