// Printing the demo books: A5 pages with a running head, the composed lines and the page label at the foot.
#include "demo/book_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace demo {

namespace {

// Units are points from the page's top-left corner, since writePdf sets 72 dpi and no margins; the
// text column is the page width less twice kMarginX.
constexpr double kMarginX = 42;
constexpr double kTop = 70; // baseline of the first line of running text
constexpr double kLineStep = 14.5;
// Body text under a heading starts at kTop + 4 × 14.5 = 128, below the heading drawn at kTop +
// kLineStep = 84.5.
constexpr double kHeadingLines = 4; // lines a chapter or front-matter heading takes

QFont font(const char *family, double points, bool bold = false, bool italic = false)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Draws a line at its baseline, squeezed sideways when the font makes it wider than the text column.
void drawLine(QPainter &p, const QString &text, double x, double y, double width, Qt::Alignment align = Qt::AlignLeft)
{
    const QFontMetricsF metrics(p.font(), p.device());
    const double advance = metrics.horizontalAdvance(text);
    if (advance > width) {
        p.save();
        p.translate(x, y);
        p.scale(width / advance, 1.0);
        p.drawText(QPointF(0, 0), text);
        p.restore();
        return;
    }
    // Only AlignHCenter moves the line; any other alignment draws it at x.
    const double left = align == Qt::AlignHCenter ? x + (width - advance) / 2 : x;
    p.drawText(QPointF(left, y), text);
}

void drawPage(QPainter &p, const Book &book, const Page &page, const QString &label, double w, double h)
{
    const double column = w - 2 * kMarginX;
    p.setPen(Qt::black);

    // With largeLines 2, the large lines sit at 150 and 178, and after the 20-point gap the first
    // small line sits at 226.
    if (page.kind == Page::Kind::Title) {
        double y = 150;
        p.setFont(font("DejaVu Serif", 20, true));
        // page.lines must hold at least largeLines lines.
        for (int i = 0; i < page.largeLines; ++i, y += 28)
            drawLine(p, QString::fromStdString(page.lines[size_t(i)]), kMarginX, y, column, Qt::AlignHCenter);
        p.setFont(font("DejaVu Serif", 11));
        y += 20;
        for (size_t i = size_t(page.largeLines); i < page.lines.size(); ++i, y += 16)
            drawLine(p, QString::fromStdString(page.lines[i]), kMarginX, y, column, Qt::AlignHCenter);
    } else {
        double y = kTop;
        // Only body pages carry the book's title as a grey running head at y 40.
        if (page.kind == Page::Kind::Body) {
            p.setFont(font("DejaVu Serif", 8, false, true));
            p.setPen(Qt::darkGray);
            drawLine(p, QString::fromStdString(book.judul), kMarginX, 40, column);
            p.setPen(Qt::black);
        }
        if (!page.heading.empty()) {
            p.setFont(font("DejaVu Serif", 14, true));
            drawLine(p, QString::fromStdString(page.heading), kMarginX, kTop + kLineStep, column,
                     page.kind == Page::Kind::ChapterStart ? Qt::AlignLeft : Qt::AlignHCenter);
            y += kHeadingLines * kLineStep;
        } else if (page.kind == Page::Kind::Copyright) {
            // Without a heading, the imprint's first line lands at 70 + 12 × 14.5 = 244.
            y += 12 * kLineStep; // the imprint sits in the lower half of its page
        }
        p.setFont(font("DejaVu Serif", 10));
        for (const std::string &line : page.lines) {
            // An empty line draws nothing but still takes its step, so blank lines keep the
            // spacing.
            if (!line.empty())
                drawLine(p, QString::fromStdString(line), kMarginX, y, column);
            y += kLineStep;
        }
    }

    p.setFont(font("DejaVu Serif", 9));
    drawLine(p, label, kMarginX, h - 35, column, Qt::AlignHCenter);
}

// A PDF text string: UTF-16 with its byte-order mark, in hexadecimal, so that any title can be written.
QByteArray pdfText(const std::string &utf8)
{
    QByteArray bytes("\xFE\xFF", 2);
    // Each QChar is one UTF-16 code unit, written high byte first, so a character beyond the first
    // plane becomes its surrogate pair; "A" gives <FEFF0041>.
    for (const QChar ch : QString::fromStdString(utf8)) {
        bytes.append(char(ch.unicode() >> 8));
        bytes.append(char(ch.unicode() & 0xFF));
    }
    // The hexadecimal form needs no escaping of parentheses or backslashes in a title.
    return '<' + bytes.toHex() + '>';
}

// The whole number after key, searching from from; -1 when there is none.
long long numberAfter(const QByteArray &pdf, const char *key, qsizetype from)
{
    const qsizetype at = pdf.indexOf(key, from);
    if (at < 0)
        return -1;
    // Blanks and line ends before the digits are skipped, and reading stops at the first
    // non-digit: "/Root 1 0 R" gives 1.
    qsizetype i = at + qsizetype(qstrlen(key));
    while (i < pdf.size() && (pdf[i] == ' ' || pdf[i] == '\n' || pdf[i] == '\r'))
        ++i;
    qsizetype end = i;
    while (end < pdf.size() && pdf[end] >= '0' && pdf[end] <= '9')
        ++end;
    return end > i ? pdf.mid(i, end - i).toLongLong() : -1;
}

// One outline entry as an object of the file: its number and those of its neighbours.
struct OutlineObject
{
    // Points into the outline vector given to appendOutline, which must outlive the objects.
    const OutlineEntry *entry;
    // A 0 in prev, next, first or last means no such neighbour; entry numbers start above the old
    // /Size, so no entry is 0.
    long long number, parent, prev = 0, next = 0, first = 0, last = 0;
};

// Numbers entries from next on, each followed by its children; gives the first and the last entry's numbers.
std::pair<long long, long long> numberOutline(const std::vector<OutlineEntry> &entries, long long parent,
                                              long long &next, std::vector<OutlineObject> &objects)
{
    // Numbering is depth first: with next 10, entries A (children a1, a2) and B become 10, 11, 12
    // and 13; A gets first 11, last 12 and next 13, and the call returns {10, 13}. An empty list
    // returns {0, 0}.
    long long first = 0, previous = 0;
    for (const OutlineEntry &entry : entries) {
        // The entry is reached through at, not held by reference, because the push_back here and
        // in the recursive call may move the vector's elements.
        const size_t at = objects.size();
        objects.push_back({&entry, next++, parent});
        objects[at].prev = previous;
        if (previous) {
            // The previous sibling is found by its number among all objects, since its index is
            // not kept.
            for (OutlineObject &object : objects)
                if (object.number == previous)
                    object.next = objects[at].number;
        } else {
            first = objects[at].number;
        }
        const auto [childFirst, childLast] = numberOutline(entry.children, objects[at].number, next, objects);
        objects[at].first = childFirst;
        objects[at].last = childLast;
        previous = objects[at].number;
    }
    return {first, previous};
}

// Adds the outline to a file QPdfWriter has written, as an update appended to it: the entries as new objects, the
// catalogue again with the outline named, and a cross-reference section for them. False when the file is not
// laid out as QPdfWriter lays it out, or cannot be written.
bool appendOutline(const QString &path, const std::vector<OutlineEntry> &outline)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray pdf = file.readAll();
    // Values are read after the last trailer, so a file that already carries updates is read at
    // its newest section.
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (trailer < 0)
        return false;
    const long long size = numberAfter(pdf, "/Size", trailer);
    const long long root = numberAfter(pdf, "/Root", trailer);
    const long long info = numberAfter(pdf, "/Info", trailer);
    const long long previous = numberAfter(pdf, "startxref", trailer);
    // Objects are found by an "N 0 obj" header at the start of a line, so generation 0 is assumed
    // throughout.
    const qsizetype catalogue = pdf.indexOf("\n" + QByteArray::number(root) + " 0 obj");
    const long long pages = catalogue < 0 ? -1 : numberAfter(pdf, "/Pages", catalogue);
    const qsizetype pagesObject = pdf.indexOf("\n" + QByteArray::number(pages) + " 0 obj");
    const qsizetype kids = pagesObject < 0 ? -1 : pdf.indexOf("/Kids", pagesObject);
    const qsizetype kidsEnd = kids < 0 ? -1 : pdf.indexOf(']', kids);
    if (size < 0 || root < 0 || previous < 0 || pages < 0 || kidsEnd < 0)
        return false;
    // The page objects in page order.
    QList<QByteArray> pageRefs;
    // Example: "/Kids [3 0 R 7 0 R]" gives the words 3 0 R 7 0 R, taken three at a time as "3 0 R"
    // and "7 0 R"; the Kids must be the pages themselves, in order.
    const QList<QByteArray> words = pdf.mid(kids + 5, kidsEnd - kids - 5).replace('[', ' ').simplified().split(' ');
    for (qsizetype i = 0; i + 2 < words.size(); i += 3)
        pageRefs.append(words[i] + " 0 R");
    if (pageRefs.isEmpty())
        return false;

