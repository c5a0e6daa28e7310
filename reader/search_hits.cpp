#include "reader/search_hits.h"

#include "reader/page_geometry.h"
#include "reader/pdf_control.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace elumira {

namespace {

// Runs of white space, line breaks included, become one space so that a hit's row stays on one line.
QString oneLine(QStringView text)
{
    QString line;
    line.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!space)
                line += QLatin1Char(' ');
            space = true;
        } else {
            line += c;
            space = false;
        }
    }
    return line;
}

// Where each position of the upper-cased text comes from in the text, for a page whose upper-casing changed its
// length (a sharp s becomes SS, a ligature two capitals); one more entry for the end.
std::vector<qsizetype> upperToText(const QString &text)
{
    const QLocale locale;
    std::vector<qsizetype> map;
    map.reserve(size_t(text.size()) + 16);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype length = locale.toUpper(text.mid(i, n)).size();
        for (qsizetype k = 0; k < length; ++k)
            map.push_back(i);
        i += n;
    }
    map.push_back(text.size());
    return map;
}

const QString kEllipsis = QStringLiteral("\u2026");

} // namespace

QList<SearchHit> pageHits(int page, const QString &text, const QString &upper, const QString &upperWord,
                          bool wholeWords)
{
    QList<SearchHit> hits;
    if (upperWord.isEmpty())
        return hits;
    // Upper-casing never shortens a text, so the same length means every character stayed one character.
    const bool sameLength = upper.size() == text.size();
    std::vector<qsizetype> map;
    const auto inText = [&](qsizetype at) {
        if (sameLength)
            return at;
        if (map.empty())
            map = upperToText(text);
        return map[std::min(size_t(at), map.size() - 1)];
    };
    for (qsizetype at = upper.indexOf(upperWord); at >= 0; at = upper.indexOf(upperWord, at + upperWord.size())) {
        const qsizetype start = inText(at);
        const qsizetype end = std::max(start + 1, inText(at + upperWord.size()));
        if (wholeWords && ((start > 0 && geometry::isWordCharacter(text[start - 1])) ||
                           (end < text.size() && geometry::isWordCharacter(text[end]))))
            continue;
        const qsizetype side = std::max<qsizetype>(10, (kHitContextLength - (end - start)) / 2);
        // The text around starts and ends at whole words when it is cut.
        qsizetype from = std::max<qsizetype>(0, start - side);
        if (from > 0) {
            qsizetype cut = from;
            while (cut < start && !text[cut - 1].isSpace())
                ++cut;
            if (cut < start)
                from = cut;
        }
        qsizetype to = std::min(text.size(), end + side);
        if (to < text.size()) {
            qsizetype cut = to;
            while (cut > end && !text[cut].isSpace())
                --cut;
            if (cut > end)
                to = cut;
        }
        SearchHit hit;
        hit.page = page;
        hit.before = oneLine(QStringView(text).mid(from, start - from));
        if (from > 0)
            hit.before = kEllipsis + hit.before.trimmed() + (hit.before.endsWith(QLatin1Char(' ')) ? QStringLiteral(" ") : QString());
        else if (hit.before.startsWith(QLatin1Char(' ')))
            hit.before.remove(0, 1);
        hit.word = oneLine(QStringView(text).mid(start, end - start));
        hit.after = oneLine(QStringView(text).mid(end, to - end));
        if (to < text.size())
            hit.after = (hit.after.startsWith(QLatin1Char(' ')) ? QStringLiteral(" ") : QString()) + hit.after.trimmed() + kEllipsis;
        else if (hit.after.endsWith(QLatin1Char(' ')))
            hit.after.chop(1);
        hits.append(std::move(hit));
    }
    return hits;
}

void SearchRun::addHits(QList<SearchHit> hits)
{
    if (hits.isEmpty())
        return;
    const std::lock_guard lock(m_mutex);
    if (m_hits.isEmpty())
        m_hits = std::move(hits);
    else
        m_hits.append(std::move(hits));
}

void SearchRun::answer(Answer answer)
{
    const std::lock_guard lock(m_mutex);
    if (m_answered)
        return;
    m_answered = true;
    m_answer = std::move(answer);
}

QList<SearchHit> SearchRun::takeHits()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_hits, {});
}

std::optional<SearchRun::Answer> SearchRun::takeAnswer()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_answer, std::nullopt);
}

SearchHitModel::SearchHitModel(QObject *parent) : QAbstractListModel(parent) {}

int SearchHitModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant SearchHitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const SearchHit &hit = m_hits.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_labels.at(index.row()) + QStringLiteral(": ") + hit.before + hit.word + hit.after;
    case Qt::ToolTipRole:
        // The book's words as they read: a tip would take text that looks like mark-up for mark-up.
        return Qt::convertFromPlainText(hit.before + hit.word + hit.after, Qt::WhiteSpaceNormal);
    case PageRole:
        return hit.page;
    case LabelRole:
        return m_labels.at(index.row());
    case BeforeRole:
        return hit.before;
    case WordRole:
        return hit.word;
    case AfterRole:
        return hit.after;
    default:
        return {};
    }
}

void SearchHitModel::start(TPdfControl *view, const QString &keyword, bool wholeWords,
                           std::function<QString(int)> label)
{
    clear();
    m_view = view;
    m_keyword = keyword;
    m_wholeWords = wholeWords;
    m_label = std::move(label);
}

void SearchHitModel::clear()
{
    beginResetModel();
    m_hits.clear();
    m_labels.clear();
    endResetModel();
    m_view = nullptr;
    m_keyword.clear();
    m_label = nullptr;
    m_complete = false;
    emit countChanged();
}

void SearchHitModel::addHits(const QList<SearchHit> &hits)
{
    if (hits.isEmpty())
        return;
    // Each page's hits come together and in order: they go in as one run, after the pages before theirs.
    for (qsizetype i = 0; i < hits.size();) {
        qsizetype j = i + 1;
        while (j < hits.size() && hits[j].page == hits[i].page)
            ++j;
        const int page = hits[i].page;
        const auto place = std::upper_bound(m_hits.cbegin(), m_hits.cend(), page,
                                            [](int p, const SearchHit &hit) { return p < hit.page; });
        const int row = int(place - m_hits.cbegin());
        const QString label = m_label ? m_label(page) : QString::number(page + 1);
        beginInsertRows({}, row, row + int(j - i) - 1);
        if (row == m_hits.size()) {
            m_hits.append(QList<SearchHit>(hits.cbegin() + i, hits.cbegin() + j));
        } else {
            for (qsizetype k = i; k < j; ++k)
                m_hits.insert(row + (k - i), hits[k]);
        }
        m_labels.insert(row, j - i, QStringLiteral("Hlm. ") + label);
        endInsertRows();
        i = j;
    }
    emit countChanged();
}

void SearchHitModel::setComplete(bool complete)
{
    m_complete = complete;
}

QString SearchHitModel::countText() const
{
    return QStringLiteral("Ditemukan %1 hasil").arg(m_hits.size());
}

void SearchHitDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics plainMetrics(option.font);
    const QFontMetrics boldMetrics(bold);
    QRect area = option.rect.adjusted(6, 0, -6, 0);

    painter->save();
    painter->setClipRect(option.rect);
    // The page label in a column of its own, dimmer than the text.
    const QString label = index.data(SearchHitModel::LabelRole).toString();
    QColor dim = option.palette.color(QPalette::Active, textRole);
    dim.setAlphaF(selected ? 0.85f : 0.6f);
    painter->setPen(dim);
    painter->setFont(option.font);
    const int labelWidth = std::max(plainMetrics.horizontalAdvance(QStringLiteral("Hlm. 0000")), plainMetrics.horizontalAdvance(label));
    painter->drawText(QRect(area.left(), area.top(), labelWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    area.setLeft(area.left() + labelWidth + 8);

    // The word always shows: the text before it gives way first, from its start, then the text after it.
    const QString word = index.data(SearchHitModel::WordRole).toString();
    const QString after = index.data(SearchHitModel::AfterRole).toString();
    const int wordWidth = boldMetrics.horizontalAdvance(word);
    const int afterRoom = std::min(plainMetrics.horizontalAdvance(after), area.width() / 3);
    const QString before = plainMetrics.elidedText(index.data(SearchHitModel::BeforeRole).toString(), Qt::ElideLeft,
                                                   std::max(0, area.width() - wordWidth - afterRoom));
    painter->setPen(option.palette.color(QPalette::Active, textRole));
    int x = area.left();
    const auto draw = [&](const QString &text, const QFontMetrics &metrics, const QFont &font) {
        painter->setFont(font);
        const int width = metrics.horizontalAdvance(text);
        painter->drawText(QRect(x, area.top(), std::max(0, area.right() - x + 1), area.height()),
                          Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        x += width;
    };
    draw(before, plainMetrics, option.font);
    draw(word, boldMetrics, bold);
    draw(plainMetrics.elidedText(after, Qt::ElideRight, std::max(0, area.right() - x)), plainMetrics, option.font);
    painter->restore();
}

QSize SearchHitDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(200, QFontMetrics(option.font).height() + 8);
}

} // namespace elumira
