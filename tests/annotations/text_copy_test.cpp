// Copying a passage with its citation: Roman page labels, the clipboard's exact text, and the log of copies.
#include "annotations/text_copy.h"
#include "reader/pdf_control.h"
#include "tests/support/reader_on_demo.h"
#include "tests/support/test_pdf.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <climits>

#include <QApplication>
#include <QClipboard>
#include <QTest>

using elumira::Json;
using elumira::TPdfControl;

namespace {

TEST(IntToRoman, greedyFromTheLargestValue)
{
    const struct
    {
        int number;
        const char *roman;
    } cases[] = {{0, ""},        {1, "I"},     {4, "IV"},     {9, "IX"},          {14, "XIV"},      {40, "XL"},
                 {90, "XC"},     {400, "CD"},  {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {-3, ""}};
    // Worked example: 1994 is M (1000) + CM (900) + XC (90) + IV (4). Zero and negative numbers
    // give an empty string.
    for (const auto &c : cases)
        EXPECT_EQ(elumira::IntToRoman(c.number), QLatin1String(c.roman)) << c.number;
}

TEST(PageLabel, frontMatterInRomanThenCountedAgain)
{
    const struct
    {
        int p;
        int romawi;
        const char *label;
    } cases[] = {{1, 0, "1"},
                 {3, 0, "3"},
                 {2, 4, "II"},
                 {4, 4, "IV"},
                 {5, 4, "1"},
                 {12, 4, "8"},
                 // A front-matter count the service sends negative is still counted, without overflowing.
                 {5, -2, "7"},
                 {5, INT_MIN, "2147483653"}};
    for (const auto &c : cases)
        EXPECT_EQ(elumira::pageLabel(c.p, c.romawi), QLatin1String(c.label)) << c.p << " " << c.romawi;
}

// Opens a four-page book with two Roman front pages in view 0, and routes key releases on that
// view to PDFViewKeyUp, where Ctrl+C is handled.
class TextCopyTest : public elumira::test::ReaderOnDemo
{
protected:
    void SetUp() override
    {
        ReaderOnDemo::SetUp();
        // Stops here if the base setup failed fatally, so no book is opened on a broken fixture.
        if (HasFatalFailure())
            return;
        // Pages three and four start with the same line, so the log test can copy identical text
        // on two different pages.
        openLocal(0,
                  elumira::test::makePdf({{QStringLiteral("Front matter")},
                                          {QStringLiteral("Second front page")},
                                          {QStringLiteral("Café “kopi” naïve"), QStringLiteral("Next line here")},
                                          {QStringLiteral("Café “kopi” naïve")}}),
                  QStringLiteral("7"), QStringLiteral("240"),
                  Json{{"penulis", "Ayu Lestari"}, {"penerbit", "Pustaka Telmarin"}, {"tahun_terbit", "2021"},
                       {"halaman_romawi", 2}});
        // Copying runs on key release, so without this connection Ctrl+C on view 0 would change
        // neither the clipboard nor the log.
        QObject::connect(view(0), &TPdfControl::OnKeyUp, view(0),
                         [this](TPdfControl *sender, int key, Qt::KeyboardModifiers modifiers) {
                             elumira::PDFViewKeyUp(*panel, dialogs, sender, key, modifiers);
                         });
        view(0)->setAllowUserTextSelection(true);
        // The clipboard is seeded so a test can see that it stayed untouched.
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // Selects the first characters of the page shown and releases Ctrl+C over the view.
    void copy(int count, Qt::KeyboardModifiers modifiers = Qt::ControlModifier, Qt::Key key = Qt::Key_C)
    {
        // Selects count characters from the start of the current page. keyClick sends both press
        // and release, so OnKeyUp fires.
        view(0)->selectText(0, count);
        QTest::keyClick(view(0), key, modifiers);
    }
    // Returns the first book's copy log as the array under "data".
    Json log() { return settings(0).TextCopyObject["data"]; }
};

TEST_F(TextCopyTest, ctrlC_putsTheSixLinesWithTheRomanOrCountedLabel)
{
    // Index 2 is the third page, and after two Roman pages its label is 1.
    view(0)->setPageIndex(2);
    // Seventeen characters cover the whole first line, with each accented letter and curly quote
    // counting as one.
    copy(17);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Judul : Buku 7\r\nPenulis : Ayu Lestari\r\nPenerbit : Pustaka Telmarin\r\n"
                             "Tahun Terbit : 2021\r\nHalaman : 1\r\nFrase : Café “kopi” naïve"));
    // Index 1 is inside the front matter, so the label is the Roman II, and 6 characters give
    // "Second".
    view(0)->setPageIndex(1);
    copy(6);
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QStringLiteral("Halaman : II\r\nFrase : Second")));
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(TextCopyTest, twoLines_areJoinedWithNothingBetween)
{
    view(0)->setPageIndex(2);
    // Reads the whole page first, to make sure the second line is part of the page's text before
    // copying all of it.
    const QString text = view(0)->CurrentPage().ReadText(0, view(0)->CurrentPage().GetCharCount());
    ASSERT_TRUE(text.contains(QStringLiteral("Next")));
    copy(view(0)->CurrentPage().GetCharCount());
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QStringLiteral("Frase : Café “kopi” naïveNext line here")))
        << QApplication::clipboard()->text().toStdString();
}

