#include "options/UnitKF.h"

TFormKF::TFormKF(QWidget* parent) : QDialog(parent) {
    setObjectName("FormKF");
}
