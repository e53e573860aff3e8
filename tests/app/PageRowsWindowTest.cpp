// The rows of the task pages and the settings pages, read back from the widgets' geometry in a
// shown window at two sizes: each caption of the row table stands in the row of its controls, no
// shown caption lacks a control and no shown control lacks a caption.
#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/window/MainPages.h"
#include "app/frame/MainWindowDesignData.h"
#include "app/settings/OptionsNavigation.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/PageRows.h"
#include "options/OptionControls.h"
#include "util/ItemGroups.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QSlider>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace page_rows_window_tests {

using namespace app_test;
using main_window_design::RowKind;

namespace {

// One page as CheckPage takes it. CheckPage calls show first and asks for root only after the
// events have settled, because the root has to be visible by then. A test that has already put a
// page into a special state copies the entry and replaces show with an empty function, so that
// checking it does not navigate again.
struct ShownPage {
    std::string name;
    std::function<void(TFormKivch&)> show;
    std::function<QWidget*(TFormKivch&)> root; // what the page shows of its options
    // Compared with PageRow::page; rows of containers not named here are skipped when the page is
    // checked.
    QStringList rowPages;                      // the row table's containers on it
};

// Builds 16 entries: the two task pages, three further sub-pages for each and eight settings
// pages. Two things here are relied on elsewhere: the archive page comes first, since one test
// takes front(), and the names, since another test looks up "archive 2", "archive 4" and "extract
// 4".
std::vector<ShownPage> Pages() {
    std::vector<ShownPage> pages = {
        {"archive",
         [](TFormKivch& f) { SetMainPage(f, "archive"); },
         [](TFormKivch& f) -> QWidget* { return f.archive->OptionsAdd; },
         {"PanelAddArchiveOut", "PanelAddUpdateOut"}},
        {"extract",
         [](TFormKivch& f) { SetMainPage(f, "extract"); },
         [](TFormKivch& f) -> QWidget* { return f.extract->OptionsExtract; },
         {"OptionsExtract"}},
    };
    // The task pages' other sub-pages and the panels their rows fill.
    const QStringList formatPanels = {
        "OptionsAddAdv", "PanelArchiveTypeOpt", "Panel7z",        "PanelARC",
        "PanelCustom",   "CompressionCustom",   "PanelRar",       "PanelPAQ",
        "PanelKIV",      "PanelKIVOptions",     "PanelSplitFile", "PanelQuad",
        "PanelBrotli",   "PanelZstd",           "PanelUPX"};
    // Sub-page numbers count from 1 and SubPages() from 0, so number 2 is shown with
    // ShowArchiveSubPage(f, 2) and read back from element 1.
    const std::vector<std::pair<int, QStringList>> archiveSubPages = {
        {2, formatPanels},
        {3, {"ConsoleAdd"}},
        {4, {"ScheduleAdd", "PanelWeekly", "PanelMonthly"}}};
    // The lambdas capture n by value because they are called long after this loop has ended.
    for (const auto& [n, containers] : archiveSubPages)
        pages.push_back(
            {"archive " + std::to_string(n),
             [n](TFormKivch& f) {
                 // The main page is set before the sub-page, so the entry works whichever page the
                 // previous check left showing.
                 SetMainPage(f, "archive");
                 ShowArchiveSubPage(f, n);
             },
             [n](TFormKivch& f) -> QWidget* { return f.archive->SubPages()[size_t(n - 1)]; },
             containers});
    const std::vector<std::pair<int, QStringList>> extractSubPages = {
        {2, {"OptionsExtractAdv", "CompressionCustomExt"}},
        {3, {"ConsoleExtract"}},
        {4, {"ScheduleExtract", "PanelWeeklyExt", "PanelMonthlyExt"}}};
    for (const auto& [n, containers] : extractSubPages)
        pages.push_back(
            {"extract " + std::to_string(n),
             [n](TFormKivch& f) {
                 SetMainPage(f, "extract");
                 ShowExtractSubPage(f, n);
             },
             [n](TFormKivch& f) -> QWidget* { return f.extract->SubPages()[size_t(n - 1)]; },
             containers});
    // For n = 3 the widget is PageOpt[2], while its rows are listed under the object name
    // "PageOpt3".
    for (int n = 1; n <= 8; ++n)
        pages.push_back({"settings " + std::to_string(n),
                         [n](TFormKivch& f) {
                             SetMainPage(f, "defaults");
                             ShowOptionsPage(f, n);
                         },
                         [n](TFormKivch& f) -> QWidget* { return f.options->PageOpt[n - 1]; },
                         {QStringLiteral("PageOpt%1").arg(n)}});
    return pages;
}

// The page's list, its hint panel with the add links, the status lines under it and the tabs of
// the applications page: content and navigation, not settings.
const QStringList kPageContent = {"LabelStatusArDetails", "LabelStatusAddUpdate",
                                  "LabelStatusExDetails", "PanelHintAdd",
                                  "PanelHintExtract",     "PanelTitleApps"};

// Used in failure messages. A widget without an object name is described by its class and, for a
// label, its text, as in <QLabel "Level">. Both values go into one arg() call, so a percent sign
// in the label text is not taken for a placeholder.
QString Name(const QWidget* widget) {
    return widget->objectName().isEmpty()
               ? QString("<%1 \"%2\">")
                     .arg(widget->metaObject()->className(),
                          qobject_cast<const QLabel*>(widget)
                              ? qobject_cast<const QLabel*>(widget)->text()
                              : QString())
               : widget->objectName();
}

std::string S(const QString& text) {
    return text.toStdString();
}

// The widget's rectangle in root's coordinates. Root must be an ancestor of the widget, as mapTo
// requires, and two results can be compared only when both were taken with the same root.
QRect RectIn(const QWidget* widget, const QWidget* root) {
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

// A box, button or note with its text (or picture), a group with its title, or a panel of rows
// whose first shown control carries one.
bool CarriesText(const QWidget* widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !button->text().trimmed().isEmpty() || !button->icon().isNull();
    // QLabel is itself a QFrame, so labels have to be settled here, before the frame test below
    // would treat them as panels.
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().trimmed().isEmpty() || !label->pixmap().isNull();
    if (auto* group = qobject_cast<const TItemGroup*>(widget))
        return !group->title().trimmed().isEmpty();
    // Only frames and plain QWidgets count as panels of rows. The plain ones are recognised by
    // their exact meta object, since a cast to QWidget would succeed for lists and fields too;
    // those end here with false.
    if (qobject_cast<const QFrame*>(widget) == nullptr &&
        widget->metaObject() != &QWidget::staticMetaObject)
        return false;
    // The leftmost control of the top row.
    std::vector<const QWidget*> children;
    // Direct children only: deeper ones are reached by the recursion at the end. Visibility is
    // asked relative to the panel, so a hidden page above it makes no difference.
    for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(widget)) children.push_back(child);
    // A panel that shows nothing carries no text; this also keeps min_element from returning an
    // end iterator that is then dereferenced.
    if (children.empty()) return false;
    const QWidget* top = *std::min_element(children.begin(), children.end(),
                                           [](auto* a, auto* b) { return a->y() < b->y(); });
    const QWidget* first = top;
    // A child belongs to the top row if it starts no lower than the bottom of the topmost one.
    // With the topmost at y 4 and 20 high, its bottom is 23: a child at y 10 further left becomes
    // the first, one at y 30 does not.
    for (const QWidget* child : children)
        if (child->y() <= top->geometry().bottom() && child->x() < first->x()) first = child;
    return CarriesText(first);
}

// The widgets a person reads as settings: captions, lists, fields, boxes and buttons.
bool IsSetting(const QWidget* widget) {
    // The line edit inside an editable combo box or a spin box is part of that control, which is
    // counted itself; only free-standing fields are settings of their own.
    if (qobject_cast<const QLineEdit*>(widget))
        return !qobject_cast<const QComboBox*>(widget->parentWidget()) &&
               !qobject_cast<const QAbstractSpinBox*>(widget->parentWidget());
    // A label with neither name nor text shows nothing to read and is passed over.
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return !label->objectName().isEmpty() || !label->text().trimmed().isEmpty();
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QSlider*>(widget) ||
           qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const TItemGroup*>(widget);
}

// Shows the program's window at the size given as parameter and holds its row table. The tests
// change the window through its pages and controls, call Settle so that the layouts catch up, and
// then compare geometry.
class PageRowsWindow : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        form = ShownProgram();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use form
        // without checking it.
        ASSERT_TRUE(form);
        form->resize(GetParam());
        Settle();
        // Read after the resize; the rows point to widgets owned by the form and are valid only
        // while it lives.
        rows = DesignedPageRows(*form);
    }

    void Settle() {
        // Handling one event can post another, as when a layout change in a panel asks its parent
        // for a new layout. Several rounds let such chains run out before geometry is read.
        for (int i = 0; i < 3; ++i) {
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }

    bool Shown(const QWidget* widget) const {
        // False for null, which the callers use for rows without a caption. Otherwise it is true
        // only if neither the widget nor a parent below the form is hidden.
        return widget != nullptr && widget->isVisibleTo(form.get());
    }

    // A caption and one of its controls: beside (left of it, in its band) or above it.
    void CheckPair(const PageRow& row, QWidget* control, QWidget* root, const std::string& page) {
        // Both widgets must exist and be shown; CheckPage sees to that before it calls.
        const QRect caption = RectIn(row.caption, root);
        const QRect field = RectIn(control, root);
        const std::string what = page + ": " + S(row.captionName) + " / " + S(Name(control)) +
                                 " caption " +
                                 S(QString("%1,%2 %3x%4")
                                       .arg(caption.x())
                                       .arg(caption.y())
                                       .arg(caption.width())
                                       .arg(caption.height())) +
                                 " control " +
                                 S(QString("%1,%2 %3x%4")
                                       .arg(field.x())
                                       .arg(field.y())
                                       .arg(field.width())
                                       .arg(field.height()));
        EXPECT_FALSE(caption.intersects(field)) << what << ": they overlap";
        if (static_cast<RowKind>(row.kind) == RowKind::Beside) {
            EXPECT_LE(caption.right(), field.left()) << what << ": the caption is not left of it";
            const int captionMiddle = caption.center().y();
            const int fieldMiddle = field.center().y();
            // It is enough that the middle of either one lies within the height of the other. A
            // caption at 10 to 29 beside a list at 0 to 199 passes by the first half, a tall
            // caption beside a low field by the second.
            EXPECT_TRUE((captionMiddle >= field.top() && captionMiddle <= field.bottom()) ||
                        (fieldMiddle >= caption.top() && fieldMiddle <= caption.bottom()))
                << what << ": not in one row band";
        } else {
            EXPECT_LE(caption.bottom(), field.top()) << what << ": the caption is not above it";
            // The allowed gap grows with the caption: one 20 pixels high may end at most 28 pixels
            // above its control.
            EXPECT_LE(field.top() - caption.bottom(), caption.height() + 8)
                << what << ": the caption is far above it";
            // The two must share at least one column; the caption need not start at the same left
            // edge.
            EXPECT_TRUE(caption.left() <= field.right() && field.left() <= caption.right())
                << what << ": the caption is not over it";
        }
    }

    // Shows a page, checks each of its rows alone, then the shown widgets against each other, and
    // finally looks for settings that no row lists. The last step needs the set gathered by the
    // first.
    void CheckPage(const ShownPage& shown) {
        shown.show(*form);
        Settle();
        QWidget* root = shown.root(*form);
        // This leaves only CheckPage, so a page that does not show is reported and the caller's
        // loop goes on with the next.
        ASSERT_TRUE(Shown(root)) << shown.name;
        // Holds hidden widgets as well, unlike placed, which takes only what is shown and so has
        // geometry worth comparing.
        QSet<const QWidget*> listed;
        std::vector<QWidget*> placed; // every shown widget of the page's rows
        for (const PageRow& row : rows) {
            if (!shown.rowPages.contains(row.page)) continue;
            const auto kind = static_cast<RowKind>(row.kind);
            if (row.caption != nullptr) listed.insert(row.caption);
            for (QWidget* control : row.controls)
                listed.insert(control);
            const bool hasCaption = kind == RowKind::Beside || kind == RowKind::Above;
            // The row's controls that are shown at the moment; a row with none of them showing is
            // valid as long as its caption is hidden too.
            std::vector<QWidget*> controls;
            for (QWidget* control : row.controls)
                if (Shown(control)) controls.push_back(control);
            if (Shown(row.caption)) placed.push_back(row.caption);
            placed.insert(placed.end(), controls.begin(), controls.end());
            if (hasCaption) {
                if (Shown(row.caption)) {
                    EXPECT_FALSE(controls.empty())
                        << shown.name << ": caption " << S(row.captionName) << " has no control";
                }
                for (QWidget* control : controls) {
                    EXPECT_TRUE(Shown(row.caption))
                        << shown.name << ": " << S(Name(control)) << " shows without its caption";
                    // The caption may be null or hidden here, as the expectation above does not
                    // stop the loop, and CheckPair reads its geometry.
                    if (Shown(row.caption)) CheckPair(row, control, root, shown.name);
                }
            }
            if ((kind == RowKind::Heading || kind == RowKind::Title) && Shown(row.caption)) {
                EXPECT_TRUE(CarriesText(row.caption))
                    << shown.name << ": heading " << S(row.captionName) << " shows no text";
            }
            if (kind == RowKind::Own && !controls.empty()) {
                // Side by side in one band; a control without text follows one that has it.
                EXPECT_TRUE(CarriesText(controls.front()))
                    << shown.name << ": " << S(Name(controls.front())) << " has no text";
                const QRect first = RectIn(controls.front(), root);
                // Each control is compared with its left neighbour for order but with the first
                // one for height, so a row cannot drift downwards step by step.
                for (size_t i = 1; i < controls.size(); ++i) {
                    const QRect next = RectIn(controls[i], root);
                    const QRect before = RectIn(controls[i - 1], root);
                    EXPECT_LE(before.right(), next.left())
                        << shown.name << ": " << S(Name(controls[i])) << " not right of "
                        << S(Name(controls[i - 1]));
                    EXPECT_TRUE(next.center().y() >= first.top() &&
                                next.center().y() <= first.bottom())
                        << shown.name << ": " << S(Name(controls[i])) << " not in the band of "
                        << S(Name(controls.front()));
                }
            }
        }
        // Buttons and boxes carry their own text or picture; a colour swatch shows its colour.
        for (QWidget* widget : placed)
            if (qobject_cast<QAbstractButton*>(widget) &&
                !widget->palette().isBrushSet(QPalette::Active, QPalette::Button)) {
                EXPECT_TRUE(CarriesText(widget))
                    << shown.name << ": " << S(Name(widget)) << " shows no text";
            }
        // Nothing overlaps, and nothing is cut at the right edge of what the page shows.
        for (size_t i = 0; i < placed.size(); ++i) {
            // Starting at i + 1 takes each pair once, so an overlap is reported once.
            for (size_t j = i + 1; j < placed.size(); ++j) {
                // A panel of rows holds its own rows.
                if (placed[i]->isAncestorOf(placed[j]) || placed[j]->isAncestorOf(placed[i]))
                    continue;
                EXPECT_FALSE(RectIn(placed[i], root).intersects(RectIn(placed[j], root)))
                    << shown.name << ": " << S(Name(placed[i])) << " overlaps "
                    << S(Name(placed[j]));
            }
            // The width that counts is that of the nearest scroll area's viewport, because content
            // inside it can be wider than what is seen. The walk includes root itself, which may
            // be the scroll area; without one, root's own width is used.
            QWidget* view = root;
            for (QWidget* up = placed[i]->parentWidget();
                 up != nullptr && up != root->parentWidget(); up = up->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                    view = scroll->viewport();
                    break;
                }
            EXPECT_LE(RectIn(placed[i], view).right(), view->width())
                << shown.name << ": " << S(Name(placed[i])) << " is cut at the right";
        }
        // Every shown setting of the page is a caption or a control of its rows.
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (!Shown(widget) || !IsSetting(widget)) continue;
            bool inRow = false;
            // A widget is covered by itself or by a parent, so the inner parts of a listed control
            // or of an item view need no entry. The walk stops below root: a root that is listed
            // as a control would otherwise cover everything on the page.
            for (QWidget* up = widget; up != nullptr && up != root && !inRow;
                 up = up->parentWidget())
                inRow = listed.contains(up) || qobject_cast<QAbstractItemView*>(up) != nullptr ||
                        kPageContent.contains(up->objectName());
            EXPECT_TRUE(inRow) << shown.name << ": " << S(Name(widget))
                               << " shows in no row of the table";
        }
    }

    // Declared before the form, so it is created first and destroyed after the window that runs in
    // it.
    ScratchUser user;
    std::unique_ptr<TFormKivch> form;
    std::vector<PageRow> rows;
};

