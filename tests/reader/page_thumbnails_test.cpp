// The thumbnail strip's items: the shape of a thumbnail follows the book's first page within the shapes a strip
// can show, whatever size the file gives that page.
#include "reader/page_thumbnails.h"

#include <gtest/gtest.h>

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

} // namespace
