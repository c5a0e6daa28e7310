// The reader's page view: the first frame of a book from its bytes in memory, paging through a long book, and
// the memory three long books take when each has been paged through end to end.
#include "bench/demo_books.h"
#include "common/allocator.h"
#include "common/background_task.h"
#include "reader/book_text_index.h"
#include "reader/page_thumbnails.h"
#include "reader/pdf_control.h"
#include "reader/pdf_outline.h"
#include "reader/reader_panel.h"
#include "reader/reader_side_panel.h"
#include "reader/search_hits.h"
#include "tests/support/hand_made_pdf.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

elumira::bench::DemoBookFiles g_books;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Paints one frame of the view into an image, as the screen would get it.
QImage frame(elumira::TPdfControl &view)
{
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&image);
    return image;
}

// The longest the UI thread goes without running its events, measured by a 2 ms timer from when it starts.
struct Heartbeat
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer timer;

    void start()
    {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            worst = std::max(worst, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        last = 0;
        timer.start();
    }
    // Measures from now on, leaving out what came before.
    void mark() { last = clock.elapsed(); }
};

void BM_FirstFrame(benchmark::State &state, const QString *path)
{
    const QByteArray bytes = readAll(*path);
    for (auto _ : state) {
        elumira::TPdfControl view;
        view.resize(1000, 760);
        view.LoadFromStream(bytes);
        benchmark::DoNotOptimize(frame(view).constBits());
    }
    state.counters["file_MB"] = bytes.size() / 1048576.0;
}
BENCHMARK_CAPTURE(BM_FirstFrame, long_book, &g_books.longBook)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrame, short_book, &g_books.shortBook)->Unit(benchmark::kMillisecond);

// Turning to the next page and painting it, through the whole long book.
void BM_NextPage(benchmark::State &state)
{
    elumira::TPdfControl view;
    view.resize(1000, 760);
    view.LoadFromStream(readAll(g_books.longBook));
    for (auto _ : state) {
        if (view.PageIndex() + 1 >= view.PageCount())
            view.setPageIndex(0);
        else
            view.GotoNextPage();
        benchmark::DoNotOptimize(frame(view).constBits());
    }
}
BENCHMARK(BM_NextPage)->Unit(benchmark::kMillisecond);

