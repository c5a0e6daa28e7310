// The bar over a book's pages that tells the member its journal cannot be written on this computer: the marks
// are not safe from a crash here, but they still go to the library with the return.
#include "reader/reader_panel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>

namespace elumira {

namespace {

const QLatin1String kBarName("JournalWarning");

// Built as the idle warning is: in the tab's own layout above the pages, never covering a page nor taking the
// keyboard.
QFrame *makeBar(QWidget *sheet)
{
    auto *bar = new QFrame(sheet);
    bar->setObjectName(kBarName);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral("QFrame#%1{background:#f8d7da;border-bottom:1px solid #e0a1a8}").arg(kBarName));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    auto *text = new QLabel(bar);
    text->setObjectName(QStringLiteral("JournalWarningText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    if (auto *column = qobject_cast<QBoxLayout *>(sheet->layout()))
        column->insertWidget(0, bar);
    else
        sheet->layout()->addWidget(bar);
    return bar;
}

} // namespace

void TReaderPanel::showJournalWarning(QWidget *sheet, const QString &reason)
{
    if (!sheet || !sheet->layout())
        return;
    auto *bar = sheet->findChild<QFrame *>(kBarName, Qt::FindDirectChildrenOnly);
    // A journal written again takes the bar away; the member is not told a second time for the same book.
    if (reason.isEmpty()) {
        if (bar)
            bar->hide();
        return;
    }
    if (!bar)
        bar = makeBar(sheet);
    bar->findChild<QLabel *>(QStringLiteral("JournalWarningText"))
        ->setText(QStringLiteral("Anotasi belum dapat diamankan di komputer ini: %1. "
                                 "Anotasi tetap dikirim saat buku dikembalikan.")
                      .arg(reason));
    bar->show();
}

} // namespace elumira
