// The page view of an open book: layout, rendering with a bounded cache, scrolling, the automatic page change,
// and the mouse and keys. What the text layer holds and where a point is on the page come from page_geometry.
#include "reader/pdf_control.h"

#include "reader/engine_turn.h"
#include "reader/page_geometry.h"
#include "reader/page_render.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace elumira {

namespace {

constexpr int kArrowStep = 25;
constexpr int kWheelZoomStep = 5;
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 800;
const QColor kBackground(0x52, 0x56, 0x59);
const QColor kSelectionColour(0x33, 0x77, 0xdd, 90);
const QColor kMarkColour(0xff, 0xd4, 0x00, 110);

QString loadErrorText(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::None:
        return {};
    case QPdfDocument::Error::DataNotYetAvailable:
        return QStringLiteral("the book file is incomplete");
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("the book file is empty");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("the book file is not a PDF document");
    case QPdfDocument::Error::IncorrectPassword:
        return QStringLiteral("the book file needs a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("the book file is protected in a way that cannot be read");
    case QPdfDocument::Error::Unknown:
        break;
    }
    return QStringLiteral("the book file cannot be opened");
}

} // namespace

int TPdfPage::GetCharCount() const
{
    return isValid() ? static_cast<int>(m_control->pageText(m_index).size()) : 0;
}

QString TPdfPage::ReadText(int start, int count) const
{
    if (!isValid() || start < 0 || count <= 0)
        return {};
    return m_control->pageText(m_index).mid(start, count);
}

int TPdfPage::GetTextRectCount(int start, int count)
{
    m_rects = isValid() ? m_control->textRects(m_index, start, count) : QList<QRectF>();
    return static_cast<int>(m_rects.size());
}

QRectF TPdfPage::GetTextRect(int i) const
{
    return i >= 0 && i < m_rects.size() ? m_rects[i] : QRectF();
}

TPdfControl::TPdfControl(QWidget *parent)
    : QAbstractScrollArea(parent), m_document(std::make_unique<QPdfDocument>()), m_text(*m_document)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(kArrowStep);
    horizontalScrollBar()->setSingleStep(kArrowStep);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TPdfControl::onVerticalAction);
}

TPdfControl::~TPdfControl()
{
    // The document reads from the buffer until it is closed.
    m_document->close();
}