TEST_P(PageRowsWindow, EveryTableNameIsAControlOfTheWindow) {
    for (const PageRow& row : rows) {
        if (!row.captionName.isEmpty()) {
            EXPECT_NE(row.caption, nullptr) << "caption " << S(row.captionName);
        }
        // controls is read by the same index as controlNames, so a null entry can be reported by
        // its name.
        for (int i = 0; i < row.controlNames.size(); ++i)
            EXPECT_NE(row.controls[static_cast<size_t>(i)], nullptr)
                << "control " << S(row.controlNames[i]);
    }
}

// A designed control of a page that no row places would fall into a leftover area of the page.
TEST_P(PageRowsWindow, EveryDesignedControlOfAPageSitsInARow) {
    // Design containers whose controls are checked; a control of any other container is passed
    // over.
    const QStringList pages = {"OptionsAdd",
                               "OptionsExtract",
                               "PageOpt1",
                               "PageOpt2",
                               "PageOpt3",
                               "PageOpt4",
                               "PageOpt5",
                               "PageOpt6",
                               "PageOpt7",
                               "PageOpt8",
                               "OptionsAddAdv",
                               "ConsoleAdd",
                               "ScheduleAdd",
                               "OptionsExtractAdv",
                               "ConsoleExtract",
                               "ScheduleExtract",
                               "PanelArchiveTypeOpt",
                               "Panel7z",
                               "PanelARC",
                               "PanelCustom",
                               "CompressionCustom",
                               "PanelRar",
                               "PanelKIV",
                               "PanelQuad",
                               "CompressionCustomExt"};
    for (const main_window_design::DesignControl& control : main_window_design::Controls()) {
        if (!pages.contains(QLatin1String(control.container))) continue;
        bool inRow = false;
        // The control or one of its parents has to be named in the rows. A designed name for which
        // the form returns no widget never enters the loop and fails as well.
        for (QWidget* up = form->designed.Get<QWidget>(QString::fromLatin1(control.name));
             up != nullptr && !inRow; up = up->parentWidget())
            inRow = InPageRows(up->objectName());
        EXPECT_TRUE(inRow) << control.name << " of " << control.container;
    }
}

