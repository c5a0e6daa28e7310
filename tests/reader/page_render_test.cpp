// Pictures of pages within a fixed memory: the part of a page chosen around what is wanted, and the engine's
// drawing of a part, pixel for pixel where the whole page has it.
#include "reader/page_render.h"
#include "tests/support/test_pdf.h"

#include <QBuffer>
#include <QPdfDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using elumira::kMaxPageExtent;
using elumira::pageExtent;
using elumira::pageRegionToDraw;
using elumira::renderPageRegion;

namespace {

TEST(PageRender, pageExtent_clampsWhatAFileGivesIntoPixelsAnIntHolds)
{
    struct Case
    {
        double points;
        double scale;
        int pixels;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinite = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {595, 1.0, 595},
        {595, 96.0 / 72, 793},
        {14400, 8 * 96.0 / 72, 153600},
        {1e30, 1.0, kMaxPageExtent},
        {infinite, 1.0, kMaxPageExtent},
        {nan, 1.0, 1},
        {0.001, 1.0, 1},
        {-50, 1.0, 1},
        {100, nan, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pageExtent(c.points, c.scale), c.pixels) << c.points << " " << c.scale;
}

TEST(PageRender, regionToDraw_wholeWhileItFits_otherwiseAroundWhatIsWanted)
{
    constexpr qint64 max = 1000000;
    struct Case
    {
        const char *name;
        QSize full;
        QRect wanted;
        std::optional<QRect> region; // none: checked to cover wanted, within the page and the bound
    };
    const Case cases[] = {
        {"fits whole", QSize(800, 1200), QRect(0, 0, 800, 400), QRect(0, 0, 800, 1200)},
        {"fits whole, wanted off the page", QSize(800, 1200), QRect(900, 0, 10, 10), QRect(0, 0, 800, 1200)},
        {"in the middle of a large page", QSize(20000, 20000), QRect(10000, 10000, 500, 400), std::nullopt},
        {"at a corner of a large page", QSize(20000, 20000), QRect(0, 0, 500, 400), std::nullopt},
        {"at the far corner", QSize(20000, 20000), QRect(19500, 19600, 500, 400), std::nullopt},
        {"a long narrow page", QSize(600, 100000), QRect(0, 50000, 600, 400), std::nullopt},
        {"wanted larger than the bound", QSize(20000, 20000), QRect(100, 100, 2000, 1000), QRect(100, 100, 2000, 1000)},
        {"wanted off a large page", QSize(20000, 20000), QRect(30000, 0, 100, 100), QRect()},
    };
    for (const Case &c : cases) {
        const QRect region = pageRegionToDraw(c.full, c.wanted, max);
        if (c.region) {
            EXPECT_EQ(region, *c.region) << c.name;
            continue;
        }
        EXPECT_TRUE(region.contains(c.wanted)) << c.name;
        EXPECT_TRUE(QRect(QPoint(), c.full).contains(region)) << c.name;
        EXPECT_LE(qint64(region.width()) * region.height(), max) << c.name;
        // As much as the bound allows, for fewer draws as the member scrolls.
        EXPECT_GE(qint64(region.width()) * region.height(), max * 9 / 10) << c.name;
    }
}

class PageRenderOnDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bytes = elumira::test::makeNumberedPdf(1);
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
        ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
        const QSizeF points = document.pagePointSize(0);
        full = QSize(pageExtent(points.width(), 3), pageExtent(points.height(), 3));
        whole = renderPageRegion(document, 0, full, QRect(QPoint(), full)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(whole.size(), full);
    }
    void TearDown() override { document.close(); }

    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;
    QSize full;
    QImage whole;
};

TEST_F(PageRenderOnDocument, aPart_hasThePixelsTheWholePageHasThere)
{
    // Parts over the page's lines of text, of several widths and places.
    for (const QRect part : {QRect(100, 120, 900, 250), QRect(151, 177, 333, 97), QRect(0, 0, 1200, 400)}) {
        const QImage image = renderPageRegion(document, 0, full, part).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), part.size());
        const QImage expected = whole.copy(part);
        int inked = 0, differing = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = expected.pixel(x, y);
                inked += qAlpha(b) > 128;
                differing += std::abs(qAlpha(a) - qAlpha(b)) > 96;
            }
        }
        EXPECT_GT(inked, 500) << "letters in the part";
        // Letters land on the same pixels; a few of their edges may be shaded otherwise at odd offsets (a part
        // a pixel off, or drawn at the engine's own scale for parts, differs at a third to a half of them).
        EXPECT_LT(differing, inked / 10) << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
    }
}

TEST_F(PageRenderOnDocument, aPartLargerThanTheBound_isDrawnWithFewerPixelsInItsProportions)
{
    const QRect part(100, 120, 900, 300);
    const QImage image = renderPageRegion(document, 0, full, part, {}, 30000);
    EXPECT_LE(qint64(image.width()) * image.height(), 30000);
    EXPECT_NEAR(double(image.width()) / image.height(), 3.0, 0.1);
    const QImage page = renderPageRegion(document, 0, full, QRect(QPoint(), full), {}, 30000);
    EXPECT_LE(qint64(page.width()) * page.height(), 30000);
    EXPECT_FALSE(page.isNull());
}

} // namespace
