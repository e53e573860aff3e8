#pragma once

#include <QDialog>

// The image crop dialog.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormImgCrop : public QDialog {
    Q_OBJECT

public:
    explicit TFormImgCrop(QWidget* parent = nullptr);
};
