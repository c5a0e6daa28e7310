// The page geometry without a view: line ranges of a page text, and where a point falls in reading order.
#include "reader/page_geometry.h"
#include "tests/support/test_pdf.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfDocument>

using elumira::geometry::lineRanges;
using elumira::geometry::PageFrame;
using elumira::geometry::PageText;
using elumira::geometry::placeOf;
using elumira::geometry::TextLine;

namespace {

TEST(LineRanges, splitAtEveryLineBreakAndSkipEmptyLines)
{
    using Ranges = QList<std::pair<int, int>>;
    const struct
    {
        const char *text;
        Ranges ranges;
    } cases[] = {
        {"", {}},
        {"one", {{0, 3}}},
        {"one\r\ntwo", {{0, 3}, {5, 8}}},
        {"one\ntwo\n", {{0, 3}, {4, 7}}},
        {"\r\n\r\nthree", {{4, 9}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lineRanges(QString::fromLatin1(c.text)), c.ranges) << c.text;
}

// Two columns of two lines each, in reading order: the left column, then the right one (y grows downwards).
const QList<TextLine> kColumns = {
    {0, 10, QRectF(50, 50, 100, 12)},
    {12, 22, QRectF(50, 70, 80, 12)},
    {24, 34, QRectF(250, 50, 100, 12)},
    {36, 46, QRectF(250, 70, 90, 12)},
};

TEST(PlaceOf, aPointOffTheLettersStandsForTheNearestCaretInReadingOrder)
{
    const struct
    {
        const char *name;
        QPointF point;
        int caret;
        int line;
    } cases[] = {
        {"on a line's letters", {80, 56}, -1, 0},
        {"left of a line", {20, 76}, 12, 1},
        {"right of a line, in the gutter", {140, 76}, 22, 1},
        {"right of the right column's line", {380, 56}, 34, 2},
        {"between two lines of the left column", {90, 65}, 10, 0},
        {"between two lines of the right column", {300, 65}, 34, 2},
        {"above every line", {300, 10}, 0, 0},
        {"below every line", {90, 300}, 46, 3},
    };
    for (const auto &c : cases) {
        const auto place = placeOf(kColumns, c.point);
        EXPECT_EQ(place.caret, c.caret) << c.name;
        EXPECT_EQ(place.line, c.line) << c.name;
    }
    EXPECT_EQ(placeOf({}, QPointF(10, 10)).caret, -1) << "a page without text has no caret";
}

TEST(PageFrame, devicePointsRoundTripAndPageSpaceGrowsUpwards)
{
    const PageFrame frame{QRect(30, -200, 840, 1190), QSizeF(420, 595)};
    const QPointF top = frame.toPage(QPoint(30, -200));
    EXPECT_DOUBLE_EQ(top.x(), 0);
    EXPECT_DOUBLE_EQ(top.y(), 595);
    for (const QPoint device : {QPoint(30, -200), QPoint(100, 77), QPoint(869, 989)})
        EXPECT_EQ(frame.toDevice(frame.toPage(device)), device);
    EXPECT_EQ(PageFrame{}.toPage(QPoint(5, 5)), QPointF());
}

// The text layer of a small document, without any view: selections between points given in page coordinates
// and the marks of a word.
class PageTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bytes = elumira::test::makePdf({{QStringLiteral("Harbour lights at dawn"), QStringLiteral("the harbourmaster HARBOUR")}});
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
        ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
        const QList<QRectF> boxes = text.rects(0, 0, int(text.text(0).size()));
        ASSERT_EQ(boxes.size(), 2);
        first = boxes[0];
        second = boxes[1];
    }
    QString selected(QPointF from, QPointF to)
    {
        const auto [start, end] = text.selection(0, from, to);
        return text.text(0).mid(start, end - start).replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    }

    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;
    PageText text{document};
    QRectF first; // page coordinates: top above bottom
    QRectF second;
};

TEST_F(PageTextTest, selection_runsToTheNearestLetterInReadingOrder)
{
    const double firstMiddle = (first.top() + first.bottom()) / 2;
    const double secondMiddle = (second.top() + second.bottom()) / 2;
    EXPECT_EQ(selected({first.left() - 20, firstMiddle}, {first.right() + 50, firstMiddle}),
              QStringLiteral("Harbour lights at dawn"));
    EXPECT_EQ(selected({first.left() - 20, firstMiddle}, {second.right() + 50, secondMiddle}),
              QStringLiteral("Harbour lights at dawn|the harbourmaster HARBOUR"));
    EXPECT_EQ(selected({first.left() + 1, first.top() + 40}, {first.right() + 50, first.top() + 60}), QString())
        << "above the text, nothing to run up to";
    EXPECT_EQ(selected({first.left(), second.bottom() - 60}, {first.right(), second.bottom() - 90}), QString())
        << "below the text, nothing to run up to";
}

TEST_F(PageTextTest, marks_wholeWordsOrAnyCaseAsAsked)
{
    const struct
    {
        const char *word;
        bool matchCase;
        bool wholeWord;
        int marks;
    } cases[] = {
        {"harbour", false, true, 2},
        {"harbour", false, false, 3},
        {"harbour", true, false, 1},
        {"HARBOUR", true, true, 1},
        {"", false, false, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text.marks(0, QLatin1String(c.word), c.matchCase, c.wholeWord).size(), c.marks)
            << c.word << " " << c.matchCase << " " << c.wholeWord;
}

} // namespace
