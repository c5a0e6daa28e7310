// The warning over a book's pages two minutes before its idle limit, after which the book goes back by itself at
// its next status report whatever the member does; "Tetap Baca" counts as the activity that keeps it.
#include "reader/reader_panel.h"

#include "reader/pdf_control.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSystemTrayIcon>

namespace elumira {

QWidget *TReaderPanel::idleWarning(const QWidget *sheet) const
{
    auto *bar = sheet ? sheet->findChild<QWidget *>(QStringLiteral("IdleWarning"), Qt::FindDirectChildrenOnly) : nullptr;
    return bar && !bar->isHidden() ? bar : nullptr;
}

void TReaderPanel::showIdleWarning(QWidget *sheet)
{
    const TReaderSettings *settings = sheet ? m_books.settings(sheet->objectName()) : nullptr;
    if (!settings || settings->Returning || !sheet->layout())
        return;
    auto *bar = sheet->findChild<QFrame *>(QStringLiteral("IdleWarning"), Qt::FindDirectChildrenOnly);
    if (!bar) {
        // Above the pages, in the tab's own layout: it never covers the page and never takes the keyboard.
        bar = new QFrame(sheet);
        bar->setObjectName(QStringLiteral("IdleWarning"));
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setAutoFillBackground(true);
        bar->setStyleSheet(QStringLiteral("#IdleWarning{background:#fff3cd;border-bottom:1px solid #e0c36a}"));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(10, 6, 10, 6);
        auto *text = new QLabel(QString::fromUtf8(kIdleWarningText), bar);
        text->setObjectName(QStringLiteral("IdleWarningText"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        auto *keep = new QPushButton(QStringLiteral("Tetap Baca"), bar);
        keep->setObjectName(QStringLiteral("btnKeepReading"));
        keep->setFocusPolicy(Qt::NoFocus);
        row->addWidget(keep);
        if (auto *column = qobject_cast<QBoxLayout *>(sheet->layout()))
            column->insertWidget(0, bar);
        else
            sheet->layout()->addWidget(bar);
        connect(keep, &QPushButton::clicked, this, [this, sheet] {
            if (TReaderSettings *kept = m_books.settings(sheet->objectName()))
                kept->IdleTime = 0;
            hideIdleWarning(sheet);
            emit loansChanged();
        });
    }
    bar->show();
    // A member away from the window hears of it where the desktop shows its notices.
    QWidget *window = sheet->window();
    if (window && !window->isActiveWindow() && QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_tray) {
            m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
            m_tray->setToolTip(QStringLiteral("e-Lumira Telmarin"));
        }
        m_tray->show();
        const TDetailBook *book = m_books.detailOfTab(sheet);
        m_tray->showMessage(book ? book->judul : QStringLiteral("e-Lumira Telmarin"), QString::fromUtf8(kIdleWarningText),
                            QSystemTrayIcon::Warning, 15000);
    }
}

void TReaderPanel::hideIdleWarning(QWidget *sheet)
{
    if (QWidget *bar = idleWarning(sheet))
        bar->hide();
}

} // namespace elumira
