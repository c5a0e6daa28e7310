// The page view with real input on small PDF documents: coordinates, page changes, the automatic page change,
// keys, selection and the marks of a search.
#include "reader/page_render.h"
#include "reader/pdf_control.h"
#include "tests/support/test_pdf.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using elumira::kMaxPagePixels;
using elumira::TPdfControl;
using elumira::test::makeNumberedPdf;
using elumira::test::makePdf;

namespace {

class PdfControlTest : public ::testing::Test
{
protected:
    void open(const QByteArray &pdf, QSize size = QSize(500, 400))
    {
        view = std::make_unique<TPdfControl>();
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->LoadFromStream(pdf);
        view->setScaleMode(TPdfControl::smZoom);
        view->setZoomPercentage(100);
        view->setAutoPageChange(true);
    }

    QScrollBar *vertical() const { return view->verticalScrollBar(); }

    void wheel(int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint at = view->viewport()->rect().center();
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        QApplication::processEvents();
    }

    std::unique_ptr<TPdfControl> view;
};

TEST_F(PdfControlTest, load_notAPdf_throwsWithAReason)
{
    TPdfControl control;
    EXPECT_THROW(control.LoadFromStream(QByteArray("%PDF-1.4 this is not a document")), std::runtime_error);
    EXPECT_THROW(control.LoadFromStream(QByteArray()), std::runtime_error);
    EXPECT_EQ(control.PageCount(), 0);
}

TEST_F(PdfControlTest, coordinates_roundTripCornerByCorner_atEveryZoomAndScroll)
{
    open(makeNumberedPdf(3));
    const QRect device(40, 30, 120, 45);
    for (int zoom : {100, 200}) {
        view->setZoomPercentage(zoom);
        for (int scroll : {0, 37, vertical()->maximum()}) {
            vertical()->setValue(scroll);
            const QRectF page = view->DeviceToPage(device);
            // Page space grows upwards: the device rectangle's top edge is the higher one on the page.
            EXPECT_GT(page.top(), page.bottom()) << zoom << " " << scroll;
            EXPECT_EQ(view->PageToDevice(page), device) << zoom << " " << scroll;
        }
    }
}

TEST_F(PdfControlTest, coordinates_pageCornersMapToThePageRectangle)
{
    open(makeNumberedPdf(2));
    const QSizeF points = view->pageSize(0);
    const QRect drawn = view->GetPageRect();
    // 100% is the page's size at the screen's resolution.
    EXPECT_NEAR(drawn.width(), points.width() * view->logicalDpiX() / 72.0, 1.0);
    const QPointF topLeft = view->DeviceToPage(drawn.topLeft());
    EXPECT_NEAR(topLeft.x(), 0.0, 0.01);
    EXPECT_NEAR(topLeft.y(), points.height(), 0.01);
    EXPECT_EQ(view->PageToDevice(QPointF(points.width(), 0)), drawn.topLeft() + QPoint(drawn.width(), drawn.height()));
}

TEST_F(PdfControlTest, pageIndex_clampsAndSignalsOnlyRealChanges)
{
    open(makeNumberedPdf(5));
    QSignalSpy changes(view.get(), &TPdfControl::OnPageChange);
    view->setPageIndex(0);
    EXPECT_EQ(changes.count(), 0);
    view->setPageIndex(99);
    EXPECT_EQ(view->PageIndex(), 4);
    EXPECT_EQ(changes.count(), 1);
    view->setPageIndex(4);
    EXPECT_EQ(changes.count(), 1);
    view->setPageIndex(-3);
    EXPECT_EQ(view->PageIndex(), 0);
    EXPECT_EQ(changes.count(), 2);
    view->GotoPrevPage();
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(PdfControlTest, pageChange_clearsSelectionAndShowsTheNewPageFromItsTop)
{
    open(makeNumberedPdf(3));
    view->setAllowUserTextSelection(true);
    view->selectText(0, 4);
    vertical()->setValue(vertical()->maximum());
    view->GotoNextPage();
    EXPECT_EQ(view->SelLength(), 0);
    EXPECT_EQ(vertical()->value(), 0);
}

TEST_F(PdfControlTest, wheel_turnsThePageOnlyPastAnEdgeOfATallPage)
{
    struct Case
    {
        const char *name;
        TPdfControl::TScaleMode mode;
        bool automatic;
        bool atBottom;
        int notches; // negative: down
        int expectedPage;
        bool expectTop;
    };
    const Case cases[] = {
        {"down at the bottom", TPdfControl::smZoom, true, true, -1, 3, true},
        {"up at the top", TPdfControl::smZoom, true, false, 1, 1, true},
        {"down in the middle of the page scrolls", TPdfControl::smZoom, true, false, -1, 2, false},
        {"flag off", TPdfControl::smZoom, false, true, -1, 2, false},
        {"whole page fits", TPdfControl::smFitAuto, true, true, -1, 2, true},
    };
    for (const Case &c : cases) {
        open(makeNumberedPdf(5));
        view->setPageIndex(2);
        view->setScaleMode(c.mode);
        view->setAutoPageChange(c.automatic);
        vertical()->setValue(c.atBottom ? vertical()->maximum() : 0);
        wheel(c.notches);
        EXPECT_EQ(view->PageIndex(), c.expectedPage) << c.name;
        if (c.expectTop)
            EXPECT_EQ(vertical()->value(), 0) << c.name;
        else
            EXPECT_GT(vertical()->value(), 0) << c.name;
    }
}

TEST_F(PdfControlTest, wheel_scrollsByTheWheelDistanceAndZoomsWithControl)
{
    open(makeNumberedPdf(2));
    wheel(-1);
    EXPECT_EQ(vertical()->value(), 120);
    wheel(-1, Qt::ControlModifier);
    EXPECT_EQ(view->ZoomPercentage(), 95);
    // From a fitted page the wheel zooms on from the size the page is drawn at.
    view->setScaleMode(TPdfControl::smFitWidth);
    const int fitted = view->drawnZoom();
    ASSERT_NE(fitted, 95);
    wheel(2, Qt::ControlModifier);
    EXPECT_EQ(view->ScaleMode(), TPdfControl::smZoom);
    EXPECT_EQ(view->ZoomPercentage(), fitted + 10);
}

TEST_F(PdfControlTest, scrollBarStepPastTheBottom_turnsThePage)
{
    open(makeNumberedPdf(3));
    vertical()->setValue(vertical()->maximum());
    vertical()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(elumira::test::waitUntil([this] { return view->PageIndex() == 1; }, 2000));
    EXPECT_EQ(vertical()->value(), 0);
}

TEST_F(PdfControlTest, keys_scrollTurnAndJump)
{
    open(makeNumberedPdf(4));
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(vertical()->value(), 25);
    QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(vertical()->value(), 75);

    vertical()->setValue(vertical()->maximum());
    QTest::keyClick(view.get(), Qt::Key_PageDown);
    EXPECT_EQ(view->PageIndex(), 1);
    EXPECT_EQ(vertical()->value(), 0);
    QTest::keyClick(view.get(), Qt::Key_PageUp);
    EXPECT_EQ(view->PageIndex(), 0);
    EXPECT_EQ(vertical()->value(), vertical()->maximum()) << "the previous page is shown from its bottom";

    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->PageIndex(), 3);
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->PageIndex(), 0);
}

