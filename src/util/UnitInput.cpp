#include "util/UnitInput.h"

TFormInput::TFormInput(QWidget* parent) : QDialog(parent) {
    setObjectName("FormInput");
}
