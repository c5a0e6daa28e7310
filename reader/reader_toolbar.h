// The reader's tool bar: framed groups of glyph buttons, the zoom box, the page box and the search box.
#pragma once

#include <QList>
#include <QString>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QObject;
class QVBoxLayout;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QWidget;

namespace elumira {

// Builds the controls into the tool bar panel it is given; the panel owns them.
class TReaderToolbar
{
public:
    // Glyph colours of the tool buttons, as 0x00BBGGRR: a mode that is on, and one that is off.
    static constexpr int kActiveGlyphColour = 0x0006D0D3;
    static constexpr int kIdleGlyphColour = 0;
    static constexpr int kHeight = 71;

    explicit TReaderToolbar(QWidget *panel);

    // Shows a tool's state by the colour of its glyph.
    static void setGlyphColour(QToolButton *button, int colour);
    static int glyphColour(const QToolButton *button);

    // Puts on the bar as many groups as its width holds and the rest, the least used first, under "Lainnya": the
    // bar never asks the window for more width than the screen may have. Runs at every change of the bar's width.
    void fitGroups();
    // Opens the small window of "Lainnya" under its button.
    void showMore();
    // Makes a control of the bar visible to the member: opens "Lainnya" when the control is under it.
    void reveal(QWidget *control);
    // The groups under "Lainnya" now, in the bar's order.
    QList<QWidget *> groupsUnderMore() const { return m_moved; }

    QWidget *panel = nullptr;
    QToolButton *btnReturn = nullptr;
    QWidget *groupBookmark = nullptr;
    QToolButton *btnBookmark = nullptr;
    QToolButton *btnInfo = nullptr;
    QComboBox *cmbZoom = nullptr;
    QCheckBox *CheckAutoPage = nullptr;
    QToolButton *btnPrevious = nullptr;
    QLineEdit *edPage = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnTextSelect = nullptr;
    QCheckBox *AnnotView = nullptr;
    // Under the search box: searches, the hit list and the marks match inside longer words too.
    QCheckBox *CheckPartialWords = nullptr;
    QToolButton *btnAnnotSettings = nullptr;
    QToolButton *btnAnnotHighlight = nullptr;
    QToolButton *btnAnnotRect = nullptr;
    QToolButton *btnAnnotPen = nullptr;
    QToolButton *btnAnnotText = nullptr;
    QToolButton *btnAnnotDelete = nullptr;
    QToolButton *btnAnnotExport = nullptr;
    QLineEdit *edSearch = nullptr;
    QToolButton *btnSearchPrevious = nullptr;
    QToolButton *btnSearchNext = nullptr;
    // Under the search box while a search or a book's text reading runs: the pages done out of the total.
    QProgressBar *searchProgress = nullptr;
    QToolButton *btnSearchHits = nullptr;
    // How the pages are shown: the outline, the thumbnails and the page colours.
    QWidget *groupView = nullptr;
    QToolButton *btnOutline = nullptr;
    QToolButton *btnThumbnails = nullptr;
    QToolButton *btnNightMode = nullptr;
    // At the bar's right end when groups do not fit: it opens the small window holding them.
    QToolButton *btnMore = nullptr;
    QFrame *morePanel = nullptr;

private:
    QHBoxLayout *m_bar = nullptr;
    QVBoxLayout *m_moreColumn = nullptr;
    // Every group in the bar's order, and those that go under "Lainnya" when space runs short, first to go first.
    QList<QWidget *> m_groups;
    QList<QWidget *> m_movable;
    QList<QWidget *> m_moved;
    QObject *m_watcher = nullptr;
};

} // namespace elumira
