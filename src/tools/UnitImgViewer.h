#pragma once

#include <QDialog>

// The image viewer.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormImgViewer : public QDialog {
    Q_OBJECT

public:
    explicit TFormImgViewer(QWidget* parent = nullptr);
};
