// The reader's tool bar: the "Selesai Baca" group at the left, every other group anchored to the right.
#include "reader/reader_toolbar.h"

#include "resources/glyph_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace elumira {

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

QColor colourOf(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// A framed group: a caption on top (or none) and a row of controls below.
QHBoxLayout *addGroup(QHBoxLayout *bar, QWidget *panel, const char *name, const char *caption, QWidget **groupOut = nullptr)
{
    auto *group = new QFrame(panel);
    group->setObjectName(QLatin1String(name));
    group->setFrameShape(QFrame::StyledPanel);
    group->setFrameShadow(QFrame::Raised);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(6, 2, 6, 4);
    column->setSpacing(2);
    auto *label = new QLabel(QString::fromUtf8(caption), group);
    label->setAlignment(Qt::AlignCenter);
    QFont small = label->font();
    small.setPixelSize(11);
    label->setFont(small);
    column->addWidget(label);
    auto *row = new QHBoxLayout;
    row->setSpacing(3);
    column->addLayout(row, 1);
    bar->addWidget(group);
    if (groupOut)
        *groupOut = group;
    return row;
}

// A tool button of the bar: a glyph button of the bar's size, its glyph in the colour of a tool that is off.
QToolButton *toolButton(QWidget *panel, const char *name, char16_t glyph, const char *hint)
{
    QToolButton *button = glyphButton(panel, name, glyph, 15, hint);
    button->setFixedSize(30, 30);
    TReaderToolbar::setGlyphColour(button, TReaderToolbar::kIdleGlyphColour);
    return button;
}

// Does its work whenever the widget it watches is shown or changes size.
class SizeWatcher : public QObject
{
public:
    SizeWatcher(QObject *parent, std::function<void()> fit) : QObject(parent), m_fit(std::move(fit)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            m_fit();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_fit;
};

} // namespace

TReaderToolbar::TReaderToolbar(QWidget *toolbarPanel) : panel(toolbarPanel)
{
    panel->setFixedHeight(kHeight);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, kSilver);
    panel->setPalette(palette);

    auto *bar = new QHBoxLayout(panel);
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(4);

    QHBoxLayout *row = addGroup(bar, panel, "groupReturn", "Selesai Baca");
    btnReturn = toolButton(panel, "btnReturn", 0xF00C, "Tutup Buku Dan Kembalikan Ke Rak");
    row->addWidget(btnReturn);
    bar->addStretch(1);

    row = addGroup(bar, panel, "groupBookmark", "Bookmark", &groupBookmark);
    btnBookmark = toolButton(panel, "btnBookmark", 0xF02E, "Bookmark");
    btnBookmark->hide();
    row->addWidget(btnBookmark);
    groupBookmark->hide();

    row = addGroup(bar, panel, "groupInfo", "Info Buku");
    btnInfo = toolButton(panel, "btnInfo", 0xF129, "Info Buku dan Daftar Pustaka");
    row->addWidget(btnInfo);

    row = addGroup(bar, panel, "groupZoom", "Zoom");
    cmbZoom = new QComboBox(panel);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->addItems({QStringLiteral("Default"), QStringLiteral("Fith Width"), QStringLiteral("100%"), QStringLiteral("200%")});
    cmbZoom->setToolTip(QStringLiteral("Ubah Perbesaran Halaman"));
    cmbZoom->setCurrentIndex(2);
    cmbZoom->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(cmbZoom);

    row = addGroup(bar, panel, "groupScroll", "Scroll Mode");
    CheckAutoPage = new QCheckBox(QStringLiteral("Otomatis"), panel);
    CheckAutoPage->setObjectName(QStringLiteral("CheckAutoPage"));
    CheckAutoPage->setToolTip(QStringLiteral("Scroll Untuk Berpindah Halaman"));
    CheckAutoPage->setChecked(true);
    CheckAutoPage->setFocusPolicy(Qt::NoFocus);
    row->addWidget(CheckAutoPage);

    row = addGroup(bar, panel, "groupNavigation", "Navigasi Halaman");
    btnPrevious = toolButton(panel, "btnPrevious", 0xF060, "Ke Halaman Sebelumnya");
    edPage = new QLineEdit(panel);
    edPage->setObjectName(QStringLiteral("edPage"));
    edPage->setAlignment(Qt::AlignCenter);
    edPage->setFixedWidth(80);
    btnNext = toolButton(panel, "btnNext", 0xF061, "Ke Halaman Selanjutnya");
    row->addWidget(btnPrevious);
    row->addWidget(edPage);
    row->addWidget(btnNext);

    row = addGroup(bar, panel, "groupView", "Tampilan", &groupView);
    btnOutline = toolButton(panel, "btnOutline", 0xF03A, "Daftar Isi");
    btnThumbnails = toolButton(panel, "btnThumbnails", 0xF009, "Halaman Mini");
    btnNightMode = toolButton(panel, "btnNightMode", 0xF186, "Mode Baca Malam");
    for (QToolButton *button : {btnOutline, btnThumbnails, btnNightMode})
        row->addWidget(button);

    row = addGroup(bar, panel, "groupTextSelect", "Pilih Teks");
    btnTextSelect = toolButton(panel, "btnTextSelect", 0xF246, "Aktifkan Pemilihan Teks");
    row->addWidget(btnTextSelect);

    row = addGroup(bar, panel, "groupAnnotation", "");
    AnnotView = new QCheckBox(QStringLiteral("Tampilkan Anotasi"), panel);
    AnnotView->setObjectName(QStringLiteral("AnnotView"));
    AnnotView->setToolTip(QStringLiteral("Tampil / Sembunyikan Anotasi"));
    AnnotView->setChecked(true);
    AnnotView->setFocusPolicy(Qt::NoFocus);
    btnAnnotSettings = toolButton(panel, "btnAnnotSettings", 0xF013, "Setting Warna Anotasi");
    btnAnnotHighlight = toolButton(panel, "btnAnnotHighlight", u'H', "Aktifkan Mode Highlight");
    QFont times(QStringLiteral("Times New Roman"));
    times.setPixelSize(17);
    times.setBold(true);
    btnAnnotHighlight->setFont(times);
    btnAnnotRect = toolButton(panel, "btnAnnotRect", 0xF247, "Aktifkan Anotasi Kotak");
    btnAnnotPen = toolButton(panel, "btnAnnotPen", 0xF303, "Aktifkan Anotasi Pulpen");
    btnAnnotText = toolButton(panel, "btnAnnotText", 0xF27A, "Aktifkan Anotasi Komentar");
    btnAnnotDelete =
        toolButton(panel, "btnAnnotDelete", 0xF2ED, "Hapus Anotasi Yang Telah Dibuat ( Dobel Klik Pada Anotasi)");
    btnAnnotExport = toolButton(panel, "btnAnnotExport", 0xF56E, "Ekspor Anotasi");
    for (QWidget *control : {static_cast<QWidget *>(AnnotView), static_cast<QWidget *>(btnAnnotSettings),
                             static_cast<QWidget *>(btnAnnotHighlight), static_cast<QWidget *>(btnAnnotRect),
                             static_cast<QWidget *>(btnAnnotPen), static_cast<QWidget *>(btnAnnotText),
                             static_cast<QWidget *>(btnAnnotDelete), static_cast<QWidget *>(btnAnnotExport)})
        row->addWidget(control);

    row = addGroup(bar, panel, "groupSearch", "Pencarian");
    edSearch = new QLineEdit(panel);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setToolTip(QStringLiteral("Lakukan Pencarian Kata"));
    edSearch->setFixedWidth(150);
    edSearch->setClearButtonEnabled(true);
    btnSearchPrevious = toolButton(panel, "btnSearchPrevious", 0xF104, "Cari Sebelumnya");
    btnSearchNext = toolButton(panel, "btnSearchNext", 0xF105, "Cari Selanjutnya");
    // These two have no hint of their own; their accessible names say what they do.
    btnSearchPrevious->setToolTip(QString());
    btnSearchNext->setToolTip(QString());
    // A slim line along the inside of the search box's bottom edge: it takes no height of the bar's own, and
    // nothing moves when it comes and goes.
    searchProgress = new QProgressBar(edSearch);
    searchProgress->setObjectName(QStringLiteral("searchProgress"));
    searchProgress->setTextVisible(false);
    searchProgress->setFocusPolicy(Qt::NoFocus);
    searchProgress->hide();
    edSearch->installEventFilter(new SizeWatcher(
        edSearch, [this] { searchProgress->setGeometry(2, edSearch->height() - 5, edSearch->width() - 4, 3); }));
    CheckPartialWords = new QCheckBox(QStringLiteral("Cocokkan sebagian kata"), panel);
    CheckPartialWords->setObjectName(QStringLiteral("CheckPartialWords"));
    CheckPartialWords->setToolTip(QStringLiteral("Cocokkan sebagian kata"));
    CheckPartialWords->setAccessibleName(QStringLiteral("Cocokkan sebagian kata"));
    // Reached by Tab; a click leaves the keys with the page.
    CheckPartialWords->setFocusPolicy(Qt::TabFocus);
    QFont small = CheckPartialWords->font();
    small.setPixelSize(11);
    CheckPartialWords->setFont(small);
    auto *box = new QVBoxLayout;
    box->setSpacing(0);
    box->addWidget(edSearch);
    box->addWidget(CheckPartialWords);
    btnSearchHits = toolButton(panel, "btnSearchHits", 0xF0CA, "Hasil Pencarian");
    row->addLayout(box);
    row->addWidget(btnSearchPrevious);
    row->addWidget(btnSearchNext);
    row->addWidget(btnSearchHits);

    // The groups as the bar holds them; the stretch after the first keeps it at the left.
    m_bar = bar;
    for (int i = 0; i < bar->count(); ++i) {
        if (QWidget *group = bar->itemAt(i)->widget())
            m_groups.append(group);
    }
    // What goes under "Lainnya" when the bar is short of width, the least used first; the return, the marking
    // tools and the search stay on the bar.
    for (const char *name :
         {"groupScroll", "groupInfo", "groupView", "groupTextSelect", "groupZoom", "groupNavigation"}) {
        if (QWidget *group = panel->findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            m_movable.append(group);
    }
    btnMore = toolButton(panel, "btnMore", 0xF141, "Lainnya");
    bar->addWidget(btnMore);
    btnMore->hide();
    morePanel = new QFrame(panel, Qt::Popup);
    // The press on "Lainnya" that closes the small window does nothing else: it does not open it again.
    morePanel->setAttribute(Qt::WA_NoMouseReplay);
    // A popup of the window for screen readers too, like the loan panel's small window.
    morePanel->setProperty("accessiblePopup", true);
    morePanel->setObjectName(QStringLiteral("MorePanel"));
    morePanel->setAccessibleName(QStringLiteral("Lainnya"));
    morePanel->setFrameShape(QFrame::StyledPanel);
    morePanel->setAutoFillBackground(true);
    morePanel->setPalette(palette);
    m_moreColumn = new QVBoxLayout(morePanel);
    m_moreColumn->setContentsMargins(4, 4, 4, 4);
    m_moreColumn->setSpacing(4);
    QObject::connect(btnMore, &QToolButton::clicked, morePanel, [this] {
        if (morePanel->isVisible())
            morePanel->hide();
        else
            showMore();
    });
    // The bar's contents never set the window's least width: what does not fit goes under "Lainnya".
    panel->setMinimumWidth(1);
    m_watcher = new SizeWatcher(panel, [this] { fitGroups(); });
    panel->installEventFilter(m_watcher);
}

void TReaderToolbar::showMore()
{
    morePanel->adjustSize();
    // Under the button, its right edge with the button's, kept within the window.
    QPoint at = btnMore->mapToGlobal(QPoint(btnMore->width() - morePanel->width(), btnMore->height() + 2));
    at.setX(std::max(at.x(), btnMore->window()->mapToGlobal(QPoint()).x()));
    morePanel->move(at);
    morePanel->show();
}

void TReaderToolbar::reveal(QWidget *control)
{
    if (control->window() == morePanel && !morePanel->isVisible())
        showMore();
}

void TReaderToolbar::fitGroups()
{
    if (!m_bar)
        return;
    const QMargins margins = m_bar->contentsMargins();
    // The width the bar needs with the first `moved` of the movable groups under "Lainnya".
    auto needed = [&](qsizetype moved) {
        int width = margins.left() + margins.right();
        int items = 1; // the stretch
        for (QWidget *group : std::as_const(m_groups)) {
            const qsizetype place = m_movable.indexOf(group);
            if ((group->isHidden() && !m_moved.contains(group)) || (place >= 0 && place < moved))
                continue;
            width += group->sizeHint().width();
            ++items;
        }
        if (moved > 0) {
            width += btnMore->sizeHint().width();
            ++items;
        }
        return width + m_bar->spacing() * (items - 1);
    };
    qsizetype moving = 0;
    while (moving < m_movable.size() && needed(moving) > panel->width())
        ++moving;
    QList<QWidget *> moved;
    for (QWidget *group : std::as_const(m_groups)) {
        const qsizetype place = m_movable.indexOf(group);
        if (place >= 0 && place < moving)
            moved.append(group);
    }
    if (moved == m_moved)
        return;
    // The groups are laid out again in the bar's order: on the bar, or in the small window.
    QList<bool> shown;
    for (QWidget *group : std::as_const(m_groups))
        shown.append(!group->isHidden() || m_moved.contains(group));
    // Taking an item out leaves its widget where it is; only the item goes.
    while (QLayoutItem *item = m_bar->takeAt(0))
        delete item;
    while (QLayoutItem *item = m_moreColumn->takeAt(0))
        delete item;
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        QWidget *group = m_groups[i];
        if (moved.contains(group))
            m_moreColumn->addWidget(group);
        else
            m_bar->addWidget(group);
        group->setVisible(shown[i]);
        if (i == 0)
            m_bar->addStretch(1);
    }
    m_bar->addWidget(btnMore);
    btnMore->setVisible(!moved.isEmpty());
    m_moved = moved;
    if (moved.isEmpty())
        morePanel->hide();
    else if (morePanel->isVisible())
        morePanel->adjustSize();
}

void TReaderToolbar::setGlyphColour(QToolButton *button, int colour)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colourOf(colour));
    palette.setColor(QPalette::WindowText, colourOf(colour));
    button->setPalette(palette);
    button->setProperty("glyphColour", colour);
}

int TReaderToolbar::glyphColour(const QToolButton *button)
{
    return button->property("glyphColour").toInt();
}

} // namespace elumira