TEST_F(PdfControlTest, selectAllAndCopyKeys_selectWhenAllowedAndNeverTouchTheClipboard)
{
    open(makeNumberedPdf(1));
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->SelLength(), 0) << "selection is off";

    view->setAllowUserTextSelection(true);
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->SelLength(), view->CurrentPage().GetCharCount());

    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    QSignalSpy released(view.get(), &TPdfControl::OnKeyUp);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    EXPECT_GE(released.count(), 2) << "the releases still reach the reader";
}

TEST_F(PdfControlTest, mouseDrag_selectsTextOnlyWhenAllowed)
{
    open(makePdf({{QStringLiteral("First line of text"), QStringLiteral("Second line of text")}}));
    const QPoint from = view->PageToDevice(QPointF(48, view->pageSize(0).height() - 52));
    const QPoint to = view->PageToDevice(QPointF(150, view->pageSize(0).height() - 78));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(view->SelLength(), 0);

    view->setAllowUserTextSelection(true);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    EXPECT_GT(view->SelLength(), 20);
    EXPECT_TRUE(view->CurrentPage().ReadText(view->SelStart(), view->SelLength()).startsWith(QStringLiteral("First")));
}

// Drags as members make them, most often starting or ending off the letters: the selection runs to the nearest
// letter in reading order, and a drag from letter to letter selects what the engine selects between them.
TEST_F(PdfControlTest, mouseDrag_offTheLetters_selectsUpToTheNearestLetterInReadingOrder)
{
    const QByteArray pdf = makePdf({{QStringLiteral("First line of text"), QStringLiteral("Second line of text"),
                                     QStringLiteral("Third and last")}});
    open(pdf, QSize(500, 700));
    view->setAllowUserTextSelection(true);
    const int count = view->CurrentPage().GetCharCount();
    QList<QRect> line;
    for (const QRectF &box : view->textRects(0, 0, count))
        line.append(view->PageToDevice(box).normalized());
    ASSERT_EQ(line.size(), 3);
    const int gap = (line[1].top() - line[0].bottom()) / 2;
    ASSERT_GT(gap, 0);
    auto left = [](const QRect &r) { return QPoint(r.left() - 20, r.center().y()); };
    auto right = [](const QRect &r) { return QPoint(r.right() + 40, r.center().y()); };
    auto letter = [](const QRect &r, int x) { return QPoint(r.left() + x, r.center().y()); };
    const struct
    {
        const char *name;
        QPoint from;
        QPoint to;
        const char *selected; // line breaks as "|"
    } cases[] = {
        {"from the left margin past the line's end", left(line[0]), right(line[0]), "First line of text"},
        {"from a letter past the line's end", letter(line[0], 1), right(line[0]), "First line of text"},
        {"from past the line's end back into the left margin", right(line[1]), left(line[1]), "Second line of text"},
        {"across two lines, ending in the right margin", letter(line[0], 1), right(line[1]),
         "First line of text|Second line of text"},
        {"from the left margin, ending between two lines", left(line[1]), QPoint(line[1].center().x(), line[1].bottom() + gap),
         "Second line of text"},
        {"from above the first line into the second", QPoint(line[0].center().x(), line[0].top() - 30), right(line[1]),
         "First line of text|Second line of text"},
        {"from a line past the last one", left(line[2]), QPoint(line[2].center().x(), line[2].bottom() + 80),
         "Third and last"},
        {"in the empty area below the text", QPoint(line[2].left(), line[2].bottom() + 60),
         QPoint(line[2].right() + 30, line[2].bottom() + 120), ""},
        {"down the left margin beside two lines", left(line[0]), left(line[1]) - QPoint(5, 0), "First line of text|"},
    };
    for (const auto &c : cases) {
        view->clearSelection();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, c.from);
        // The selection follows the pointer on its way, not only at the release.
        QTest::mouseMove(view->viewport(), (c.from + c.to) / 2);
        QTest::mouseMove(view->viewport(), c.to);
        const int followed = view->SelLength();
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, c.to);
        const QString text = view->CurrentPage().ReadText(view->SelStart(), view->SelLength());
        EXPECT_EQ(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("|")), QLatin1String(c.selected)) << c.name;
        EXPECT_EQ(followed, view->SelLength()) << c.name;
    }

    // From letter to letter, exactly what the engine selects between the two points.
    QBuffer buffer;
    QByteArray bytes = pdf;
    buffer.setBuffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const QPoint from = letter(line[0], 8);
    const QPoint to = letter(line[1], line[1].width() / 2);
    auto engineSpace = [&](QPoint device) {
        const QPointF point = view->DeviceToPage(device);
        return QPointF(point.x(), view->pageSize(0).height() - point.y());
    };
    const QPdfSelection engine = document.getSelection(0, engineSpace(from), engineSpace(to));
    ASSERT_GT(engine.endIndex(), engine.startIndex());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(view->SelStart(), engine.startIndex());
    EXPECT_EQ(view->SelLength(), engine.endIndex() - engine.startIndex());
}

