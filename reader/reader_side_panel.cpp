#include "reader/reader_side_panel.h"

#include "reader/outline_reading.h"
#include "reader/page_thumbnails.h"
#include "reader/pdf_outline.h"
#include "reader/search_hits.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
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
    m_model = new QStandardItemModel(this);
    m_outline->setModel(m_model);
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

    auto *hits = new QWidget(m_tabs);
    hits->setObjectName(QStringLiteral("SearchHitsPage"));
    auto *hitsColumn = new QVBoxLayout(hits);
    hitsColumn->setContentsMargins(0, 4, 0, 0);
    hitsColumn->setSpacing(4);
    m_hitCount = new QLabel(hits);
    m_hitCount->setObjectName(QStringLiteral("SearchHitCount"));
    m_hitCount->setContentsMargins(6, 0, 6, 0);
    hitsColumn->addWidget(m_hitCount);
    m_hitList = new QListView(hits);
    m_hitList->setObjectName(QStringLiteral("SearchHitList"));
    m_hitList->setAccessibleName(QStringLiteral("Hasil Pencarian"));
    m_hitList->setUniformItemSizes(true);
    m_hitList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_hitList->setItemDelegate(new SearchHitDelegate(m_hitList));
    hitsColumn->addWidget(m_hitList, 1);
    m_tabs->addTab(hits, QStringLiteral("Hasil Pencarian"));
    connect(m_hitList, &QListView::clicked, this, [this](const QModelIndex &index) { emit hitChosen(index.row()); });
    connect(m_hitList, &QListView::activated, this, [this](const QModelIndex &index) { emit hitChosen(index.row()); });

    // An entry chosen with the mouse or the keyboard goes to its page.
    connect(m_outline, &QTreeView::activated, this, [this](const QModelIndex &index) {
        const int page = index.data(PageRole).toInt();
        if (page >= 0)
            emit pageChosen(page);
    });
    connect(m_outline, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        const int page = index.data(PageRole).toInt();
        if (page >= 0)
            emit pageChosen(page);
    });
    connect(m_thumbnails, &QListView::clicked, this, [this](const QModelIndex &index) { emit pageChosen(index.row()); });
    connect(m_thumbnails, &QListView::activated, this, [this](const QModelIndex &index) { emit pageChosen(index.row()); });
    connect(m_thumbnails->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { prefetchAroundView(); });
    // The three tabs share the panel's width: a narrowed panel shortens their names (each keeps it as its hint)
    // rather than scrolling one of them out of sight.
    m_tabs->tabBar()->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideRight);
    for (int tab = 0; tab < m_tabs->count(); ++tab)
        m_tabs->setTabToolTip(tab, m_tabs->tabText(tab));
    setMinimumWidth(150);
    resize(preferredWidth(), height());
}

int TReaderSidePanel::preferredWidth() const
{
    // The tab bar's size hint is that of its names unshortened.
    return std::max(230, m_tabs->tabBar()->sizeHint().width() + 8);
}

TReaderSidePanel::~TReaderSidePanel() = default;

void TReaderSidePanel::showBook(TPdfControl *view)
{
    if (view == m_view)
        return;
    m_view = view;
    m_outlineRead = false;
    m_outlineReading = false;
    disconnect(m_outlineWait);
    fillOutline({});
    if (view && view->isLoaded()) {
        // The file's own outline objects, read once per book on a worker: however large or hostile the file, the
        // window goes on answering. The entries show when the reading ends, if this book is still in view.
        OutlineReading *reading = OutlineReading::of(view);
        if (reading->isDone()) {
            outlineRead(reading->entries());
        } else {
            m_outlineReading = true;
            m_outlineWait = connect(reading, &OutlineReading::done, this, [this, reading] {
                disconnect(m_outlineWait);
                outlineRead(reading->entries());
                showPage(m_view->PageIndex());
                emit outlineChanged();
            });
        }
    }
    m_tabs->setTabEnabled(Outline, hasOutline());
    loadThumbnails();
    if (view)
        showPage(view->PageIndex());
}

void TReaderSidePanel::outlineRead(const QList<PdfOutlineEntry> &entries)
{
    m_outlineReading = false;
    fillOutline(entries);
    m_outlineRead = true;
    m_tabs->setTabEnabled(Outline, hasOutline());
}

void TReaderSidePanel::fillOutline(const QList<PdfOutlineEntry> &entries)
{
    m_outline->setModel(nullptr);
    m_model->clear();
    m_entries.clear();
    // Reading order: each entry, then its children.
    std::function<void(QStandardItem *, const QList<PdfOutlineEntry> &)> add = [&](QStandardItem *parent,
                                                                                 const QList<PdfOutlineEntry> &list) {
        for (const PdfOutlineEntry &entry : list) {
            auto *item = new QStandardItem(entry.title);
            item->setEditable(false);
            item->setData(entry.page, PageRole);
            // The title is the book file's text: a tip shows it as it reads, never as mark-up.
            item->setToolTip(Qt::convertFromPlainText(entry.title, Qt::WhiteSpaceNormal));
            parent->appendRow(item);
            m_entries.append({entry.page, QPersistentModelIndex(item->index())});
            add(item, entry.children);
        }
    };
    add(m_model->invisibleRootItem(), entries);
    m_outline->setModel(m_model);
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
    if (m_outlineRead)
        return !m_entries.isEmpty();
    // Not read yet: a document with an outline names it in its catalogue.
    return m_view->bytes().contains("/Outlines");
}

void TReaderSidePanel::showPage(int page)
{
    // The entry that starts nearest before or on the page, whatever the entries' order in the outline; of those
    // starting on the same page, the last in reading order (a chapter's first section rather than the chapter).
    // An entry that leads nowhere is never the one.
    QModelIndex current;
    int currentStart = -1;
    for (const auto &[start, index] : std::as_const(m_entries)) {
        if (start >= 0 && start <= page && start >= currentStart) {
            current = index;
            currentStart = start;
        }
    }
    // A chapter and its first section start on the same page: the one the member chose stays marked.
    const QModelIndex chosen = m_outline->currentIndex();
    if (current.isValid() && chosen.isValid() && chosen.data(PageRole).toInt() == current.data(PageRole).toInt())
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
}

void TReaderSidePanel::setSearchHits(SearchHitModel *hits)
{
    m_hitList->setModel(hits);
    const auto count = [this, hits] { m_hitCount->setText(hits->countText()); };
    connect(hits, &SearchHitModel::countChanged, m_hitCount, count);
    count();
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
