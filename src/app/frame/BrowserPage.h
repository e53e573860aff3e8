#pragma once

class QFrame;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolButton;
class QTableView;
class QTreeWidget;
class QWidget;
class TLinkLabel;

// The file and archive browser page: the address bar, the navigation side panel, the browser list
// and the status bar. Its content comes from the browser view and navigation.
class BrowserPage {
public:
    explicit BrowserPage(QWidget* parent);

    QWidget* PanelOpen = nullptr;

    // Address bar.
    QWidget* PanelListBar = nullptr;
    QToolButton* ctrlback = nullptr;
    QToolButton* ctrlfwd = nullptr;
    QToolButton* ctrlup = nullptr;
    QToolButton* ctrlwarning = nullptr;
    QToolButton* PanelListRoot = nullptr;
    QFrame* ShapeListBar = nullptr;
    QLineEdit* EditOpenIn = nullptr;            // the current folder or archive (hidden)
    QFrame* PanelClickAddress = nullptr;        // the breadcrumb
    QLineEdit* EditOpenInInteractive = nullptr; // the typed address, under the breadcrumb
    QToolButton* PanelListSearch = nullptr;
    QToolButton* ImageListSearch = nullptr;          // search glyph; the stop button while busy
    QLineEdit* EditUn7zaFilterInteractive = nullptr; // the search and filter field
    QWidget* PanelSearch = nullptr;                  // the search bar: holds the search field
    QSplitter* SplitterSearch = nullptr; // the address field | the search bar; its handle is
                                         // "splitsearch"
    QToolButton* BtnStyle = nullptr;

    // Navigation side panel and the list.
    QSplitter* SplitterSide = nullptr;
    QWidget* Panelside = nullptr; // the place buttons
    QWidget* Panelnav = nullptr;  // the navigation tree and the shell tree
    QTreeWidget* TreeViewNav = nullptr;
    QTableView* ListViewBrowser = nullptr; // a view over the listing model
    QFrame* PanelProgress = nullptr;

    // Bottom panel: the list area above, the bottom lists below (bookmarks, recent, session
    // history, clipboard) under their caption strip.
    QSplitter* SplitterBottom = nullptr;
    QWidget* BottomLists = nullptr;
    QFrame* PanelInfoGeneral = nullptr;
    QLabel* LabelInfoGeneral = nullptr;
    QWidget* PanelClipboard = nullptr; // holds StringGridClipboard

    // Status bar.
    QWidget* PanelBottom = nullptr;
    QLabel* LabelStatusdisplayed = nullptr;
    QLabel* LabelStatus = nullptr;
    QLabel* LabelStatusClip = nullptr;
    QLabel* LabelErrors = nullptr;      // "[archive may contain errors]"
    TLinkLabel* LabelComment = nullptr; // "COMMENT" while the open archive has one

private:
    void BuildAddressBar();
    void BuildBody();
    void BuildBottomLists();
    void BuildStatusBar();
};
