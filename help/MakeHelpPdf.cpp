// Lays out the local help file: tessaro-help-pdf SOURCE.md OUTPUT.pdf. The Markdown source goes
// through Qt's own text layout and PDF writer, so the file needs nothing beyond Qt.
#include <QFile>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessaro-help-pdf SOURCE.md OUTPUT.pdf\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(source.readAll()));
    const QString output = QString::fromLocal8Bit(argv[2]);
    // Written beside the result and renamed over it, so a failed run leaves the old file whole.
    const QString partial = output + ".part";
    {
        QPdfWriter writer(partial);
        writer.setTitle(QStringLiteral("Tessaro help"));
        writer.setCreator(QStringLiteral("Tessaro"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        document.print(&writer);
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
