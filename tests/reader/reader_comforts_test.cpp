// The reader's comforts with real keys and clicks: a typed page, the outline and the thumbnails of the demo
// library's long book, the keyboard shortcuts, and the reader once its last book has gone back.
#include "reader/page_thumbnails.h"
#include "reader/pdf_control.h"
#include "reader/reader_panel.h"
#include "reader/reader_side_panel.h"
#include "tests/support/reader_on_demo.h"
#include "tests/support/test_pdf.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using elumira::TPdfControl;
using elumira::TReaderPanel;
using elumira::TReaderSidePanel;
using elumira::test::makeNumberedPdf;
using elumira::test::makePdf;
using elumira::test::waitUntil;

namespace {

class ReaderComfortsTest : public elumira::test::ReaderOnDemo
{
protected:
    void SetUp() override
    {
        ReaderOnDemo::SetUp();
        if (HasFatalFailure())
            return;
        // Shortcuts of the reader act in the active window, as on a member's desktop.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    TReaderSidePanel &side() { return panel->sidePanel(); }
    // The view of the book in front.
    TPdfControl *front() { return panel->viewOf(panel->activeSheet()); }
    void key(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, key, modifiers);
    }
    // Clicks an item of a list or tree as the member does, scrolled into sight first.
    void clickItem(QAbstractItemView *list, const QModelIndex &index)
    {
        list->scrollTo(index);
        QTest::qWait(0);
        const QRect at = list->visualRect(index);
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    }
};

TEST_F(ReaderComfortsTest, typedPage_goesThereOnEnter_andAnythingElsePutsThePageShownBack)
{
    openLocal(0, makeNumberedPdf(12), QStringLiteral("1"), QStringLiteral("12"));
    struct Case
    {
        const char *typed;
        bool replaceAll; // the whole box typed over, not only the number Ctrl+G selects
        int page;        // zero-based page shown afterwards
    };
    const Case cases[] = {
        {"5", false, 4},     {"9/12", true, 8}, {" 3 ", true, 2}, {"12", false, 11}, {"0", false, 11},
        {"13", false, 11},   {"abc", true, 11}, {"", true, 11},   {"-2", false, 11}, {"7/", true, 6},
        {"99999999999", false, 6},
    };
    for (const Case &c : cases) {
        key(view(0), Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(bar().edPage->hasFocus()) << c.typed;
        EXPECT_EQ(bar().edPage->selectedText(), QString::number(view(0)->PageIndex() + 1)) << c.typed;
        if (c.replaceAll)
            bar().edPage->selectAll();
        QTest::keyClicks(bar().edPage, QString::fromLatin1(c.typed));
        key(bar().edPage, Qt::Key_Return);
        EXPECT_EQ(view(0)->PageIndex(), c.page) << c.typed;
        EXPECT_EQ(bar().edPage->text(), QStringLiteral("%1/12").arg(c.page + 1)) << c.typed;
        EXPECT_TRUE(dialogs.boxes().isEmpty()) << c.typed;
    }
    // Typing and leaving the box without Enter goes nowhere and puts the page back.
    key(view(0), Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(bar().edPage, QStringLiteral("2"));
    view(0)->setFocus();
    EXPECT_EQ(view(0)->PageIndex(), 6);
    EXPECT_EQ(bar().edPage->text(), QStringLiteral("7/12"));
}

TEST_F(ReaderComfortsTest, outlineOfTheLongBook_choosingAChapterOrSectionGoesThere_andThePageMarksItsEntry)
{
    openFromService(QStringLiteral("1034"));
    ASSERT_TRUE(bar().btnOutline->isEnabled());
    EXPECT_EQ(bar().btnOutline->toolTip(), QStringLiteral("Daftar Isi"));
    QTest::mouseClick(bar().btnOutline, Qt::LeftButton);
    ASSERT_TRUE(side().isVisible());
    ASSERT_EQ(side().currentTab(), TReaderSidePanel::Outline);
    QTreeView *tree = side().outlineTree();
    QAbstractItemModel *model = tree->model();
    const int role = TReaderSidePanel::PageRole;

    // The chapter that holds page 600, and its second section.
    QModelIndex chapter;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex entry = model->index(row, 0);
        if (entry.data(role).toInt() <= 599 && model->rowCount(entry) > 1)
            chapter = entry;
    }
    ASSERT_TRUE(chapter.isValid());
    clickItem(tree, chapter);
    EXPECT_EQ(front()->PageIndex(), chapter.data(role).toInt());
    EXPECT_EQ(tree->currentIndex(), chapter);

    tree->expand(chapter);
    const QModelIndex section = model->index(1, 0, chapter);
    clickItem(tree, section);
    EXPECT_EQ(front()->PageIndex(), section.data(role).toInt());
    EXPECT_EQ(tree->currentIndex(), section);
    // Paging back by a page leaves the section for the one before it; End marks the book's last entry.
    QTest::mouseClick(bar().btnPrevious, Qt::LeftButton);
    EXPECT_EQ(tree->currentIndex(), model->index(0, 0, chapter));
    key(front(), Qt::Key_End);
    const QModelIndex lastChapter = model->index(model->rowCount() - 1, 0);
    EXPECT_EQ(tree->currentIndex(), model->index(model->rowCount(lastChapter) - 1, 0, lastChapter));

    // The button closes the panel it opened.
    QTest::mouseClick(bar().btnOutline, Qt::LeftButton);
    EXPECT_FALSE(side().isVisible());
}

TEST_F(ReaderComfortsTest, aBookWithoutOutline_hasItsButtonDisabledAndSaysWhy_untilABookWithOneIsInFront)
{
    openFromService(QStringLiteral("1030"));
    EXPECT_FALSE(bar().btnOutline->isEnabled());
    EXPECT_EQ(bar().btnOutline->toolTip(), QStringLiteral("Buku ini tidak memiliki daftar isi"));
    EXPECT_EQ(bar().btnOutline->accessibleName(), QStringLiteral("Buku ini tidak memiliki daftar isi"));
    EXPECT_TRUE(bar().btnThumbnails->isEnabled());

    openFromService(QStringLiteral("1009"));
    EXPECT_TRUE(bar().btnOutline->isEnabled());
    EXPECT_EQ(bar().btnOutline->accessibleName(), QStringLiteral("Daftar Isi"));
    QTest::mouseClick(bar().btnOutline, Qt::LeftButton);
    ASSERT_TRUE(side().isVisible());
    // Back to the book without one: the panel shows its thumbnails instead of an empty outline.
    key(front(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(bar().btnOutline->isEnabled());
    EXPECT_EQ(side().currentTab(), TReaderSidePanel::Thumbnails);
}

TEST_F(ReaderComfortsTest, thumbnailsOfTheLongBook_drawnForWhatTheStripShows_andAClickGoesToThatPage)
{
    openFromService(QStringLiteral("1034"));
    QTest::mouseClick(bar().btnThumbnails, Qt::LeftButton);
    ASSERT_TRUE(side().isVisible());
    ASSERT_EQ(side().currentTab(), TReaderSidePanel::Thumbnails);
    QListView *strip = side().thumbnailList();
    elumira::PageThumbnails *pages = side().thumbnailModel();
    ASSERT_EQ(pages->rowCount(), 1000);
    EXPECT_EQ(strip->currentIndex().row(), front()->PageIndex());
    ASSERT_TRUE(waitUntil([&] { return pages->drawnCount() > 0; }));
    // Only the pages in and near sight are drawn, not the book: once the drawing thread has drawn all it was
    // asked for and its pictures are in, the strip holds a screenful and a few more.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents();
        return pages->idle();
    }));
    QCoreApplication::sendPostedEvents();
    EXPECT_LT(pages->drawnCount(), 40);
    const QImage first = pages->data(pages->index(0), Qt::DecorationRole).value<QImage>();
    EXPECT_EQ(first.devicePixelRatio(), strip->devicePixelRatioF());
    EXPECT_EQ(first.size(), (QSizeF(pages->thumbnailSize()) * strip->devicePixelRatioF()).toSize());

    clickItem(strip, pages->index(599));
    EXPECT_EQ(front()->PageIndex(), 599);
    EXPECT_EQ(strip->currentIndex().row(), 599);
    EXPECT_EQ(bar().edPage->text().section(QLatin1Char('/'), 0, 0), QStringLiteral("600"));
    // The page's own thumbnail arrives: a printed page is not blank.
    ASSERT_TRUE(waitUntil([&] {
        const QImage image = pages->data(pages->index(599), Qt::DecorationRole).value<QImage>();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    }));
    // Turning the page moves the frame along.
    QTest::mouseClick(bar().btnNext, Qt::LeftButton);
    EXPECT_EQ(strip->currentIndex().row(), 600);
}

TEST_F(ReaderComfortsTest, shortcuts_eachDoesItsWork_andTextBoxesKeepTheKeysTheyType)
{
    openLocal(0, makePdf({{QStringLiteral("Prologue")}, {QStringLiteral("the harbour at dawn")}, {QStringLiteral("Nothing")},
                          {QStringLiteral("The harbour again")}, {QStringLiteral("Epilogue")}}),
              QStringLiteral("1"), QStringLiteral("5"));
    openLocal(1, makeNumberedPdf(4), QStringLiteral("2"), QStringLiteral("4"));
    ASSERT_EQ(panel->activeSheet(), sheet(1));
    // What a keyboard sends for Ctrl+Shift+Tab: the back-tab key with both modifiers.
    key(view(1), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(panel->activeSheet(), sheet(0));
    // A whole page in sight: a page key turns the page at once.
    bar().cmbZoom->setCurrentIndex(0);
    panel->cmbZoomChange();

    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"End", Qt::Key_End, Qt::NoModifier, [&] { return view(0)->PageIndex() == 4; }},
        {"Home", Qt::Key_Home, Qt::NoModifier, [&] { return view(0)->PageIndex() == 0; }},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, [&] { return view(0)->PageIndex() == 1; }},
        {"Space", Qt::Key_Space, Qt::NoModifier, [&] { return view(0)->PageIndex() == 2; }},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, [&] { return view(0)->PageIndex() == 1; }},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, [&] { return view(0)->PageIndex() == 0; }},
        {"Ctrl+0", Qt::Key_0, Qt::ControlModifier,
         [&] { return bar().cmbZoom->currentText() == QStringLiteral("100%") && view(0)->ZoomPercentage() == 100; }},
        {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier,
         [&] { return bar().cmbZoom->currentText() == QStringLiteral("110%") && view(0)->ZoomPercentage() == 110; }},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier,
         [&] { return bar().cmbZoom->currentText() == QStringLiteral("100%"); }},
        {"Ctrl+- again", Qt::Key_Minus, Qt::ControlModifier,
         [&] { return bar().cmbZoom->currentText() == QStringLiteral("90%") && view(0)->ZoomPercentage() == 90; }},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, [&] { return panel->activeSheet() == sheet(1); }},
        {"Ctrl+Tab round", Qt::Key_Tab, Qt::ControlModifier, [&] { return panel->activeSheet() == sheet(0); }},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, [&] { return bar().edSearch->hasFocus(); }},
        {"Ctrl+G", Qt::Key_G, Qt::ControlModifier, [&] { return bar().edPage->hasFocus(); }},
        {"F11", Qt::Key_F11, Qt::NoModifier, [&] { return window.isFullScreen(); }},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, [&] { return !window.isFullScreen(); }},
    };
    for (const Case &c : cases) {
        // The view settles (its layout after a zoom or a page) between presses, as between a member's keys.
        QTest::qWait(20);
        front()->setFocus();
        key(front(), c.key, c.modifiers);
        EXPECT_TRUE(waitUntil(c.done, 3000)) << c.name << " page " << view(0)->PageIndex() << " bar "
                                             << view(0)->verticalScrollBar()->maximum() << " mode " << view(0)->ScaleMode();
    }

    // F3 and Shift+F3 search on and back for the word in the box.
    bar().cmbZoom->setCurrentIndex(2);
    panel->cmbZoomChange();
    view(0)->setPageIndex(0);
    bar().edSearch->setText(QStringLiteral("harbour"));
    key(view(0), Qt::Key_F3);
    EXPECT_TRUE(waitUntil([&] { return !searchBusy && view(0)->PageIndex() == 1; })) << "F3";
    key(view(0), Qt::Key_F3);
    EXPECT_TRUE(waitUntil([&] { return !searchBusy && view(0)->PageIndex() == 3; })) << "F3 again";
    key(view(0), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] { return !searchBusy && view(0)->PageIndex() == 1; })) << "Shift+F3";

    // In the search box, space, Home and End type and move as in any text box.
    key(view(0), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(bar().edSearch, QStringLiteral("at dawn"));
    key(bar().edSearch, Qt::Key_Home);
    EXPECT_EQ(bar().edSearch->text(), QStringLiteral("at dawn"));
    EXPECT_EQ(bar().edSearch->cursorPosition(), 0);
    EXPECT_EQ(view(0)->PageIndex(), 1);
    // Arrows still scroll within the page at 200%, as they always did.
    bar().cmbZoom->setCurrentIndex(3);
    panel->cmbZoomChange();
    view(0)->setFocus();
    key(view(0), Qt::Key_Down);
    EXPECT_EQ(view(0)->PageIndex(), 1);
    EXPECT_GT(view(0)->verticalScrollBar()->value(), 0);

    // F1 lists every shortcut in a window of its own.
    key(view(0), Qt::Key_F1);
    auto *help = window.findChild<QDialog *>(QStringLiteral("ShortcutsWindow"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Pintasan Papan Ketik"));
    auto *table = help->findChild<QTableWidget *>();
    ASSERT_NE(table, nullptr);
    QStringList keys;
    for (int row = 0; row < table->rowCount(); ++row)
        keys << table->item(row, 0)->text();
    for (const char *listed : {"Ctrl+G", "Ctrl+F", "F3", "Shift+F3", "Ctrl++", "Ctrl+-", "Ctrl+0", "Ctrl+Tab", "F11", "F1"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(listed))) << listed;
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(ReaderComfortsTest, zoomKeysAndWheel_stepFromTheSizeDrawn_andTheBoxShowsThatSize)
{
    openLocal(0, makeNumberedPdf(3), QStringLiteral("1"), QStringLiteral("3"));
    const QList<int> steps{50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 300, 400};
    auto choose = [&](int entry) {
        bar().cmbZoom->setCurrentIndex(entry);
        panel->cmbZoomChange();
    };
    auto wheel = [&](int notches) {
        const QPoint at = front()->viewport()->rect().center();
        QWheelEvent event(at, front()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(front()->viewport(), &event);
    };
    struct Case
    {
        const char *name;
        std::function<void()> from; // where the page is before the key
        Qt::Key key;
        int expected; // the size after the key; 0: the next step past the size drawn before, in the key's way
    };
    const Case cases[] = {
        {"Ctrl++ from 100%", [&] { choose(2); }, Qt::Key_Plus, 110},
        {"Ctrl+- from 100%", [&] { choose(2); }, Qt::Key_Minus, 90},
        {"Ctrl+- from 200%", [&] { choose(3); }, Qt::Key_Minus, 175},
        {"Ctrl+= from 200%", [&] { choose(3); }, Qt::Key_Equal, 300},
        {"Ctrl++ from a wheel's 105%",
         [&] {
             choose(2);
             wheel(1);
         },
         Qt::Key_Plus, 110},
        {"Ctrl+- from a wheel's 105%",
         [&] {
             choose(2);
             wheel(1);
         },
         Qt::Key_Minus, 100},
        {"Ctrl+0 after the wheel",
         [&] {
             choose(2);
             wheel(-3);
         },
         Qt::Key_0, 100},
        {"Ctrl+0 from 200%", [&] { choose(3); }, Qt::Key_0, 100},
        {"Ctrl++ at the largest step",
         [&] {
             choose(3);
             for (int i = 0; i < 3; ++i)
                 key(front(), Qt::Key_Plus, Qt::ControlModifier);
         },
         Qt::Key_Plus, 400},
        {"Ctrl+- at the smallest step",
         [&] {
             choose(2);
             for (int i = 0; i < 5; ++i)
                 key(front(), Qt::Key_Minus, Qt::ControlModifier);
         },
         Qt::Key_Minus, 50},
        {"Ctrl++ from Fith Width", [&] { choose(1); }, Qt::Key_Plus, 0},
        {"Ctrl+- from Fith Width", [&] { choose(1); }, Qt::Key_Minus, 0},
        {"Ctrl++ from Default", [&] { choose(0); }, Qt::Key_Plus, 0},
        {"Ctrl+- from Default", [&] { choose(0); }, Qt::Key_Minus, 0},
        {"Ctrl+0 from Fith Width", [&] { choose(1); }, Qt::Key_0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.from();
        const int before = front()->drawnZoom();
        const int width = front()->GetPageRect().width();
        front()->setFocus();
        key(front(), c.key, Qt::ControlModifier);
        const int after = front()->drawnZoom();
        EXPECT_EQ(front()->ScaleMode(), TPdfControl::smZoom);
        if (c.expected != 0) {
            EXPECT_EQ(after, c.expected);
        } else {
            // One step on from a fitted page's own size, whatever the window makes it.
            const bool larger = c.key == Qt::Key_Plus;
            ASSERT_TRUE(steps.contains(after)) << after;
            EXPECT_TRUE(larger ? after > before : after < before) << before << " to " << after;
            for (int step : steps)
                EXPECT_FALSE(larger ? step > before && step < after : step < before && step > after) << step;
        }
        if (c.key == Qt::Key_Plus || c.key == Qt::Key_Equal) {
            EXPECT_GE(front()->GetPageRect().width(), width);
        } else if (c.key == Qt::Key_Minus) {
            EXPECT_LE(front()->GetPageRect().width(), width);
        }
        EXPECT_EQ(bar().cmbZoom->currentText(), QString::number(after) + QLatin1Char('%'));
    }

    // The wheel alone: the box follows it, from a fitted page too, and a size chosen again from the list holds.
    choose(1);
    const int fitted = front()->drawnZoom();
    wheel(1);
    EXPECT_EQ(front()->ScaleMode(), TPdfControl::smZoom);
    EXPECT_EQ(front()->drawnZoom(), fitted + 5);
    EXPECT_EQ(bar().cmbZoom->currentText(), QString::number(fitted + 5) + QLatin1Char('%'));
    choose(2);
    EXPECT_EQ(bar().cmbZoom->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(bar().cmbZoom->count(), 4) << "no entry is left of a size no longer in force";
}

TEST_F(ReaderComfortsTest, lastBookReturned_leavesAnEmptyReaderThatLeadsToTheCatalogue_andTheNextBookGivesEverythingBack)
{
    openFromService(QStringLiteral("1030"));
    bar().edSearch->setText(QStringLiteral("kancil"));
    QTest::mouseClick(bar().btnThumbnails, Qt::LeftButton);
    bar().cmbZoom->setCurrentIndex(3);
    panel->cmbZoomChange();
    ASSERT_EQ(bar().cmbZoom->currentText(), QStringLiteral("200%"));
    panel->btnReturnClick();
    ASSERT_TRUE(waitUntil([&] { return openBooks == 0; }));

    EXPECT_TRUE(panel->emptyReader()->isVisible());
    EXPECT_FALSE(side().isVisible());
    EXPECT_TRUE(bar().edPage->text().isEmpty());
    EXPECT_TRUE(bar().edSearch->text().isEmpty());
    EXPECT_EQ(bar().cmbZoom->currentText(), QStringLiteral("100%")) << "the bar's own size, not the returned book's";
    for (QWidget *control : QList<QWidget *>{bar().btnReturn, bar().btnNext, bar().btnPrevious, bar().edPage, bar().cmbZoom,
                                             bar().edSearch, bar().btnSearchNext, bar().btnOutline, bar().btnThumbnails,
                                             bar().btnInfo, bar().btnAnnotHighlight, bar().btnTextSelect})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // Shortcuts find no book to act on: nothing of the returned book comes back, no search starts, no box.
    panel->emptyReader()->setFocus();
    const qsizetype boxes = dialogs.boxes().size();
    for (const auto &[pressed, modifiers] :
         std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_End, Qt::NoModifier},
                                                                          {Qt::Key_G, Qt::ControlModifier},
                                                                          {Qt::Key_Plus, Qt::ControlModifier},
                                                                          {Qt::Key_0, Qt::ControlModifier},
                                                                          {Qt::Key_F3, Qt::NoModifier},
                                                                          {Qt::Key_Tab, Qt::ControlModifier}}) {
        key(panel->emptyReader(), pressed, modifiers);
        EXPECT_TRUE(bar().edPage->text().isEmpty()) << pressed;
        EXPECT_EQ(bar().cmbZoom->currentText(), QStringLiteral("100%")) << pressed;
        EXPECT_EQ(bar().cmbZoom->count(), 4) << pressed;
        EXPECT_FALSE(searchBusy) << pressed;
        EXPECT_TRUE(panel->emptyReader()->isVisible()) << pressed;
    }
    EXPECT_EQ(dialogs.boxes().size(), boxes);

    auto *openCatalogue = panel->emptyReader()->findChild<QPushButton *>(QStringLiteral("btnOpenCatalogue"));
    ASSERT_NE(openCatalogue, nullptr);
    EXPECT_EQ(openCatalogue->text(), QStringLiteral("Buka Katalog"));
    QTest::mouseClick(openCatalogue, Qt::LeftButton);
    EXPECT_EQ(libraryShown, 1);

    openFromService(QStringLiteral("1009"));
    EXPECT_FALSE(panel->emptyReader()->isVisible());
    EXPECT_TRUE(front()->isVisible());
    EXPECT_FALSE(bar().edPage->text().isEmpty());
    EXPECT_EQ(bar().cmbZoom->currentText(), QStringLiteral("100%"));
    for (QWidget *control : QList<QWidget *>{bar().btnReturn, bar().btnNext, bar().edPage, bar().cmbZoom, bar().edSearch,
                                             bar().btnOutline, bar().btnThumbnails, bar().btnAnnotHighlight})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_F(ReaderComfortsTest, viewGroup_keepsTheBarsHeightAndFitsBesideEveryOtherGroup)
{
    openFromService(QStringLiteral("1009"));
    QTest::mouseClick(bar().btnOutline, Qt::LeftButton);
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        window.resize(size);
        // The window takes the screen's size (the bar asks for no more), and the bar, laid out again in the events
        // after a resize, stands still before it is looked at.
        ASSERT_TRUE(waitUntil([&] { return window.size() == size; })) << window.width();
        QList<QRect> before;
        ASSERT_TRUE(waitUntil([&] {
            QList<QRect> now;
            for (QWidget *group : bar().panel->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
                now << QRect(group->mapTo(&window, QPoint()), group->isVisible() ? group->size() : QSize());
            return std::exchange(before, now) == now;
        }));
        // For a look by eye: ELUMIRA_SCREENSHOTS names a folder that gets the window at each size.
        if (const QString folder = qEnvironmentVariable("ELUMIRA_SCREENSHOTS"); !folder.isEmpty())
            window.grab().save(folder + QStringLiteral("/reader-%1x%2.png").arg(size.width()).arg(size.height()));
        EXPECT_EQ(bar().panel->height(), 71);
        // The view group is on the bar, or under "Lainnya" with its button on the bar.
        EXPECT_TRUE(bar().groupView->isVisible() ||
                    (bar().groupView->window() == bar().morePanel && bar().btnMore->isVisible()));
        QList<QRect> boxes;
        for (QWidget *group : bar().panel->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!group->isVisible() || group->isWindow())
                continue;
            const QRect box(group->mapTo(&window, QPoint()), group->size());
            EXPECT_GE(box.left(), 0) << group->objectName().toStdString();
            EXPECT_LE(box.right(), size.width() - 1) << group->objectName().toStdString();
            EXPECT_GE(group->width(), group->minimumSizeHint().width()) << group->objectName().toStdString();
            for (const QRect &other : std::as_const(boxes))
                EXPECT_FALSE(other.intersects(box)) << group->objectName().toStdString();
            boxes.append(box);
        }
    }
}

} // namespace
