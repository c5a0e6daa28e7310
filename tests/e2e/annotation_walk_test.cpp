// A member marks up a borrowed book with a rectangle, a highlight and a sticky note, returns it, and finds the
// three painted where they were when the book is borrowed again; and whatever the program writes about the member
// on the way is the member's alone.
#include "annotations/annot_document.h"
#include "annotations/annot_export.h"
#include "annotations/sticky_notes.h"
#include "common/program_settings.h"
#include "reader/book_journal.h"
#include "reader/pdf_control.h"
#include "reader/reader_panel.h"
#include "service/lekora_lib.h"
#include "shell/tchromium.h"
#include "tests/support/file_modes.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <optional>

using elumira::Dialogs;
using elumira::Json;
using elumira::test::waitUntil;

namespace {

using AnnotationWalkTest = elumira::test::MainWindowOnDemo;

bool colourNear(const QImage &image, QPoint at, const QColor &colour, int radius = 3, int tolerance = 10)
{
    for (int y = at.y() - radius; y <= at.y() + radius; ++y) {
        for (int x = at.x() - radius; x <= at.x() + radius; ++x) {
            const QColor pixel = image.rect().contains(x, y) ? image.pixelColor(x, y) : QColor();
            if (pixel.isValid() && std::abs(pixel.red() - colour.red()) <= tolerance
                && std::abs(pixel.green() - colour.green()) <= tolerance
                && std::abs(pixel.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

TEST_F(AnnotationWalkTest, marksSurviveTheReturnAndComeBackWithTheNextLoan)
{
    logIn();
    elumira::TPdfControl *view = openFromDetail(QStringLiteral("1003"), window->TabSheet1);
    ASSERT_NE(view, nullptr);
    elumira::TReaderPanel &reader = *window->reader();
    QWidget *viewport = view->viewport();
    ASSERT_TRUE(waitUntil([&] { return viewport->isVisible(); }));
    const QRect page = view->GetPageRect();
    const QPoint spot = page.topLeft() + QPoint(page.width() / 2, 420);

    QTest::mouseClick(reader.toolbar().btnAnnotRect, Qt::LeftButton);
    QTest::mousePress(viewport, Qt::LeftButton, {}, spot + QPoint(-120, -60));
    QTest::mouseMove(viewport, spot + QPoint(-40, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, spot + QPoint(-40, 0));

    const QList<QRectF> lines = view->textRects(view->PageIndex(), 0, 12);
    ASSERT_FALSE(lines.isEmpty());
    const QRect line = view->PageToDevice(lines.first()).normalized();
    QTest::mouseClick(reader.toolbar().btnAnnotHighlight, Qt::LeftButton);
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(line.left() + 1, line.center().y()));
    QTest::mouseMove(viewport, QPoint(line.right() - 1, line.center().y()));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(line.right() - 1, line.center().y()));
    view->clearSelection();

    QTest::mouseClick(reader.toolbar().btnAnnotText, Qt::LeftButton);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, spot + QPoint(60, 0));
    elumira::TFormSticky &sticky = *window->stickyWindow();
    ASSERT_TRUE(sticky.isVisible());
    QTest::keyClicks(sticky.RichEdit1, QStringLiteral("Baca lagi bab ini"));
    QTest::mouseClick(sticky.btnSaveNotes, Qt::LeftButton);
    ASSERT_FALSE(sticky.isVisible());

    const Json made = elumira::annot::entries(reader.books().settings(QStringLiteral("TabSheet1"))->AnnotationObject);
    ASSERT_EQ(made.size(), 3u);
    const QImage before = view->viewport()->grab().toImage();

    dialogs.scriptAnswers({Dialogs::Answer::Yes});
    QTest::mouseClick(reader.toolbar().btnReturn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/wl/saveAnotasi") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return reader.books().detailOfTab(window->TabSheet1) == nullptr; }));
    const std::string body = service->control().requests("/api/wl/saveAnotasi")["requests"][0]["body"];
    const Json sent = Json::parse(body);
    EXPECT_EQ(sent["id_konten"], "1003");
    ASSERT_EQ(sent["data"].size(), 3u);
    EXPECT_EQ(sent["data"][0]["type"], "RECTANGLE");
    EXPECT_EQ(sent["data"][1]["type"], "HIGHLIGHT");
    EXPECT_EQ(sent["data"][2]["type"], "NOTES");
    EXPECT_EQ(sent["data"][2]["text"], "Baca lagi bab ini");
    // Sent indented, as the service has always received it.
    EXPECT_NE(body.find("\n    \"data\""), std::string::npos);

    dialogs.clear();
    dialogs.scriptAnswers({Dialogs::Answer::Yes});
    ASSERT_TRUE(waitUntil([&] { return click(window->Chromium3, QStringLiteral(".btn-baca")); }));
    ASSERT_TRUE(waitUntil([&] { return reader.books().detailOfTab(window->TabSheet1) != nullptr; }));
    view = reader.viewOf(window->TabSheet1);
    view->setPageIndex(0);
    ASSERT_TRUE(waitUntil([&] { return view->viewport()->isVisible(); }));
    EXPECT_EQ(elumira::annot::entries(reader.books().settings(QStringLiteral("TabSheet1"))->AnnotationObject), made);
    const QImage after = view->viewport()->grab().toImage();
    EXPECT_TRUE(colourNear(after, spot + QPoint(-120, -30), QColor(255, 0, 0)));
    EXPECT_TRUE(colourNear(after, spot + QPoint(60, 0) + QPoint(24, 10), QColor(0xF1, 0xC4, 0x0F), 10, 16));
    // The highlight's yellow over the paper at the top of its line.
    EXPECT_EQ(after.copy(line), before.copy(line));
    EXPECT_LT(qBlue(after.pixel(line.left() + 2, line.top() + 1)), 140);
}

TEST_F(AnnotationWalkTest, aNoteBeingWritten_whenTheMemberReturnsTheBook_goesBackWithIt)
{
    logIn();
    elumira::TPdfControl *view = openFromDetail(QStringLiteral("1003"), window->TabSheet1);
    ASSERT_NE(view, nullptr);
    elumira::TReaderPanel &reader = *window->reader();
    QWidget *viewport = view->viewport();
    ASSERT_TRUE(waitUntil([&] { return viewport->isVisible(); }));
    const QRect page = view->GetPageRect();

    QTest::mouseClick(reader.toolbar().btnAnnotText, Qt::LeftButton);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, page.topLeft() + QPoint(page.width() / 2, 300));
    elumira::TFormSticky &sticky = *window->stickyWindow();
    ASSERT_TRUE(sticky.isVisible());
    QTest::keyClicks(sticky.RichEdit1, QStringLiteral("Belum sempat disimpan"));

    // The member returns the book without pressing the note's save button.
    dialogs.scriptAnswers({Dialogs::Answer::Yes});
    QTest::mouseClick(reader.toolbar().btnReturn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/wl/saveAnotasi") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !reader.holdsBook(); }));
    const Json sent = Json::parse(service->control().requests("/api/wl/saveAnotasi")["requests"][0]["body"].get<std::string>());
    ASSERT_EQ(sent["data"].size(), 1u);
    EXPECT_EQ(sent["data"][0]["type"], "NOTES");
    EXPECT_EQ(sent["data"][0]["text"], "Belum sempat disimpan");
    EXPECT_FALSE(sticky.isVisible());
    ASSERT_EQ(dialogs.boxes().size(), 1) << "only the question whether to return";
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Selesai dan kembalikan Buku Ini?"));

    // A book that goes back by itself takes a note being written too, and when the service then refuses the
    // annotations, the note waits in the book's journal for the next opening.
    const QString member = lekora->UserId();
    view = openFromDetail(QStringLiteral("1004"), window->TabSheet1);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->viewport()->isVisible(); }));
    QTest::mouseClick(reader.toolbar().btnAnnotText, Qt::LeftButton);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->GetPageRect().topLeft() + QPoint(40, 300));
    ASSERT_TRUE(sticky.isVisible());
    QTest::keyClicks(sticky.RichEdit1, QStringLiteral("Disimpan di jurnal"));
    addFault("/api/wl/saveAnotasi", 500, R"({"code":"500","msg":"Gagal"})");
    elumira::TReaderSettings &settings = *reader.books().settings(window->TabSheet1->objectName());
    settings.TimerIdle->stop();
    settings.TimerChecking->stop();
    for (int tick = 0; tick <= elumira::TReaderPanel::kIdleLimit; ++tick)
        reader.TimerTick(settings.TimerIdle);
    for (int tick = 0; tick <= elumira::TReaderPanel::kReportPeriod; ++tick)
        reader.TimerTick(settings.TimerChecking);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/wl/saveAnotasi") == 2; }));
    EXPECT_FALSE(sticky.isVisible());
    ASSERT_TRUE(waitUntil([&] { return !reader.holdsBook(); }));
    const elumira::journal::Found kept = elumira::journal::read(member, QStringLiteral("1004"));
    ASSERT_EQ(kept.kind, elumira::journal::Found::Read);
    ASSERT_EQ(kept.annotations["data"].size(), 1u);
    EXPECT_EQ(kept.annotations["data"][0]["text"], "Disimpan di jurnal");
}

// Under the most open umask there is, whatever the program writes about the member is the member's alone.
class OwnerOnlyWalkTest : public AnnotationWalkTest
{
protected:
    void SetUp() override
    {
        m_umask.emplace(0);
        AnnotationWalkTest::SetUp();
    }
    void TearDown() override
    {
        AnnotationWalkTest::TearDown();
        m_umask.reset();
    }
    std::optional<elumira::test::ScopedUmask> m_umask;
};

TEST_F(OwnerOnlyWalkTest, borrowingMarkingSearchingAndExporting_leaveEveryFolder0700AndEveryFile0600)
{
    logIn();
    // A search writes the member's words into a page.
    elumira::test::evaluate(window->Chromium1->page(),
                            QStringLiteral("$('#keyword').val('kura'); $('#submitSearch').submit(); 0"));
    ASSERT_TRUE(waitShowing(window->Chromium7, "search_result.html"));

    elumira::TPdfControl *view = openFromDetail(QStringLiteral("1003"), window->TabSheet1);
    ASSERT_NE(view, nullptr);
    elumira::TReaderPanel &reader = *window->reader();
    QWidget *viewport = view->viewport();
    ASSERT_TRUE(waitUntil([&] { return viewport->isVisible(); }));
    const QRect page = view->GetPageRect();
    const QPoint spot = page.topLeft() + QPoint(page.width() / 2, 300);
    // A mark goes into the member's journal at once.
    QTest::mouseClick(reader.toolbar().btnAnnotRect, Qt::LeftButton);
    QTest::mousePress(viewport, Qt::LeftButton, {}, spot);
    QTest::mouseMove(viewport, spot + QPoint(80, 40));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, spot + QPoint(80, 40));
    const QString journals = elumira::journal::folder();
    ASSERT_TRUE(waitUntil([&] { return !QDir(journals).entryList(QDir::Files).isEmpty(); }));
    // The page colours go into the program's settings.
    QTest::mouseClick(reader.toolbar().btnNightMode, Qt::LeftButton);
    // The export goes where the member chooses.
    QTemporaryDir chosen;
    const QString exported = chosen.filePath(QStringLiteral("catatan.md"));
    window->annotExport().setSaveDialog([&] { return exported; });
    window->annotExport().setFileOpener([](const QUrl &) {});
    QTest::mouseClick(reader.toolbar().btnAnnotExport, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(exported); }));

    const QString home = QDir::homePath();
    const QString settings = QFileInfo(elumira::programSettings().fileName()).path();
    for (const QString &made : {lekora->DataPath(), journals, settings})
        EXPECT_TRUE(made.startsWith(home + QLatin1Char('/'))) << made.toStdString();
    // Every folder and file of the member's home the program made, the folders above its own included.
    EXPECT_EQ(elumira::test::notOwnerOnly(home + QStringLiteral("/.local")), "");
    EXPECT_EQ(elumira::test::notOwnerOnly(home + QStringLiteral("/.config")), "");
    EXPECT_EQ(elumira::test::notOwnerOnly(exported), "");
}

} // namespace
