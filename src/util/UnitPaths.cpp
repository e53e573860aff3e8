#include "util/UnitPaths.h"

TFormPaths::TFormPaths(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPaths");
}
