#include "reader/page_thumbnails.h"

#include "reader/engine_turn.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace elumira {

namespace {

// The pages asked for and not drawn yet; past this, the oldest are forgotten (the strip has moved on).
constexpr size_t kQueueLimit = 48;

} // namespace

QRect PageThumbnails::pageArea(QSizeF page, QSize item)
{
    const double aspect = page.isEmpty() ? 0 : page.height() / page.width();
    if (!(aspect > 0) || !std::isfinite(aspect) || item.isEmpty())
        return QRect(QPoint(0, 0), item);
    // The page as large as the item allows, at least a pixel across each way.
    const double byWidth = item.width() * aspect;
    const QSize shown = byWidth <= item.height()
                            ? QSize(item.width(), std::max(1, int(std::lround(byWidth))))
                            : QSize(std::max(1, int(std::lround(item.height() / aspect))), item.height());
    return QRect(QPoint((item.width() - shown.width()) / 2, (item.height() - shown.height()) / 2), shown);
}

// What the drawing thread shares with the strip: the pages wanted, newest last, and whether to stop.
struct PageThumbnails::Work
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<int> wanted;
    bool drawing = false;
    std::atomic<bool> stop{false};
};

PageThumbnails::PageThumbnails(QObject *parent) : QAbstractListModel(parent) {}

PageThumbnails::~PageThumbnails()
{
    stopWorker();
}

QSize PageThumbnails::thumbnailSize() const
{
    // A book's first page may be of any shape, or none: the strip's items keep a shape a strip can show, and
    // the number is clamped before it becomes an int (a conversion out of range would be undefined).
    constexpr double kA4 = 1.414;
    const double aspect = m_pageSize.isEmpty() ? kA4 : m_pageSize.height() / m_pageSize.width();
    const double shown = std::isnan(aspect) ? kA4 : std::clamp(aspect, kMinAspect, kMaxAspect);
    return QSize(kWidth, int(kWidth * shown));
}

void PageThumbnails::setBook(const QByteArray &bytes, int pageCount, QSizeF pageSize, qreal pixelRatio,
                             TPdfControl::PageColours colours)
{
    beginResetModel();
    stopWorker();
    m_cache.clear();
    ++m_generation;
    m_bytes = bytes;
    m_pageCount = bytes.isEmpty() ? 0 : pageCount;
    m_pageSize = pageSize;
    m_ratio = pixelRatio;
    m_colours = colours;
    endResetModel();
}

void PageThumbnails::setColours(TPdfControl::PageColours colours)
{
    if (colours == m_colours)
        return;
    setBook(m_bytes, m_pageCount, m_pageSize, m_ratio, colours);
}

void PageThumbnails::stopWorker()
{
    if (!m_work)
        return;
    {
        const std::lock_guard lock(m_work->mutex);
        m_work->stop = true;
    }
    m_work->wake.notify_all();
    if (m_worker) {
        m_worker->wait();
        m_worker.reset();
    }
    m_work.reset();
}

void PageThumbnails::startWorker() const
{
    m_work = std::make_shared<Work>();
    const QSize size = (QSizeF(thumbnailSize()) * m_ratio).toSize();
    m_worker.reset(QThread::create([work = m_work, bytes = m_bytes, size, colours = m_colours, generation = m_generation,
                            strip = QPointer<PageThumbnails>(const_cast<PageThumbnails *>(this))]() mutable {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        {
            giveWayToViews(&work->stop);
            document.load(&buffer);
        }
        for (;;) {
            int page = -1;
            {
                std::unique_lock lock(work->mutex);
                work->wake.wait(lock, [&] { return work->stop || !work->wanted.empty(); });
                if (work->stop)
                    return;
                page = work->wanted.back();
                work->wanted.pop_back();
                work->drawing = true;
            }
            // Drawn or not, the page is done with when this turn of the loop ends.
            struct Done
            {
                Work &work;
                ~Done()
                {
                    const std::lock_guard lock(work.mutex);
                    work.drawing = false;
                }
            } done{*work};
            if (page < 0 || page >= document.pageCount())
                continue;
            giveWayToViews(&work->stop);
            if (work->stop)
                return;
            // Each page keeps its own shape (a landscape map, a fold-out) within the strip's item, centred in it;
            // the strip shows through around it.
            const QRect paper = pageArea(document.pagePointSize(page), size);
            const QImage rendered = document.render(page, paper.size());
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter onPaper(&image);
                onPaper.fillRect(paper, Qt::white);
                onPaper.drawImage(paper.topLeft(), rendered);
            }
            if (colours != TPdfControl::PageColours::Normal) {
                for (int y = paper.top(); y <= paper.bottom(); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                    for (int x = paper.left(); x <= paper.right(); ++x)
                        line[x] = TPdfControl::recolour(line[x], colours);
                }
            }
            QMetaObject::invokeMethod(
                strip.data(), [strip, generation, page, image = std::move(image)] {
                    if (strip)
                        strip->deliver(generation, page, image);
                },
                Qt::QueuedConnection);
        }
    }));
    m_worker->setObjectName(QStringLiteral("PageThumbnails"));
    m_worker->start(QThread::LowPriority);
}

void PageThumbnails::deliver(int generation, int page, const QImage &image)
{
    if (generation != m_generation || page >= m_pageCount)
        return;
    auto *kept = new QImage(image);
    kept->setDevicePixelRatio(m_ratio);
    m_cache.insert(page, kept, int(std::min<qsizetype>(kept->sizeInBytes(), kCacheBytes)));
    ++m_drawn;
    const QModelIndex at = index(page);
    emit dataChanged(at, at, {Qt::DecorationRole});
}

void PageThumbnails::want(int page, bool soon) const
{
    if (m_pageCount == 0 || m_cache.contains(page))
        return;
    if (!m_work)
        startWorker();
    {
        const std::lock_guard lock(m_work->mutex);
        auto &wanted = m_work->wanted;
        const auto found = std::find(wanted.begin(), wanted.end(), page);
        if (!soon && found != wanted.end())
            return;
        if (found != wanted.end())
            wanted.erase(found);
        // The newest is drawn first; pages asked ahead of need wait behind everything else.
        if (soon)
            wanted.push_back(page);
        else
            wanted.push_front(page);
        while (wanted.size() > kQueueLimit)
            wanted.pop_front();
    }
    m_work->wake.notify_one();
}

bool PageThumbnails::idle() const
{
    if (!m_work)
        return true;
    const std::lock_guard lock(m_work->mutex);
    return m_work->wanted.empty() && !m_work->drawing;
}

void PageThumbnails::prefetch(int page)
{
    if (page >= 0 && page < m_pageCount)
        want(page, false);
}

int PageThumbnails::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_pageCount;
}

QVariant PageThumbnails::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_pageCount)
        return {};
    const int page = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(page + 1);
    case Qt::ToolTipRole:
        return QStringLiteral("Halaman %1").arg(page + 1);
    case Qt::SizeHintRole:
        return thumbnailSize() + QSize(12, 24);
    case Qt::DecorationRole: {
        if (const QImage *image = m_cache.object(page))
            return *image;
        want(page, true);
        // A blank page of the right size keeps the strip from jumping when the picture arrives.
        QImage blank(thumbnailSize(), QImage::Format_RGB32);
        blank.fill(m_colours == TPdfControl::PageColours::Night ? QColor(0x1E, 0x1F, 0x22)
                   : m_colours == TPdfControl::PageColours::Sepia ? QColor(0xF4, 0xEC, 0xD8)
                                                                   : QColor(Qt::white));
        return blank;
    }
    default:
        return {};
    }
}

} // namespace elumira
