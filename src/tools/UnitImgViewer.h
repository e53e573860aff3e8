#pragma once

#include "tools/ImageViewerValues.h"

#include <QDialog>

class QMenu;

// The image viewer. One instance for the whole run, owned by the main window. The menu items are
// those of the window design; their behaviour comes with the image viewer feature.
class TFormImgViewer : public QDialog {
    Q_OBJECT

public:
    explicit TFormImgViewer(QWidget* parent = nullptr);

    ImageViewerValues values;

    QMenu* PopupMenuViewer = nullptr;
    QMenu* mzoom = nullptr;   // mzoomin, mzoomout, mzoomfit, mzoomfith, mzoomfitw
    QMenu* mdelete = nullptr; // mtrash, mquickdelete, mzerodelete, msecuredelete
};
