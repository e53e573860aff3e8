/*
 * Builds the widgets of one tab row and returns pointers to them, through which the tabs can later
 * be painted, aligned and connected. Qt parents own the widgets, so the returned row must not
 * delete them or outlive the parent.
 */
#include "app/frame/TitleTabs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

TitleTabRow BuildTitleTabRow(QWidget* parent, const QString& panelName, const QString& labelPrefix,
                             const QString& markerPrefix, const QString& linkPrefix,
                             const QStringList& captions) {
    TitleTabRow row;
    row.panel = new QWidget(parent);
    row.panel->setObjectName(panelName);
    row.panel->setFixedHeight(36);
    auto* bar = new QHBoxLayout(row.panel);
    bar->setContentsMargins(8, 0, 8, 0);
    row.alignPanel = new QWidget(row.panel);
    row.alignPanel->setObjectName(panelName + "TabAlign");
    auto* tabs = new QHBoxLayout(row.alignPanel);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(2);
    // Panel at the left and one stretch after it: the layout that AlignTabRow expects to find and
    // rearranges for centred styles.
    bar->addWidget(row.alignPanel, 0, Qt::AlignLeft | Qt::AlignBottom);
    bar->addStretch(1);

    for (int i = 0; i < captions.size(); ++i) {
        const QString number = QString::number(i + 1);
        auto* cell = new QWidget(row.alignPanel);
        auto* grid = new QGridLayout(cell);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        // The marker first, so the label lies above it in the same cell.
        auto* marker = new QFrame(cell);
        // The object name is more than a label: Paint uses it as the style sheet selector for the
        // marker, and likewise for the link.
        marker->setObjectName(markerPrefix + number);
        marker->setFrameShape(QFrame::StyledPanel);
        marker->setFixedHeight(24);
        auto* label = new QLabel(captions[i], cell);
        label->setObjectName(labelPrefix + number);
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(10, 0, 10, 0);
        auto* link = new QFrame(cell);
        link->setObjectName(linkPrefix + number);
        link->setFrameShape(QFrame::HLine);
        link->setFixedHeight(6);
        link->hide();
        // Marker and label share cell 0,0, so the marker serves as the label's background; the
        // link has the row below.
        grid->addWidget(marker, 0, 0);
        grid->addWidget(label, 0, 0);
        grid->addWidget(link, 1, 0);
        tabs->addWidget(cell);
        // The three lists grow together, so tab n is at index n - 1 in each of them.
        row.labels.push_back(label);
        row.markers.push_back(marker);
        row.links.push_back(link);
    }
    return row;
}
