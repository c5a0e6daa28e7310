// Taking a book's annotations out through "Ekspor Anotasi": marks made with the mouse, a note and a copied passage,
// saved as Markdown and as HTML with the words under each highlight and pictures of the marked regions; a target
// that cannot be written says why.
#include "annotations/annot_document.h"
#include "annotations/annot_export.h"
#include "annotations/text_copy.h"
#include "common/background_task.h"
#include "reader/engine_turn.h"
#include "reader/pdf_control.h"
#include "tests/support/annot_reader.h"
#include "tests/support/hand_made_pdf.h"
#include "tests/support/test_pdf.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

using elumira::Json;
using elumira::test::makePdf;
namespace annot = elumira::annot;

namespace {

class AnnotExportTest : public ::testing::Test, public elumira::test::AnnotReader
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(buildAnnotations());
        ASSERT_TRUE(openLocal(0, makePdf({{QStringLiteral("Alpha beta gamma delta epsilon"), QStringLiteral("Second line")},
                                          {QStringLiteral("Page two")},
                                          {QStringLiteral("Page three")}}),
                              QStringLiteral("5"), QStringLiteral("3"),
                              Json{{"penulis", "Ayu Lestari"}, {"penerbit", "Pustaka Telmarin"}, {"tahun_terbit", "2021"},
                                   {"halaman_romawi", 1}}));
        QTest::qWait(0);
        exporter->setFileOpener([this](const QUrl &url) { opened << url; });
    }
    QPoint at(double x, double y)
    {
        const QRect page = view(0)->GetPageRect();
        return page.topLeft() + QPoint(int(page.width() * x), int(page.height() * y));
    }
    // Marks the book as a member would: a highlight over the first two words and a rectangle on the first page,
    // an ink stroke on the second, a note on the first, and a passage copied from the third.
    void markTheBook()
    {
        bar().btnAnnotHighlight->click();
        const QRect words = textBox(0, 10);
        drag(words.topLeft() + QPoint(1, words.height() / 2), {words.center()}, QPoint(words.right() - 1, words.center().y()));
        bar().btnAnnotRect->click();
        drag(at(0.3, 0.5), {at(0.5, 0.6)}, at(0.7, 0.7));
        books->append(view(0), settings(0).AnnotationObject,
                      annot::makeNote(0, {QStringLiteral("Arial"), 10, 0, QStringLiteral("12/12/2026"), QStringLiteral("Penting untuk esai")},
                                      {100, 300, 130, 270}));
        view(0)->setPageIndex(1);
        QTest::qWait(0);
        bar().btnAnnotPen->click();
        drag(at(0.2, 0.4), {at(0.4, 0.5), at(0.6, 0.45)}, at(0.8, 0.6));
        elumira::logCopiedText(settings(0).TextCopyObject, QStringLiteral("2"), QStringLiteral("Page three"));
        ASSERT_EQ(data().size(), 4u);
    }
    QString exportTo(const QString &fileName)
    {
        exporter->setSaveDialog([fileName] { return fileName; });
        bar().btnAnnotExport->click();
        // The export is written in the background; it has ended when the exporter says so.
        EXPECT_TRUE(elumira::test::waitUntil([&] { return !exporter->busy(); }, 120000));
        QFile file(QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".md") : fileName);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir folder;
    QList<QUrl> opened;
};