void TPdfControl::LoadFromStream(const QByteArray &bytes, const QString &password)
{
    Close();
    m_bytes = bytes;
    m_buffer.close();
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    if (!password.isEmpty())
        m_document->setPassword(password);
    m_document->load(&m_buffer);
    if (m_document->status() != QPdfDocument::Status::Ready || m_document->pageCount() <= 0) {
        const QString reason = m_document->status() == QPdfDocument::Status::Ready
                                   ? QStringLiteral("the book file has no pages")
                                   : loadErrorText(m_document->error());
        Close();
        throw std::runtime_error(reason.toStdString());
    }
    m_pageIndex = 0;
    updateLayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void TPdfControl::Close()
{
    m_document->close();
    m_buffer.close();
    m_bytes.clear();
    m_text.clear();
    m_images.clear();
    m_imageBytes = 0;
    m_pageIndex = 0;
    m_selStart = m_selLength = 0;
    m_selection.clear();
    m_marks.clear();
    updateLayout();
    viewport()->update();
}

bool TPdfControl::isLoaded() const
{
    return m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0;
}

int TPdfControl::PageCount() const
{
    return isLoaded() ? m_document->pageCount() : 0;
}

void TPdfControl::setPageIndex(int index)
{
    if (!isLoaded())
        return;
    index = std::clamp(index, 0, PageCount() - 1);
    if (index == m_pageIndex)
        return;
    showPage(index, false);
}

void TPdfControl::GotoNextPage()
{
    if (m_pageIndex + 1 < PageCount())
        setPageIndex(m_pageIndex + 1);
}

void TPdfControl::GotoPrevPage()
{
    if (m_pageIndex > 0)
        setPageIndex(m_pageIndex - 1);
}

void TPdfControl::showPage(int index, bool fromBottom)
{
    m_pageIndex = index;
    clearSelection();
    {
        // The new page's size and marks come from the engine before the readings in the background.
        const ViewEngineTurn turn;
        updateLayout();
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(fromBottom ? verticalScrollBar()->maximum() : 0);
        recomputeMarks();
    }
    viewport()->update();
    emit OnPageChange(this);
}

void TPdfControl::setScaleMode(TScaleMode mode)
{
    m_scaleMode = mode;
    updateLayout();
    viewport()->update();
}

void TPdfControl::setZoomPercentage(int percent)
{
    m_zoom = std::clamp(percent, kMinZoom, kMaxZoom);
    updateLayout();
    viewport()->update();
}

void TPdfControl::setAllowUserTextSelection(bool allow)
{
    m_allowSelection = allow;
    m_selecting = false;
    viewport()->setCursor(allow ? Qt::IBeamCursor : Qt::ArrowCursor);
}

QSizeF TPdfControl::pageSize(int index) const
{
    return hasPage(index) ? m_text.size(index) : QSizeF();
}

double TPdfControl::scaleFor(QSize area, bool withVerticalBar) const
{
    const QSizeF page = pageSize(m_pageIndex);
    if (page.isEmpty() || area.isEmpty())
        return 1.0;
    const double width = area.width() - (withVerticalBar ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    switch (m_scaleMode) {
    case smFitAuto:
        return std::min(area.width() / page.width(), area.height() / page.height());
    case smFitWidth:
        return width / page.width();
    case smFitHeight:
        return area.height() / page.height();
    case smZoom:
        break;
    }
    return m_zoom / 100.0 * logicalDpiX() / 72.0;
}

int TPdfControl::drawnZoom() const
{
    if (m_scaleMode == smZoom || pageSize(m_pageIndex).isEmpty())
        return m_zoom;
    return int(std::lround(scale() * 72.0 / logicalDpiX() * 100.0));
}

double TPdfControl::scale() const
{
    const QSize area = maximumViewportSize();
    if (m_scaleMode != smFitWidth)
        return scaleFor(area, false);
    // Fitting the width: when the page is then taller than the view, its scroll bar takes part of the width.
    const double wide = scaleFor(area, false);
    return pageSize(m_pageIndex).height() * wide > area.height() ? scaleFor(area, true) : wide;
}

QSize TPdfControl::scaledPageSize() const
{
    const QSizeF page = pageSize(m_pageIndex);
    if (page.isEmpty())
        return {};
    // Whatever size the file gives its page, the layout stays within what an int and the scroll bars hold.
    const double s = scale();
    return QSize(pageExtent(page.width(), s), pageExtent(page.height(), s));
}

void TPdfControl::updateLayout()
{
    const QSize page = scaledPageSize();
    const QSize area = viewport()->size();
    QScrollBar *vertical = verticalScrollBar();
    QScrollBar *horizontal = horizontalScrollBar();
    vertical->setRange(0, std::max(0, page.height() - area.height()));
    vertical->setPageStep(std::max(1, area.height()));
    horizontal->setRange(0, std::max(0, page.width() - area.width()));
    horizontal->setPageStep(std::max(1, area.width()));
}

QRect TPdfControl::GetPageRect() const
{
    const QSize page = scaledPageSize();
    if (page.isEmpty())
        return {};
    const QSize area = viewport()->size();
    const int x = page.width() < area.width() ? (area.width() - page.width()) / 2 : -horizontalScrollBar()->value();
    const int y = page.height() < area.height() ? (area.height() - page.height()) / 2 : -verticalScrollBar()->value();
    return QRect(QPoint(x, y), page);
}

QPointF TPdfControl::DeviceToPage(QPoint point) const
{
    return frame().toPage(point);
}

QRectF TPdfControl::DeviceToPage(const QRect &rect) const
{
    return QRectF(DeviceToPage(rect.topLeft()), DeviceToPage(rect.bottomRight()));
}

QPoint TPdfControl::PageToDevice(QPointF point) const
{
    return frame().toDevice(point);
}

geometry::PageFrame TPdfControl::frame() const
{
    return {GetPageRect(), pageSize(m_pageIndex)};
}

QRect TPdfControl::PageToDevice(const QRectF &rect) const
{
    return QRect(PageToDevice(QPointF(rect.left(), rect.top())), PageToDevice(QPointF(rect.right(), rect.bottom())));
}

bool TPdfControl::hasPage(int index) const
{
    return isLoaded() && index >= 0 && index < m_document->pageCount();
}

QString TPdfControl::pageText(int index) const
{
    return hasPage(index) ? m_text.text(index) : QString();
}

QList<QRectF> TPdfControl::textRects(int page, int start, int count) const
{
    return hasPage(page) ? m_text.rects(page, start, count) : QList<QRectF>();
}

QString TPdfControl::GetTextInRect(const QRect &deviceRect) const
{
    if (!isLoaded())
        return {};
    const QRect rect = deviceRect.normalized();
    return m_text.textIn(m_pageIndex, DeviceToPage(rect.topLeft()), DeviceToPage(rect.bottomRight()));
}

void TPdfControl::showSelection(std::pair<int, int> characters)
{
    m_selection.clear();
    m_selStart = m_selLength = 0;
    const auto [first, end] = characters;
    if (first >= 0 && end > first) {
        m_selStart = first;
        m_selLength = end - first;
        for (const QRectF &line : textRects(m_pageIndex, m_selStart, m_selLength))
            m_selection.append(QPolygonF(line));
    }
    viewport()->update();
}

void TPdfControl::selectText(int start, int count)
{
    showSelection(isLoaded() ? m_text.range(m_pageIndex, start, count) : std::pair<int, int>(0, 0));
}

void TPdfControl::clearSelection()
{
    m_selecting = false;
    if (m_selLength == 0 && m_selection.isEmpty())
        return;
    m_selStart = m_selLength = 0;
    m_selection.clear();
    viewport()->update();
}

void TPdfControl::updateSelection(QPoint deviceEnd)
{
    showSelection(m_text.selection(m_pageIndex, m_selectionAnchor, DeviceToPage(deviceEnd)));
}

void TPdfControl::HightlightText(const QString &SearchText, bool MatchCase, bool MatchWholeWord)
{
    m_markText = SearchText;
    m_markCase = MatchCase;
    m_markWholeWord = MatchWholeWord;
    recomputeMarks();
    viewport()->update();
}

void TPdfControl::ClearHighlightText()
{
    m_markText.clear();
    m_marks.clear();
    viewport()->update();
}

void TPdfControl::recomputeMarks()
{
    m_marks.clear();
    if (!m_markText.isEmpty() && isLoaded())
        m_marks = m_text.marks(m_pageIndex, m_markText, m_markCase, m_markWholeWord);
}

const TPdfControl::CachedImage *TPdfControl::pageImage(int index, QSize size, QRect wanted, qreal ratio)
{
    for (auto it = m_images.begin(); it != m_images.end(); ++it) {
        if (it->page == index && it->size == size && it->region.contains(wanted)) {
            m_images.splice(m_images.begin(), m_images, it);
            return &m_images.front();
        }
    }
    // A page whose picture at this scale would be larger than the bound is drawn from the part around the view:
    // a book cannot make the view hold more than that, whatever size it gives its pages.
    const QRect region = pageRegionToDraw(size, wanted);
    if (region.isEmpty())
        return nullptr;
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    QImage image;
    {
        // The frame the member waits for goes before the readings in the background. The turn covers the
        // engine's call alone: painting may wait for Qt's own thread pool, where those readings run.
        const ViewEngineTurn turn;
        image = renderPageRegion(*m_document, index, size, region, options);
    }
    ++m_renderCount;
    m_lastRenderSize = image.size();
    if (image.isNull())
        return nullptr;
    if (m_colours != PageColours::Normal) {
        // The page on its paper, each colour channel mapped from the paper's colour (for white) to the
        // letters' colour (for black).
        QImage coloured(image.size(), QImage::Format_RGB32);
        coloured.fill(Qt::white);
        {
            QPainter onPaper(&coloured);
            onPaper.drawImage(0, 0, image);
        }
        for (int y = 0; y < coloured.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(coloured.scanLine(y));
            for (int x = 0; x < coloured.width(); ++x)
                line[x] = recolour(line[x], m_colours);
        }
        image = std::move(coloured);
    }
    // Set once here: setting it on a copy at every frame would copy the whole image.
    image.setDevicePixelRatio(ratio * image.width() / region.width());
    m_images.push_front({index, size, region, image});
    m_imageBytes += image.sizeInBytes();
    while (m_imageBytes > kRenderCacheBytes && m_images.size() > 1) {
        m_imageBytes -= m_images.back().image.sizeInBytes();
        m_images.pop_back();
    }
    return &m_images.front();
}

void TPdfControl::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    keyPressEvent(&press);
}

void TPdfControl::setPageColours(PageColours colours)
{
    if (colours == m_colours)
        return;
    m_colours = colours;
    m_images.clear();
    m_imageBytes = 0;
    viewport()->update();
}

QRgb TPdfControl::recolour(QRgb pixel, PageColours colours)
{
    // Paper and letters of each way of drawing, as red, green and blue.
    static constexpr int kSepia[2][3] = {{0xF4, 0xEC, 0xD8}, {0x3B, 0x2F, 0x22}};
    static constexpr int kNight[2][3] = {{0x1E, 0x1F, 0x22}, {0xD8, 0xD8, 0xD2}};
    if (colours == PageColours::Normal)
        return pixel;
    const auto &ends = colours == PageColours::Sepia ? kSepia : kNight;
    const int in[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    int out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = ends[1][c] + (ends[0][c] - ends[1][c]) * in[c] / 255;
    return qRgb(out[0], out[1], out[2]);
}

void TPdfControl::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kBackground);
    const QRect rect = GetPageRect();
    if (isLoaded() && !rect.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        const QSize size = (QSizeF(rect.size()) * ratio).toSize();
        // The part of the page in view, in the page's device pixels.
        const QRect inView = viewport()->rect().intersected(rect).translated(-rect.topLeft());
        const QRect wanted = QRectF(QPointF(inView.topLeft()) * ratio, QSizeF(inView.size()) * ratio)
                                 .toAlignedRect()
                                 .intersected(QRect(QPoint(), size));
        // Pages come rendered on a transparent ground; paper is white.
        painter.fillRect(rect, Qt::white);
        if (const CachedImage *cached = inView.isEmpty() ? nullptr : pageImage(m_pageIndex, size, wanted, ratio)) {
            const QPointF at = QPointF(rect.topLeft()) + QPointF(cached->region.topLeft()) / ratio;
            if (cached->image.size() == cached->region.size()) {
                painter.drawImage(at, cached->image);
            } else {
                // Fewer pixels than the screen's, for a part of the view larger than the bound.
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(at, QSizeF(cached->region.size()) / ratio), cached->image);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            }
        }
        auto fillPageRects = [&](const QList<QRectF> &rects, const QColor &colour) {
            for (const QRectF &r : rects)
                painter.fillRect(QRect(PageToDevice(r)).normalized(), colour);
        };
        // On dark paper multiplying would hide the marks; they are laid over it instead.
        if (m_colours != PageColours::Night)
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        QList<QRectF> selection;
        for (const QPolygonF &polygon : std::as_const(m_selection))
            selection.append(QRectF(polygon[0], polygon[2]));
        fillPageRects(selection, kSelectionColour);
        fillPageRects(m_marks, kMarkColour);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    m_canvas = &painter;
    emit OnPaint(this);
    m_canvas = nullptr;
}

