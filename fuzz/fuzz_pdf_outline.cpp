// Fuzzes reading a book's outline straight from its file: the cross-reference sections and their updates, the
// catalogue, the page tree and the outline's entries with every way they lead to a page, as a hostile book file
// could lay them out.
#include "reader/pdf_outline.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray pdf(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)elumira::readPdfOutline(pdf);
    return 0;
}
