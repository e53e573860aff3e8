// Another program's window that takes drops, for the tests that drag out of the main window on a
// real X server: tessaro_drop_target OUT X Y WIDTH HEIGHT.
// OUT.ready appears once the window is on screen; OUT.log gets a line per drag event ("enter",
// "move"); at the drop, OUT gets the formats offered (comma-separated) on its first line, then
// the bytes of the "text/uri-list" data as they arrived. Then the program ends.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace {

void Append(const QString& path, const QByteArray& line) {
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write(line + "\n");
}

void WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.commit();
    }
}

class DropTarget : public QWidget {
public:
    explicit DropTarget(QString out) : out_(std::move(out)) {
        setAcceptDrops(true);
        setWindowTitle("drop target");
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Once the server has the window mapped, a pointer over it reaches it.
        QTimer::singleShot(0, this, [this] { WriteWhole(out_ + ".ready", "shown\n"); });
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        Append(out_ + ".log", "enter");
        event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        Append(out_ + ".log", "move");
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        const QMimeData* data = event->mimeData();
        // Asked for now, as any program asks after the drop: the source still has to serve it.
        const QByteArray uris = data->data("text/uri-list");
        event->acceptProposedAction();
        WriteWhole(out_, data->formats().join(',').toUtf8() + "\n" + uris);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    QString out_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 6) return 2;
    DropTarget target(QString::fromLocal8Bit(argv[1]));
    target.setGeometry(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    target.show();
    return QApplication::exec();
}
