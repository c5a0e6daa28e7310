// The book information window: the book's data as plain text, styles without an entry, and saving an entry as a
// page that runs and loads nothing.
#include "common/dialogs.h"
#include "forms/info_buku.h"
#include "reader/open_books.h"
#include "tests/support/file_modes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using elumira::Dialogs;
using elumira::TDetailBook;
using elumira::TFormInfoBuku;

namespace {

class InfoBukuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addBook(QStringLiteral("1"), &sheetA, QStringLiteral("N/A"));
        addBook(QStringLiteral("2"), &sheetB, QStringLiteral("Lestari, Ayu. (2021). <i>Tenun</i>."));
        window = std::make_unique<TFormInfoBuku>(books, dialogs);
        window->setSaveDialog([this] { return chosen; });
        window->setFileOpener([this](const QUrl &url) { opened.append(url); });
    }
    void addBook(const QString &id, QWidget *sheet, const QString &apa)
    {
        auto book = std::make_unique<TDetailBook>();
        book->id = id;
        book->TabSheet = sheet;
        book->judul = QStringLiteral("Tenun & Songket ") + id;
        book->penulis = QStringLiteral("Ayu Lestari");
        book->isbn = QStringLiteral("978-602-1");
        book->mla_style = QStringLiteral("Lestari, Ayu. <i>Tenun &amp; Songket</i>. Telmarin, 2021. ") + id;
        book->chicago_style = book->turabian_style = book->harvard_style = book->ieee_style = QStringLiteral("x");
        book->apa_style = apa;
        books.addDetail(std::move(book));
    }
    QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
    }
    // The page a saved entry is written as, around the entry as it goes into the page.
    static QString savedPage(const QString &entry)
    {
        return QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                              "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'\">\r\n"
                              "<title>Daftar Pustaka</title>\r\n</head>\r\n<body>\r\n")
            + entry + QStringLiteral("\r\n</body>\r\n</html>\r\n");
    }

    elumira::OpenBooks books;
    QWidget sheetA, sheetB, sheetC;
    elumira::RecordingDialogs dialogs;
    std::unique_ptr<TFormInfoBuku> window;
    QTemporaryDir folder;
    QString chosen;
    QList<QUrl> opened;
};

TEST_F(InfoBukuTest, showing_fillsThePanelsAndDisablesOnlyStylesWithoutAnEntry)
{
    window->showFor(&sheetA);
    EXPECT_EQ(window->panelJudul->text(), QStringLiteral("  Tenun & Songket 1"));
    EXPECT_EQ(window->panelISBN->text(), QStringLiteral("  978-602-1"));
    EXPECT_FALSE(window->btnAPA->isEnabled());
    for (QPushButton *other : {window->btnMLA, window->btnCHG, window->btnTRB, window->btnHRV, window->btnIEE})
        EXPECT_TRUE(other->isEnabled()) << other->objectName().toStdString();
    EXPECT_EQ(window->size(), QSize(679, 347));

    // Pressed again while open: the window comes to the front as it is.
    window->showFor(&sheetB);
    EXPECT_EQ(window->panelJudul->text(), QStringLiteral("  Tenun & Songket 1"));
    window->close();
    window->showFor(&sheetB);
    EXPECT_EQ(window->panelJudul->text(), QStringLiteral("  Tenun & Songket 2"));
    EXPECT_TRUE(window->btnAPA->isEnabled());
}

TEST_F(InfoBukuTest, saving_writesTheEntryOnALineOfItsOwnInAPageAndOpensTheFile)
{
    window->showFor(&sheetB);
    chosen = folder.filePath(QStringLiteral("daftar-pustaka"));
    QTest::mouseClick(window->btnMLA, Qt::LeftButton);
    const QString saved = chosen + QStringLiteral(".html");
    EXPECT_EQ(read(saved), savedPage(QStringLiteral("Lestari, Ayu. <i>Tenun &amp; Songket</i>. Telmarin, 2021. 2")));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().kind, Dialogs::Kind::Information);
    EXPECT_EQ(dialogs.boxes().first().caption, QStringLiteral("Informasi"));
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Berhasil Disimpan Di : ") + saved);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(saved)});

    chosen = folder.filePath(QStringLiteral("apa.html"));
    QTest::mouseClick(window->btnAPA, Qt::LeftButton);
    EXPECT_EQ(read(chosen), savedPage(QStringLiteral("Lestari, Ayu. (2021). <i>Tenun</i>.")));
}

// The entry says which book the member looked at: the saved file is the member's alone under any umask, and a
// file of the same name left open to others is narrowed when it is written again.
TEST_F(InfoBukuTest, saving_underTheMostOpenUmask_leavesAFileOnlyTheMemberCanRead)
{
    const elumira::test::ScopedUmask mask(0);
    window->showFor(&sheetB);
    chosen = folder.filePath(QStringLiteral("mla.html"));
    QTest::mouseClick(window->btnMLA, Qt::LeftButton);
    EXPECT_EQ(elumira::test::modeOf(chosen), 0600);
    ASSERT_EQ(::chmod(QFile::encodeName(chosen).constData(), 0644), 0);
    QTest::mouseClick(window->btnAPA, Qt::LeftButton);
    EXPECT_EQ(elumira::test::modeOf(chosen), 0600);
}

