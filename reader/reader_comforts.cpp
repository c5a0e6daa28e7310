// What members expect of any reader besides the tool bar's own buttons: a typed page, the side panel with the
// outline and thumbnails, the page colours, the keyboard shortcuts, and an empty reader that says so.
#include "reader/reader_panel.h"

#include "common/program_settings.h"
#include "reader/pdf_control.h"
#include "reader/reader_side_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <iterator>

namespace elumira {

namespace {

const char *const kColoursKey = "reader/pageColours";

QString colourName(TPdfControl::PageColours colours)
{
    switch (colours) {
    case TPdfControl::PageColours::Sepia:
        return QStringLiteral("sepia");
    case TPdfControl::PageColours::Night:
        return QStringLiteral("night");
    default:
        return QStringLiteral("normal");
    }
}

TPdfControl::PageColours colourNamed(const QString &name)
{
    if (name == QLatin1String("sepia"))
        return TPdfControl::PageColours::Sepia;
    if (name == QLatin1String("night"))
        return TPdfControl::PageColours::Night;
    return TPdfControl::PageColours::Normal;
}

const QString kNoOutlineHint = QStringLiteral("Buku ini tidak memiliki daftar isi");

} // namespace

const QList<TReaderPanel::Shortcut> &TReaderPanel::shortcutList()
{
    static const QList<Shortcut> list = {
        {QStringLiteral("Page Down, Spasi"), QStringLiteral("Layar atau halaman berikutnya")},
        {QStringLiteral("Page Up, Shift+Spasi"), QStringLiteral("Layar atau halaman sebelumnya")},
        {QStringLiteral("Home"), QStringLiteral("Halaman pertama")},
        {QStringLiteral("End"), QStringLiteral("Halaman terakhir")},
        {QStringLiteral("Ctrl+G"), QStringLiteral("Ketik nomor halaman yang dituju")},
        {QStringLiteral("Ctrl+F"), QStringLiteral("Cari kata di dalam buku")},
        {QStringLiteral("F3"), QStringLiteral("Hasil pencarian berikutnya")},
        {QStringLiteral("Shift+F3"), QStringLiteral("Hasil pencarian sebelumnya")},
        {QStringLiteral("Ctrl++"), QStringLiteral("Perbesar halaman")},
        {QStringLiteral("Ctrl+-"), QStringLiteral("Perkecil halaman")},
        {QStringLiteral("Ctrl+0"), QStringLiteral("Perbesaran 100%")},
        {QStringLiteral("Ctrl+Tab"), QStringLiteral("Buku berikutnya")},
        {QStringLiteral("Ctrl+Shift+Tab"), QStringLiteral("Buku sebelumnya")},
        {QStringLiteral("F11"), QStringLiteral("Layar penuh")},
        {QStringLiteral("Esc"), QStringLiteral("Keluar dari layar penuh")},
        {QStringLiteral("Panah"), QStringLiteral("Menggulung halaman")},
        {QStringLiteral("Ctrl+C"), QStringLiteral("Salin teks yang dipilih beserta kutipannya")},
        {QStringLiteral("F1"), QStringLiteral("Daftar pintasan papan ketik ini")},
    };
    return list;
}

void TReaderPanel::buildComforts()
{
    // The pages get a side panel on their left and, when no book is open, a notice in their place.
    QWidget *readerArea = m_pageControl->parentWidget();
    m_side = new TReaderSidePanel(readerArea);
    m_side->hide();
    m_pagesArea = new QStackedWidget(readerArea);
    m_pagesArea->setObjectName(QStringLiteral("ReaderPages"));
    auto *splitter = new QSplitter(Qt::Horizontal, readerArea);
    splitter->setObjectName(QStringLiteral("ReaderSplitter"));
    splitter->setChildrenCollapsible(false);
    if (QLayout *layout = readerArea->layout()) {
        delete layout->replaceWidget(m_pageControl, splitter);
    }
    splitter->addWidget(m_side);
    splitter->addWidget(m_pagesArea);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({m_side->preferredWidth(), 1000});
    m_pagesArea->addWidget(m_pageControl);

    m_emptyReader = new QWidget(m_pagesArea);
    m_emptyReader->setObjectName(QStringLiteral("EmptyReader"));
    auto *empty = new QVBoxLayout(m_emptyReader);
    empty->addStretch(1);
    auto *notice = new QLabel(QStringLiteral("Tidak ada buku yang sedang dibaca"), m_emptyReader);
    notice->setObjectName(QStringLiteral("EmptyReaderNotice"));
    notice->setAlignment(Qt::AlignCenter);
    QFont larger = notice->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.4);
    notice->setFont(larger);
    empty->addWidget(notice);
    auto *openCatalogue = new QPushButton(QStringLiteral("Buka Katalog"), m_emptyReader);
    openCatalogue->setObjectName(QStringLiteral("btnOpenCatalogue"));
    empty->addWidget(openCatalogue, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    m_pagesArea->addWidget(m_emptyReader);
    connect(openCatalogue, &QPushButton::clicked, this, [this] {
        if (m_host.showLibrary)
            m_host.showLibrary();
    });

    m_colours = colourNamed(programSettings().value(QLatin1String(kColoursKey)).toString());
    m_side->setColours(m_colours);
    connect(m_side, &TReaderSidePanel::pageChosen, this, [this](int page) {
        if (TPdfControl *view = viewOf(activeSheet()))
            view->setPageIndex(page);
    });
    // The outline is read on a worker: its button follows once the reading has ended.
    connect(m_side, &TReaderSidePanel::outlineChanged, this, &TReaderPanel::showReaderComforts);
    connect(m_toolbar.btnOutline, &QToolButton::clicked, this, [this] { toggleSidePanel(TReaderSidePanel::Outline); });
    connect(m_toolbar.btnThumbnails, &QToolButton::clicked, this,
            [this] { toggleSidePanel(TReaderSidePanel::Thumbnails); });
    connect(m_toolbar.btnNightMode, &QToolButton::clicked, this, &TReaderPanel::btnNightModeClick);
    connect(m_toolbar.edPage, &QLineEdit::returnPressed, this, &TReaderPanel::edPageEnter);
    // Leaving the box without Enter puts the page shown back.
    connect(m_toolbar.edPage, &QLineEdit::editingFinished, this, [this] {
        if (!m_toolbar.edPage->hasFocus())
            restorePageBox();
    });

    // Shortcuts hold wherever the focus is in the reader's window while the reader is shown; a text box keeps
    // the keys it types and moves with (space, Home, End).
    QWidget *scope = m_toolbar.panel->parentWidget();
    auto addTo = [this](QWidget *owner, const QKeySequence &keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, owner);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
        m_shortcuts.append(shortcut);
        return shortcut;
    };
    auto add = [&](const QKeySequence &keys, std::function<void()> action) {
        return addTo(scope, keys, std::move(action));
    };
    auto pageKey = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return [this, key, modifiers] {
            if (TPdfControl *view = viewOf(activeSheet()))
                view->pressKey(key, modifiers);
        };
    };
    add(QKeySequence(Qt::Key_PageDown), pageKey(Qt::Key_PageDown, Qt::NoModifier));
    add(QKeySequence(Qt::Key_PageUp), pageKey(Qt::Key_PageUp, Qt::NoModifier));
    add(QKeySequence(Qt::Key_Space), pageKey(Qt::Key_Space, Qt::NoModifier));
    add(QKeySequence(Qt::SHIFT | Qt::Key_Space), pageKey(Qt::Key_Space, Qt::ShiftModifier));
    add(QKeySequence(Qt::Key_Home), pageKey(Qt::Key_Home, Qt::NoModifier));
    add(QKeySequence(Qt::Key_End), pageKey(Qt::Key_End, Qt::NoModifier));
    add(QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
        if (!viewOf(activeSheet()))
            return;
        m_toolbar.reveal(m_toolbar.edPage);
        m_toolbar.edPage->setFocus(Qt::ShortcutFocusReason);
        const qsizetype slash = m_toolbar.edPage->text().indexOf(QLatin1Char('/'));
        m_toolbar.edPage->setSelection(0, int(slash < 0 ? m_toolbar.edPage->text().size() : slash));
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        if (!viewOf(activeSheet()))
            return;
        m_toolbar.edSearch->setFocus(Qt::ShortcutFocusReason);
        m_toolbar.edSearch->selectAll();
    });
    add(QKeySequence(Qt::Key_F3), [this] {
        if (viewOf(activeSheet()))
            btnSearchNextClick();
    });
    add(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] {
        if (viewOf(activeSheet()))
            btnSearchPreviousClick();
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomStep(1); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomStep(1); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomStep(-1); });
    add(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { zoomStep(0); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { switchBook(1); });
    // A keyboard's Ctrl+Shift+Tab is the back-tab key, which the key mapper also offers as Ctrl+Shift+Tab: one
    // shortcut for it, since two that match the same press are ambiguous and neither would run.
    add(QKeySequence(Qt::CTRL | Qt::Key_Backtab), [this] { switchBook(-1); });
    // Full screen has no title bar to leave it by: F11 and Esc hold in every part of the window, the library's
    // pages included, not only while the reader is shown.
    QWidget *window = scope->window();
    auto addToWindow = [&](const QKeySequence &keys, std::function<void()> action) {
        return addTo(window, keys, std::move(action));
    };
    addToWindow(QKeySequence(Qt::Key_F11), [this, window] {
        window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
        m_leaveFullScreen->setEnabled(window->isFullScreen());
    });
    m_leaveFullScreen = addToWindow(QKeySequence(Qt::Key_Escape), [this, window] {
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
        m_leaveFullScreen->setEnabled(false);
    });
    m_leaveFullScreen->setEnabled(false);
    add(QKeySequence(Qt::Key_F1), [this] { showShortcutsWindow(); });

    showReaderComforts();
}

