// A book's outline read on a worker and kept with its view.
#include "reader/outline_reading.h"

#include "common/background_task.h"
#include "reader/pdf_control.h"

namespace elumira {

OutlineReading *OutlineReading::of(TPdfControl *view)
{
    if (auto *reading = view->findChild<OutlineReading *>(QString(), Qt::FindDirectChildrenOnly))
        return reading;
    return new OutlineReading(view);
}

OutlineReading::OutlineReading(TPdfControl *view) : QObject(view)
{
    // The worker reads a copy of its own: the view may close its book, or be gone, before the reading ends; the
    // ending is then dropped with this object.
    runTask<std::optional<QList<PdfOutlineEntry>>>(
        QStringLiteral("ReadOutline"), this, [book = bytesOfItsOwn(view->bytes())] { return readPdfOutline(book); },
        [this](std::optional<QList<PdfOutlineEntry>> entries) {
            m_entries = std::move(entries);
            m_done = true;
            emit done();
        });
}

} // namespace elumira