// A drag over a page of the long book as members make it, from the left margin past the end of a line lower
// down, in twelve moves: "first" on a page not dragged over before (its lines are read first), "again" on the
// page dragged over last. Beside them, the engine's own selection between two letters, once per move.
void sendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void drag(elumira::TPdfControl &view)
{
    const QList<QRectF> lines = view.textRects(view.PageIndex(), 0, view.CurrentPage().GetCharCount());
    if (lines.size() < 2)
        return;
    const QRect first = view.PageToDevice(lines.first()).normalized();
    const QRect last = view.PageToDevice(lines[std::min<qsizetype>(lines.size() - 1, 12)]).normalized();
    const QPoint from(first.left() - 15, first.center().y());
    const QPoint to(last.right() + 40, last.center().y());
    sendMouse(view.viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 12; ++step)
        sendMouse(view.viewport(), QEvent::MouseMove, from + (to - from) * step / 12, Qt::LeftButton);
    sendMouse(view.viewport(), QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void BM_SelectionDrag(benchmark::State &state, bool samePage)
{
    elumira::TPdfControl view;
    view.resize(1000, 760);
    view.LoadFromStream(readAll(g_books.longBook));
    view.setAllowUserTextSelection(true);
    int page = 100;
    view.setPageIndex(page);
    view.textRects(page, 0, 1);
    for (auto _ : state) {
        state.PauseTiming();
        if (!samePage)
            view.setPageIndex(++page % view.PageCount());
        view.CurrentPage().GetCharCount();
        state.ResumeTiming();
        drag(view);
        benchmark::DoNotOptimize(view.SelLength());
    }
    state.counters["selected_chars"] = view.SelLength();
}
BENCHMARK_CAPTURE(BM_SelectionDrag, first, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SelectionDrag, again, true)->Unit(benchmark::kMillisecond);

void BM_SelectionEngineOnly(benchmark::State &state)
{
    QByteArray bytes = readAll(g_books.longBook);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const QList<QPolygonF> bounds = document.getAllText(100).bounds();
    const QPointF from = bounds.first().boundingRect().topLeft() + QPointF(1, 4);
    const QPointF to = bounds[std::min<qsizetype>(bounds.size() - 1, 12)].boundingRect().bottomRight() - QPointF(1, 4);
    for (auto _ : state) {
        for (int step = 1; step <= 12; ++step)
            benchmark::DoNotOptimize(document.getSelection(100, from, from + (to - from) * step / 12).endIndex());
    }
}
BENCHMARK(BM_SelectionEngineOnly)->Unit(benchmark::kMillisecond);

// Three long books open at once, each paged through from its first page to its last at 100% and then at
// 200%; the page images kept stay within the view's cache, whatever the number of pages seen.
void BM_ThreeLongBooksPagedThrough(benchmark::State &state)
{
    const QByteArray bytes = readAll(g_books.longBook);
    for (auto _ : state) {
        std::vector<std::unique_ptr<elumira::TPdfControl>> views;
        for (int i = 0; i < 3; ++i) {
            auto view = std::make_unique<elumira::TPdfControl>();
            view->resize(1000, 760);
            view->LoadFromStream(bytes);
            views.push_back(std::move(view));
        }
        for (auto &view : views) {
            for (const int zoom : {100, 200}) {
                view->setZoomPercentage(zoom);
                for (int page = 0; page < view->PageCount(); ++page) {
                    view->setPageIndex(page);
                    benchmark::DoNotOptimize(frame(*view).constBits());
                }
            }
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_ThreeLongBooksPagedThrough)->Unit(benchmark::kSecond)->Iterations(1);

// Every page text of the long book, upper-cased, read once for the benches that pick their words from them.
const QStringList &longBookUpperTexts()
{
    static const QStringList pages = [] {
        QByteArray bytes = readAll(g_books.longBook);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QStringList texts;
        for (int page = 0; page < document.pageCount(); ++page)
            texts.append(document.getAllText(page).text().toUpper());
        return texts;
    }();
    return pages;
}

// A word printed on one page only, the last such page of the long book, and that page's index.
std::pair<QString, int> lateWord()
{
    static std::pair<QString, int> found;
    if (!found.first.isEmpty())
        return found;
    const QStringList &pages = longBookUpperTexts();
    for (int page = int(pages.size()) - 1; page > 0; --page) {
        for (const QString &candidate : pages[page].split(QRegularExpression(QStringLiteral("\\W+")))) {
            if (candidate.size() < 5)
                continue;
            int seen = 0;
            for (const QString &text : std::as_const(pages))
                seen += text.contains(candidate) ? 1 : 0;
            if (seen == 1)
                return found = {candidate.toLower(), page};
        }
    }
    return found = {QStringLiteral("Zyxwvutsr"), -1};
}

// Words printed on the long book's last ten pages only, and the first of those pages they are on: a search from
// the first page cannot answer before it has looked at nearly every page. The demo books draw on a small
// vocabulary, so no single word is that rare; a whole line of plain words (letters and spaces) is.
std::pair<QString, int> lastPagesWords()
{
    static std::pair<QString, int> found;
    if (!found.first.isEmpty())
        return found;
    const QStringList &pages = longBookUpperTexts();
    const int lastPages = int(pages.size()) - 10;
    const QRegularExpression plainWords(QStringLiteral("^[A-Z][A-Z ]{24,}[A-Z]$"));
    for (int page = lastPages; page < pages.size(); ++page) {
        for (QString line : pages[page].split(QRegularExpression(QStringLiteral("[\\r\\n]+")))) {
            line = line.trimmed();
            if (!plainWords.match(line).hasMatch())
                continue;
            bool early = false;
            for (int other = 0; other < lastPages && !early; ++other)
                early = pages[other].contains(line);
            if (!early)
                return found = {line.toLower(), page};
        }
    }
    return found = {QStringLiteral("Zyxwvutsr"), -1};
}

// The search itself, once the book's page texts have been read: a word on one late page only, from the first
// page forwards, and a word that is nowhere.
void BM_SearchIndexed(benchmark::State &state, bool nowhere)
{
    const QByteArray bytes = readAll(g_books.longBook);
    const auto index = elumira::BookTextIndex::build(bytes);
    const QString word = nowhere ? QStringLiteral("Zyxwvutsr") : lateWord().first;
    for (auto _ : state) {
        const auto found = elumira::TReaderPanel::searchPages(bytes, 0, word, 1, index.get());
        if (!found || found->kind != (nowhere ? 3 : 1))
            state.SkipWithError("unexpected search result");
    }
    if (!nowhere)
        state.counters["found_on_page_index"] = lateWord().second;
}
BENCHMARK_CAPTURE(BM_SearchIndexed, last_page_word, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchIndexed, nowhere, true)->Unit(benchmark::kMillisecond);

// The same searches before any page text has been read: every page is read from the document on the way.
void BM_SearchUnindexed(benchmark::State &state)
{
    const QByteArray bytes = readAll(g_books.longBook);
    for (auto _ : state)
        benchmark::DoNotOptimize(elumira::TReaderPanel::searchPages(bytes, 0, QStringLiteral("Zyxwvutsr"), 1));
}
BENCHMARK(BM_SearchUnindexed)->Unit(benchmark::kMillisecond)->Iterations(1);

// A search issued right after the long book opens, for words on its last pages only, while the page
// texts are being read as the opening starts them; beside it, poppler's pdftotext piped into grep on the same
// file, as a member's other tools would find the word.
void BM_FirstSearchAfterOpening(benchmark::State &state)
{
    const QByteArray bytes = readAll(g_books.longBook);
    const auto [word, page] = lastPagesWords();
    if (page < 0)
        state.SkipWithError("no words on the last pages only");
    double ours = 0;
    double poppler = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto index = elumira::BookTextIndex::start(bytes);
        const auto found = elumira::TReaderPanel::searchPages(bytes, 0, word, 1, index.get());
        ours = double(clock.elapsed());
        index->cancel();
        if (!found || found->kind != 1 || found->page != page)
            state.SkipWithError(QStringLiteral("unexpected search result for %1 (page %2): %3 %4")
                                    .arg(word)
                                    .arg(page)
                                    .arg(found ? found->kind : -1)
                                    .arg(found ? found->page : -1)
                                    .toStdString()
                                    .c_str());
        QProcess shell;
        clock.restart();
        shell.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("pdftotext \"$0\" - | grep -c -i \"$1\""), g_books.longBook, word});
        shell.waitForFinished(-1);
        poppler = shell.exitCode() == 0 ? double(clock.elapsed()) : 0;
    }
    state.counters["first_search_ms"] = ours;
    state.counters["word_page_index"] = page;
    state.counters["pdftotext_grep_ms"] = poppler;
    if (poppler > 0)
        state.counters["ratio"] = ours / poppler;
}
BENCHMARK(BM_FirstSearchAfterOpening)->Unit(benchmark::kSecond)->Iterations(1);

// Reading every page text of the long book, as an opening starts it in the background.
void BM_TextIndexBuild(benchmark::State &state)
{
    const QByteArray bytes = readAll(g_books.longBook);
    for (auto _ : state)
        benchmark::DoNotOptimize(elumira::BookTextIndex::build(bytes)->pagesRead());
}
BENCHMARK(BM_TextIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// The longest the UI thread goes without running its events, measured by a 2 ms heartbeat, while it pages
// through the long book with the page texts being read in the background, and then while an unindexed search
// runs beside the paging.
void BM_UiStall(benchmark::State &state)
{
    const QByteArray bytes = readAll(g_books.longBook);
    double aloneStall = 0, pagingStall = 0, searchStall = 0;
    for (auto _ : state) {
        // Paging alone first: the longest a page turn and its frame hold the window by themselves.
        for (const int mode : {0, 1, 2}) {
            const bool search = mode == 2;
            elumira::TPdfControl view;
            view.resize(1000, 760);
            view.LoadFromStream(bytes);
            auto index = mode == 1 ? elumira::BookTextIndex::start(bytes) : nullptr;
            QFuture<void> searching;
            if (search)
                searching = elumira::runOnPool(
                    [bytes] { elumira::TReaderPanel::searchPages(bytes, 0, QStringLiteral("Zyxwvutsr"), 1); });
            Heartbeat heartbeat;
            heartbeat.start();
            // One page turn and its frame per event, as a member paging with the keyboard would.
            QEventLoop loop;
            int page = 0;
            std::function<void()> turn = [&] {
                if (page >= 300) {
                    loop.quit();
                    return;
                }
                view.setPageIndex(page++);
                benchmark::DoNotOptimize(frame(view).constBits());
                QTimer::singleShot(0, turn);
            };
            QTimer::singleShot(0, turn);
            heartbeat.mark();
            loop.exec();
            (mode == 0 ? aloneStall : search ? searchStall : pagingStall) = double(heartbeat.worst);
            if (index)
                index->cancel();
            searching.waitForFinished();
        }
    }
    state.counters["paging_alone_max_stall_ms"] = aloneStall;
    state.counters["paging_with_text_reading_max_stall_ms"] = pagingStall;
    state.counters["paging_with_search_max_stall_ms"] = searchStall;
}
BENCHMARK(BM_UiStall)->Unit(benchmark::kSecond)->Iterations(1);

// The side panel of the long book: its outline read and shown, and the first screen of its thumbnails drawn,
// each beside poppler's pdftoppm drawing the book's first page at 96 dpi; then the longest the window is held
// while the member flings the thumbnail strip from the first page to the last.
void BM_SidePanel(benchmark::State &state)
{
    const QByteArray bytes = readAll(g_books.longBook);
    double outlineMs = 0, outlineHeldMs = 0, thumbnailsMs = 0, pdftoppmMs = 0, flingStall = 0;
    int entries = 0;
    for (auto _ : state) {
        elumira::TPdfControl view;
        view.resize(1000, 760);
        view.LoadFromStream(bytes);
        elumira::TReaderSidePanel side;
        side.resize(230, 700);
        side.setCurrentTab(elumira::TReaderSidePanel::Outline);
        side.show();
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        side.showBook(&view);
        outlineHeldMs = double(clock.nsecsElapsed()) / 1e6;
        while (side.isReadingOutline() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        side.outlineTree()->viewport()->repaint();
        outlineMs = double(clock.nsecsElapsed()) / 1e6;
        entries = side.outlineTree()->model()->rowCount();

        // The thumbnails of a book not shown before: every one in sight drawn and painted.
        side.showBook(nullptr);
        side.setCurrentTab(elumira::TReaderSidePanel::Thumbnails);
        QCoreApplication::processEvents();
        clock.restart();
        side.showBook(&view);
        QListView *strip = side.thumbnailList();
        const int inSight = strip->viewport()->height() / side.thumbnailModel()->thumbnailSize().height();
        strip->viewport()->repaint();
        while (side.thumbnailModel()->drawnCount() < inSight && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        strip->viewport()->repaint();
        thumbnailsMs = double(clock.nsecsElapsed()) / 1e6;

        QProcess poppler;
        clock.restart();
        poppler.start(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), g_books.longBook,
                       QDir::tempPath() + QStringLiteral("/elumira-bench-page")});
        poppler.waitForFinished(-1);
        pdftoppmMs = poppler.exitCode() == 0 ? double(clock.nsecsElapsed()) / 1e6 : 0;

        // The fling: the strip's scroll bar from its top to its bottom in 250 steps, a frame painted each.
        QScrollBar *bar = strip->verticalScrollBar();
        bar->setValue(0);
        Heartbeat heartbeat;
        QEventLoop loop;
        int step = 0;
        std::function<void()> fling = [&] {
            if (step > 250) {
                loop.quit();
                return;
            }
            bar->setValue(bar->maximum() * step++ / 250);
            strip->viewport()->repaint();
            QTimer::singleShot(0, fling);
        };
        heartbeat.start();
        QTimer::singleShot(0, fling);
        loop.exec();
        flingStall = double(heartbeat.worst);
    }
    state.counters["outline_entries"] = entries;
    state.counters["outline_ms"] = outlineMs;
    state.counters["outline_window_held_ms"] = outlineHeldMs;
    state.counters["first_thumbnails_ms"] = thumbnailsMs;
    state.counters["pdftoppm_one_page_ms"] = pdftoppmMs;
    if (pdftoppmMs > 0) {
        state.counters["outline_ratio"] = outlineMs / pdftoppmMs;
        state.counters["thumbnails_ratio"] = thumbnailsMs / pdftoppmMs;
    }
    state.counters["fling_max_stall_ms"] = flingStall;
}
BENCHMARK(BM_SidePanel)->Unit(benchmark::kMillisecond)->Iterations(1);

// A hostile book: one outline entry naming a destination that a name tree node of K names
// lacks, the node naming itself twice as its kids. Before the tree was read each node once, a 60 KB file
// (K = 10,000) took about 2 s and the time grew with K; the reading is now linear in the file's size.
QByteArray selfNamingNameTree(int k)
{
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R /Names << /Dests 6 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /First 5 0 R /Last 5 0 R /Count 1 >>",
        "<< /Title (Bab 1) /Parent 4 0 R /Dest (tidak-ada) >>",
        "<< /Names [" + QByteArray("(a) 0 ").repeated(k) + "] /Kids [6 0 R 6 0 R] >>",
    };
    return elumira::test::handMadePdf(objects);
}

void BM_OutlineHostileNameTree(benchmark::State &state)
{
    const QByteArray pdf = selfNamingNameTree(int(state.range(0)));
    elumira::PdfOutlineWork work;
    for (auto _ : state)
        benchmark::DoNotOptimize(elumira::readPdfOutline(pdf, &work));
    state.counters["file_kb"] = double(pdf.size()) / 1024;
    state.counters["name_tree_steps"] = work.nameTreeSteps;
}
BENCHMARK(BM_OutlineHostileNameTree)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A page of the largest size PDF allows, 14,400 points square, shown in a real view at a zoom: the first frame,
// a frame after a scroll of a screen, and what the view's images hold. Whole, its picture at 100% would be
// 19,200 pixels square (1.4 GB) and 64 times that at 800%; only the part around the view is drawn now.
void BM_HugePage(benchmark::State &state)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(14400, 14400), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        for (int i = 0; i < 14400; i += 400)
            painter.drawLine(QPointF(i, 0), QPointF(14400 - i, 14400));
    }
    double firstMs = 0, scrolledMs = 0, cacheMB = 0, imageMpx = 0;
    for (auto _ : state) {
        elumira::TPdfControl view;
        view.resize(1000, 760);
        view.LoadFromStream(bytes);
        view.setZoomPercentage(int(state.range(0)));
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
        QElapsedTimer clock;
        clock.start();
        frame(view);
        firstMs = double(clock.nsecsElapsed()) / 1e6;
        imageMpx = double(view.lastRenderSize().width()) * view.lastRenderSize().height() / 1e6;
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + view.viewport()->height());
        clock.restart();
        frame(view);
        scrolledMs = double(clock.nsecsElapsed()) / 1e6;
        cacheMB = double(view.renderCacheBytes()) / 1048576;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["first_frame_ms"] = firstMs;
    state.counters["scrolled_frame_ms"] = scrolledMs;
    state.counters["image_mpx"] = imageMpx;
    state.counters["cache_mb"] = cacheMB;
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_HugePage)->Arg(100)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(3);