void TReaderPanel::destroyComforts()
{
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
}

void TReaderPanel::edPageEnter()
{
    TPdfControl *view = viewOf(activeSheet());
    if (!view)
        return;
    // "12" or "12/240"; anything else, or a page the book does not have, puts the page shown back.
    static const QRegularExpression typed(QStringLiteral("^\\s*(\\d{1,9})\\s*(/\\s*\\d*\\s*)?$"));
    const QRegularExpressionMatch match = typed.match(m_toolbar.edPage->text());
    const int page = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (page >= 1 && page <= view->PageCount())
        view->setPageIndex(page - 1);
    restorePageBox();
    view->setFocus(Qt::OtherFocusReason);
}

void TReaderPanel::restorePageBox()
{
    if (const TReaderSettings *settings = activeSettings())
        m_toolbar.edPage->setText(settings->CurrentPage);
}

void TReaderPanel::toggleSidePanel(int tab)
{
    if (!viewOf(activeSheet()))
        return;
    const bool showing = m_side->isVisible() && m_side->currentTab() == tab;
    if (showing) {
        m_side->hide();
    } else {
        m_side->setCurrentTab(TReaderSidePanel::Tab(tab));
        m_side->show();
    }
    showReaderComforts();
}

void TReaderPanel::btnNightModeClick()
{
    m_colours = m_colours == TPdfControl::PageColours::Normal  ? TPdfControl::PageColours::Sepia
                : m_colours == TPdfControl::PageColours::Sepia ? TPdfControl::PageColours::Night
                                                               : TPdfControl::PageColours::Normal;
    programSettings().setValue(QLatin1String(kColoursKey), colourName(m_colours));
    for (QWidget *sheet : m_sheets) {
        if (TPdfControl *view = viewOf(sheet))
            view->setPageColours(m_colours);
    }
    m_side->setColours(m_colours);
    showReaderComforts();
}

