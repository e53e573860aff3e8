#include "util/UnitAdvf.h"

TFormAdvf::TFormAdvf(QWidget* parent) : QDialog(parent) {
    setObjectName("FormAdvf");
}
