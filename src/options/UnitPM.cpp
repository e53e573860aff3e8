#include "options/UnitPM.h"

TFormPM::TFormPM(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPM");
}
