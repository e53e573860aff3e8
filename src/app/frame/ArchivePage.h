#pragma once

#include "app/frame/TitleTabs.h"

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;

// The archive page: the input list and the options of an archiving job, on four sub-pages
// (options, advanced, console, schedule) under a row of title tabs.
class ArchivePage {
public:
    explicit ArchivePage(QWidget* parent);

    QWidget* PanelArchive = nullptr;
    TitleTabRow titleTabs; // PanelTitleAdd, LabelTitleAdd1..4, ShapeTitleAddb1..4, Shapelinkadd1..4
    QLabel* LabelTitleAdd1 = nullptr;
    QToolButton* ctrlarc = nullptr; // opens the job-list menu
    QWidget* NotebookAdd = nullptr; // holds the four sub-pages

    // Sub-pages 1 to 4.
    QWidget* OptionsAdd = nullptr;
    QWidget* OptionsAddAdv = nullptr;
    QWidget* ConsoleAdd = nullptr;
    QWidget* ScheduleAdd = nullptr;
    std::array<QWidget*, 4> SubPages() const {
        return {OptionsAdd, OptionsAddAdv, ConsoleAdd, ScheduleAdd};
    }

    // Options.
    QTableView* StringGridAdd = nullptr;
    QWidget* PanelAddArchiveOut = nullptr; // the output box for a new archive
    QWidget* PanelAddUpdateOut = nullptr;  // shown instead while the open archive is updated
    QLabel* LabelUpdateAddress = nullptr;
    QLineEdit* EditNameUpdate = nullptr;
    QToolButton* ButtonEditNameUpdate = nullptr;
    QLineEdit* EditAddName = nullptr; // the archive to create
    QToolButton* ButtonOutAdd = nullptr;
    QToolButton* ButtonEditNameAdd = nullptr;
    QLineEdit* EditAddSame = nullptr;
    QLineEdit* EditAddFilepath = nullptr;
    QLineEdit* EditAddFilename = nullptr;
    QComboBox* cbType = nullptr;  // the format
    QComboBox* cbLevel = nullptr; // the common level list
    QComboBox* ComboBoxARCLevel = nullptr;
    QComboBox* ComboBox7zLevel = nullptr;
    QCheckBox* CheckBoxConvert = nullptr;
    QCheckBox* CheckBoxConvertPW = nullptr;
    QCheckBox* CheckBoxConvertVerbose = nullptr;
    QLabel* LabelStatusArDetails = nullptr;
    QLabel* LabelStatusAddUpdate = nullptr;

    // Console sub-page.
    QPlainTextEdit* mConsoleCreate = nullptr;
    QCheckBox* cbtarpipe = nullptr;

    QFrame* PanelProgressAdd = nullptr;
    QWidget* PanelActAdd = nullptr;
    QToolButton* SpeedButtonAdd = nullptr;
    QLabel* LabelStatusAr = nullptr;
    QLabel* ImageAddAdvf = nullptr; // shown while the advanced filters are on
    QPushButton* ButtonArchiveOK = nullptr;
    QPushButton* ButtonArchiveCancel = nullptr;

private:
    void BuildOptions(QWidget* holder);
    void BuildActionBar();
};
