// A book's outline read straight from the objects of its file: the entries' titles, the pages they open at and
// the entries under them. Qt PDF's own outline model asks the engine for every entry's page in a way that costs a
// walk over the page tree and keeps memory the engine never gives back; this reads the few objects the outline
// needs once.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>

namespace elumira {

struct PdfOutlineEntry
{
    QString title;
    int page = -1; // zero-based; -1 when the entry leads nowhere in this file
    QList<PdfOutlineEntry> children;
};

// The most names and kids of the destination name tree one reading looks at. The tree is read once per reading,
// each node once; a tree larger than this leaves the entries that name what lies beyond it leading nowhere.
inline constexpr int kPdfNameTreeBudget = 300000;

// What one reading spent, for tests and measurements.
struct PdfOutlineWork
{
    // Names and kids of the destination name tree looked at, at most kPdfNameTreeBudget.
    int nameTreeSteps = 0;
    // Whether the tree was larger than the budget and its reading stopped there.
    bool nameTreeCut = false;
    // Bytes of the file read as objects and cross-reference sections, each reading of one counted: objects that
    // overlap (one object's string holding the next ones) are read again and again, so this is bounded by
    // pdfByteBudget rather than by the file's size.
    qsizetype bytesParsed = 0;
    // Whether the reading stopped because it had read its byte budget, or was told to stop.
    bool bytesCut = false;
    bool stopped = false;
    // Bytes unpacked from compressed streams (cross-reference and object streams), and whether a reading stopped
    // at its bound of them.
    qint64 bytesInflated = 0;
    bool inflateCut = false;
    // Values parsed in all: one reading parses at most a million.
    qint64 valuesParsed = 0;
    // Whether cross-reference streams placed more objects than a file of its size could hold (at least 100,000),
    // and the reading stopped there.
    bool entriesCut = false;
    // Whether the file is encrypted: its objects can then be read by the engine only.
    bool encrypted = false;
};

// The most bytes one reading of a file of size bytes reads: twice the file and a little more, and twice what it
// unpacks from compressed streams. A file whose objects need more than that is read no further (nothing, as for
// a damaged file).
constexpr qsizetype pdfByteBudget(qsizetype size)
{
    return 2 * size + 64 * 1024;
}

// The outline of a PDF file, empty when it has none, read from cross-reference tables or streams and from
// objects whole in the file or packed in compressed object streams. Nothing when the file is encrypted (the
// engine's own reading is the way then: work.encrypted says so) or damaged on the way to its outline. Hostile input ends the reading, never the program, and
// costs work in proportion to the file's size. work, when given, receives what the reading spent; once stop (when
// given) is set, the reading ends at its next object with nothing.
std::optional<QList<PdfOutlineEntry>> readPdfOutline(const QByteArray &pdf, PdfOutlineWork *work = nullptr,
                                                     const std::atomic<bool> *stop = nullptr);

// The engine's own reading of the outline, for a file readPdfOutline does not follow: on a document of its own,
// so it may run on any thread. It walks the page tree for every entry; run it off the window's thread.
QList<PdfOutlineEntry> readEngineOutline(const QByteArray &pdf);

} // namespace elumira