TEST_P(PageRowsWindow, EachCaptionStandsInTheRowOfItsControl) {
    // A window whose minimum size is larger than the requested one would stay larger, and the
    // pages would then be checked at a size that was not asked for.
    EXPECT_LE(form->width(), GetParam().width());
    EXPECT_LE(form->height(), GetParam().height());
    for (const ShownPage& page : Pages())
        CheckPage(page);
}

// Each format shows its own panel on the advanced sub-page, and each kind of schedule its own
// rows: all of them stand in rows too.
TEST_P(PageRowsWindow, EveryFormatPanelAndScheduleKindStandsInRows) {
    const std::vector<ShownPage> pages = Pages();
    // Returns a copy that the caller may change. The name must be one from Pages(), since the
    // result of the search is dereferenced unchecked.
    auto find = [&pages](const std::string& name) {
        return *std::find_if(pages.begin(), pages.end(),
                             [&name](const ShownPage& page) { return page.name == name; });
    };
    ShownPage advanced = find("archive 2");
    advanced.show(*form);
    // The page is open now; with an empty show, CheckPage examines it as the loop below has set
    // it.
    advanced.show = [](TFormKivch&) {};
    OptionControls& options = form->state.options.controls;
    QComboBox* types = form->archive->cbType;
    // The loop covers whatever the list holds, but a format added or removed stops the test here,
    // so the number has to be changed knowingly.
    ASSERT_EQ(types->count(), 18);
    for (int type = 0; type < types->count(); ++type) {
        options.UserSetIndex("cbType", type);
        // A fresh copy for each format, so the message name gets one suffix and does not collect
        // those of earlier rounds.
        ShownPage format = advanced;
        format.name += " " + S(types->itemText(type));
        CheckPage(format);
        if (types->itemText(type) != "Custom") continue;
        // The RAR program as the custom tool has a panel of its own.
        auto* rar = form->designed.Get<QCheckBox>("cbRAR");
        ASSERT_NE(rar, nullptr);
        const bool before = rar->isChecked();
        // The opposite state comes first, so both calls really change the box and its toggled
        // signal is sent each time; the second one also restores the state found.
        for (const bool on : {!before, before}) {
            rar->setChecked(on);
            ShownPage tool = format;
            tool.name += on ? " with RAR" : " without RAR";
            CheckPage(tool);
            EXPECT_EQ(Shown(form->designed.Get<QWidget>("PanelRar")), on);
        }
    }
    // Each page name goes with the object name of the list that chooses its kind of schedule.
    for (const auto& [name, kinds] : {std::pair{"archive 4", "schedaddschedule"},
                                      std::pair{"extract 4", "SchedAddscheduleExt"}}) {
        ShownPage schedule = find(name);
        schedule.show(*form);
        schedule.show = [](TFormKivch&) {};
        auto* list = form->designed.Get<QComboBox>(kinds);
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->count(), 5);
        for (int kind = 0; kind < list->count(); ++kind) {
            list->setCurrentIndex(kind);
            // Setting the index from code does not send activated, which Qt keeps for a choice
            // made by the user, so it is sent by hand for whatever listens to it.
            emit list->activated(kind);
            ShownPage shown = schedule;
            shown.name += " " + S(list->itemText(kind));
            CheckPage(shown);
        }
    }
}

