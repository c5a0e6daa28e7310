// The geometry of a page view with no widget in it: the mapping between view pixels and page coordinates,
// the text layer of the pages (line boxes, the selection between two points, the marks of a word), and where a
// point off the letters falls in the page's reading order.
#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <utility>

class QPdfDocument;

namespace elumira::geometry {

// Where a page is drawn: its rectangle in view pixels and its size in page points.
struct PageFrame
{
    QRect rect;
    QSizeF page;

    bool isValid() const { return !rect.isEmpty() && !page.isEmpty(); }
    // View pixels to page coordinates (PDF user space, y growing upwards) and back, point by point.
    QPointF toPage(QPoint device) const;
    QPoint toDevice(QPointF point) const;
};

// Groups text boxes into one box per line: boxes whose heights overlap by at least half of the smaller one
// belong to the same line. Boxes are in Qt PDF's page points, y growing downwards.
QList<QRectF> mergeIntoLines(const QList<QPolygonF> &bounds);

// The character ranges [first, second) of a page text's lines, without the line-break characters between them;
// empty lines are left out.
QList<std::pair<int, int>> lineRanges(const QString &text);

// One line of a page's text: its characters [start, end) and the box they cover, in Qt PDF's page points
// (y growing downwards), in reading order.
struct TextLine
{
    int start = 0;
    int end = 0;
    QRectF box;
};

// Where a point of the page (Qt PDF's page points) falls among the lines of its text.
struct TextPlace
{
    // The caret position the point stands for, a character index a selection runs from or up to; -1 when
    // the point lies on a line's letters (then line says which) or the page has no text.
    int caret = -1;
    int line = -1;
};

// A point above every line stands before the page's first letter, one below every line after its last; one
// left or right of a line, before its first letter or after its last; one between two lines, after the end of
// the line above it.
TextPlace placeOf(const QList<TextLine> &lines, QPointF point);

// Whether a character belongs to a word: a whole-word search or mark stops at any other.
bool isWordCharacter(QChar c);

// The text layer of a document's pages as the reader uses it, read through the document and kept where reading
// is costly. Points and rectangles are in page coordinates (PDF user space, y growing upwards); character
// indexes are those of the page's text. The document must be loaded; pages are not checked against it.
class PageText
{
public:
    explicit PageText(QPdfDocument &document) : m_document(document) {}

    // Forgets what was read: the document has been closed or replaced.
    void clear();
    // A page's size in points, read once and kept: the view asks for it at every layout and paint, and each
    // call to the engine waits for its lock.
    QSizeF size(int page) const;
    // A page's text, read once and kept: what searches, marks and copies read most.
    QString text(int page) const;
    // The boxes covering a character range, one per line of text, each with its top above its bottom.
    QList<QRectF> rects(int page, int start, int count) const;
    // The text inside a rectangle given by two corners.
    QString textIn(int page, QPointF corner, QPointF oppositeCorner) const;
    // The characters [first, second) the engine takes for a range of the page's text.
    std::pair<int, int> range(int page, int start, int count) const;
    // The characters [first, second) a drag from one point to another selects: from letter to letter, what the
    // engine selects between them; an end off the letters runs up to the nearest letter in reading order.
    std::pair<int, int> selection(int page, QPointF from, QPointF to) const;
    // The boxes of every occurrence of a word on a page, in reading order.
    QList<QRectF> marks(int page, const QString &word, bool matchCase, bool wholeWord) const;

private:
    // The page's lines and their boxes, in Qt PDF's points (y growing downwards), kept for the page last asked.
    const QList<TextLine> &lines(int page) const;
    // The caret a place on a page stands for; for a place on a line's letters, found through the engine.
    int caretOf(int page, const TextPlace &place, QPointF point) const;
    // Qt PDF's points, y growing downwards, of a point in page coordinates.
    QPointF engineSpace(int page, QPointF point) const;

    QPdfDocument &m_document;
    mutable QHash<int, QString> m_texts;
    mutable QHash<int, QSizeF> m_sizes;
    mutable QList<TextLine> m_lines;
    mutable int m_linesPage = -1;
};

} // namespace elumira::geometry
