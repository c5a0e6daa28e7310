// The side panel beside the pages: the active book's outline, its page thumbnails and the last search's hits,
// as three tabs.
#pragma once

#include "reader/pdf_control.h"
#include "reader/pdf_outline.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

class QLabel;
class QListView;
class QStandardItemModel;
class QTabWidget;
class QTreeView;

namespace elumira {

class PageThumbnails;
class SearchHitModel;

class TReaderSidePanel : public QWidget
{
    Q_OBJECT
public:
    enum Tab { Outline = 0, Thumbnails = 1, SearchHits = 2 };
    // The width the panel opens at: the three tabs' names side by side in full.
    int preferredWidth() const;
    // The role of an outline entry's zero-based page (-1: it leads nowhere).
    static constexpr int PageRole = Qt::UserRole + 1;

    explicit TReaderSidePanel(QWidget *parent = nullptr);
    ~TReaderSidePanel() override;

    // Shows the outline and thumbnails of the book in view (none: empties both). The outline is read on a worker
    // and shows when the reading ends, if the book is still in view; outlineChanged tells it has.
    void showBook(TPdfControl *view);
    // Whether the book in view has an outline; while it is being read, whether its file names one.
    bool hasOutline() const;
    // Whether the outline of the book in view is still being read on a worker.
    bool isReadingOutline() const { return m_outlineReading; }
    // Marks the outline entry and the thumbnail of the page on screen.
    void showPage(int page);
    void setColours(TPdfControl::PageColours colours);

    Tab currentTab() const;
    void setCurrentTab(Tab tab);

    QTreeView *outlineTree() const { return m_outline; }
    QListView *thumbnailList() const { return m_thumbnails; }
    // The hit list shows hits, which the reader fills as its searches run.
    void setSearchHits(SearchHitModel *hits);
    QListView *hitList() const { return m_hitList; }
    QLabel *hitCount() const { return m_hitCount; }
    PageThumbnails *thumbnailModel() const { return m_pages; }

signals:
    // The member chose an outline entry or a thumbnail: its zero-based page.
    void pageChosen(int page);
    // The member chose a row of the hit list.
    void hitChosen(int row);
    // The outline of the book in view has been read: hasOutline() may answer otherwise now.
    void outlineChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void prefetchAroundView();
    // The thumbnails of the book in view while the panel shows; none, and no document read for them, while hidden.
    void loadThumbnails();
    void fillOutline(const QList<PdfOutlineEntry> &entries);
    // The reading of the book in view has ended with its entries.
    void outlineRead(const QList<PdfOutlineEntry> &entries);

    QTabWidget *m_tabs = nullptr;
    QTreeView *m_outline = nullptr;
    QListView *m_thumbnails = nullptr;
    QStandardItemModel *m_model = nullptr;
    // Whether the book's outline has been read, and whether only the engine can read it.
    bool m_outlineRead = false;
    // Whether the outline of the book in view is still being read (outline_reading.h), and the wait for it.
    bool m_outlineReading = false;
    QMetaObject::Connection m_outlineWait;
    PageThumbnails *m_pages = nullptr;
    QListView *m_hitList = nullptr;
    QLabel *m_hitCount = nullptr;
    QPointer<TPdfControl> m_view;
    // Outline entries in reading order with their pages, to find the one the page on screen belongs to.
    QList<QPair<int, QPersistentModelIndex>> m_entries;
};

} // namespace elumira
