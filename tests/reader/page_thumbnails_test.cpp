// The thumbnail strip's items: the shape of a thumbnail follows the book's first page within the shapes a strip
// can show, whatever size the file gives that page; each page is drawn in its own shape within it.
#include "reader/page_thumbnails.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <limits>

using elumira::PageThumbnails;

namespace {

TEST(PageThumbnails, thumbnailSize_followsTheFirstPage_withinTheShapesAStripShows)
{
    constexpr int w = PageThumbnails::kWidth;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        QSizeF page;
        int height;
    };
    const Case cases[] = {
        {QSizeF(595, 842), int(w * 842.0 / 595)},
        {QSizeF(842, 595), int(w * 595.0 / 842)},
        {QSizeF(), int(w * 1.414)},
        {QSizeF(3, 14400), int(w * PageThumbnails::kMaxAspect)},
        {QSizeF(14400, 3), int(w * PageThumbnails::kMinAspect)},
        {QSizeF(1e-300, 1e300), int(w * PageThumbnails::kMaxAspect)},
        {QSizeF(nan, nan), int(w * 1.414)},
    };
    for (const Case &c : cases) {
        PageThumbnails strip;
        strip.setBook(QByteArray("%PDF"), 1, c.page, 1, elumira::TPdfControl::PageColours::Normal);
        EXPECT_EQ(strip.thumbnailSize(), QSize(w, c.height)) << c.page.width() << "x" << c.page.height();
    }
}

// A book whose pages are of the sizes given, in points, each with a frame around its edge.
QByteArray bookOfSizes(const QList<QSizeF> &sizes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(sizes.first(), QPageSize::Point), QPageLayout::Portrait, {}));
    QPainter painter(&writer);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(QPageLayout(QPageSize(sizes[i], QPageSize::Point), QPageLayout::Portrait, {}));
            writer.newPage();
        }
        painter.drawRect(QRectF(QPointF(2, 2), sizes[i] - QSizeF(4, 4)));
    }
    painter.end();
    return bytes;
}

TEST(PageThumbnails, everyPage_isDrawnInItsOwnShape_centredInTheItem)
{
    struct Case
    {
        const char *name;
        QSizeF page;
    };
    const Case cases[] = {
        {"the first page, portrait", QSizeF(420, 595)},
        {"a map, landscape", QSizeF(595, 420)},
        {"a fold-out three pages wide", QSizeF(1260, 595)},
        {"a narrow slip", QSizeF(150, 595)},
    };
    QList<QSizeF> sizes;
    for (const Case &c : cases)
        sizes.append(c.page);
    const QByteArray book = bookOfSizes(sizes);
    PageThumbnails strip;
    strip.setBook(book, int(sizes.size()), sizes.first(), 1, elumira::TPdfControl::PageColours::Normal);
    const QSize item = strip.thumbnailSize();
    for (int i = 0; i < int(sizes.size()); ++i) {
        SCOPED_TRACE(cases[i].name);
        strip.data(strip.index(i), Qt::DecorationRole);
        ASSERT_TRUE(elumira::test::waitUntil([&] { return strip.drawnCount() > i; }));
        const QImage image = strip.data(strip.index(i), Qt::DecorationRole).value<QImage>();
        ASSERT_EQ(image.size(), item);
        // The part drawn as paper, the rest of the item left to the strip.
        QRect paper;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    paper |= QRect(x, y, 1, 1);
        const double shape = cases[i].page.height() / cases[i].page.width();
        EXPECT_NEAR(double(paper.height()) / paper.width(), shape, 0.05 * shape)
            << paper.width() << "x" << paper.height();
        EXPECT_TRUE(paper.width() == item.width() || paper.height() == item.height());
        EXPECT_LE(std::abs(paper.center().x() - QRect(QPoint(), item).center().x()), 1);
        EXPECT_LE(std::abs(paper.center().y() - QRect(QPoint(), item).center().y()), 1);
    }
}

} // namespace
