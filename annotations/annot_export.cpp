#include "annotations/annot_export.h"

#include "annotations/annot_books.h"
#include "annotations/annot_document.h"
#include "annotations/text_copy.h"
#include "common/background_task.h"
#include "common/dialogs.h"
#include "common/private_files.h"
#include "reader/engine_turn.h"
#include "reader/open_books.h"
#include "reader/page_render.h"
#include "reader/pdf_control.h"
#include "reader/reader_panel.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace elumira {

namespace {

// Pictures of marked regions are drawn at this many pixels per point, in at most this many pixels (8 MiB).
constexpr double kPictureScale = 2.0;
constexpr qint64 kMaxPicturePixels = qint64(2) * 1024 * 1024;
// What one call to the engine draws of a picture in the background, at the most (256 Ki pixels).
constexpr qint64 kStripPixels = qint64(256) * 1024;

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
// is drawn, in at most kMaxPicturePixels, however large the book makes its page or the member the box. In the
// background (progress given) it waits for the page views' turn at the engine; otherwise it takes a view's turn.
QByteArray regionPicture(QPdfDocument &document, int page, const annot::PageBox &box, QSizeF pageSize,
                         ExportProgress *progress)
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
    if (progress) {
        // In the background the picture is drawn in strips, the page views' turn at the engine between them: one
        // strip holds the engine for a short while only, so a page being turned meanwhile is drawn at once.
        const double area = double(crop.width()) * double(crop.height());
        const double factor = area > double(kMaxPicturePixels) ? std::sqrt(double(kMaxPicturePixels) / area) : 1.0;
        const QSize drawnFull(std::max(1, int(full.width() * factor)), std::max(1, int(full.height() * factor)));
        const QRect drawn = QRect(int(crop.left() * factor), int(crop.top() * factor),
                                  std::max(1, int(crop.width() * factor)), std::max(1, int(crop.height() * factor)))
                                .intersected(QRect(QPoint(), drawnFull));
        if (drawn.isEmpty())
            return {};
        image = QImage(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter onImage(&image);
        const int rows = std::max(1, int(kStripPixels / drawn.width()));
        for (int top = 0; top < drawn.height(); top += rows) {
            giveWayToViews(&progress->stop);
            if (progress->stop)
                return {};
            const QRect strip(drawn.left(), drawn.top() + top, drawn.width(), std::min(rows, drawn.height() - top));
            const QImage part = renderPageRegion(document, page, drawnFull, strip, {}, kMaxPicturePixels);
            // A strip the engine could not draw leaves no picture, as a whole picture it could not draw does.
            if (part.isNull())
                return {};
            onImage.drawImage(QPoint(0, top), part);
        }
    } else {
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

bool picturedInExport(const Json &entry, int page, int pageCount, ExportFormat format)
{
    const QString type = annot::entryType(entry);
    return format == ExportFormat::Html && page >= 0 && page < pageCount &&
           (type == QLatin1String(annot::kRectangle) || type == QLatin1String(annot::kInk));
}

ExportFormat exportFormatOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm") ? ExportFormat::Html : ExportFormat::Markdown;
}

QByteArray exportAnnotations(const TDetailBook &book, const Json &annotations, const Json &copies,
                             QPdfDocument &document, ExportFormat format, ExportProgress *progress)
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
    if (progress) {
        int total = 0;
        for (const auto &[page, entries] : byPage)
            total += int(entries.size());
        progress->total = total;
    }
    for (const auto &[page, entries] : byPage) {
        w.heading(2, QStringLiteral("Halaman ") + pageLabel(page + 1, book.halaman_romawi));
        const bool onBook = page >= 0 && page < pages;
        const QSizeF size = onBook ? document.pagePointSize(page) : QSizeF();
        for (const Json *entry : entries) {
            if (progress && progress->stop)
                return {};
            const QString type = annot::entryType(*entry);
            if (type == QLatin1String(annot::kHighlight)) {
                // In the background the words are read once the page views have had their turn.
                if (progress && onBook)
                    giveWayToViews(&progress->stop);
                w.item(QStringLiteral("Sorotan"), onBook ? highlightedText(document, page, *entry, size.height()) : QString());
            } else if (type == QLatin1String(annot::kNotes)) {
                w.item(QStringLiteral("Catatan"), jsonText(*entry, "text"));
            } else if (type == QLatin1String(annot::kRectangle) || type == QLatin1String(annot::kInk)) {
                const QString what = type == QLatin1String(annot::kRectangle) ? QStringLiteral("Kotak penanda")
                                                                              : QStringLiteral("Coretan pena");
                w.item(what);
                if (picturedInExport(*entry, page, pages, format))
                    w.picture(regionPicture(document, page, annot::pointBox(*entry), size, progress), what);
            }
            if (progress)
                ++progress->done;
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
    if (progress && progress->stop)
        return {};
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

AnnotExport::AnnotExport(AnnotBooks &books, Dialogs &dialogs)
    : m_books(books), m_dialogs(dialogs), m_context(std::make_unique<QObject>())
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
    m_follow = new QTimer(m_context.get());
    m_follow->setInterval(kFollowMs);
    QObject::connect(m_follow, &QTimer::timeout, m_context.get(), [this] {
        if (m_running && m_progress) {
            m_progress->setMaximum(std::max(1, m_running->total.load()));
            m_progress->setValue(std::min(m_running->done.load(), m_progress->maximum()));
            // A short export is done before the window would only flash; a longer one shows it.
            if (!m_progress->isVisible() && m_shown.elapsed() >= kShowAfterMs)
                m_progress->show();
        }
    });
}

AnnotExport::~AnnotExport()
{
    // An export under way stops; its completion goes with the context.
    if (m_running)
        m_running->stop = true;
    delete m_progress;
}

void AnnotExport::btnAnnotExportClick()
{
    TReaderPanel &reader = m_books.reader();
    QPointer<QWidget> sheet = reader.activeSheet();
    const QPointer<TPdfControl> shown = reader.viewOf(sheet);
    // One export at a time: its progress window is in front meanwhile.
    if (m_running || !shown || !shown->document())
        return;
    QString fileName = m_saveDialog ? m_saveDialog() : QString();
    if (fileName.isEmpty())
        return;
    // The book may have gone back while the member chose the file (its idle return runs on): then there is
    // nothing left to export.
    TPdfControl *view = sheet ? reader.viewOf(sheet) : nullptr;
    const TDetailBook *book = view ? reader.books().detailOfTab(sheet) : nullptr;
    const TReaderSettings *settings = view ? reader.books().settings(sheet->objectName()) : nullptr;
    if (view != shown || !book || !settings || !view->document())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".md");
    // The worker writes from copies of its own: the book may go back, and the member mark on, meanwhile.
    auto run = std::make_shared<ExportProgress>();
    m_running = run;
    const ExportFormat format = exportFormatOf(fileName);
    for (const Json &entry : annot::entries(settings->AnnotationObject))
        run->total += entry.is_object() ? 1 : 0;
    m_progressParent = view->window();
    showProgress();
    runTask<QByteArray>(
        QStringLiteral("annotExport"), m_context.get(),
        [run, format, detail = *book, annotations = settings->AnnotationObject, copies = settings->TextCopyObject,
         bytes = bytesOfItsOwn(view->bytes())]() mutable {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument document;
            giveWayToViews(&run->stop);
            document.load(&buffer);
            return exportAnnotations(detail, annotations, copies, document, format, run.get());
        },
        [this, run, fileName](QByteArray bytes) { finish(run, fileName, bytes); });
}

QProgressDialog *AnnotExport::progressWindow() const
{
    return m_progress;
}

void AnnotExport::showProgress()
{
    delete m_progress;
    m_progress = new QProgressDialog(QStringLiteral("Mengekspor anotasi\u2026"), QStringLiteral("Batal"), 0, 1,
                                     m_progressParent);
    m_progress->setObjectName(QStringLiteral("AnnotExportProgress"));
    m_progress->setWindowTitle(QStringLiteral("Ekspor Anotasi"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // Shown by the timer, not by Qt's own estimate: a closed window must not come back by itself.
    m_progress->setMinimumDuration(std::numeric_limits<int>::max());
    m_progress->setValue(0);
    QObject::connect(m_progress, &QProgressDialog::canceled, m_context.get(), [this] { cancel(); });
    m_shown.start();
    m_follow->start();
}

void AnnotExport::cancel()
{
    if (m_running)
        m_running->stop = true;
    m_running.reset();
    m_follow->stop();
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
}

void AnnotExport::finish(const std::shared_ptr<ExportProgress> &run, const QString &fileName, const QByteArray &bytes)
{
    // A cancelled export has nothing to save, and nothing more is said of it.
    if (run != m_running || run->stop)
        return;
    m_running.reset();
    m_follow->stop();
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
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
