// The member's loans at a glance: each open book with its page and the time left before it goes back by itself
// for want of activity, counting down as the book's idle timer does.
#pragma once

#include <QFrame>

class QLabel;
class QListWidget;
class QToolButton;

namespace elumira {

class TReaderPanel;

class TLoanPanel : public QFrame
{
    Q_OBJECT
public:
    // Where the panel shows: a small window under the header button that closes when the member clicks
    // elsewhere, or a column docked beside the window's pages.
    enum class Place { Popup, Docked };

    explicit TLoanPanel(TReaderPanel &reader, QWidget *parent = nullptr);

    // The lines as they read now, from the reader's records.
    void refresh();

    QLabel *countLabel() const { return m_count; }
    QListWidget *list() const { return m_list; }
    QToolButton *placeButton() const { return m_place; }

    // "n dari 3 buku sedang dipinjam"; and a book's time left, as minutes and seconds.
    static QString countText(int open);
    static QString timeLeftText(int secondsLeft);

signals:
    // The member chose a book (it is in front now), or asked for the other place.
    void bookChosen();
    void placeToggled();

private:
    TReaderPanel &m_reader;
    QLabel *m_count = nullptr;
    QListWidget *m_list = nullptr;
    QToolButton *m_place = nullptr;
};

} // namespace elumira
