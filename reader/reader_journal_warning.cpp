// The bar over a book's pages that tells the member its journal cannot be written on this computer: the marks
// are not safe from a crash here, but they still go to the library with the return.
#include "reader/reader_panel.h"

#include "reader/sheet_bar.h"

#include <QLabel>

namespace elumira {

namespace {

const QLatin1String kBarName("JournalWarning");

} // namespace

void TReaderPanel::showJournalWarning(QWidget *sheet, const QString &reason)
{
    if (!sheet || !sheet->layout())
        return;
    auto *bar = sheet->findChild<QFrame *>(kBarName, Qt::FindDirectChildrenOnly);
    // A journal written again takes the bar away.
    if (reason.isEmpty()) {
        if (bar)
            bar->hide();
        return;
    }
    if (!bar)
        bar = addSheetBar(sheet, kBarName, QStringLiteral("JournalWarningText"), {"#f8d7da", "#e0a1a8"});
    bar->findChild<QLabel *>(QStringLiteral("JournalWarningText"))
        ->setText(QStringLiteral("Anotasi belum dapat diamankan di komputer ini: %1. "
                                 "Anotasi tetap dikirim saat buku dikembalikan.")
                      .arg(reason));
    bar->show();
}

} // namespace elumira
