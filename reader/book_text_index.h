// The upper-cased text of every page of an open book, read once in the background and kept while the book is
// open, so that a search scans memory instead of the document.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace elumira {

class BookTextIndex
{
public:
    // Starts reading the pages of the book, first to last, on a worker thread of its own document.
    static std::shared_ptr<BookTextIndex> start(const QByteArray &book);
    // The same, on the calling thread, to its end; for measurements.
    static std::shared_ptr<BookTextIndex> build(const QByteArray &book);

    // A page's text as the book has it, and upper-cased with the locale's rules for matching.
    struct PageText
    {
        QString text;
        QString upper;
    };

    // The page's text upper-cased with the locale's rules, once it has been read.
    std::optional<QString> upperText(int page) const;
    // The same, waiting for the reading under way to reach the page; nothing when the reading ends or is
    // cancelled before it, or has not started yet (a search never waits on a reading still queued).
    std::optional<QString> waitForText(int page) const;
    // Both texts of the page, waiting as waitForText does.
    std::optional<PageText> waitForPage(int page) const;
    int pagesRead() const { return m_read.load(); }
    // Whether the reading has begun (it may wait its turn on the thread pool first).
    bool started() const { return m_started.load(); }
    int pageCount() const { return m_pageCount.load(); }
    bool finished() const { return m_finished.load(); }
    // Stops the reading (the book has gone back); what was read stays readable.
    void cancel();

private:
    void run(const QByteArray &book);

    mutable std::mutex m_mutex;
    // Told of every page read, of the reading's end and of its cancellation.
    mutable std::condition_variable m_progress;
    std::atomic<bool> m_started{false};
    QList<PageText> m_pages;
    std::atomic<int> m_read{0};
    std::atomic<int> m_pageCount{0};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_cancelled{false};
};

} // namespace elumira
