#include "util/UnitWeb.h"

TFormWeb::TFormWeb(QWidget* parent) : QDialog(parent) {
    setObjectName("FormWeb");
}