// The drags members make, most of which start or end beside the letters, and what Ctrl+C then copies.
TEST_F(TextCopyTest, dragsOffTheLetters_copyThePassageUpToTheNearestLetters)
{
    TPdfControl *shown = view(0);
    shown->setPageIndex(2);
    QList<QRect> line;
    // textRects gives boxes in page coordinates. PageToDevice maps them to the viewport, and
    // normalized() keeps the widths and heights positive for the margin offsets below.
    for (const QRectF &box : shown->textRects(2, 0, shown->CurrentPage().GetCharCount()))
        line.append(shown->PageToDevice(box).normalized());
    // One box per text line is expected, so line[0] and line[1] are the two lines.
    ASSERT_EQ(line.size(), 2);
    // Drags that start or end in a margin take the nearest letters, while a drag wholly below the
    // text selects nothing and gives an empty phrase.
    const struct
    {
        const char *name;
        QPoint from;
        QPoint to;
        QString phrase;
    } cases[] = {
        {"from the left margin past the line's end", QPoint(line[0].left() - 15, line[0].center().y()),
         QPoint(line[0].right() + 60, line[0].center().y()), QStringLiteral("Café “kopi” naïve")},
        {"across two lines, ending in the right margin", QPoint(line[0].left() + 1, line[0].center().y()),
         QPoint(line[1].right() + 60, line[1].center().y()), QStringLiteral("Café “kopi” naïveNext line here")},
        {"from past the second line's end back to its left margin", QPoint(line[1].right() + 30, line[1].center().y()),
         QPoint(line[1].left() - 30, line[1].center().y()), QStringLiteral("Next line here")},
        {"in the empty area below the text", QPoint(line[1].left(), line[1].bottom() + 60),
         QPoint(line[1].right(), line[1].bottom() + 90), QString()},
    };
    for (const auto &c : cases) {
        // A real press, move and release on the viewport replaces the previous case's selection.
        QTest::mousePress(shown->viewport(), Qt::LeftButton, {}, c.from);
        QTest::mouseMove(shown->viewport(), c.to);
        QTest::mouseRelease(shown->viewport(), Qt::LeftButton, {}, c.to);
        QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        // Only the final Frase line is compared, since the header lines do not change between
        // cases.
        EXPECT_TRUE(copied.endsWith(QStringLiteral("\r\nFrase : ") + c.phrase)) << c.name << ": " << copied.toStdString();
    }
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(TextCopyTest, ctrlCInTheSecondOfTwoBooks_citesAndLogsIntoThatBook)
{
    openLocal(1, elumira::test::makePdf({{QStringLiteral("Buku kedua di sini")}}), QStringLiteral("8"), QStringLiteral("90"),
              Json{{"penulis", "Dewi Sartika"}});
    // The fixture connects only view 0, so the second book's view needs its own connection.
    QObject::connect(view(1), &TPdfControl::OnKeyUp, view(1),
                     [this](TPdfControl *sender, int key, Qt::KeyboardModifiers modifiers) {
                         elumira::PDFViewKeyUp(*panel, dialogs, sender, key, modifiers);
                     });
    // Opening the second book makes its tab the current one.
    ASSERT_EQ(tabs->currentIndex(), 1);
    view(1)->setAllowUserTextSelection(true);
    view(1)->selectText(0, 4);
    QTest::keyClick(view(1), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Judul : Buku 8"));
    EXPECT_EQ(lines[1], QStringLiteral("Penulis : Dewi Sartika"));
    EXPECT_EQ(lines[5], QStringLiteral("Frase : Buku"));
    // The page label is stored as a string, here "1", in the second book's own settings.
    EXPECT_EQ(settings(1).TextCopyObject["data"], (Json::array({{{"page", "1"}, {"text", "Buku"}}})));
    EXPECT_TRUE(log().empty()) << "the first book's log is untouched";
}

TEST_F(TextCopyTest, log_onePassagePerPageAndText)
{
    view(0)->setPageIndex(2);
    copy(17);
    // The same page and text copied twice gives one log entry. The same text on the next page,
    // labelled 2, gives a second entry.
    copy(17);
    view(0)->setPageIndex(3);
    copy(17);
    EXPECT_EQ(log(), (Json::array({{{"page", "1"}, {"text", "Café “kopi” naïve"}},
                                   {{"page", "2"}, {"text", "Café “kopi” naïve"}}})));
}

TEST_F(TextCopyTest, nothingSelected_copiesTheHeaderWithAnEmptyPhraseOnce)
{
    view(0)->setPageIndex(2);
    // copy(0) selects no characters, yet the header is still copied.
    copy(0);
    copy(0);
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QStringLiteral("Halaman : 1\r\nFrase : ")));
    // The empty phrase is logged once despite two copies.
    EXPECT_EQ(log(), (Json::array({{{"page", "1"}, {"text", ""}}})));
}

TEST_F(TextCopyTest, otherKeys_doNothing)
{
    view(0)->setPageIndex(2);
    // C without Ctrl, and Ctrl+V, both leave the seeded "before" in the clipboard and the log
    // empty.
    copy(17, Qt::NoModifier);
    copy(17, Qt::ControlModifier, Qt::Key_V);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(log().empty());
}

} // namespace
