#include "tasks/UnitGwrap.h"

TFormGwrap::TFormGwrap(QWidget* parent) : QDialog(parent) {
    setObjectName("FormGwrap");
}