TEST_F(PdfControlTest, doubleClick_isOnePressOneClickOneDoubleClickAndOneRelease)
{
    open(makeNumberedPdf(1));
    QSignalSpy pressed(view.get(), &TPdfControl::OnMouseDown);
    QSignalSpy clicked(view.get(), &TPdfControl::OnClick);
    QSignalSpy doubled(view.get(), &TPdfControl::OnDblClick);
    QSignalSpy released(view.get(), &TPdfControl::OnMouseUp);
    const QPoint at = view->GetPageRect().center();
    // As the mouse makes it: a press and a release, then the second press as a double click, and its release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(doubled.count(), 1);
    EXPECT_EQ(released.count(), 1);

    // The next click is a click again.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(released.count(), 2);
}

TEST_F(PdfControlTest, textRects_oneRectanglePerLineInPageSpace)
{
    open(makePdf({{QStringLiteral("First line of text"), QStringLiteral("Second line of text")}}));
    elumira::TPdfPage page = view->CurrentPage();
    const QString text = page.ReadText(0, page.GetCharCount());
    ASSERT_TRUE(text.contains(QStringLiteral("Second")));
    ASSERT_EQ(page.GetTextRectCount(0, page.GetCharCount()), 2);
    const QRectF first = page.GetTextRect(0);
    const QRectF second = page.GetTextRect(1);
    EXPECT_GT(first.top(), first.bottom());
    EXPECT_GT(first.bottom(), second.top()) << "the first line stands above the second";
    const double height = view->pageSize(0).height();
    EXPECT_NEAR(first.left(), 50, 3);
    EXPECT_NEAR(first.top(), height - 50, 6);
    EXPECT_EQ(page.GetTextRectCount(0, 5), 1);
}