    // With /Size 20 and three entries, the outline root is 20, the entries 21 to 23, and next ends
    // at 24, the new /Size.
    const long long outlineRoot = size;
    long long next = size + 1;
    std::vector<OutlineObject> objects;
    const auto [first, last] = numberOutline(outline, outlineRoot, next, objects);

    // The leading newline starts the first new object on a line of its own after the old
    // end-of-file marker.
    QByteArray update = "\n";
    std::vector<std::pair<long long, qsizetype>> offsets;
    auto addObject = [&](long long number, const QByteArray &body) {
        // Taken before appending, this is the byte position of the object's header in the file
        // once update follows pdf.
        offsets.emplace_back(number, pdf.size() + update.size());
        update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    auto ref = [](long long number) { return QByteArray::number(number) + " 0 R"; };
    // The catalogue is written again under its old number; the newest copy, which names the
    // outline, is the one that counts.
    addObject(root, "<<\n/Type /Catalog\n/Pages " + ref(pages) + "\n/Outlines " + ref(outlineRoot) + "\n>>");
    // Every chapter starts closed, so the open count is just the number of top-level entries.
    addObject(outlineRoot, "<<\n/Type /Outlines\n/First " + ref(first) + "\n/Last " + ref(last) + "\n/Count " +
                               QByteArray::number(qsizetype(outline.size())) + "\n>>");
    for (const OutlineObject &object : objects) {
        // A page outside the file is pinned to the nearest end: with 10 pages, page 12 goes to
        // index 9 and -1 to index 0.
        const int page = std::clamp(object.entry->page, 0, int(pageRefs.size()) - 1);
        QByteArray body = "<<\n/Title " + pdfText(object.entry->title) + "\n/Parent " + ref(object.parent) +
                          "\n/Dest [" + pageRefs[page] + " /XYZ null null null]";
        if (object.prev)
            body += "\n/Prev " + ref(object.prev);
        if (object.next)
            body += "\n/Next " + ref(object.next);
        // A chapter's sections are closed until the reader opens the chapter.
        if (object.first)
            body += "\n/First " + ref(object.first) + "\n/Last " + ref(object.last) + "\n/Count -" +
                    QByteArray::number(qsizetype(object.entry->children.size()));
        addObject(object.number, body + "\n>>");
    }
    // Sorting by object number lets runs of consecutive numbers share one subsection.
    std::sort(offsets.begin(), offsets.end());
    const qsizetype xref = pdf.size() + update.size();
    update += "xref\n";
    // Example: objects 1 and 20 to 23 give the subsections "1 1" and "20 4"; each entry is 20
    // bytes: a ten-digit offset, generation 00000, n, a space and a newline.
    for (size_t i = 0; i < offsets.size();) {
        size_t end = i + 1;
        while (end < offsets.size() && offsets[end].first == offsets[end - 1].first + 1)
            ++end;
        update += QByteArray::number(offsets[i].first) + ' ' + QByteArray::number(qsizetype(end - i)) + '\n';
        for (; i < end; ++i)
            update += QByteArray::number(offsets[i].second).rightJustified(10, '0') + " 00000 n \n";
    }
    // /Prev links the old cross-reference section, so readers still find every earlier object.
    update += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " + ref(root) + "\n";
    if (info >= 0)
        update += "/Info " + ref(info) + "\n";
    update += "/Prev " + QByteArray::number(previous) + "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    // The update goes after the old end of the file; a short write or a failed flush returns
    // false.
    return file.seek(pdf.size()) && file.write(update) == update.size() && file.flush();
}

// Raised whenever the way a page is printed changes (fonts, positions, the outline's form), so that files printed
// the old way are no longer taken from a shared folder.
constexpr int kPrintingEdition = 1;

// Title and page, then the children, then a closing separator, so nesting counts: A holding B and
// A followed by B hash differently.
void addOutline(QCryptographicHash &hash, const std::vector<OutlineEntry> &entries)
{
    for (const OutlineEntry &entry : entries) {
        hash.addData(QByteArray::fromStdString(entry.title + '\x1f' + std::to_string(entry.page) + '\x1e'));
        addOutline(hash, entry.children);
        hash.addData("\x1d");
    }
}

// Names what a book's file shows: its title, every page's heading, lines and label, and its outline, printed as
// this edition prints them. Two files with the same fingerprint are the same book.
QString fingerprint(const Book &book, const BookText &text)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The edition comes first, so raising kPrintingEdition changes every fingerprint and old
    // shared files stop matching.
    hash.addData(QByteArray::number(kPrintingEdition) + '\x1e' + QByteArray::fromStdString(book.judul) + '\x1e');
    for (size_t i = 0; i < text.pages.size(); ++i) {
        const Page &page = text.pages[i];
        // Separators keep different splits of the same bytes apart; a page without a label is
        // hashed with an empty one.
        hash.addData(QByteArray::number(int(page.kind)) + ' ' + QByteArray::number(page.largeLines) + '\x1f' +
                     QByteArray::fromStdString(page.heading) + '\x1f' +
                     QByteArray::fromStdString(i < text.labels.size() ? text.labels[i] : std::string()) + '\x1f');
        for (const std::string &line : page.lines)
            hash.addData(QByteArray::fromStdString(line) + '\x1f');
        hash.addData("\x1e");
    }
    addOutline(hash, text.outline);
    // Only the first 16 hex digits, 8 bytes of the SHA-256, go into the shared name.
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace

BookFiles::BookFiles(const Catalogue &catalogue, const QString &dataDir, const QString &sharedDir)
    : m_catalogue(catalogue), m_dir(dataDir + QStringLiteral("/books-v2")), m_sharedDir(sharedDir)
{
    QDir().mkpath(m_dir);
    // One Slot per catalogue book in the same order, each behind its own pointer so its address
    // stays put.
    for (size_t i = 0; i < catalogue.books().size(); ++i)
        m_slots.push_back(std::make_unique<Slot>());
}

BookFiles::~BookFiles()
{
    // The background thread uses this object, so it is stopped and joined before the members go.
    stop();
}

BookFiles::Slot &BookFiles::slot(const Book &book)
{
    // The index comes from the book's address in the catalogue's list, so book must be an element
    // of that list, not a copy.
    return *m_slots[size_t(&book - m_catalogue.books().data())];
}

const BookText &BookFiles::text(const Book &book)
{
    Slot &s = slot(book);
    // Each book is composed at most once, even when file() and the background thread ask together;
    // every caller gets the same text.
    std::call_once(s.composed, [&] { s.text = std::make_unique<BookText>(composeBook(book)); });
    return *s.text;
}

QString BookFiles::cachePath(const Book &book) const
{
    return m_dir + QLatin1Char('/') + QString::fromStdString(book.namaPcFile);
}

QString BookFiles::file(const Book &book)
{
    Slot &s = slot(book);
    // The slot's lock keeps this call and the background thread from producing one book at once;
    // whoever comes second finds the file.
    std::lock_guard lock(s.writing);
    const QString path = cachePath(book);
    // A non-empty file counts as finished, because a file only reaches path by a rename once it is
    // complete.
    if (QFileInfo(path).size() > 0)
        return path;
    // The member's own request is never cancelled, even after stop() has set m_stop.
    static const std::atomic<bool> kNever{false};
    QElapsedTimer timer;
    timer.start();
    bool copied = false;
    if (!produce(book, path, kNever, &copied))
        return {};
    std::fprintf(stderr, "book %s: %d pages %s in %.1f s\n", book.namaPcFile.c_str(), book.pages,
                 copied ? "copied from the shared books" : "written", double(timer.elapsed()) / 1000.0);
    return path;
}

QString BookFiles::sharedPath(const Book &book)
{
    QString name = QString::fromStdString(book.namaPcFile);
    // Example: "x.pdf" becomes "<sharedDir>/x-<16 hex digits>.pdf".
    if (name.endsWith(QLatin1String(".pdf")))
        name.chop(4);
    // The fingerprint needs the composed text, so this composes the book if it was not yet.
    return m_sharedDir + QLatin1Char('/') + name + QLatin1Char('-') + fingerprint(book, text(book)) +
           QStringLiteral(".pdf");
}

bool BookFiles::produce(const Book &book, const QString &path, const std::atomic<bool> &cancel, bool *copied)
{
    // An empty sharedDir turns sharing off, and the book is always written.
    if (!m_sharedDir.isEmpty()) {
        // Copied under a name of its own and then renamed, so that nobody reads a half-copied book.
        const QString shared = sharedPath(book);
        const QString partial = path + QStringLiteral(".part");
        // A leftover partial goes first, since QFile::copy does not overwrite a file.
        QFile::remove(partial);
        if (QFileInfo(shared).size() > 0 && QFile::copy(shared, partial)) {
            // QFile::rename does not replace an existing file, so the old one is removed first.
            QFile::remove(path);
            if (QFile::rename(partial, path)) {
                if (copied)
                    *copied = true;
                return true;
            }
        }
        // A failed copy or rename falls through to writing the book here; cancel applies only to
        // that writing.
        QFile::remove(partial);
    }
    if (!writePdf(book, text(book), path, cancel))
        return false;
    // Failure to share is ignored; the local file stands.
    share(book, path);
    return true;
}

void BookFiles::share(const Book &book, const QString &path)
{
    if (m_sharedDir.isEmpty() || !QDir().mkpath(m_sharedDir))
        return;
    const QString shared = sharedPath(book);
    if (QFileInfo::exists(shared))
        return;
    // Several services may share the same book at once: each copies under a name of its own, and the first
    // rename wins (a rename never replaces a file that is there).
    const QString partial =
        shared + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
    if (!QFile::copy(path, partial) || !QFile::rename(partial, shared))
        QFile::remove(partial);
}

void BookFiles::startBackground()
{
    // A second call while the thread is joinable does nothing.
    if (m_background.joinable())
        return;
    m_background = std::thread([this] {
        std::vector<const Book *> order;
        for (const Book &b : m_catalogue.books())
            order.push_back(&b);
        // Smallest books first, so the most books are ready soonest; the sort is stable, so equal
        // sizes keep catalogue order.
        std::stable_sort(order.begin(), order.end(), [](const Book *a, const Book *b) { return a->pages < b->pages; });
        QElapsedTimer timer;
        timer.start();
        int written = 0;
        for (const Book *book : order) {
            // m_stop is checked between books and also passed to produce, which stops a book
            // mid-writing.
            if (m_stop)
                return;
            Slot &s = slot(*book);
            std::lock_guard lock(s.writing);
            const QString path = cachePath(*book);
            if (QFileInfo(path).size() > 0)
                continue;
            if (produce(*book, path, m_stop))
                ++written;
        }
        if (written > 0) {
            // The total covers every cached book, not only those written in this run.
            qint64 bytes = 0;
            for (const Book &b : m_catalogue.books())
                bytes += QFileInfo(cachePath(b)).size();
            std::fprintf(stderr, "books: %d files written in %.1f s; the cache holds %.1f MB\n", written,
                         double(timer.elapsed()) / 1000.0, double(bytes) / (1024.0 * 1024.0));
        }
    });
}

void BookFiles::stop()
{
    m_stop = true;
    if (m_background.joinable())
        m_background.join();
}

bool BookFiles::writePdf(const Book &book, const BookText &text, const QString &path, const std::atomic<bool> &cancel)
{
    const QString partial = path + QStringLiteral(".part");
    bool complete = true;
    {
        // The block ends the writer's life, so the PDF is finished and closed before appendOutline
        // reopens it.
        QPdfWriter writer(partial);
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // A5 at 72 dpi with no margins is about 420 by 595 points, the units drawPage works in.
        writer.setResolution(72);
        writer.setTitle(QString::fromStdString(book.judul));
        writer.setCreator(QStringLiteral("e-Lumira Telmarin demo library"));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double w = writer.width();
        const double h = writer.height();
        for (size_t i = 0; i < text.pages.size(); ++i) {
            if (cancel) {
                complete = false;
                break;
            }
            if (i > 0)
                writer.newPage();
            // text.labels must hold one label per page.
            drawPage(painter, book, text.pages[i], QString::fromStdString(text.labels[i]), w, h);
        }
        painter.end();
    }
    // A book without an outline keeps the file as QPdfWriter wrote it.
    if (complete && !text.outline.empty())
        complete = appendOutline(partial, text.outline);
    if (!complete) {
        QFile::remove(partial);
        return false;
    }
    // The old file is removed first because rename never replaces one; the book appears at path
    // only when whole.
    QFile::remove(path);
    return QFile::rename(partial, path);
}

} // namespace demo