void TPdfControl::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateLayout();
}

void TPdfControl::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TPdfControl::scrollVertically(int delta)
{
    QScrollBar *bar = verticalScrollBar();
    if (delta == 0 || bar->maximum() <= 0)
        return;
    const int before = bar->value();
    bar->setValue(before + delta);
    if (m_autoPageChange && bar->value() == before) {
        if (before == 0)
            GotoPrevPage();
        else
            GotoNextPage();
    }
}

void TPdfControl::onVerticalAction(int action)
{
    if (action == QAbstractSlider::SliderNoAction || !m_autoPageChange)
        return;
    QScrollBar *bar = verticalScrollBar();
    if (bar->maximum() <= 0 || bar->sliderPosition() != bar->value())
        return;
    // The bar applies its own step after this signal; the page turns once it has.
    const bool previous = bar->value() == 0;
    QMetaObject::invokeMethod(
        this, [this, previous] { previous ? GotoPrevPage() : GotoNextPage(); }, Qt::QueuedConnection);
}

void TPdfControl::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    const int distance = angle.y() != 0 ? angle.y() : angle.x();
    if (event->modifiers() & Qt::ControlModifier) {
        // From a fitted page too: the size goes on from the one the page is drawn at.
        const int change = kWheelZoomStep * distance / 120;
        if (change != 0) {
            const int from = drawnZoom();
            m_scaleMode = smZoom;
            setZoomPercentage(from + change);
            emit OnZoomChange(this);
        }
    } else if ((event->modifiers() & Qt::ShiftModifier) || angle.y() == 0) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - distance);
    } else {
        scrollVertically(-angle.y());
    }
    event->accept();
}