TEST_F(AnnotExportTest, markdown_headThenPageByPageWithTheWordsUnderEachHighlight_thenThePassages)
{
    markTheBook();
    const QString path = folder.filePath(QStringLiteral("catatan"));
    const QString text = exportTo(path);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.startsWith(QStringLiteral("# Buku 5\n")));
    for (const char *line : {"**Penulis:** Ayu Lestari", "**Penerbit:** Pustaka Telmarin", "**Tahun Terbit:** 2021"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // The front page is labelled in Roman numerals, the next pages counted from 1, each under its own heading.
    const qsizetype first = text.indexOf(QStringLiteral("## Halaman I\n"));
    const qsizetype second = text.indexOf(QStringLiteral("## Halaman 1\n"));
    const qsizetype passages = text.indexOf(QStringLiteral("## Teks yang Disalin"));
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    ASSERT_GT(passages, second);
    const QString pageOne = text.mid(first, second - first);
    EXPECT_TRUE(pageOne.contains(QStringLiteral("- Sorotan\n  > Alpha beta\n"))) << pageOne.toStdString();
    EXPECT_TRUE(pageOne.contains(QStringLiteral("- Kotak penanda\n")));
    EXPECT_TRUE(pageOne.contains(QStringLiteral("- Catatan\n  > Penting untuk esai\n")));
    // In the order they were made.
    EXPECT_LT(pageOne.indexOf(QStringLiteral("Sorotan")), pageOne.indexOf(QStringLiteral("Kotak")));
    EXPECT_LT(pageOne.indexOf(QStringLiteral("Kotak")), pageOne.indexOf(QStringLiteral("Catatan")));
    EXPECT_TRUE(text.mid(second, passages - second).contains(QStringLiteral("- Coretan pena\n")));
    EXPECT_TRUE(text.mid(passages).contains(QStringLiteral("- Halaman 2\n  > Page three\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("data:image")));

    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().caption, QStringLiteral("Informasi"));
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Berhasil Disimpan Di : ") + path + QStringLiteral(".md"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path + QStringLiteral(".md"))});
}

TEST_F(AnnotExportTest, html_quotesTheHighlightAndShowsEachMarkedRegionAsAPicture)
{
    markTheBook();
    const QString text = exportTo(folder.filePath(QStringLiteral("catatan.html")));
    ASSERT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<blockquote>Alpha beta</blockquote>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<blockquote>Penting untuk esai</blockquote>")));
    static const QRegularExpression picture(QStringLiteral("src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""));
    QList<QImage> pictures;
    for (const QRegularExpressionMatch &match : picture.globalMatch(text))
        pictures << QImage::fromData(QByteArray::fromBase64(match.captured(1).toLatin1()), "PNG");
    ASSERT_EQ(pictures.size(), 2) << "the rectangle and the ink stroke";
    for (const QImage &image : pictures) {
        EXPECT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 20);
        EXPECT_GT(image.height(), 10);
    }
}

TEST_F(AnnotExportTest, aBoxOverAHugePage_isPicturedWithinAFixedNumberOfPixels)
{
    // A 200-inch page with a box over nearly all of it: drawn at the pictures' scale, 800 million pixels. The
    // picture keeps the region's proportions in at most 2 Mi pixels.
    ASSERT_TRUE(openLocal(1,
                          elumira::test::handMadePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] >>"}),
                          QStringLiteral("6"), QStringLiteral("1")));
    books->append(view(1), settings(1).AnnotationObject, annot::makeRectangle(0, 255, {100, 14300, 14300, 100}));
    const QString text = exportTo(folder.filePath(QStringLiteral("besar.html")));
    static const QRegularExpression picture(QStringLiteral("src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""));
    const QList<QRegularExpressionMatch> found = [&] {
        QList<QRegularExpressionMatch> all;
        for (const QRegularExpressionMatch &match : picture.globalMatch(text))
            all << match;
        return all;
    }();
    ASSERT_EQ(found.size(), 1) << text.left(400).toStdString();
    const QImage image = QImage::fromData(QByteArray::fromBase64(found.first().captured(1).toLatin1()), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(qint64(image.width()) * image.height(), qint64(2) * 1024 * 1024);
    EXPECT_GT(image.width(), 1000);
    EXPECT_NEAR(double(image.width()) / image.height(), 1.0, 0.01);
}

TEST_F(AnnotExportTest, aPictureDrawnInStripsInTheBackground_isThePictureDrawnWhole)
{
    // A box over most of a page full of lines: some 850,000 pixels at the pictures' scale, four strips, their
    // boundaries across lines of text or between them.
    QStringList lines;
    for (int i = 1; i <= 26; ++i)
        lines << QStringLiteral("Baris %1 dari halaman yang penuh dengan tulisan").arg(i);
    ASSERT_TRUE(openLocal(1, makePdf({lines}), QStringLiteral("7"), QStringLiteral("1")));
    books->append(view(1), settings(1).AnnotationObject, annot::makeRectangle(0, 255, {20, 580, 400, 20}));
    const elumira::TDetailBook &book = *panel->books().detailOfTab(sheet(1));
    static const QRegularExpression picture(QStringLiteral("src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""));
    auto pictureOf = [&](elumira::ExportProgress *progress) {
        const QString html =
            QString::fromUtf8(elumira::exportAnnotations(book, settings(1).AnnotationObject, settings(1).TextCopyObject,
                                                         *view(1)->document(), elumira::ExportFormat::Html, progress));
        const QRegularExpressionMatch match = picture.match(html);
        return match.hasMatch() ? QImage::fromData(QByteArray::fromBase64(match.captured(1).toLatin1()), "PNG")
                                      .convertToFormat(QImage::Format_RGB32)
                                : QImage();
    };
    const QImage whole = pictureOf(nullptr);
    elumira::ExportProgress progress;
    const QImage strips = pictureOf(&progress);
    ASSERT_FALSE(whole.isNull());
    ASSERT_GT(qint64(whole.width()) * whole.height(), qint64(3) * 256 * 1024);
    ASSERT_EQ(strips.size(), whole.size());
    EXPECT_EQ(progress.done.load(), progress.total.load());
    // For a look by eye: ELUMIRA_SCREENSHOTS names a folder that gets both pictures.
    if (const QString folder = qEnvironmentVariable("ELUMIRA_SCREENSHOTS"); !folder.isEmpty()) {
        whole.save(folder + QStringLiteral("/export-picture-whole.png"));
        strips.save(folder + QStringLiteral("/export-picture-strips.png"));
    }
    // The same text in the same places, a row missing or doubled at a seam included: pixels apart by more than a
    // quarter of the grey scale are rare overall and in every row.
    qint64 apart = 0, inked = 0;
    for (int y = 0; y < whole.height(); ++y) {
        int apartInRow = 0;
        for (int x = 0; x < whole.width(); ++x) {
            const int a = qGray(whole.pixel(x, y));
            apartInRow += std::abs(a - qGray(strips.pixel(x, y))) > 64 ? 1 : 0;
            inked += a < 128 ? 1 : 0;
        }
        EXPECT_LE(apartInRow, 4) << "row " << y;
        apart += apartInRow;
    }
    EXPECT_GT(inked, 20000) << "the region is full of text";
    EXPECT_LT(apart, inked / 200) << apart << " of " << inked;
}

TEST_F(AnnotExportTest, html_aNotesLinesStayLines)
{
    books->append(view(0), settings(0).AnnotationObject,
                  annot::makeNote(0, {QStringLiteral("Arial"), 10, 0, QStringLiteral("12/12/2026"),
                                      QStringLiteral("Baris satu\nBaris <dua>")},
                                  {100, 300, 130, 270}));
    const QString text = exportTo(folder.filePath(QStringLiteral("catatan.html")));
    EXPECT_TRUE(text.contains(QStringLiteral("<blockquote>Baris satu<br>\nBaris &lt;dua&gt;</blockquote>")))
        << text.toStdString();
}

TEST(AnnotExportText, markdown_escapesOnlyWhatWouldStartMarkupWhereItStands)
{
    const std::pair<const char *, const char *> cases[] = {
        {"anak-anak dan ibu-ibu!", "anak-anak dan ibu-ibu!"},
        {"Bab 3: 1. lihat hal. 4", "Bab 3: 1. lihat hal. 4"},
        {"- bukan daftar", "\\- bukan daftar"},
        {"  + bukan daftar", "  \\+ bukan daftar"},
        {"# bukan judul", "\\# bukan judul"},
        {"1. bukan nomor", "1\\. bukan nomor"},
        {"12) bukan nomor", "12\\) bukan nomor"},
        {"![bukan gambar](x)", "\\!\\[bukan gambar\\](x)"},
        {"a*b_c `d` <i> x|y \\", "a\\*b\\_c \\`d\\` \\<i\\> x\\|y \\\\"},
    };
    for (const auto &[text, escaped] : cases)
        EXPECT_EQ(elumira::markdownText(QString::fromUtf8(text)), QString::fromUtf8(escaped)) << text;
}

TEST(AnnotExportText, savedName_takesTheChosenFiltersSuffix_unlessOneOfTheFormatsIsTyped)
{
    const QString html = QStringLiteral("HTML File (*.html)");
    const QString markdown = QStringLiteral("Markdown (*.md)");
    const struct
    {
        QString typed, filter, saved;
    } cases[] = {
        {QStringLiteral("/tmp/catatan"), html, QStringLiteral("/tmp/catatan.html")},
        {QStringLiteral("/tmp/catatan"), markdown, QStringLiteral("/tmp/catatan.md")},
        {QStringLiteral("/tmp/catatan.md"), html, QStringLiteral("/tmp/catatan.md")},
        {QStringLiteral("/tmp/catatan.HTM"), markdown, QStringLiteral("/tmp/catatan.HTM")},
        {QStringLiteral("/tmp/bab.v2"), html, QStringLiteral("/tmp/bab.v2.html")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(elumira::exportFileName(c.typed, c.filter), c.saved) << c.typed.toStdString();
        EXPECT_EQ(elumira::exportFormatOf(elumira::exportFileName(c.typed, c.filter)),
                  c.saved.endsWith(QLatin1String(".md")) ? elumira::ExportFormat::Markdown
                                                          : elumira::ExportFormat::Html);
    }
}

TEST_F(AnnotExportTest, htmlPictures_areDrawnBehindAProgressWindow_whoseBatalStopsTheExportWithNothingSaved)
{
    markTheBook();
    const QString target = folder.filePath(QStringLiteral("catatan.html"));
    exporter->setSaveDialog([target] { return target; });
    {
        // The engine held as a page view holds it: the pictures wait, the window goes on.
        const elumira::ViewEngineTurn hold;
        bar().btnAnnotExport->click();
        ASSERT_TRUE(exporter->busy());
        QProgressDialog *progress = exporter->progressWindow();
        ASSERT_NE(progress, nullptr);
        ASSERT_TRUE(elumira::test::waitUntil([&] { return progress->isVisible(); }));
        EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
        EXPECT_EQ(progress->labelText(), QStringLiteral("Mengekspor anotasi\u2026"));
        EXPECT_EQ(progress->maximum(), 4) << "the highlight, the rectangle, the note and the ink stroke";
        QPushButton *batal = nullptr;
        for (QPushButton *button : progress->findChildren<QPushButton *>())
            batal = button->text() == QStringLiteral("Batal") ? button : batal;
        ASSERT_NE(batal, nullptr);
        // A second press meanwhile starts nothing more.
        bar().btnAnnotExport->click();
        QTest::mouseClick(batal, Qt::LeftButton);
        EXPECT_FALSE(exporter->busy());
        EXPECT_TRUE(exporter->progressWindow() == nullptr || !exporter->progressWindow()->isVisible());
    }
    // Once the stopped worker has ended and anything it sent is delivered: no file, no box, nothing opened.
    ASSERT_TRUE(elumira::waitForWorkers(120000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_TRUE(opened.isEmpty());

    // Let run, the same export is saved with both pictures and said so.
    const QString text = exportTo(target);
    EXPECT_EQ(text.count(QStringLiteral("<img ")), 2);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Berhasil Disimpan Di : ") + target);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(AnnotExportTest, aTargetThatCannotBeWritten_saysWhy_andOpensNothing)
{
    markTheBook();
    exportTo(QStringLiteral("/nonexistent-folder/catatan.md"));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(dialogs.boxes().first().text.startsWith(QStringLiteral("Error When Saving : ")));
    EXPECT_GT(dialogs.boxes().first().text.size(), QStringLiteral("Error When Saving : ").size());
    EXPECT_TRUE(opened.isEmpty());
    // A member who cancels the dialog gets no box at all.
    dialogs.clear();
    exporter->setSaveDialog([] { return QString(); });
    bar().btnAnnotExport->click();
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

} // namespace
