#pragma once

#include "app/frame/TitleTabs.h"

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTableView;
class QWidget;

// The settings pages: a column of eight title tabs on the left, one page at a time on the right,
// the option search box and the action bar.
class OptionsPages {
public:
    explicit OptionsPages(QWidget* parent);

    QWidget* PanelOptions = nullptr;
    QWidget* NotebookOpt = nullptr;
    QWidget* PanelTitleOptions = nullptr;
    std::array<QLabel*, 8> LabelTitleOptions{};
    std::array<QFrame*, 8> ShapeOptions{};
    QSplitter* SplitterOptions = nullptr;
    QComboBox* EditOptSearch = nullptr; // editable, sorted, completing
    std::array<QScrollArea*, 8> PageOpt{};
    std::array<QFrame*, 8> BevelTitleOptions{};

    // General page.
    QComboBox* ComboBoxLanguage = nullptr;
    QCheckBox* CheckBoxrelative = nullptr;
    QLabel* LabelResetHistory = nullptr;
    // Applications page.
    TitleTabRow appsTitleTabs; // PanelTitleApps, LabelTitleApps1..2, ...
    QTableView* StringGridCustEdit = nullptr;
    QTableView* StringGridCustEditAdv = nullptr;
    // Theme page.
    QSpinBox* SpinEditOpacity = nullptr;

    QWidget* PanelActOptions = nullptr;
    QPushButton* ButtonOptOK = nullptr;
    QPushButton* ButtonOptCancel = nullptr;
    QPushButton* ButtonOptReset = nullptr;

    // Shows page n (1 to 8) and hides the others.
    void ShowPage(int n);
    // The title last selected, 1 to 8; 0 before any. Hovering it changes nothing.
    int SelectedTitle = 0;

private:
    QWidget* BuildTitleColumn();
    void BuildPages(QWidget* holder);
    void BuildGeneralPage(QWidget* content);
    void BuildApplicationsPage(QWidget* content);
    void BuildThemePage(QWidget* content);
    void BuildActionBar();
};
