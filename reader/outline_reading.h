// The outline of one open book, read once on a worker and kept with the book's view, so that neither a large or
// hostile file nor coming back to the book holds the window.
#pragma once

#include "reader/pdf_outline.h"

#include <QObject>

#include <atomic>
#include <memory>

namespace elumira {

class TPdfControl;

class OutlineReading : public QObject
{
    Q_OBJECT
public:
    // The reading of the book a view shows: started at the first call, on a copy of the book's bytes, and kept as
    // a child of the view, which it dies with.
    static OutlineReading *of(TPdfControl *view);
    // A reading that is still running is told to stop: the file's own reading ends at its next object.
    ~OutlineReading() override;

    bool isDone() const { return m_done; }
    // Once done: the book's entries, read from the file's objects or, for a file laid out in a way that reading
    // does not follow, by the engine; both on the worker.
    const QList<PdfOutlineEntry> &entries() const { return m_entries; }

signals:
    void done();

private:
    explicit OutlineReading(TPdfControl *view);

    bool m_done = false;
    QList<PdfOutlineEntry> m_entries;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
};

} // namespace elumira
