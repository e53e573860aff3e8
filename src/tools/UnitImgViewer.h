#pragma once

#include "tools/ImageHelpers.h"
#include "tools/ImageViewerValues.h"
#include "util/StringGrid.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>

class QMenu;
class QScrollArea;
class TFormInput;
class MessageDialogs;
struct DeletionContext;

// The picture of the viewer: holds the decoded picture once and paints only the visible part
// through a scaling transform, so a 1000 % zoom never builds a bitmap of the displayed size.
class TViewerPicture : public QWidget {
    Q_OBJECT

public:
    explicit TViewerPicture(QWidget* parent);
    void SetPicture(QImage picture, int displayW, int displayH, bool smooth);
    void ClearPicture();
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QImage shrunk_; // the picture at its displayed size, when that is smaller
    bool smooth_ = true;
};

// What the program gives the viewer for its file commands.
struct ImageViewerHooks {
    std::function<ImageLook()> look;                  // back colour and rendering style
    std::function<DeletionContext()> deletionContext; // the engine, texts and message dialogs
    MessageDialogs* dialogs = nullptr;
    TFormInput* inputForm = nullptr; // the rename prompt
    std::function<void(const std::string&)> explorePath;
    std::function<void(const std::string&)> showProperties;
};

// The image viewer. One instance for the whole run, owned by the main window. It shows the
// picture of ViewerRow of its copy of the listing and steps through the copy's images.
class TFormImgViewer : public QDialog {
    Q_OBJECT

public:
    explicit TFormImgViewer(QWidget* parent = nullptr);

    // The modal result when the browser must list again and select ViewerReturnPath.
    static constexpr int kResultReselect = 4;

    ImageViewerValues values;
    ImageViewerHooks hooks;

    StringGrid StringGridImgViewer{19};
    int ViewerRow = 1;
    std::string ViewerBackendKey;
    int ViewerZoomLevel = 10;
    int ViewerImageWidth = 0;
    int ViewerImageHeight = 0;
    bool ViewerBusy = false;
    bool ViewerSized = false;
    std::string ViewerReturnPath;

    QScrollArea* ScrollBoxViewer = nullptr;
    TViewerPicture* ImageViewer = nullptr;
    QMenu* PopupViewer = nullptr;
    QMenu* mzoom = nullptr;   // mzoomin, mzoomout, the fits and the fixed zooms
    QMenu* mdelete = nullptr; // mtrash, mquickdelete, mzerodelete, msecuredelete

    void ShowImageInViewer(const std::string& mode);
    void ShowImageInfo(int reason);
    void ViewFirstImage();
    void ViewLastImage();
    void ViewNextImage();
    void ViewPreviousImage();
    void DeleteViewedImage(int mode);
    void RenameViewedImage();
    void ToggleImmersive();
    void SizeViewerToImage();
    // The file items (delete, rename, update, stepping) are shown only for folder listings.
    void ShowFileItems(bool visible);
    std::string ViewedPath() const;
    bool Immersive() const;
    // The area a picture is fitted into: the screen when immersive, else its work area.
    QSize AvailableArea() const;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* AddAction(const char* name, std::initializer_list<QKeySequence> keys,
                       std::function<void()> run, QMenu* menu = nullptr);
    void BuildActions();
    bool InFileBrowser() const;
    std::string Text(size_t index) const;
    std::string ActionText(const char* name) const;
    void ShowRow(int row);
    // A command given while a picture loads is kept and runs once it has loaded, instead of
    // being dropped without a word. True when it was kept.
    bool DeferredWhileBusy(std::function<void()> command);
    // The end of a load: runs the command kept meanwhile.
    void EndBusy();

    std::string shownPath_; // the file whose picture ImageViewer holds
    std::function<void()> pendingCommand_;
};