TEST_P(PageRowsWindow, TheUpdateBoxShowsItsRowsWhileTheOpenArchiveIsUpdated) {
    SetMainPage(*form, "archive");
    Settle();
    auto* box = form->findChild<QWidget*>("PanelAddUpdateOut");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(Shown(box));
    EXPECT_FALSE(Shown(form->designed.Get<QWidget>("LabelActUpdate")));
    // The box is shown directly, which spares the test from opening an archive.
    box->show();
    // The first entry is the archive page, whose containers include this box. Its show is emptied
    // so that the page is not set again after the box has been shown.
    ShownPage update = Pages().front();
    update.show = [](TFormKivch&) {};
    CheckPage(update);
    // The test never shows this label itself; it has to appear together with the box.
    EXPECT_TRUE(Shown(form->designed.Get<QWidget>("LabelActUpdate")));
}

TEST_P(PageRowsWindow, ACaptionHidesWithItsLastControl) {
    SetMainPage(*form, "archive");
    Settle();
    QWidget* caption = form->designed.Get<QWidget>("LabelSpanAdd");
    ASSERT_NE(caption, nullptr);
    std::vector<QWidget*> sizes;
    for (const char* name : {"cbSplit", "SpinEditSplit", "ComboBoxSplit", "ImageSplit"})
        sizes.push_back(form->designed.Get<QWidget>(name));
    ASSERT_EQ(std::count(sizes.begin(), sizes.end(), nullptr), 0);
    std::vector<bool> before;
    for (QWidget* size : sizes) {
        // isHidden tells the widget's own flag, not whether a parent hides it, so the loop at the
        // end can put back exactly what was there.
        before.push_back(size->isHidden());
        size->hide();
    }
    // No Settle in between: the caption has to follow within the hide() and show() calls
    // themselves, not at some later event.
    EXPECT_FALSE(Shown(caption));
    // This is ComboBoxSplit; one shown control out of the four is enough to bring the caption
    // back.
    sizes[2]->show();
    EXPECT_TRUE(Shown(caption));
    for (size_t i = 0; i < sizes.size(); ++i)
        sizes[i]->setHidden(before[i]);
}

// Runs each test of the fixture at both sizes, with a new window every time.
INSTANTIATE_TEST_SUITE_P(WindowSizes, PageRowsWindow,
                         ::testing::Values(QSize(1024, 600), QSize(1600, 1000)));

} // namespace

} // namespace page_rows_window_tests
