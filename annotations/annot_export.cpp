#include "annotations/annot_export.h"

#include "annotations/annot_books.h"
#include "annotations/annot_document.h"
#include "annotations/text_copy.h"
#include "common/dialogs.h"
#include "common/private_files.h"
#include "reader/engine_turn.h"
#include "reader/open_books.h"
#include "reader/page_render.h"
#include "reader/pdf_control.h"
#include "reader/reader_panel.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QSaveFile>
#include <QUrl>

#include <map>
#include <vector>

namespace elumira {

namespace {

// Pictures of marked regions are drawn at this many pixels per point, in at most this many pixels (8 MiB).
constexpr double kPictureScale = 2.0;
constexpr qint64 kMaxPicturePixels = qint64(2) * 1024 * 1024;

// A box of page coordinates (y growing upwards) as a rectangle of the document's points (y growing downwards).
QRectF documentRect(const annot::PageBox &box, double pageHeight)
{
    return QRectF(QPointF(std::min(box.left, box.right), pageHeight - std::max(box.top, box.bottom)),
                  QPointF(std::max(box.left, box.right), pageHeight - std::min(box.top, box.bottom)));
}

// The words a highlight covers: along the middle of each of its rectangles.
QString highlightedText(QPdfDocument &document, int page, const Json &entry, double pageHeight)
{
    QStringList parts;
    const auto boxes = entry.find("point_data");
    if (boxes == entry.end() || !boxes->is_array())
        return {};
    for (const Json &item : *boxes) {
        const QRectF rect = documentRect(annot::pageBox(item), pageHeight);
        if (!rect.isValid() || rect.width() > 1e5 || rect.height() > 1e5)
            continue;
        const double middle = rect.center().y();
        const QString text = document.getSelection(page, QPointF(rect.left() + 0.5, middle),
                                                   QPointF(rect.right() - 0.5, middle)).text();
        if (!text.trimmed().isEmpty())
            parts << text.simplified();
    }
    return parts.join(QLatin1Char(' '));
}

// A picture of the page region a box marks, as PNG bytes; empty when the box lies off the page. Only the region
// is drawn, in at most kMaxPicturePixels, however large the book makes its page or the member the box.
QByteArray regionPicture(QPdfDocument &document, int page, const annot::PageBox &box, QSizeF pageSize)
{
    const QRectF region = documentRect(box, pageSize.height()).intersected(QRectF(QPointF(), pageSize));
    if (region.isEmpty())
        return {};
    const QSize full(pageExtent(pageSize.width(), kPictureScale), pageExtent(pageSize.height(), kPictureScale));
    const double across = full.width() / pageSize.width();
    const double down = full.height() / pageSize.height();
    const QRect crop =
        QRectF(region.left() * across, region.top() * down, region.width() * across, region.height() * down)
            .toAlignedRect()
            .intersected(QRect(QPoint(), full));
    if (crop.isEmpty())
        return {};
    QImage image;
    {
        const ViewEngineTurn turn;
        image = renderPageRegion(document, page, full, crop, {}, kMaxPicturePixels);
    }
    if (image.isNull())
        return {};
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter onPaper(&paper);
        onPaper.drawImage(0, 0, image);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    paper.save(&buffer, "PNG");
    return png;
}


struct Writer
{
    ExportFormat format;
    QString out;

    void heading(int level, const QString &text)
    {
        if (format == ExportFormat::Html)
            out += QStringLiteral("<h%1>%2</h%1>\n").arg(level).arg(text.toHtmlEscaped());
        else
            out += QString(level, QLatin1Char('#')) + QLatin1Char(' ') + markdownText(text) + QStringLiteral("\n\n");
    }
    void field(const QString &name, const QString &value)
    {
        if (format == ExportFormat::Html)
            out += QStringLiteral("<p><b>%1:</b> %2</p>\n").arg(name.toHtmlEscaped(), value.toHtmlEscaped());
        else
            out += QStringLiteral("**%1:** %2  \n").arg(markdownText(name), markdownText(value));
    }
    void endFields()
    {
        if (format == ExportFormat::Markdown)
            out += QLatin1Char('\n');
    }
    void item(const QString &what, const QString &quote = QString())
    {
        if (format == ExportFormat::Html) {
            out += QStringLiteral("<p>%1</p>\n").arg(what.toHtmlEscaped());
            if (!quote.isEmpty()) // a note's lines stay lines
                out += QStringLiteral("<blockquote>%1</blockquote>\n")
                           .arg(quote.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>\n")));
        } else {
            out += QStringLiteral("- ") + markdownText(what) + QLatin1Char('\n');
            if (!quote.isEmpty()) {
                for (const QString &line : quote.split(QLatin1Char('\n')))
                    out += QStringLiteral("  > ") + markdownText(line) + QLatin1Char('\n');
            }
        }
    }
    void picture(const QByteArray &png, const QString &description)
    {
        if (format == ExportFormat::Html && !png.isEmpty())
            out += QStringLiteral("<p><img alt=\"%1\" src=\"data:image/png;base64,%2\"></p>\n")
                       .arg(description.toHtmlEscaped(), QString::fromLatin1(png.toBase64()));
    }
};

} // namespace

ExportFormat exportFormatOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm") ? ExportFormat::Html : ExportFormat::Markdown;
}

QByteArray exportAnnotations(const TDetailBook &book, const Json &annotations, const Json &copies,
                             QPdfDocument &document, ExportFormat format)
{
    Writer w{format, {}};
    if (format == ExportFormat::Html)
        w.out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"id\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                "<style>body{font-family:sans-serif;max-width:48em;margin:2em auto;line-height:1.5}"
                                "blockquote{border-left:4px solid #ccc;margin:0.3em 0 1em;padding-left:1em;color:#333}"
                                "img{max-width:100%;border:1px solid #ccc}</style>\n</head>\n<body>\n")
                     .arg(book.judul.toHtmlEscaped());
    w.heading(1, book.judul);
    w.field(QStringLiteral("Judul"), book.judul);
    w.field(QStringLiteral("Penulis"), book.penulis);
    w.field(QStringLiteral("Penerbit"), book.penerbit);
    w.field(QStringLiteral("Tahun Terbit"), book.tahun_terbit);
    w.endFields();