void TPdfControl::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 2 * kArrowStep : kArrowStep;
    QScrollBar *vertical = verticalScrollBar();
    // Space reads on as Page Down does, a screen at a time and then the next page; Shift+Space goes back.
    int key = event->key();
    if (key == Qt::Key_Space && !control)
        key = (event->modifiers() & Qt::ShiftModifier) ? Qt::Key_PageUp : Qt::Key_PageDown;
    switch (key) {
    case Qt::Key_Down:
        scrollVertically(step);
        break;
    case Qt::Key_Up:
        scrollVertically(-step);
        break;
    case Qt::Key_Right:
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + step);
        break;
    case Qt::Key_Left:
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
        break;
    case Qt::Key_PageDown:
        if (vertical->value() >= vertical->maximum())
            GotoNextPage();
        else
            vertical->setValue(vertical->value() + vertical->pageStep());
        break;
    case Qt::Key_PageUp:
        if (vertical->value() <= 0) {
            if (m_pageIndex > 0)
                showPage(m_pageIndex - 1, true);
        } else {
            vertical->setValue(vertical->value() - vertical->pageStep());
        }
        break;
    case Qt::Key_Home:
        setPageIndex(0);
        vertical->setValue(0);
        break;
    case Qt::Key_End:
        setPageIndex(PageCount() - 1);
        break;
    case Qt::Key_A:
        if (!control) {
            event->ignore();
            return;
        }
        if (m_allowSelection)
            selectText(0, CurrentPage().GetCharCount());
        break;
    case Qt::Key_C:
    case Qt::Key_Insert:
        // Copying is the reader's own business at the key's release; the view copies nothing itself.
        if (!(control && m_allowSelection && m_selLength > 0)) {
            event->ignore();
            return;
        }
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void TPdfControl::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    emit OnKeyUp(this, event->key(), event->modifiers());
    event->accept();
}