// A word of the long book that occurs about `wanted` times in all, with the number of places its letters occur.
std::pair<QString, int> wordOccurring(int wanted)
{
    static std::map<int, std::pair<QString, int>> found;
    if (const auto known = found.find(wanted); known != found.end())
        return known->second;
    const auto index = elumira::BookTextIndex::build(readAll(g_books.longBook));
    std::map<QString, int> counts;
    for (int page = 0; page < index->pageCount(); ++page) {
        for (const QString &word : index->upperText(page).value_or(QString()).split(
                 QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts)) {
            if (word.size() >= 4)
                ++counts[word];
        }
    }
    std::pair<QString, int> best{QStringLiteral("Zyxwvutsr"), 0};
    for (const auto &[word, count] : counts) {
        if (std::abs(count - wanted) < std::abs(best.second - wanted))
            best = {word, count};
    }
    // The search finds the word inside longer words too: its hits are every place the letters occur.
    int hits = 0;
    for (int page = 0; page < index->pageCount(); ++page)
        hits += int(index->upperText(page).value_or(QString()).count(best.first));
    return found[wanted] = {best.first.toLower(), hits};
}

// The hit list of a word with about 5,000 hits in the long book: the whole search with every hit taken into the
// list, as the window takes them from the worker every kSearchFollowMs with the list in sight; beside it,
// poppler's pdftotext piped into grep counting the word's lines in the same file. Then the longest the window is
// held while the list fills, by the 2 ms heartbeat. Once the page texts have been read, or right after the
// opening, with the reading the opening starts under way.
void BM_HitList(benchmark::State &state, bool afterOpening)
{
    const QByteArray bytes = readAll(g_books.longBook);
    const auto [word, occurrences] = wordOccurring(5000);
    std::shared_ptr<elumira::BookTextIndex> index = afterOpening ? nullptr : elumira::BookTextIndex::build(bytes);
    double ours = 0, poppler = 0, stall = 0;
    int rows = 0;
    for (auto _ : state) {
        elumira::SearchHitModel model;
        QListView list;
        list.setUniformItemSizes(true);
        list.setItemDelegate(new elumira::SearchHitDelegate(&list));
        list.setModel(&model);
        list.resize(230, 700);
        list.show();
        QCoreApplication::processEvents();

        Heartbeat heartbeat;
        heartbeat.start();
        QElapsedTimer clock;
        clock.start();
        if (afterOpening)
            index = elumira::BookTextIndex::start(bytes);
        model.start(nullptr, word, true, [](int page) { return QStringLiteral("Hlm. %1").arg(page + 1); });
        auto run = std::make_shared<elumira::SearchRun>();
        QFuture<void> searching = elumira::runOnPool(
            [&bytes, word, &index, run] { elumira::TReaderPanel::searchBook(bytes, 0, word, 1, index.get(), *run); });
        QEventLoop loop;
        QTimer follow;
        follow.setInterval(elumira::TReaderPanel::kSearchFollowMs);
        QObject::connect(&follow, &QTimer::timeout, [&] {
            const bool ended = searching.isFinished();
            model.addHits(run->takeHits());
            list.viewport()->repaint();
            if (ended)
                loop.quit();
        });
        follow.start();
        heartbeat.mark();
        loop.exec();
        model.setComplete(true);
        ours = double(clock.nsecsElapsed()) / 1e6;
        stall = double(heartbeat.worst);
        rows = model.rowCount();

        QProcess shell;
        clock.restart();
        shell.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("pdftotext \"$0\" - | grep -c -i \"$1\""), g_books.longBook, word});
        shell.waitForFinished(-1);
        poppler = shell.exitCode() == 0 ? double(clock.nsecsElapsed()) / 1e6 : 0;
    }
    if (rows != occurrences)
        state.SkipWithError("the list does not hold every occurrence");
    state.counters["hits"] = rows;
    state.counters["hit_list_ms"] = ours;
    state.counters["pdftotext_grep_ms"] = poppler;
    if (poppler > 0)
        state.counters["ratio"] = ours / poppler;
    state.counters["max_stall_ms"] = stall;
}
BENCHMARK_CAPTURE(BM_HitList, texts_read, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_HitList, after_opening, true)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The program's own allocator set-up, as its entry point makes it.
    elumira::keepAllocatorArenasFew();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_books = elumira::bench::writeDemoBooks(QDir::tempPath() + QStringLiteral("/elumira-bench-books-v2"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
