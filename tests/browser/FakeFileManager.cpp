// A stand-in for the desktop's file manager on a private session bus: every call to
// org.freedesktop.FileManager1 is appended to the file named by the first argument (method, then
// each address, tab-separated) and answered. Prints "ready" once the name is owned.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QStringList>
#include <cstdio>

namespace {

class FakeFileManager : public QDBusVirtualObject {
public:
    explicit FakeFileManager(QString log) : log_(std::move(log)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QStringList words{message.member()};
        for (const QVariant& argument : message.arguments())
            words += argument.toStringList().isEmpty() ? QStringList{argument.toString()}
                                                       : argument.toStringList();
        // The line is on disk before the caller hears the answer.
        QFile file(log_);
        if (file.open(QIODevice::Append)) {
            file.write(words.join('\t').toUtf8() + "\n");
            file.close();
        }
        connection.send(message.createReply());
        return true;
    }

private:
    QString log_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 1;
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeFileManager fake(QString::fromLocal8Bit(argv[1]));
    if (!bus.registerVirtualObject("/org/freedesktop/FileManager1", &fake)) return 2;
    if (!bus.registerService("org.freedesktop.FileManager1")) return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
