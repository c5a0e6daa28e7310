// Reads an open book's page texts in the background, page by page, each call to the PDF engine short so the
// view's rendering is never kept waiting long.
#include "reader/book_text_index.h"

#include "common/background_task.h"
#include "reader/engine_turn.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <sys/mman.h>
#include <unistd.h>

namespace elumira {

namespace {

constexpr char kReaderProgram[] = "elumira-page-texts";
// A page's text is far shorter; a longer record is not from the reader program.
constexpr quint32 kLongestRecord = 16 * 1024 * 1024;

quint32 wordAt(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

} // namespace

// The page-text reader program and the records it sends, read without waiting between the pages of the reading
// in this process. Anything wrong with it (it cannot start, dies, or sends what is not a record of a page not yet
// read) ends it, and the reading here goes on to the last page by itself.
class BookTextIndex::ReaderProcess
{
public:
    ReaderProcess(const QString &program, const QByteArray &book, int pageCount) : m_pageCount(pageCount)
    {
        // The book goes to the reader through memory of its own, never through a file a copy could stay in.
        const int memory = ::memfd_create("elumira-book", MFD_CLOEXEC);
        if (memory < 0)
            return;
        bool written = true;
        for (qsizetype at = 0; written && at < book.size();) {
            const ssize_t put = ::write(memory, book.constData() + at, size_t(book.size() - at));
            if (put < 0 && errno == EINTR)
                continue;
            written = put > 0;
            at += put > 0 ? put : 0;
        }
        if (written) {
            m_process.setStandardInputFile(QStringLiteral("/proc/self/fd/%1").arg(memory));
            m_process.setStandardErrorFile(QProcess::nullDevice());
            m_process.start(program, {QString::number(pageCount - 1)});
            m_running = m_process.waitForStarted(5000);
        }
        ::close(memory);
    }

    ~ReaderProcess() { stop(); }

    ReaderProcess(const ReaderProcess &) = delete;
    ReaderProcess &operator=(const ReaderProcess &) = delete;

    // Hands every page the reader has sent since the last call to keep (which says whether the page was new),
    // without waiting for more. The reader is ended once a page it sends was read already: the two readings met.
    template<typename Keep> void collect(Keep keep)
    {
        while (m_running) {
            const bool more = m_process.waitForReadyRead(0);
            // What a reader that has ended left in the pipe is taken too.
            m_pending += m_process.readAllStandardOutput();
            if (!takeRecords(keep))
                return;
            if (!more) {
                if (m_process.state() == QProcess::NotRunning)
                    m_running = false;
                return;
            }
        }
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        m_running = false;
    }

private:
    // Hands over the whole records received; false once the reader has been ended.
    template<typename Keep> bool takeRecords(Keep &keep)
    {
        qsizetype at = 0;
        while (m_pending.size() - at >= 8) {
            const quint32 page = wordAt(m_pending, at);
            const quint32 length = wordAt(m_pending, at + 4);
            if (page >= quint32(m_pageCount) || length > kLongestRecord) {
                stop();
                return false;
            }
            if (m_pending.size() - at - 8 < qsizetype(length))
                break;
            QString text = QString::fromUtf8(m_pending.constData() + at + 8, qsizetype(length));
            at += 8 + qsizetype(length);
            if (!keep(int(page), std::move(text))) {
                stop();
                return false;
            }
        }
        m_pending.remove(0, at);
        return true;
    }

    const int m_pageCount;
    QProcess m_process;
    bool m_running = false;
    QByteArray m_pending;
};

QString BookTextIndex::pageTextReader()
{
    if (qEnvironmentVariableIsSet("ELUMIRA_PAGE_TEXT_READER"))
        return qEnvironmentVariable("ELUMIRA_PAGE_TEXT_READER");
    if (!QCoreApplication::instance())
        return {};
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kReaderProgram);
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

std::shared_ptr<BookTextIndex> BookTextIndex::start(const QByteArray &book, const QString &helper)
{
    auto index = std::make_shared<BookTextIndex>();
    // The worker holds the index; a cancelled reading ends at its next page.
    (void)runOnPool([index, book = bytesOfItsOwn(book), helper] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        index->run(book, helper);
    });
    return index;
}

std::shared_ptr<BookTextIndex> BookTextIndex::build(const QByteArray &book, const QString &helper)
{
    auto index = std::make_shared<BookTextIndex>();
    index->run(book, helper);
    return index;
}

bool BookTextIndex::has(int page) const
{
    const std::lock_guard lock(m_mutex);
    return m_pages.at(size_t(page)).has_value();
}

bool BookTextIndex::keep(int page, QString text)
{
    QString upper = QLocale().toUpper(text);
    const std::lock_guard lock(m_mutex);
    std::optional<PageText> &slot = m_pages.at(size_t(page));
    if (slot)
        return false;
    slot = PageText{std::move(text), std::move(upper)};
    ++m_read;
    m_progress.notify_all();
    return true;
}

void BookTextIndex::run(const QByteArray &book, const QString &helper)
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
        {
            const std::lock_guard lock(m_mutex);
            m_pages.resize(size_t(std::max(count, 0)));
        }
        m_pageCount = count;
        std::optional<ReaderProcess> reader;
        if (!helper.isEmpty() && count >= kPagesWorthAReader)
            reader.emplace(helper, book, count);
        const auto fromReader = [this](int page, QString text) {
            if (!keep(page, std::move(text)))
                return false;
            ++m_fromReader;
            return true;
        };
        // The reader program's pages are taken between the pages read here, and while the reading here gives way
        // to a view, since the reader program does not share this process's engine.
        const std::function<void()> collect = [&] {
            if (reader)
                reader->collect(fromReader);
        };
        for (int page = 0; page < count && !m_cancelled; ++page) {
            collect();
            if (has(page))
                continue;
            giveWayToViews(&m_cancelled, collect);
            if (!has(page))
                keep(page, document.getAllText(page).text());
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
    const auto read = [&] { return size_t(page) < m_pages.size() && m_pages[size_t(page)].has_value(); };
    m_progress.wait(lock, [&] { return !m_started || read() || m_finished || m_cancelled; });
    if (!read())
        return std::nullopt;
    return m_pages[size_t(page)];
}

std::optional<QString> BookTextIndex::upperText(int page) const
{
    if (page < 0)
        return std::nullopt;
    const std::lock_guard lock(m_mutex);
    if (size_t(page) >= m_pages.size() || !m_pages[size_t(page)])
        return std::nullopt;
    return m_pages[size_t(page)]->upper;
}

} // namespace elumira
