#pragma once

#include "app/frame/TitleTabs.h"

#include <array>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;

// The extract page: the archives to extract and the output folder, on four sub-pages (options,
// advanced, console, schedule) under a row of title tabs.
class ExtractPage {
public:
    explicit ExtractPage(QWidget* parent);

    QWidget* PanelExtract = nullptr;
    // PanelTitleExtract, LabelTitleExtract1..4, ShapeTitleExtractb1..4, Shapelinkextract1..4
    TitleTabRow titleTabs;
    QToolButton* ctrlext = nullptr;     // opens the job-list menu
    QWidget* NotebookExtract = nullptr; // holds the four sub-pages

    QWidget* OptionsExtract = nullptr;
    QWidget* OptionsExtractAdv = nullptr;
    QWidget* ConsoleExtract = nullptr;
    QWidget* ScheduleExtract = nullptr;
    std::array<QWidget*, 4> SubPages() const {
        return {OptionsExtract, OptionsExtractAdv, ConsoleExtract, ScheduleExtract};
    }

    QTableView* StringGridExtract = nullptr;
    QLineEdit* EditOutExtract = nullptr; // the output folder
    QToolButton* ButtonOutExtract = nullptr;
    QToolButton* ButtonEditNameOutExtract = nullptr; // the folder dialog
    QLineEdit* EditOutExtractSame = nullptr;         // shown for "Extract to original path"
    QCheckBox* CheckBoxSameExt = nullptr;
    QLabel* LabelStatusExDetails = nullptr;

    QPlainTextEdit* mConsoleCreateExt = nullptr;
    QCheckBox* cbuntarpipe = nullptr;

    QFrame* PanelProgressExtract = nullptr;
    QWidget* PanelActExt = nullptr;
    QLabel* LabelStatusEx = nullptr;
    QLabel* ImageExtractAdvf = nullptr; // shown while the advanced filters are on
    QPushButton* ButtonExtOk = nullptr;
    QPushButton* ButtonExtCancel = nullptr;

    // What the extraction list stands for, set whenever it is prepared from the browser.
    struct ListScope {
        std::string ExtractScope = "all"; // "all", "displayed" or "selected"
        bool ArchiveItems = false;        // items of the open archive rather than archive files
    };
    ListScope listScope;

private:
    void BuildOptions(QWidget* holder);
};
