// The three annotation windows: the sticky-note window, the note viewer and the colour settings, with their
// sizes, controls and texts, and what they store.
#include "annotations/annot_painter.h"
#include "tests/support/annot_reader.h"
#include "tests/support/test_pdf.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDate>
#include <QFontDialog>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using elumira::Dialogs;
using elumira::Json;
using elumira::test::makeNumberedPdf;
using elumira::test::waitUntil;
namespace annot = elumira::annot;

namespace {

// Fixture that builds the annotation windows and opens a two-page test PDF in view 0 before each
// test. The members used below (sticky, notes, colours, state, dialogs and data()) come from the
// AnnotReader base.
class AnnotWindowsTest : public ::testing::Test, public elumira::test::AnnotReader
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp is a fatal failure, so the test body is skipped if the windows cannot
        // be built or the PDF cannot be opened.
        ASSERT_TRUE(buildAnnotations());
        ASSERT_TRUE(openLocal(0, makeNumberedPdf(2), QStringLiteral("1")));
    }
    // Places a note with the sticky-note tool at a blank spot of the page.
    void placeNote()
    {
        // Arms the sticky-note tool. The next click on the page places a note and opens the sticky
        // window, which the ASSERT below checks.
        bar().btnAnnotText->click();
        const QRect page = view(0)->GetPageRect();
        // The click lands halfway across the page rectangle and 400 pixels below its top, in
        // viewport coordinates.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, page.topLeft() + QPoint(page.width() / 2, 400));
        ASSERT_TRUE(sticky->isVisible());
    }
    // Answers the next modal dialog once it shows.
    template<typename Answer>
    void whenShown(QWidget *dialog, Answer answer)
    {
        // The answer is queued with zero delay before the caller opens the modal dialog, so it
        // runs inside that dialog's own event loop. waitUntil polls up to 5000 for the dialog to
        // appear, and if it never shows, the answer is skipped.
        QTimer::singleShot(0, dialog, [dialog, answer] {
            if (waitUntil([dialog] { return dialog->isVisible(); }, 5000))
                answer();
        });
    }
};

TEST_F(AnnotWindowsTest, stickyNote_untouchedFont_isStoredAsTahoma8InTheWindowTextColourAndShownSo)
{
    // These checks run before any note is placed, on the window as built.
    EXPECT_EQ(sticky->windowTitle(), QStringLiteral("My Notes"));
    EXPECT_EQ(sticky->size(), QSize(346, 228));
    EXPECT_EQ(sticky->RichEdit1->size(), QSize(330, 177));
    // bgrOf turns the edit's base colour into the integer form used in stored notes, so the
    // comparison is with the stored number.
    EXPECT_EQ(annot::bgrOf(sticky->RichEdit1->palette().color(QPalette::Base)), 12382963);
    const struct
    {
        QToolButton *button;
        char16_t glyph;
        const char *hint;
    } buttons[] = {{sticky->btnSaveNotes, 0xF0C7, "Simpan Catatan"}, {sticky->btnSettings, 0xF085, "Font Settings"}};
    for (const auto &b : buttons) {
        EXPECT_EQ(b.button->text(), QString(QChar(b.glyph)));
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(b.button->accessibleName(), QString::fromUtf8(b.hint));
    }

    placeNote();
    // Keys are typed rather than set with setPlainText, so that the Return becomes the newline
    // checked in the stored text.
    QTest::keyClicks(sticky->RichEdit1, QStringLiteral("Baris satu"));
    QTest::keyClick(sticky->RichEdit1, Qt::Key_Return);
    QTest::keyClicks(sticky->RichEdit1, QStringLiteral("baris dua"));
    sticky->btnSaveNotes->click();
    // This is an ASSERT because the next line reads data().back(), which needs at least one entry.
    ASSERT_EQ(data().size(), 1u);
    const Json &note = data().back();
    EXPECT_EQ(note["font"], "Tahoma");
    EXPECT_EQ(note["size"], 8);
    // With the font never chosen, the colour is stored as this negative value; a colour picked in
    // the dialog must be zero or more, as the later test checks.
    EXPECT_EQ(note["font_color"], -16777208);
    EXPECT_EQ(note["color"], 374470);
    EXPECT_EQ(note["note_id"], "");
    EXPECT_EQ(note["text"], "Baris satu\nbaris dua");
    // The expected date is built here the same way, today's date in the system locale's short
    // format, so the check holds in any locale.
    EXPECT_EQ(QString::fromStdString(note["date"]), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));

    // The viewer is filled only from the JSON passed here, so its font, colour and text show what
    // was actually stored.
    notes->showNote(QStringLiteral("TabSheet1"), view(0), 0, note);
    EXPECT_EQ(notes->size(), QSize(372, 297));
    EXPECT_EQ(notes->Panel1->height(), 41);
    EXPECT_EQ(annot::bgrOf(notes->Panel1->palette().color(QPalette::Window)), 7727856);
    EXPECT_EQ(notes->RichEdit1->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(notes->RichEdit1->font().pointSize(), 8);
    // The stored negative colour is shown as the window's own text colour.
    EXPECT_EQ(notes->RichEdit1->palette().color(QPalette::Text), notes->palette().color(QPalette::WindowText));
    EXPECT_EQ(notes->RichEdit1->toPlainText(), QStringLiteral("Baris satu\nbaris dua"));
    EXPECT_EQ(notes->Label1->text(), QString::fromStdString(note["date"]));
    EXPECT_EQ(notes->Button2->text(), QString(QChar(0xF1F8)));
    EXPECT_EQ(notes->Button1->text(), QString(QChar(0xF00D)));

    // Cancelling the deletion keeps the note and the viewer.
    dialogs.scriptAnswers({Dialogs::Answer::Cancel});
    // The scripted Cancel answers this first confirmation box.
    notes->Button2->click();
    EXPECT_EQ(dialogs.boxes().last().text, QStringLiteral("Hapus Catatan Ini?"));
    EXPECT_EQ(data().size(), 1u);
    EXPECT_TRUE(notes->isVisible());
    // No scripted answer remains for this click, and the note is removed from data() and the
    // viewer hidden.
    notes->Button2->click();
    EXPECT_TRUE(data().empty());
    EXPECT_FALSE(notes->isVisible());
}

