#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class TFormKivch;
class QScrollArea;
class QWidget;

// One row of a page as the design's row table gives it, with its widgets found by name.
struct PageRow {
    QString page;
    int kind = 0;               // main_window_design::RowKind
    QWidget* caption = nullptr; // null for rows of controls that carry their own text
    QString captionName;
    std::vector<QWidget*> controls;
    QStringList controlNames;
};

// The rows of every page that has them, in the table's order.
std::vector<PageRow> DesignedPageRows(TFormKivch& form);

// Lays every page of the row table out as its rows say: each caption in the row of its controls,
// headings over their groups. A caption shows while one of its controls does. Run once the
// window has made all its controls.
void LayOutPageRows(TFormKivch& form);

// Whether a row of the table names the control (as caption or control).
bool InPageRows(const QString& name);

// A frameless scroll area for rows below a list: as tall as its rows when the page has the room.
QScrollArea* NewRowsScrollArea(QWidget* parent);
