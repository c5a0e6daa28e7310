// Reads an open book's page texts in the background, page by page, each call to the PDF engine short so the
// view's rendering is never kept waiting long.
#include "reader/book_text_index.h"

#include "common/background_task.h"
#include "reader/engine_turn.h"

#include <QBuffer>
#include <QLocale>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QThread>

namespace elumira {

std::shared_ptr<BookTextIndex> BookTextIndex::start(const QByteArray &book)
{
    auto index = std::make_shared<BookTextIndex>();
    // The worker holds the index; a cancelled reading ends at its next page.
    (void)runOnPool([index, book = bytesOfItsOwn(book)] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        index->run(book);
    });
    return index;
}

std::shared_ptr<BookTextIndex> BookTextIndex::build(const QByteArray &book)
{
    auto index = std::make_shared<BookTextIndex>();
    index->run(book);
    return index;
}

void BookTextIndex::run(const QByteArray &book)
{
    {
        const std::lock_guard lock(m_mutex);
        m_started = true;
    }
    QByteArray bytes = book;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() == QPdfDocument::Status::Ready) {
        const int count = document.pageCount();
        m_pageCount = count;
        {
            const std::lock_guard lock(m_mutex);
            m_pages.reserve(count);
        }
        const QLocale locale;
        for (int page = 0; page < count && !m_cancelled; ++page) {
            giveWayToViews(&m_cancelled);
            QString text = document.getAllText(page).text();
            QString upper = locale.toUpper(text);
            const std::lock_guard lock(m_mutex);
            m_pages.append({std::move(text), std::move(upper)});
            m_read = page + 1;
            m_progress.notify_all();
        }
    }
    document.close();
    const std::lock_guard lock(m_mutex);
    m_finished = true;
    m_progress.notify_all();
}

void BookTextIndex::cancel()
{
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_progress.notify_all();
}

std::optional<QString> BookTextIndex::waitForText(int page) const
{
    std::optional<PageText> texts = waitForPage(page);
    if (!texts)
        return std::nullopt;
    return std::move(texts->upper);
}

std::optional<BookTextIndex::PageText> BookTextIndex::waitForPage(int page) const
{
    if (page < 0)
        return std::nullopt;
    std::unique_lock lock(m_mutex);
    m_progress.wait(lock, [&] { return !m_started || m_read.load() > page || m_finished || m_cancelled; });
    if (page >= m_read.load())
        return std::nullopt;
    return m_pages.at(page);
}

std::optional<QString> BookTextIndex::upperText(int page) const
{
    if (page < 0 || page >= m_read.load())
        return std::nullopt;
    const std::lock_guard lock(m_mutex);
    return m_pages.at(page).upper;
}

} // namespace elumira
