// Page geometry: view and page coordinates, text lines, the reading-order place of a point, and the text layer.
#include "reader/page_geometry.h"

#include <QPdfDocument>
#include <QPdfSelection>

#include <algorithm>
#include <cmath>
#include <limits>

namespace elumira::geometry {

QPointF PageFrame::toPage(QPoint device) const
{
    if (!isValid())
        return {};
    const double sx = rect.width() / page.width();
    const double sy = rect.height() / page.height();
    return QPointF((device.x() - rect.x()) / sx, page.height() - (device.y() - rect.y()) / sy);
}

QPoint PageFrame::toDevice(QPointF point) const
{
    if (!isValid())
        return {};
    const double sx = rect.width() / page.width();
    const double sy = rect.height() / page.height();
    return QPoint(int(std::lround(rect.x() + point.x() * sx)), int(std::lround(rect.y() + (page.height() - point.y()) * sy)));
}

namespace {

// Two boxes stand on one line when their heights overlap by at least half of the smaller one.
bool shareALine(const QRectF &a, const QRectF &b)
{
    const double overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return overlap >= 0.5 * std::min(a.height(), b.height());
}

} // namespace

QList<QRectF> mergeIntoLines(const QList<QPolygonF> &bounds)
{
    QList<QRectF> lines;
    for (const QPolygonF &polygon : bounds) {
        const QRectF box = polygon.boundingRect();
        if (box.isEmpty())
            continue;
        bool merged = false;
        for (QRectF &line : lines) {
            if (shareALine(line, box)) {
                line = line.united(box);
                merged = true;
                break;
            }
        }
        if (!merged)
            lines.append(box);
    }
    return lines;
}

QList<std::pair<int, int>> lineRanges(const QString &text)
{
    QList<std::pair<int, int>> ranges;
    int start = 0;
    const int size = int(text.size());
    for (int at = 0; at <= size; ++at) {
        const bool lineBreak = at == size || text[at] == QLatin1Char('\n') || text[at] == QLatin1Char('\r');
        if (!lineBreak)
            continue;
        if (at > start)
            ranges.append({start, at});
        start = at + 1;
    }
    return ranges;
}

TextPlace placeOf(const QList<TextLine> &lines, QPointF point)
{
    if (lines.isEmpty())
        return {};
    // The line at the point's height; of several side by side (columns), the one nearest across.
    int beside = -1;
    double nearest = std::numeric_limits<double>::max();
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF &box = lines[i].box;
        if (point.y() < box.top() || point.y() > box.bottom())
            continue;
        const double across = point.x() < box.left() ? box.left() - point.x()
                              : point.x() > box.right() ? point.x() - box.right()
                                                        : 0.0;
        if (across < nearest) {
            nearest = across;
            beside = i;
        }
    }
    if (beside >= 0) {
        const TextLine &line = lines[beside];
        if (point.x() < line.box.left())
            return {line.start, beside};
        if (point.x() > line.box.right())
            return {line.end, beside};
        return {-1, beside};
    }
    double top = std::numeric_limits<double>::max();
    double bottom = std::numeric_limits<double>::lowest();
    for (const TextLine &line : lines) {
        top = std::min(top, line.box.top());
        bottom = std::max(bottom, line.box.bottom());
    }
    if (point.y() < top)
        return {lines.first().start, 0};
    if (point.y() > bottom)
        return {lines.last().end, int(lines.size()) - 1};
    // Between lines: after the line above, the lowest of those above the point; of lines ending at the same
    // height (columns), the one that overlaps the point across, else the later in reading order.
    int above = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF &box = lines[i].box;
        if (box.bottom() >= point.y())
            continue;
        if (above < 0) {
            above = i;
            continue;
        }
        const QRectF &best = lines[above].box;
        const bool overlapsAcross = point.x() >= box.left() && point.x() <= box.right();
        const bool bestOverlapsAcross = point.x() >= best.left() && point.x() <= best.right();
        if (overlapsAcross != bestOverlapsAcross) {
            if (overlapsAcross)
                above = i;
        } else if (box.bottom() >= best.bottom()) {
            above = i;
        }
    }
    if (above < 0)
        return {lines.first().start, 0};
    return {lines[above].end, above};
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

void PageText::clear()
{
    m_texts.clear();
    m_sizes.clear();
    m_lines.clear();
    m_linesPage = -1;
}

QSizeF PageText::size(int page) const
{
    auto found = m_sizes.constFind(page);
    if (found == m_sizes.constEnd())
        found = m_sizes.insert(page, m_document.pagePointSize(page));
    return *found;
}

QString PageText::text(int page) const
{
    auto found = m_texts.constFind(page);
    if (found == m_texts.constEnd())
        found = m_texts.insert(page, m_document.getAllText(page).text());
    return *found;
}

QPointF PageText::engineSpace(int page, QPointF point) const
{
    return QPointF(point.x(), size(page).height() - point.y());
}

