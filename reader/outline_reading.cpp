// A book's outline read on a worker and kept with its view.
#include "reader/outline_reading.h"

#include "common/background_task.h"
#include "reader/engine_turn.h"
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
    // ending is then dropped with this object, which has told the reading to stop.
    runTask<QList<PdfOutlineEntry>>(
        QStringLiteral("ReadOutline"), this,
        [book = bytesOfItsOwn(view->bytes()), stop = m_stop] {
            PdfOutlineWork work;
            if (auto entries = readPdfOutline(book, &work, stop.get()))
                return *entries;
            // An encrypted file's objects are read by the engine only: its reading walks the page tree for every
            // entry, here rather than on the window's thread. A damaged or hostile file shows no outline.
            if (!work.encrypted || stop->load())
                return QList<PdfOutlineEntry>();
            giveWayToViews(stop.get());
            return stop->load() ? QList<PdfOutlineEntry>() : readEngineOutline(book);
        },
        [this](QList<PdfOutlineEntry> entries) {
            m_entries = std::move(entries);
            m_done = true;
            emit done();
        });
}

OutlineReading::~OutlineReading()
{
    m_stop->store(true);
}

} // namespace elumira
