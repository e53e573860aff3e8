#pragma once

#include <QDialog>

// The image resize and convert dialog.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormImgRes : public QDialog {
    Q_OBJECT

public:
    explicit TFormImgRes(QWidget* parent = nullptr);
};
