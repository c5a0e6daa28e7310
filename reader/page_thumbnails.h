// Small pictures of a book's pages for the thumbnail strip: drawn on a thread of their own, only for the pages
// the strip shows, the newest asked first, and kept within a bounded cache.
#pragma once

#include "reader/pdf_control.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace elumira {

class PageThumbnails : public QAbstractListModel
{
    Q_OBJECT
public:
    // Width of a thumbnail in the strip, in device-independent pixels.
    static constexpr int kWidth = 110;
    // The shapes, height over width, a thumbnail takes at the most: a page any narrower or wider is drawn
    // squeezed into them.
    static constexpr double kMinAspect = 0.1;
    static constexpr double kMaxAspect = 10.0;
    // The most memory the drawn thumbnails of a book keep.
    static constexpr int kCacheBytes = 24 * 1024 * 1024;

    explicit PageThumbnails(QObject *parent = nullptr);
    ~PageThumbnails() override;

    // Shows the pages of a book: its bytes (shared, not copied), its page count, the size of its pages in
    // points, the screen's pixel ratio and how pages are coloured. An empty book clears the strip.
    void setBook(const QByteArray &bytes, int pageCount, QSizeF pageSize, qreal pixelRatio,
                 TPdfControl::PageColours colours);
    void setColours(TPdfControl::PageColours colours);
    // The size of every item of the strip, its label below the picture.
    QSize thumbnailSize() const;
    // Where a page of the given size in points is drawn in an item of the strip: as large as the item allows,
    // in the page's own shape, centred; the whole item for a page without a usable size.
    static QRect pageArea(QSizeF page, QSize item);

    int rowCount(const QModelIndex &parent = {}) const override;
    // The page number as text, and the picture once drawn (a blank page until then; asking queues it).
    QVariant data(const QModelIndex &index, int role) const override;

    // Asks for a page's picture ahead of need, after every page the strip shows now.
    void prefetch(int page);

    // Pages drawn so far, for measurements.
    int drawnCount() const { return m_drawn; }
    // Whether the drawing thread has drawn everything asked of it (its pictures may still be on their way).
    bool idle() const;

private:
    struct Work;
    void stopWorker();
    // Starts the drawing thread at the first page asked for: a strip never shown loads no document.
    void startWorker() const;
    void deliver(int generation, int page, const QImage &image);
    // Queues a page that lacks its picture: soon, before everything queued; otherwise after it.
    void want(int page, bool soon) const;

    QByteArray m_bytes;
    int m_pageCount = 0;
    QSizeF m_pageSize;
    qreal m_ratio = 1;
    TPdfControl::PageColours m_colours = TPdfControl::PageColours::Normal;
    int m_generation = 0;
    int m_drawn = 0;
    mutable QCache<int, QImage> m_cache{kCacheBytes};
    mutable std::shared_ptr<Work> m_work;
    // A thread of Qt's own, so that what the document leaves for deferred deletion goes when the thread ends.
    mutable std::unique_ptr<QThread> m_worker;
};

} // namespace elumira