TEST_F(AnnotWindowsTest, stickyNote_opensEmptyWithTheFontLastChosen)
{
    placeNote();
    // The colour chooser opens only after the font dialog is accepted, so its answer is queued
    // inside the font dialog's answer, before accept().
    whenShown(sticky->FontDialog1, [this] {
        sticky->FontDialog1->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 14));
        // The colour chooser that follows is closed without a choice.
        whenShown(sticky->ColorDialog1, [this] { sticky->ColorDialog1->reject(); });
        sticky->FontDialog1->accept();
    });
    // click() returns only after both modal dialogs have closed, so the chosen size is already
    // applied when checked.
    sticky->btnSettings->click();
    // Rejecting the colour chooser does not undo the font choice.
    EXPECT_EQ(sticky->RichEdit1->font().pointSize(), 14);
    sticky->RichEdit1->setPlainText(QStringLiteral("pertama"));
    sticky->btnSaveNotes->click();

    // A second note starts with an empty edit but keeps the font from the last choice.
    placeNote();
    EXPECT_TRUE(sticky->RichEdit1->toPlainText().isEmpty());
    EXPECT_EQ(sticky->RichEdit1->font().family(), QStringLiteral("DejaVu Serif"));
    sticky->btnSaveNotes->click();
    ASSERT_EQ(data().size(), 2u);
    EXPECT_EQ(data()[1]["font"], "DejaVu Serif");
    EXPECT_EQ(data()[1]["size"], 14);
    // After a choice in the font dialog the colour is a plain one.
    EXPECT_GE(data()[1]["font_color"].get<int>(), 0);
}

TEST_F(AnnotWindowsTest, stickyNote_colourChosenWithTheFont_isStoredAndShownInTheViewer)
{
    placeNote();
    const QColor maroon(128, 0, 0);
    // Filled by reference from inside the chooser's answer, which runs before btnSettings->click()
    // returns.
    QColor offered;
    whenShown(sticky->FontDialog1, [&] {
        whenShown(sticky->ColorDialog1, [&] {
            offered = sticky->ColorDialog1->currentColor();
            sticky->ColorDialog1->setCurrentColor(maroon);
            sticky->ColorDialog1->accept();
        });
        sticky->FontDialog1->accept();
    });
    sticky->btnSettings->click();
    EXPECT_EQ(offered, sticky->palette().color(QPalette::WindowText)) << "the chooser starts at the colour shown";
    EXPECT_EQ(sticky->RichEdit1->palette().color(QPalette::Text), maroon);
    QTest::keyClicks(sticky->RichEdit1, QStringLiteral("merah tua"));
    sticky->btnSaveNotes->click();
    ASSERT_EQ(data().size(), 1u);
    // Worked example: red 128, green 0, blue 0 put 0x80 in the lowest byte and zero above it,
    // giving 0x000080.
    EXPECT_EQ(data()[0]["font_color"], annot::bgrOf(maroon));
    EXPECT_EQ(data()[0]["font_color"], 0x000080) << "stored as the document writes colours, 0x00BBGGRR";

    // The viewer reads font_color back from the JSON and turns it into the same QColor.
    notes->showNote(QStringLiteral("TabSheet1"), view(0), 0, data()[0]);
    EXPECT_EQ(notes->RichEdit1->palette().color(QPalette::Text), maroon);
    notes->close();
}

