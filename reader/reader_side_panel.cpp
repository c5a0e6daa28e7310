#include "reader/reader_side_panel.h"

#include "reader/page_thumbnails.h"

#include <QListView>
#include <QPdfBookmarkModel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace elumira {

TReaderSidePanel::TReaderSidePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReaderSidePanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SideTabs"));
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);

    m_outline = new QTreeView(m_tabs);
    m_outline->setObjectName(QStringLiteral("OutlineTree"));
    m_outline->setHeaderHidden(true);
    m_outline->setUniformRowHeights(true);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setAccessibleName(QStringLiteral("Daftar Isi"));
    m_tabs->addTab(m_outline, QStringLiteral("Daftar Isi"));

    m_thumbnails = new QListView(m_tabs);
    m_thumbnails->setObjectName(QStringLiteral("ThumbnailList"));
    m_thumbnails->setAccessibleName(QStringLiteral("Halaman Mini"));
    m_thumbnails->setViewMode(QListView::ListMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setUniformItemSizes(true);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_thumbnails->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pages = new PageThumbnails(this);
    m_thumbnails->setModel(m_pages);
    m_thumbnails->setIconSize(m_pages->thumbnailSize());
    m_tabs->addTab(m_thumbnails, QStringLiteral("Halaman Mini"));

    // An entry chosen with the mouse or the keyboard goes to its page.
    connect(m_outline, &QTreeView::activated, this, [this](const QModelIndex &index) {
        emit pageChosen(index.data(int(QPdfBookmarkModel::Role::Page)).toInt());
    });
    connect(m_outline, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        emit pageChosen(index.data(int(QPdfBookmarkModel::Role::Page)).toInt());
    });
    connect(m_thumbnails, &QListView::clicked, this, [this](const QModelIndex &index) { emit pageChosen(index.row()); });
    connect(m_thumbnails, &QListView::activated, this, [this](const QModelIndex &index) { emit pageChosen(index.row()); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { loadOutline(); });
    connect(m_thumbnails->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { prefetchAroundView(); });
    setMinimumWidth(150);
    resize(230, height());
}

TReaderSidePanel::~TReaderSidePanel() = default;

void TReaderSidePanel::showBook(TPdfControl *view)
{
    if (view == m_view)
        return;
    m_view = view;
    m_bookmarks = nullptr;
    m_entries.clear();
    m_outline->setModel(nullptr);
    loadOutline();
    m_tabs->setTabEnabled(Outline, hasOutline());
    loadThumbnails();
    if (view)
        showPage(view->PageIndex());
}

void TReaderSidePanel::loadOutline()
{
    // Qt PDF reads an outline by loading the page of every entry and never lets those pages go: a book's
    // outline is read once, the first time the panel shows it, and kept with the book's view.
    if (!m_view || m_bookmarks || !isVisible() || currentTab() != Outline)
        return;
    m_bookmarks = m_view->findChild<QPdfBookmarkModel *>(QString(), Qt::FindDirectChildrenOnly);
    if (!m_bookmarks) {
        m_bookmarks = new QPdfBookmarkModel(m_view);
        m_bookmarks->setDocument(m_view->document());
    }
    m_outline->setModel(m_bookmarks);
    // Reading order: each entry, then its children.
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_bookmarks->rowCount(parent); ++row) {
            const QModelIndex index = m_bookmarks->index(row, 0, parent);
            m_entries.append({index.data(int(QPdfBookmarkModel::Role::Page)).toInt(), QPersistentModelIndex(index)});
            collect(index);
        }
    };
    collect({});
    m_tabs->setTabEnabled(Outline, hasOutline());
    showPage(m_view->PageIndex());
}

void TReaderSidePanel::loadThumbnails()
{
    const bool showing = isVisible() && m_view && m_view->isLoaded();
    if (showing)
        m_pages->setBook(m_view->bytes(), m_view->PageCount(), m_view->pageSize(0), m_view->devicePixelRatioF(),
                         m_view->pageColours());
    else if (m_pages->rowCount() > 0)
        m_pages->setBook({}, 0, {}, 1, TPdfControl::PageColours::Normal);
    m_thumbnails->setIconSize(m_pages->thumbnailSize());
}

void TReaderSidePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadOutline();
    loadThumbnails();
    if (m_view)
        showPage(m_view->PageIndex());
}

void TReaderSidePanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    loadThumbnails();
}

bool TReaderSidePanel::hasOutline() const
{
    if (!m_view)
        return false;
    if (m_bookmarks)
        return !m_entries.isEmpty();
    // Not read yet: a document with an outline names it in its catalogue.
    return m_view->bytes().contains("/Outlines");
}

void TReaderSidePanel::showPage(int page)
{
    // The last entry, in reading order, that starts on or before the page.
    QModelIndex current;
    for (const auto &[start, index] : std::as_const(m_entries)) {
        if (start > page)
            break;
        current = index;
    }
    // A chapter and its first section start on the same page: the one the member chose stays marked.
    const QModelIndex chosen = m_outline->currentIndex();
    if (current.isValid() && chosen.isValid()
        && chosen.data(int(QPdfBookmarkModel::Role::Page)).toInt() == current.data(int(QPdfBookmarkModel::Role::Page)).toInt())
        current = chosen;
    if (current.isValid()) {
        m_outline->setCurrentIndex(current);
        m_outline->scrollTo(current);
    } else {
        m_outline->clearSelection();
    }
    if (page >= 0 && page < m_pages->rowCount()) {
        const QModelIndex thumbnail = m_pages->index(page);
        m_thumbnails->setCurrentIndex(thumbnail);
        m_thumbnails->scrollTo(thumbnail);
    }
}

void TReaderSidePanel::setColours(TPdfControl::PageColours colours)
{
    if (m_pages->rowCount() > 0)
        m_pages->setColours(colours);
    if (m_view)
        showPage(m_view->PageIndex());
}

TReaderSidePanel::Tab TReaderSidePanel::currentTab() const
{
    return Tab(m_tabs->currentIndex());
}

void TReaderSidePanel::setCurrentTab(Tab tab)
{
    m_tabs->setCurrentIndex(tab);
    loadOutline();
}

void TReaderSidePanel::prefetchAroundView()
{
    // The strip draws what it shows; the few pages beside the view are asked for too, so that a short scroll
    // finds them drawn.
    const QModelIndex top = m_thumbnails->indexAt(QPoint(4, 4));
    if (!top.isValid())
        return;
    const int perScreen = std::max(1, m_thumbnails->viewport()->height() / std::max(1, m_pages->thumbnailSize().height()));
    for (int row : {top.row() - 2, top.row() - 1, top.row() + perScreen + 1, top.row() + perScreen + 2}) {
        m_pages->prefetch(row);
    }
}

} // namespace elumira