    // Page by page, in page order; within a page, in the order they were made.
    std::map<int, std::vector<const Json *>> byPage;
    for (const Json &entry : annot::entries(annotations)) {
        if (entry.is_object())
            byPage[annot::entryPage(entry)].push_back(&entry);
    }
    const int pages = document.pageCount();
    for (const auto &[page, entries] : byPage) {
        w.heading(2, QStringLiteral("Halaman ") + pageLabel(page + 1, book.halaman_romawi));
        const bool onBook = page >= 0 && page < pages;
        const QSizeF size = onBook ? document.pagePointSize(page) : QSizeF();
        for (const Json *entry : entries) {
            const QString type = annot::entryType(*entry);
            if (type == QLatin1String(annot::kHighlight)) {
                w.item(QStringLiteral("Sorotan"), onBook ? highlightedText(document, page, *entry, size.height()) : QString());
            } else if (type == QLatin1String(annot::kNotes)) {
                w.item(QStringLiteral("Catatan"), jsonText(*entry, "text"));
            } else if (type == QLatin1String(annot::kRectangle) || type == QLatin1String(annot::kInk)) {
                const QString what = type == QLatin1String(annot::kRectangle) ? QStringLiteral("Kotak penanda")
                                                                              : QStringLiteral("Coretan pena");
                w.item(what);
                if (onBook && format == ExportFormat::Html)
                    w.picture(regionPicture(document, page, annot::pointBox(*entry), size), what);
            }
        }
    }

    const Json &passages = copies.is_object() ? copies.value("data", Json::array()) : Json::array();
    if (passages.is_array() && !passages.empty()) {
        w.heading(2, QStringLiteral("Teks yang Disalin"));
        for (const Json &passage : passages) {
            if (passage.is_object())
                w.item(QStringLiteral("Halaman ") + jsonText(passage, "page"), jsonText(passage, "text"));
        }
    }
    if (format == ExportFormat::Html)
        w.out += QStringLiteral("</body>\n</html>\n");
    return w.out.toUtf8();
}

QString markdownText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    // Where a line's first characters stand, after any spaces: a list, a heading or a quote would start there.
    qsizetype lineStart = 0;
    while (lineStart < text.size() && text[lineStart] == QLatin1Char(' '))
        ++lineStart;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        bool escape = QStringLiteral("\\`*_[]<>|").contains(ch);
        if (i == lineStart && QStringLiteral("-+#=~").contains(ch))
            escape = true; // a list item, a heading, a rule or a fence
        if (ch == QLatin1Char('!') && next == QLatin1Char('['))
            escape = true; // a picture
        // "1. " or "1) " at a line's start would number a list.
        if ((ch == QLatin1Char('.') || ch == QLatin1Char(')')) && i > lineStart && (next.isNull() || next == QLatin1Char(' '))) {
            bool digitsOnly = true;
            for (qsizetype k = lineStart; k < i; ++k)
                digitsOnly = digitsOnly && text[k].isDigit();
            escape = escape || digitsOnly;
        }
        if (escape)
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

QString exportFileName(const QString &fileName, const QString &chosenFilter)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("md") || suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return fileName;
    return fileName + (chosenFilter.contains(QLatin1String("*.html")) ? QStringLiteral(".html") : QStringLiteral(".md"));
}

AnnotExport::AnnotExport(AnnotBooks &books, Dialogs &dialogs) : m_books(books), m_dialogs(dialogs)
{
    m_saveDialog = [] {
        QFileDialog dialog;
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("Markdown (*.md)"), QStringLiteral("HTML File (*.html)")});
        // The suffix follows the filter chosen, so a bare name saved as HTML is HTML.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? exportFileName(dialog.selectedFiles().first(), dialog.selectedNameFilter())
                   : QString();
    };
    m_openFile = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

void AnnotExport::btnAnnotExportClick()
{
    TReaderPanel &reader = m_books.reader();
    QWidget *sheet = reader.activeSheet();
    TPdfControl *view = reader.viewOf(sheet);
    const TDetailBook *book = reader.books().detailOfTab(sheet);
    const TReaderSettings *settings = sheet ? reader.books().settings(sheet->objectName()) : nullptr;
    if (!view || !book || !settings || !view->document())
        return;
    QString fileName = m_saveDialog ? m_saveDialog() : QString();
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".md");
    const QByteArray bytes = exportAnnotations(*book, settings->AnnotationObject, settings->TextCopyObject,
                                               *view->document(), exportFormatOf(fileName));
    QSaveFile file(fileName);
    // The export holds the member's notes and copied passages: the owner's alone, like every file the program writes.
    if (!file.open(QIODevice::WriteOnly) || !makePrivateFile(file) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_dialogs.error(QStringLiteral("Error When Saving : ") + file.errorString());
        return;
    }
    m_dialogs.showCaptioned(Dialogs::Kind::Information, QStringLiteral("Informasi"),
                            QStringLiteral("Berhasil Disimpan Di : ") + fileName, Dialogs::Buttons::Ok);
    if (m_openFile)
        m_openFile(QUrl::fromLocalFile(fileName));
}

} // namespace elumira