void TPdfControl::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A new press starts a gesture of its own: a double click whose release never came (a box opened by the
        // double click was modal while the button went up) must not take this gesture's release.
        m_doubleClicked = false;
        m_pressed = true;
        if (m_allowSelection && isLoaded()) {
            clearSelection();
            m_selecting = true;
            m_selectionAnchor = DeviceToPage(pos);
        }
    }
    emit OnMouseDown(this, event->button(), event->modifiers(), pos);
}

void TPdfControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_selecting && (event->buttons() & Qt::LeftButton))
        updateSelection(pos);
    emit OnMouseMove(this, event->modifiers(), pos, event->buttons());
}

void TPdfControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The release that ends a double click belongs to it: it is neither a click nor a release of its own.
    if (event->button() == Qt::LeftButton && m_doubleClicked) {
        m_doubleClicked = false;
        m_pressed = false;
        return;
    }
    if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        if (DeviceToPage(pos) != m_selectionAnchor)
            updateSelection(pos);
    }
    const bool click = event->button() == Qt::LeftButton && m_pressed && viewport()->rect().contains(pos);
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    if (click)
        emit OnClick(this);
    emit OnMouseUp(this, event->button(), event->modifiers(), pos);
}

void TPdfControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: the first press and its click have been reported already.
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        m_doubleClicked = true;
        emit OnDblClick(this);
    }
}

} // namespace elumira
