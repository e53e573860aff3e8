#pragma once

#include <QStringList>
#include <vector>

class QFrame;
class QLabel;
class QWidget;

// A row of title tabs: each tab is a label over its marker (the tab styles) with a link underline
// below it (the link styles). Which of the two shows is the title style's business.
struct TitleTabRow {
    QWidget* panel = nullptr;      // the bar, e.g. PanelTitleAdd
    QWidget* alignPanel = nullptr; // holds the tabs, e.g. PanelTitleAddTabAlign
    std::vector<QLabel*> labels;   // LabelTitleAdd1 ..
    std::vector<QFrame*> markers;  // ShapeTitleAddb1 ..
    std::vector<QFrame*> links;    // Shapelinkadd1 ..
};

// Names: the bar panelName, its tab holder panelName + "TabAlign", the labels labelPrefix + n,
// the markers markerPrefix + n, the underlines linkPrefix + n, n from 1.
TitleTabRow BuildTitleTabRow(QWidget* parent, const QString& panelName, const QString& labelPrefix,
                             const QString& markerPrefix, const QString& linkPrefix,
                             const QStringList& captions);
