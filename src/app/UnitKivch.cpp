#include "app/UnitKivch.h"

TFormKivch::TFormKivch(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Formkivch");
    setWindowTitle("Tessaro");
    resize(960, 640);
}