TEST_F(PdfControlTest, highlight_marksWholeWordsIgnoringCaseOnEveryPageShown)
{
    open(makePdf({{QStringLiteral("Cat and category and CAT")}, {QStringLiteral("no such animal")},
                  {QStringLiteral("the cat returns")}}));
    view->HightlightText(QStringLiteral("cat"), false, true);
    EXPECT_EQ(view->highlightRects().size(), 2) << "Cat and CAT, not category";
    view->GotoNextPage();
    EXPECT_TRUE(view->highlightRects().isEmpty());
    view->GotoNextPage();
    EXPECT_EQ(view->highlightRects().size(), 1);
    view->HightlightText(QStringLiteral("cat"), true, false);
    EXPECT_EQ(view->highlightRects().size(), 1);
    view->ClearHighlightText();
    EXPECT_TRUE(view->highlightRects().isEmpty());
}

TEST_F(PdfControlTest, paint_drawsThePageAndOffersTheCanvasDuringOnPaint)
{
    open(makeNumberedPdf(1));
    bool hadCanvas = false;
    QObject scope; // ends the connection with the test, before the view is torn down
    QObject::connect(view.get(), &TPdfControl::OnPaint, &scope, [&](TPdfControl *sender) {
        hadCanvas = sender->Canvas() != nullptr;
        sender->Canvas()->fillRect(QRect(0, 0, 4, 4), Qt::red);
    });
    const QImage frame = view->viewport()->grab().toImage();
    EXPECT_TRUE(hadCanvas);
    EXPECT_EQ(view->Canvas(), nullptr);
    EXPECT_EQ(frame.pixelColor(1, 1), QColor(Qt::red));
    const QRect page = view->GetPageRect();
    EXPECT_EQ(frame.pixelColor(page.left() + 5, page.top() + 5), QColor(Qt::white));
}

// One page of the largest size PDF allows, 14,400 points square, white but for a black square of 400 points
// at its middle.
QByteArray hugePage()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(14400, 14400), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.fillRect(QRectF(7000, 7000, 400, 400), Qt::black);
    }
    return bytes;
}

