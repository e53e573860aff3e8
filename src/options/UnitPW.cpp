#include "options/UnitPW.h"

TFormPW::TFormPW(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPW");
}