QList<QRectF> PageText::rects(int page, int start, int count) const
{
    if (start < 0 || count <= 0)
        return {};
    const double height = size(page).height();
    QList<QRectF> rects;
    for (const QRectF &line : mergeIntoLines(m_document.getSelectionAtIndex(page, start, count).bounds())) {
        // Corners as the page has them: top above bottom, y growing upwards.
        rects.append(QRectF(QPointF(line.left(), height - line.top()), QPointF(line.right(), height - line.bottom())));
    }
    return rects;
}

QString PageText::textIn(int page, QPointF corner, QPointF oppositeCorner) const
{
    return m_document.getSelection(page, engineSpace(page, corner), engineSpace(page, oppositeCorner)).text();
}

std::pair<int, int> PageText::range(int page, int start, int count) const
{
    if (start < 0 || count <= 0)
        return {0, 0};
    const QPdfSelection selection = m_document.getSelectionAtIndex(page, start, count);
    return {selection.startIndex(), std::max(selection.startIndex(), selection.endIndex())};
}

const QList<TextLine> &PageText::lines(int page) const
{
    if (m_linesPage == page)
        return m_lines;
    m_lines.clear();
    m_linesPage = page;
    // One reading of the whole page gives its text and the boxes of its runs in reading order; runs that share
    // a height make a line. When those lines match the text's lines one for one, they are the lines' boxes.
    const QPdfSelection all = m_document.getAllText(page);
    m_texts.insert(page, all.text());
    const QList<std::pair<int, int>> ranges = lineRanges(all.text());
    QList<QRectF> heights;
    for (const QPolygonF &bound : all.bounds()) {
        const QRectF box = bound.boundingRect();
        if (box.isEmpty())
            continue;
        if (!heights.isEmpty() && shareALine(heights.last(), box))
            heights.last() = heights.last().united(box);
        else
            heights.append(box);
    }
    if (heights.size() == ranges.size()) {
        for (qsizetype i = 0; i < ranges.size(); ++i)
            m_lines.append({ranges[i].first, ranges[i].second, heights[i]});
        return m_lines;
    }
    // Otherwise (columns side by side, raised or lowered runs) each line's box is read on its own.
    for (const auto &[start, end] : ranges) {
        QRectF box;
        for (const QPolygonF &bound : m_document.getSelectionAtIndex(page, start, end - start).bounds())
            box = box.isNull() ? bound.boundingRect() : box.united(bound.boundingRect());
        if (!box.isEmpty())
            m_lines.append({start, end, box});
    }
    return m_lines;
}

int PageText::caretOf(int page, const TextPlace &place, QPointF point) const
{
    if (place.caret >= 0 || place.line < 0)
        return place.caret;
    const TextLine &line = lines(page)[place.line];
    // The selection from the line's first letter to the point ends where a selection ending at the point
    // would: before the letter under it, or after it when the point is nearer that letter's right edge.
    const QPointF first(line.box.left() + 0.5, line.box.center().y());
    for (const QPointF &at : {point, QPointF(point.x(), line.box.center().y())}) {
        const QPdfSelection selection = m_document.getSelection(page, first, at);
        if (selection.startIndex() >= 0 && selection.endIndex() > selection.startIndex())
            return std::clamp(selection.endIndex(), line.start, line.end);
    }
    // On the line's first letter, or in a gap the engine finds no letter in.
    return point.x() < line.box.center().x() ? line.start : line.end;
}

std::pair<int, int> PageText::selection(int page, QPointF fromPoint, QPointF toPoint) const
{
    const QPointF from = engineSpace(page, fromPoint);
    const QPointF to = engineSpace(page, toPoint);
    const TextPlace fromPlace = placeOf(lines(page), from);
    const TextPlace toPlace = placeOf(lines(page), to);
    if (fromPlace.caret < 0 && toPlace.caret < 0) {
        // From letter to letter: the engine's own selection between the two.
        const QPdfSelection selection = m_document.getSelection(page, from, to);
        if (selection.startIndex() >= 0 && selection.endIndex() > selection.startIndex())
            return {selection.startIndex(), selection.endIndex()};
    }
    const int a = caretOf(page, fromPlace, from);
    const int b = caretOf(page, toPlace, to);
    if (a < 0 || b < 0)
        return {0, 0};
    return {std::min(a, b), std::max(a, b)};
}

QList<QRectF> PageText::marks(int page, const QString &word, bool matchCase, bool wholeWord) const
{
    QList<QRectF> marks;
    if (word.isEmpty())
        return marks;
    const QString content = text(page);
    const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype length = word.size();
    // Occurrences do not overlap, as the search's hit list takes them: the marks and the list agree.
    for (qsizetype at = content.indexOf(word, 0, sensitivity); at >= 0;
         at = content.indexOf(word, at + length, sensitivity)) {
        if (wholeWord) {
            const bool startsWord = at == 0 || !isWordCharacter(content[at - 1]);
            const bool endsWord = at + length >= content.size() || !isWordCharacter(content[at + length]);
            if (!startsWord || !endsWord)
                continue;
        }
        marks.append(rects(page, int(at), int(length)));
    }
    return marks;
}

} // namespace elumira::geometry
