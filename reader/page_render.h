// Pictures of pages within a fixed memory, whatever size a book gives its pages: a page is drawn whole while its
// picture stays within a bound, and otherwise only the part that is wanted.
#pragma once

#include <QImage>
#include <QPdfDocumentRenderOptions>
#include <QRect>
#include <QSize>

class QPdfDocument;

namespace elumira {

// The most pixels one picture of a page holds: 16 Mi pixels, 64 MiB at four bytes each. An A4 page fits whole at
// 400 % on an ordinary screen and at 200 % on one of twice its density; a page of 14,400 points does not at 100 %.
inline constexpr qint64 kMaxPagePixels = qint64(16) * 1024 * 1024;

// The longest side, in pixels, a page is laid out at, whatever size its file gives it: well beyond the largest
// page PDF allows (14,400 points) at the highest zoom, and far within an int.
inline constexpr int kMaxPageExtent = 1 << 20;

// A length in points at a scale, in whole pixels within [1, kMaxPageExtent]; one that is not a number counts as 1.
int pageExtent(double points, double scale);

// The part of a page laid out full pixels large to draw so that wanted (a part of it) is covered: the whole page
// while it holds at most maxPixels, otherwise wanted grown evenly around it within the page as far as maxPixels
// allow. Never less than wanted, which may itself hold more than maxPixels; empty when wanted lies off the page.
QRect pageRegionToDraw(QSize full, QRect wanted, qint64 maxPixels = kMaxPagePixels);

// A picture of region (a part of a page laid out full pixels large), as large as region, or smaller by one factor
// in both directions when region holds more than maxPixels. One call to the engine: the caller holds its turn.
QImage renderPageRegion(QPdfDocument &document, int page, QSize full, QRect region,
                        QPdfDocumentRenderOptions options = {}, qint64 maxPixels = kMaxPagePixels);

} // namespace elumira