void TReaderPanel::zoomStep(int step)
{
    TPdfControl *view = viewOf(activeSheet());
    TReaderSettings *settings = activeSettings();
    if (!view || !settings)
        return;
    // The sizes the keys step through; from a fitted page or a size of the wheel's, the next one past the size
    // the page is drawn at.
    static constexpr std::array kSteps{50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 300, 400};
    const int drawn = view->drawnZoom();
    int target = 100;
    if (step > 0) {
        const auto larger = std::upper_bound(kSteps.begin(), kSteps.end(), drawn);
        if (larger == kSteps.end())
            return;
        target = *larger;
    } else if (step < 0) {
        const auto notSmaller = std::lower_bound(kSteps.begin(), kSteps.end(), drawn);
        if (notSmaller == kSteps.begin())
            return;
        target = *std::prev(notSmaller);
    }
    if (view->ScaleMode() != TPdfControl::smZoom)
        view->setScaleMode(TPdfControl::smZoom);
    view->setZoomPercentage(target);
    showZoom(view, *settings);
}

void TReaderPanel::switchBook(int direction)
{
    const int count = int(m_sheets.size());
    for (int i = 1; i < count; ++i) {
        const int at = ((m_pageControl->currentIndex() + direction * i) % count + count) % count;
        if (m_pageControl->isTabVisible(at) && viewOf(m_sheets[size_t(at)])) {
            m_pageControl->setCurrentIndex(at);
            return;
        }
    }
}

