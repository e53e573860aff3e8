#include "tools/UnitImgRes.h"

TFormImgRes::TFormImgRes(QWidget* parent) : QDialog(parent) {
    setObjectName("FormImgRes");
}
