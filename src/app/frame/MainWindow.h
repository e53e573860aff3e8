#pragma once

#include "app/frame/AppState.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/ProgramWindows.h"
#include "app/frame/WindowHooks.h"
#include "app/frame/WindowVerbs.h"
#include "config/SessionState.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class ArchivePage;
class BrowserPage;
class BrowserListInput;
class BrowserView;
class ExtractPage;
class MainMenu;
struct MainWindowGraphics;
class OptionsPages;
class QLabel;
class QPushButton;

// The main window: the file and archive browser, the archive and extract pages and the settings
// pages, one at a time inside PanelBack. It owns the program-wide state and the other windows.
class TFormKivch : public QMainWindow {
    Q_OBJECT

public:
    // arguments: the command line with the program first; programFolder: where the program lies.
    TFormKivch(std::vector<std::string> arguments, const std::string& programFolder,
               QWidget* parent = nullptr);
    ~TFormKivch() override;

    AppState state;
    // The configuration's and the session's calls into the window; made with the window.
    std::unique_ptr<WindowHooks> ownHooks;
    WindowHooks& hooks;
    SecondaryWindows windows;
    // Every named control by name; the design adds what the pages below do not make.
    DesignedControls designed;
    // What the wings ask of the window as a whole; made with the window.
    std::unique_ptr<WindowVerbs> verbs;

    std::unique_ptr<MainMenu> menus;
    QWidget* PanelBack = nullptr;
    QWidget* PanelIntro = nullptr;
    std::unique_ptr<BrowserPage> browser;
    BrowserView* browserView = nullptr;    // the browser list and its listings; owned by the window
    BrowserListInput* listInput = nullptr; // keys, buttons, timers and drags of the list
    // Called first as the window goes: what watches its widgets lets go of them, so that no
    // event of a widget going later reaches it through a window half gone.
    std::function<void()> beforeEnd;
    bool interactionWired = false; // commands, menus, keys and drops connected
    std::unique_ptr<ArchivePage> archive;
    std::unique_ptr<ExtractPage> extract;
    std::unique_ptr<OptionsPages> options;
    // The icon pictures and image lists (see MainWindowGraphics.h); made on first use.
    std::unique_ptr<MainWindowGraphics> graphics;
    // Hidden; its height follows the screen's DPI (25 pixels at 96 DPI) for the scaling.
    QPushButton* ButtonRefSize = nullptr;
    // The hover descriptions of browser items; made by the first show.
    QLabel* ItemHintWindow = nullptr;

    // The life cycle (see MainWindowLifeCycle.cpp). FormCreate returns false when the process is
    // to end at once with state.exitCode.
    bool FormCreate();
    void FormShow();
    void FormClose();
    void FormResize();
    void RestoreSideViews();

    // The settings the configuration code works on, with this window's hooks.
    ConfigurationContext Configuration();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool sideViewsRestored_ = false;
};

// The window's place, size and show state as the session keeps them.
MainWindowState WindowStateOf(const TFormKivch& form);
