// The page view and the annotations on a high-density screen (this test runs with QT_SCALE_FACTOR=2): the page
// and the ink strokes are drawn with the screen's pixels, not drawn at half size and stretched.
#include "annotations/annot_document.h"
#include "annotations/annot_painter.h"
#include "reader/pdf_control.h"
#include "tests/support/hand_made_pdf.h"
#include "tests/support/test_pdf.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QScrollBar>
#include <QTest>

#include <memory>

using elumira::Json;
using elumira::TPdfControl;
namespace annot = elumira::annot;

namespace {

// How many pixels of two images of the same size differ by more than a trace in any channel.
int differingPixels(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y), q = right.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++count;
        }
    }
    return count;
}

QImage blankLike(const QImage &image)
{
    QImage blank(image.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
}

// An ink stroke painted over the view's viewport on white, at the screen's two pixels to one: drawn directly, then
// through the cache (which is made for the view first), then from the cache again.
struct StrokePaintings
{
    QImage direct, first, again;
};

StrokePaintings paintThreeTimes(TPdfControl &view, const annot::PageMapper &mapper, const Json &ink,
                                annot::StrokeCache &cache)
{
    const auto paint = [&](annot::StrokeCache *through) {
        QImage image(view.viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setClipRect(view.viewport()->rect());
        annot::paintEntry(painter, mapper, ink, through, through ? 0 : -1);
        return image;
    };
    StrokePaintings painted;
    painted.direct = paint(nullptr);
    cache.keep(&view, &ink, 1, 0, 0, mapper.pageRect().size());
    painted.first = paint(&cache);
    painted.again = paint(&cache);
    return painted;
}

class HighDensityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pdf = elumira::test::makeNumberedPdf(2);
        view = std::make_unique<TPdfControl>();
        view->resize(500, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->LoadFromStream(pdf);
        view->setScaleMode(TPdfControl::smZoom);
        view->setZoomPercentage(100);
        ASSERT_DOUBLE_EQ(view->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    }

    QByteArray pdf;
    std::unique_ptr<TPdfControl> view;
};

TEST_F(HighDensityTest, page_isRenderedWithTheScreensPixels_atEveryZoom)
{
    QBuffer bytes(&pdf);
    bytes.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&bytes);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);

    for (const int zoom : {100, 150}) {
        view->setZoomPercentage(zoom);
        view->verticalScrollBar()->setValue(0);
        const QImage frame = view->viewport()->grab().toImage();
        ASSERT_EQ(frame.size(), view->viewport()->size() * 2) << zoom;
        // Logical pixels stay the view's unit: the page rectangle and its conversions do not change with density.
        const QRect page = view->GetPageRect().intersected(view->viewport()->rect());
        ASSERT_FALSE(page.isEmpty()) << zoom;
        EXPECT_EQ(view->PageToDevice(view->DeviceToPage(QRect(20, 20, 60, 30))), QRect(20, 20, 60, 30)) << zoom;

        // The whole page at twice its logical size, on white paper, cut to the part in view.
        const QRect full = view->GetPageRect();
        QImage expected(full.size() * 2, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.drawImage(0, 0, document.render(0, full.size() * 2));
        }
        const QRect shownOnPage((page.topLeft() - full.topLeft()) * 2, page.size() * 2);
        const QImage shown = frame.copy(QRect(page.topLeft() * 2, page.size() * 2));
        EXPECT_EQ(differingPixels(shown, expected.copy(shownOnPage)), 0) << zoom;

        // A page drawn at half size and stretched blurs the text: its edges lose their dark pixels.
        const QImage stretched = document.render(0, full.size())
                                     .scaled(full.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage blurred(full.size() * 2, QImage::Format_RGB32);
        blurred.fill(Qt::white);
        QPainter(&blurred).drawImage(0, 0, stretched);
        EXPECT_GT(differingPixels(blurred.copy(shownOnPage), expected.copy(shownOnPage)), 100) << zoom;
    }
}

TEST_F(HighDensityTest, inkStrokes_fromTheirPicturesMatchStrokesDrawnDirectly)
{
    Json ink = annot::makeInk(0, 16711680, QPointF(80, 520));
    for (const auto &[x, y] : {std::pair{130, 470}, {170, 505}, {240, 430}, {300, 480}})
        ink["draw_data"].push_back(Json{{"x", x}, {"y", y}});
    const annot::PageMapper mapper(*view);

    annot::StrokeCache cache;
    const StrokePaintings painted = paintThreeTimes(*view, mapper, ink, cache);
    ASSERT_GT(differingPixels(painted.direct, blankLike(painted.direct)), 100) << "the stroke was not drawn";
    EXPECT_EQ(differingPixels(painted.first, painted.direct), 0);
    EXPECT_EQ(differingPixels(painted.again, painted.direct), 0);
}

TEST_F(HighDensityTest, inkStrokeOnAHugePageAtHighZoom_drawnStraightWithoutAPictureOfHundredsOfMegabytes)
{
    // A 200-inch page at 800 %: a stroke over a few inches of it spans 7,000 pixels of the screen each way, a
    // picture of about 200 MB. It is drawn straight instead, as it would be without the cache.
    auto huge = std::make_unique<TPdfControl>();
    huge->resize(500, 400);
    huge->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(huge.get()));
    huge->LoadFromStream(elumira::test::handMadePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] >>"}));
    ASSERT_TRUE(huge->isLoaded());
    huge->setScaleMode(TPdfControl::smZoom);
    huge->setZoomPercentage(800);
    Json ink = annot::makeInk(0, 16711680, QPointF(10, 14390));
    for (const auto &[x, y] : {std::pair{120, 14300}, {200, 14250}, {340, 14060}})
        ink["draw_data"].push_back(Json{{"x", x}, {"y", y}});
    const annot::PageMapper mapper(*huge);
    ASSERT_GT(mapper.pageRect().width(), 100000);

    annot::StrokeCache cache;
    const StrokePaintings painted = paintThreeTimes(*huge, mapper, ink, cache);
    ASSERT_GT(differingPixels(painted.direct, blankLike(painted.direct)), 100) << "the stroke was not drawn where it shows";
    EXPECT_EQ(differingPixels(painted.first, painted.direct), 0);
    EXPECT_EQ(differingPixels(painted.again, painted.direct), 0);
    EXPECT_LE(cache.keptBytes(), annot::StrokeCache::kStrokeCacheBytes);
    EXPECT_EQ(cache.keptBytes(), 0);
}

TEST_F(HighDensityTest, noteIcon_keepsItsSizeWithTheScreensPixels)
{
    const Json note = annot::makeNote(0, annot::NoteText{}, {250, 520, 280, 490});
    const annot::PageMapper mapper(*view);
    QImage image(view->viewport()->size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        annot::paintEntry(painter, mapper, note);
    }
    // The drawing at twice the pixels, on white, placed at the note's corner: 48 logical pixels, 96 of the screen.
    QImage dense(QStringLiteral(":/notes@2x"));
    dense.setDevicePixelRatio(1);
    ASSERT_EQ(dense.size(), QSize(2 * annot::kNoteIconPixels, 2 * annot::kNoteIconPixels));
    QImage expected(dense.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter(&expected).drawImage(0, 0, dense);
    const QPoint corner = mapper.toDevice(250, 520) * 2;
    EXPECT_EQ(differingPixels(image.copy(QRect(corner, dense.size())), expected), 0);
}

} // namespace
