#include "util/UnitDrop.h"

TFormDrop::TFormDrop(QWidget* parent) : QDialog(parent) {
    setObjectName("FormDrop");
}
