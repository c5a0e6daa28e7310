// elumira-page-texts: reads the page texts of a book the reader has open, in a process of its own. The PDF engine
// takes one call at a time within a process, so a second process is the only way to read two pages at once: the
// reader reads from the first page up while this reads from the last page down, and they meet in the middle.
//
// The book comes whole on standard input. Each page's text goes to standard output as one record: the page index
// and the byte length of its UTF-8 text, each four bytes little-endian, then the text. Pages go from the index
// given as the only argument down to the first page; the reader ends the process once it has every page.
#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

bool writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

void putWord(char *to, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        to[i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

int main(int argc, char **argv)
{
    // The member's window comes first: this reading only fills time the machine has to spare.
    (void)setpriority(PRIO_PROCESS, 0, 10);
    if (argc != 2) {
        std::fputs("usage: elumira-page-texts LAST-PAGE-INDEX < book.pdf\n", stderr);
        return 2;
    }
    bool numeric = false;
    const int last = QByteArray(argv[1]).toInt(&numeric);
    if (!numeric || last < 0) {
        std::fputs("elumira-page-texts: the last page index must be a number from 0\n", stderr);
        return 2;
    }

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    QByteArray book = input.readAll();
    QBuffer buffer(&book);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready) {
        std::fputs("elumira-page-texts: the book cannot be read\n", stderr);
        return 1;
    }
    for (int page = std::min(last, document.pageCount() - 1); page >= 0; --page) {
        const QByteArray text = document.getAllText(page).text().toUtf8();
        char head[8];
        putWord(head, uint32_t(page));
        putWord(head + 4, uint32_t(text.size()));
        // A closed pipe means the reader has every page it needs.
        if (!writeAll(head, sizeof head) || !writeAll(text.constData(), size_t(text.size())))
            return 0;
    }
    return 0;
}