TEST_F(AnnotWindowsTest, noteViewer_showsStoredSizesWithinWhatTheFontDialogOffers)
{
    const struct
    {
        long long stored;
        int shown;
    } cases[] = {{1, 6}, {6, 6}, {14, 14}, {72, 72}, {4000, 72}, {2147483648LL, 72}};
    for (const auto &c : cases) {
        const Json note{{"page", 0},    {"type", "NOTES"},     {"note_id", ""},  {"color", 374470},
                        {"font", "Tahoma"}, {"size", c.stored}, {"font_color", 0}, {"date", "1/1/26"},
                        {"text", "ukuran"}, {"point", {{"left", 1}, {"top", 9}, {"right", 5}, {"bottom", 2}}}};
        notes->showNote(QStringLiteral("TabSheet1"), view(0), 0, note);
        EXPECT_EQ(notes->RichEdit1->font().pointSize(), c.shown) << c.stored;
    }
    notes->close();
}

TEST_F(AnnotWindowsTest, stickyNote_forABookReturnedMeanwhile_failsAndStaysOpen)
{
    placeNote();
    // The book is removed between placing the note and saving it, so the save has no book to add
    // the note to.
    panel->removeBook(sheet(0));
    sticky->btnSaveNotes->click();
    // Exactly one error box appears, and the sticky window stays open.
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(dialogs.boxes().first().text.startsWith(QStringLiteral("Adding Sticky Notes Error : ")));
    EXPECT_TRUE(sticky->isVisible());
    sticky->close();
}

TEST_F(AnnotWindowsTest, colourSettings_swatchesStartApartFromTheColoursInUse)
{
    EXPECT_EQ(colours->size(), QSize(235, 202));
    EXPECT_EQ(colours->PanelTitle->height(), 27);
    EXPECT_EQ(colours->lblCaption->text(), QStringLiteral("Pilihan Warna"));
    EXPECT_EQ(colours->btnClose->text(), QString(QChar(0xF057)));
    EXPECT_EQ(colours->btnSimpan->text(), QStringLiteral("Simpan"));
    // The ink and highlighter swatches start at colours that differ from the state in use, while
    // the rectangle's swatch matches its state.
    EXPECT_EQ(colours->swatchColour(colours->shapeHighlighter), 7727856);
    EXPECT_EQ(colours->swatchColour(colours->shapeRectangle), 255);
    EXPECT_EQ(colours->swatchColour(colours->shapeInk), 255);
    EXPECT_EQ(colours->shapeInk->size(), QSize(32, 32));
    EXPECT_EQ(state.HighlightColor, 65535);
    EXPECT_EQ(state.RectColor, 255);
    EXPECT_EQ(state.InkColor, 16711680);

    // "Simpan" at once: new highlights in the swatch's light yellow, rectangles and ink red.
    colours->showWindow();
    // Saving without changes copies every swatch into the state. Ink moves from 16711680 to 255,
    // highlighting from 65535 to 7727856, and the rectangle stays at 255.
    colours->btnSimpan->click();
    EXPECT_FALSE(colours->isVisible());
    EXPECT_EQ(state.HighlightColor, 7727856);
    EXPECT_EQ(state.RectColor, 255);
    EXPECT_EQ(state.InkColor, 255);
}

TEST_F(AnnotWindowsTest, colourSettings_pickedColourAppliesAtOnceExceptTheHighlighters)
{
    const struct
    {
        const char *row;
        QPushButton *button;
        QFrame *shape;
        int startColour;
        // Pointer to the state field each row checks, read through state.*row.inUse after closing.
        int elumira::AnnotToolState::*inUse;
        int afterClose;
    } rows[] = {
        {"Pen Ink", colours->btnColorPen, colours->shapeInk, 16711680, &elumira::AnnotToolState::InkColor, 0x00FF00},
        {"Highlighter", colours->btnColorHighlighter, colours->shapeHighlighter, 65535,
         &elumira::AnnotToolState::HighlightColor, 65535},
        {"Rectangle", colours->btnColorRectangle, colours->shapeRectangle, 255, &elumira::AnnotToolState::RectColor,
         0x00FF00},
    };
    for (const auto &row : rows) {
        // The window is reopened each round because btnClose hid it at the end of the previous
        // round.
        colours->showWindow();
        QColor startedAt;
        whenShown(colours->ColorDialog, [&] {
            startedAt = colours->ColorDialog->currentColor();
            colours->ColorDialog->setCurrentColor(QColor(0, 255, 0));
            colours->ColorDialog->accept();
        });
        row.button->click();
        // The chooser opens at the colour in use, not the swatch's colour. For ink it starts at
        // 16711680 although the swatch shows 255.
        EXPECT_EQ(annot::bgrOf(startedAt), row.startColour) << row.row;
        EXPECT_EQ(colours->swatchColour(row.shape), 0x00FF00) << row.row;
        colours->btnClose->click();
        EXPECT_FALSE(colours->isVisible());
        EXPECT_EQ(state.*row.inUse, row.afterClose) << row.row;
    }
    // No pick or close raised a message box.
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

} // namespace
