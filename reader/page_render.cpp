// Pictures of pages within a fixed memory: the part of a page to draw, and the engine's drawing of it.
#include "reader/page_render.h"

#include <QPdfDocument>

#include <algorithm>
#include <cmath>

namespace elumira {

int pageExtent(double points, double scale)
{
    const double pixels = points * scale;
    if (!(pixels >= 1)) // also a length that is not a number
        return 1;
    return int(std::lround(std::min(pixels, double(kMaxPageExtent))));
}

QRect pageRegionToDraw(QSize full, QRect wanted, qint64 maxPixels)
{
    const QRect page(QPoint(), full);
    if (page.isEmpty())
        return {};
    if (qint64(full.width()) * full.height() <= maxPixels)
        return page;
    wanted = wanted.intersected(page);
    if (wanted.isEmpty())
        return {};
    const qint64 area = qint64(wanted.width()) * wanted.height();
    if (area >= maxPixels)
        return wanted;
    // As many pixels as allowed, in wanted's proportions as far as the page lets them be.
    const double grow = std::sqrt(double(maxPixels) / double(area));
    qint64 width = std::clamp<qint64>(qint64(wanted.width() * grow), wanted.width(), full.width());
    const qint64 height = std::clamp<qint64>(maxPixels / width, wanted.height(), full.height());
    width = std::clamp<qint64>(maxPixels / height, wanted.width(), full.width());
    // Centred on wanted, then moved within the page: it still covers wanted, being no smaller.
    const qint64 left = std::clamp<qint64>(wanted.left() - (width - wanted.width()) / 2, 0, full.width() - width);
    const qint64 top = std::clamp<qint64>(wanted.top() - (height - wanted.height()) / 2, 0, full.height() - height);
    return QRect(int(left), int(top), int(width), int(height));
}

QImage renderPageRegion(QPdfDocument &document, int page, QSize full, QRect region, QPdfDocumentRenderOptions options,
                        qint64 maxPixels)
{
    const QRect whole(QPoint(), full);
    region = region.intersected(whole);
    if (region.isEmpty() || maxPixels < 1)
        return {};
    // Fewer pixels, in the same proportions, for a region that holds more than the bound.
    const double area = double(region.width()) * double(region.height());
    const double factor = area > double(maxPixels) ? std::sqrt(double(maxPixels) / area) : 1.0;
    if (region == whole) {
        const QSize size(std::max(1, int(full.width() * factor)), std::max(1, int(full.height() * factor)));
        return document.render(page, size, options);
    }
    const QRect clip(int(region.left() * factor), int(region.top() * factor), std::max(1, int(region.width() * factor)),
                     std::max(1, int(region.height() * factor)));
    // Qt PDF draws a clipped part at (n - 1) / n of the scale asked for, n being the part's pixels across (and
    // down): asking for a page larger by the inverse puts the part's pixels where the whole page has them.
    const auto widened = [](double length, int across) { return across > 1 ? length * across / (across - 1) : length; };
    options.setScaledSize(QSize(int(std::lround(widened(full.width() * factor, clip.width()))),
                                int(std::lround(widened(full.height() * factor, clip.height())))));
    options.setScaledClipRect(clip);
    return document.render(page, clip.size(), options);
}

} // namespace elumira