// A citation embeds the book's title, so one poisoned record puts script into it. The saved page keeps the
// entry's italics and none of its script; it is UTF-8, says so, and forbids everything else a page could do.
TEST_F(InfoBukuTest, hostileCitation_isSavedWithoutItsScriptInAPageThatRunsNothing)
{
    auto book = std::make_unique<TDetailBook>();
    book->id = QStringLiteral("1030");
    book->TabSheet = &sheetC;
    book->judul = QStringLiteral("Si Kura-Kura yang Sabar");
    book->mla_style =
        QStringLiteral("<script>alert(document.URL)</script>Paramitha, Dian. <i>Si Kura-Kura yang Sabar</i>.");
    book->chicago_style = book->turabian_style = book->apa_style = book->harvard_style = book->ieee_style =
        QString::fromUtf8("Paramitha, Dian. <i>Kura-Kura</i> <img src=x onerror=alert(1)>"
                          "<a href=\"file:///etc/passwd\">Pustaka \xe2\x80\x94 Tel\xc3\xa1marin</a>");
    books.addDetail(std::move(book));
    window->showFor(&sheetC);

    chosen = folder.filePath(QStringLiteral("mla.html"));
    QTest::mouseClick(window->btnMLA, Qt::LeftButton);
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, savedPage(QStringLiteral("Paramitha, Dian. <i>Si Kura-Kura yang Sabar</i>.")).toUtf8());
    EXPECT_FALSE(bytes.contains("script"));
    EXPECT_TRUE(bytes.startsWith("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">"));
    EXPECT_TRUE(bytes.contains("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'\">"));

    // Characters beyond ASCII are written as UTF-8 whatever the locale; links and handlers go, their text stays.
    chosen = folder.filePath(QStringLiteral("apa.html"));
    QTest::mouseClick(window->btnAPA, Qt::LeftButton);
    EXPECT_EQ(read(chosen), savedPage(QString::fromUtf8("Paramitha, Dian. <i>Kura-Kura</i> "
                                                        "Pustaka \xe2\x80\x94 Tel\xc3\xa1marin")));
    EXPECT_EQ(opened.size(), 2);
}

// The book's data is the service's text: a title with tags shows them as written, and nothing in it is a link.
TEST_F(InfoBukuTest, recordWithTags_showsTheTagsAsWritten)
{
    auto book = std::make_unique<TDetailBook>();
    book->id = QStringLiteral("3");
    book->TabSheet = &sheetC;
    book->judul = QStringLiteral("<b>Tebal</b> <a href=\"file:///etc/passwd\">Klik</a>");
    book->penulis = QStringLiteral("<i>Miring</i>");
    book->penerbit = QStringLiteral("<h1>Besar</h1>");
    book->isbn = QStringLiteral("<u>978</u>");
    book->tahun_terbit = QStringLiteral("<s>2021</s>");
    book->kategori = QStringLiteral("<font color=red>Novel</font>");
    book->mla_style = book->chicago_style = book->turabian_style = book->apa_style = book->harvard_style =
        book->ieee_style = QStringLiteral("N/A");
    books.addDetail(std::move(book));
    window->showFor(&sheetC);

    const struct
    {
        QLabel *label;
        const char *text;
    } panels[] = {
        {window->panelJudul, "<b>Tebal</b> <a href=\"file:///etc/passwd\">Klik</a>"},
        {window->panelPenulis, "<i>Miring</i>"},
        {window->panelPenerbit, "<h1>Besar</h1>"},
        {window->panelISBN, "<u>978</u>"},
        {window->panelTahun, "<s>2021</s>"},
        {window->panelKategori, "<font color=red>Novel</font>"},
    };
    for (const auto &panel : panels) {
        SCOPED_TRACE(panel.label->objectName().toStdString());
        EXPECT_EQ(panel.label->textFormat(), Qt::PlainText);
        EXPECT_EQ(panel.label->text(), QStringLiteral("  ") + QLatin1String(panel.text));
        EXPECT_FALSE(panel.label->openExternalLinks());
        // Drawn as plain text, the label is as wide as every character of the tags needs.
        const QFontMetrics metrics(panel.label->font());
        EXPECT_GE(panel.label->sizeHint().width(), metrics.horizontalAdvance(panel.label->text()));
    }
}

TEST_F(InfoBukuTest, cancelledOrUnwritable_savesNothingAndClaimsNothing)
{
    window->showFor(&sheetB);
    chosen.clear();
    QTest::mouseClick(window->btnMLA, Qt::LeftButton);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    QDir(folder.path()).mkdir(QStringLiteral("taken.html"));
    for (const QString &target : {folder.filePath(QStringLiteral("no-such-folder/entry.html")),
                                  folder.filePath(QStringLiteral("taken.html"))}) {
        dialogs.clear();
        chosen = target;
        QTest::mouseClick(window->btnMLA, Qt::LeftButton);
        ASSERT_EQ(dialogs.boxes().size(), 1) << target.toStdString();
        EXPECT_EQ(dialogs.boxes().first().kind, Dialogs::Kind::Error);
        EXPECT_TRUE(dialogs.boxes().first().text.startsWith(QStringLiteral("Error When Saving : ")));
        EXPECT_GT(dialogs.boxes().first().text.size(), QStringLiteral("Error When Saving : ").size());
    }
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
