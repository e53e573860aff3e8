#include "tools/UnitImgCrop.h"

TFormImgCrop::TFormImgCrop(QWidget* parent) : QDialog(parent) {
    setObjectName("FormImgCrop");
}