void TReaderPanel::showReaderComforts()
{
    TPdfControl *view = viewOf(activeSheet());
    const bool reading = view && m_openBookCount > 0;
    m_pagesArea->setCurrentWidget(reading ? static_cast<QWidget *>(m_pageControl) : m_emptyReader);
    m_side->showBook(reading ? view : nullptr);
    if (!reading) {
        // Nothing of a book that has gone back stays on the bar.
        m_side->hide();
        m_toolbar.edPage->clear();
        const QuietSearchBox quiet(*this);
        m_toolbar.edSearch->clear();
        // Nor the size it was read at: the zoom box shows the bar's own first size, as before any book.
        const QSignalBlocker still(m_toolbar.cmbZoom);
        if (m_toolbar.cmbZoom->count() > kOtherZoomIndex)
            m_toolbar.cmbZoom->removeItem(kOtherZoomIndex);
        m_toolbar.cmbZoom->setCurrentIndex(2);
    }
    if (view)
        view->setPageColours(m_colours);
    // The two check boxes stay: they set a mode of the bar that holds with or without a book.
    const QList<QWidget *> bookControls = {m_toolbar.btnInfo,          m_toolbar.cmbZoom,      m_toolbar.btnPrevious,
                                           m_toolbar.edPage,           m_toolbar.btnNext,      m_toolbar.edSearch,
                                           m_toolbar.btnSearchPrevious, m_toolbar.btnSearchNext, m_toolbar.btnThumbnails,
                                           m_toolbar.btnAnnotExport,   m_toolbar.btnSearchHits};
    for (QWidget *control : bookControls)
        control->setEnabled(reading);
    // The return and the marking tools follow the book's return; with no book there is nothing to return or mark.
    if (!reading) {
        for (QWidget *control : QList<QWidget *>{m_toolbar.btnReturn, m_toolbar.btnTextSelect, m_toolbar.btnAnnotHighlight,
                                                 m_toolbar.btnAnnotRect, m_toolbar.btnAnnotPen, m_toolbar.btnAnnotText,
                                                 m_toolbar.btnAnnotDelete})
            control->setEnabled(false);
    }
    const bool outline = reading && m_side->hasOutline();
    m_toolbar.btnOutline->setEnabled(outline);
    const QString outlineHint = reading && !outline ? kNoOutlineHint : QStringLiteral("Daftar Isi");
    m_toolbar.btnOutline->setToolTip(outlineHint);
    m_toolbar.btnOutline->setAccessibleName(outlineHint);
    if (m_side->isVisible() && m_side->currentTab() == TReaderSidePanel::Outline && !outline)
        m_side->setCurrentTab(TReaderSidePanel::Thumbnails);
    // A lit glyph for the panel that is open and for any page colours but the printed ones.
    TReaderToolbar::setGlyphColour(m_toolbar.btnOutline, m_side->isVisible() && m_side->currentTab() == TReaderSidePanel::Outline
                                                             ? TReaderToolbar::kActiveGlyphColour
                                                             : TReaderToolbar::kIdleGlyphColour);
    TReaderToolbar::setGlyphColour(m_toolbar.btnThumbnails,
                                   m_side->isVisible() && m_side->currentTab() == TReaderSidePanel::Thumbnails
                                       ? TReaderToolbar::kActiveGlyphColour
                                       : TReaderToolbar::kIdleGlyphColour);
    TReaderToolbar::setGlyphColour(m_toolbar.btnSearchHits,
                                   m_side->isVisible() && m_side->currentTab() == TReaderSidePanel::SearchHits
                                       ? TReaderToolbar::kActiveGlyphColour
                                       : TReaderToolbar::kIdleGlyphColour);
    TReaderToolbar::setGlyphColour(m_toolbar.btnNightMode, m_colours == TPdfControl::PageColours::Normal
                                                               ? TReaderToolbar::kIdleGlyphColour
                                                               : TReaderToolbar::kActiveGlyphColour);
    showSearchProgress();
    emit loansChanged();
}

void TReaderPanel::sidePanelFollowPage(TPdfControl *view)
{
    if (view == viewOf(activeSheet()) && m_side->isVisible())
        m_side->showPage(view->PageIndex());
}

void TReaderPanel::showShortcutsWindow()
{
    if (!m_shortcutsWindow) {
        auto *window = new QDialog(m_toolbar.panel->window());
        window->setObjectName(QStringLiteral("ShortcutsWindow"));
        window->setWindowTitle(QStringLiteral("Pintasan Papan Ketik"));
        auto *layout = new QVBoxLayout(window);
        auto *table = new QTableWidget(int(shortcutList().size()), 2, window);
        table->setObjectName(QStringLiteral("ShortcutsTable"));
        table->setHorizontalHeaderLabels({QStringLiteral("Tombol"), QStringLiteral("Fungsi")});
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        for (int row = 0; row < int(shortcutList().size()); ++row) {
            table->setItem(row, 0, new QTableWidgetItem(shortcutList()[row].keys));
            table->setItem(row, 1, new QTableWidgetItem(shortcutList()[row].action));
        }
        table->resizeColumnsToContents();
        table->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(table);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
        connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::hide);
        layout->addWidget(buttons);
        window->resize(460, 520);
        m_shortcutsWindow = window;
    }
    m_shortcutsWindow->show();
    m_shortcutsWindow->raise();
    m_shortcutsWindow->activateWindow();
}

} // namespace elumira
