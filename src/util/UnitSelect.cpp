#include "util/UnitSelect.h"

TFormSelect::TFormSelect(QWidget* parent) : QDialog(parent) {
    setObjectName("FormSelect");
}