TEST_F(PdfControlTest, hugePage_atAnyZoom_isDrawnFromThePartInViewWithinTheBound_andInItsPlace)
{
    open(hugePage(), QSize(600, 450));
    ASSERT_NEAR(view->pageSize(0).width(), 14400, 1);
    const qreal ratio = view->devicePixelRatioF();
    for (const int zoom : {100, 400, 800}) {
        view->setZoomPercentage(zoom);
        // The square's middle in the middle of the view.
        const QPoint middle = view->PageToDevice(QPointF(7200, 7200)) - view->viewport()->rect().center();
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + middle.x());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + middle.y());
        const QImage frame = view->viewport()->grab().toImage();
        // The frame's colour at a point of the view (the frame has the screen's pixels).
        const auto colourAt = [&](QPoint point) {
            return frame.pixelColor((QPointF(point) * frame.devicePixelRatio()).toPoint());
        };
        // At 100% the whole page would be 19,200 pixels square (1.4 GB), at 800% 64 times that.
        const QSize asked = view->lastRenderSize();
        EXPECT_LE(qint64(asked.width()) * asked.height(), kMaxPagePixels) << zoom;
        EXPECT_LE(view->renderCacheBytes(), std::max<qint64>(TPdfControl::kRenderCacheBytes, kMaxPagePixels * 4))
            << zoom;
        // The part in view at the screen's full sharpness: no fewer pixels than the view shows.
        EXPECT_GE(asked.width(), int(view->viewport()->width() * ratio)) << zoom;
        EXPECT_GE(asked.height(), int(view->viewport()->height() * ratio)) << zoom;
        // The part drawn where the page has it: the square's middle black, the paper 250 points off it white.
        const QPoint centre = view->viewport()->rect().center();
        EXPECT_EQ(colourAt(centre), QColor(Qt::black)) << zoom;
        const QPoint paper = view->PageToDevice(QPointF(7200 - 250, 7200));
        if (view->viewport()->rect().contains(paper)) {
            EXPECT_EQ(colourAt(paper), QColor(Qt::white)) << zoom;
        }
        // The square's edges lie where the page puts them, to the pixel.
        const int left = view->PageToDevice(QPointF(7000, 7200)).x();
        if (left > 1) {
            EXPECT_EQ(colourAt(QPoint(left - 2, centre.y())), QColor(Qt::white)) << zoom;
            EXPECT_EQ(colourAt(QPoint(left + 2, centre.y())), QColor(Qt::black)) << zoom;
        }
    }
    // A short scroll stays within the part drawn; one to the page's far corner draws a new part, within the bound.
    int renders = view->renderCount();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 100);
    (void)view->viewport()->grab();
    EXPECT_EQ(view->renderCount(), renders);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    const QImage corner = view->viewport()->grab().toImage();
    EXPECT_EQ(view->renderCount(), renders + 1);
    EXPECT_LE(qint64(view->lastRenderSize().width()) * view->lastRenderSize().height(), kMaxPagePixels);
    EXPECT_EQ(corner.pixelColor(corner.rect().center()), QColor(Qt::white));
}

TEST_F(PdfControlTest, ordinaryPage_isDrawnWholeAtTheScreensSharpness)
{
    open(makeNumberedPdf(1, QPageSize(QPageSize::A4)), QSize(700, 500));
    const qreal ratio = view->devicePixelRatioF();
    for (const int zoom : {100, 200}) {
        view->setZoomPercentage(zoom);
        (void)view->viewport()->grab();
        // One device pixel for each pixel of the page as laid out: the whole page, unscaled.
        EXPECT_EQ(view->lastRenderSize(), (QSizeF(view->GetPageRect().size()) * ratio).toSize()) << zoom;
        // Scrolling within it asks the engine for nothing more.
        const int renders = view->renderCount();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        (void)view->viewport()->grab();
        EXPECT_EQ(view->renderCount(), renders) << zoom;
    }
}

} // namespace
