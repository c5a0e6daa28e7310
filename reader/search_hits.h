// Every place a word occurs in a book, with the words around it, as the search's hit list shows them; and the
// state one search shares between the window and its worker.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace elumira {

class TPdfControl;

// One occurrence of the word: its zero-based page and the text around it, split where the word begins and ends.
struct SearchHit
{
    int page = -1;
    QString before;
    QString word;
    QString after;
};

// How many characters of a hit's row the word and the text around it take, about.
constexpr int kHitContextLength = 60;

// Every occurrence of upperWord in a page, left to right and not overlapping: text is the page as the book has
// it, upper the same upper-cased with the locale's rules (as the search matches), upperWord likewise. With
// wholeWords, only those that are not part of a longer word, as the page's marks take them.
QList<SearchHit> pageHits(int page, const QString &text, const QString &upper, const QString &upperWord,
                          bool wholeWords = true);

// One search under way: its progress and stop, read by the window while the worker writes them, and what the
// worker has found and not yet handed over.
struct SearchRun
{
    std::atomic<bool> cancelled{false};
    std::atomic<int> searched{0};
    std::atomic<int> total{0};

    // The answer to the member's next or previous: kind 1 found on page, 3 not found, 13 failed.
    struct Answer
    {
        int kind = 0;
        int page = -1;
        QString text;
    };

    // Adds hits found (any order of pages); sets the answer once.
    void addHits(QList<SearchHit> hits);
    void answer(Answer answer);
    // Takes what has been found since the last call, and the answer if it has come since.
    QList<SearchHit> takeHits();
    std::optional<Answer> takeAnswer();

private:
    std::mutex m_mutex;
    QList<SearchHit> m_hits;
    std::optional<Answer> m_answer;
    bool m_answered = false;
};

// The hits of the last search, in page order, for the book it searched.
class SearchHitModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { PageRole = Qt::UserRole + 1, LabelRole, BeforeRole, WordRole, AfterRole };

    explicit SearchHitModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Empties the list for a new search of keyword in view's book, of whole words or inside words too; label
    // names a zero-based page.
    void start(TPdfControl *view, const QString &keyword, bool wholeWords, std::function<QString(int)> label);
    void clear();
    // Puts hits into the list at their places in page order.
    void addHits(const QList<SearchHit> &hits);
    // Every page has been searched.
    void setComplete(bool complete);

    bool complete() const { return m_complete; }
    TPdfControl *view() const { return m_view; }
    const QString &keyword() const { return m_keyword; }
    bool wholeWords() const { return m_wholeWords; }
    const SearchHit &hit(int row) const { return m_hits.at(row); }
    // The count line above the list: "Ditemukan n hasil".
    QString countText() const;

signals:
    void countChanged();

private:
    QList<SearchHit> m_hits;
    QList<QString> m_labels;
    QPointer<TPdfControl> m_view;
    QString m_keyword;
    bool m_wholeWords = true;
    std::function<QString(int)> m_label;
    bool m_complete = false;
};

// A hit's row: its page label, then the text around it on one line with the word in bold.
class SearchHitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace elumira
