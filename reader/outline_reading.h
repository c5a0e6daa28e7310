// The outline of one open book, read once on a worker and kept with the book's view, so that neither a large or
// hostile file nor coming back to the book holds the window.
#pragma once

#include "reader/pdf_outline.h"

#include <QObject>

#include <optional>

namespace elumira {

class TPdfControl;

class OutlineReading : public QObject
{
    Q_OBJECT
public:
    // The reading of the book a view shows: started at the first call, on a copy of the book's bytes, and kept as
    // a child of the view, which it dies with.
    static OutlineReading *of(TPdfControl *view);

    bool isDone() const { return m_done; }
    // Once done: the book's entries, or nothing when only the engine can read them (pdf_outline.h).
    const std::optional<QList<PdfOutlineEntry>> &entries() const { return m_entries; }

signals:
    void done();

private:
    explicit OutlineReading(TPdfControl *view);

    bool m_done = false;
    std::optional<QList<PdfOutlineEntry>> m_entries;
};

} // namespace elumira
