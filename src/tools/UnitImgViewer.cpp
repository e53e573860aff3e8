#include "tools/UnitImgViewer.h"

#include "util/SmallWindowParts.h"

#include <QAction>
#include <QMenu>

TFormImgViewer::TFormImgViewer(QWidget* parent) : QDialog(parent) {
    setObjectName("FormImgViewer");
    PopupMenuViewer = NewNamed<QMenu>(this, "PopupMenuViewer");
    for (const char* item :
         {"mfwd", "mback", "mfirst", "mlast", "mexplorepath", "mproperties", "mrefresh", "mupdate"})
        NewMenuItem(PopupMenuViewer, item);
    PopupMenuViewer->findChild<QAction*>("mproperties")->setVisible(false);
    mzoom = NewNamed<QMenu>(PopupMenuViewer, "mzoom");
    PopupMenuViewer->addMenu(mzoom);
    for (const char* item : {"mzoomin", "mzoomout", "mzoomfit", "mzoomfith", "mzoomfitw"})
        NewMenuItem(mzoom, item);
    mdelete = NewNamed<QMenu>(PopupMenuViewer, "mdelete");
    PopupMenuViewer->addMenu(mdelete);
    for (const char* item : {"mtrash", "mquickdelete", "mzerodelete", "msecuredelete"})
        NewMenuItem(mdelete, item);
    NewMenuItem(PopupMenuViewer, "mrename");
}
