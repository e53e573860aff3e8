#include "util/UnitComment.h"

TFormComment::TFormComment(QWidget* parent) : QDialog(parent) {
    setObjectName("FormComment");
}
