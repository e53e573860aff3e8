#include "tools/UnitImgViewer.h"

TFormImgViewer::TFormImgViewer(QWidget* parent) : QDialog(parent) {
    setObjectName("FormImgViewer");
}
