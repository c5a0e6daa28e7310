// The reader's memory over a long session, against the demo library service: the three longest books of the
// catalogue borrowed and open with the annotation tools attached, 500 page turns in each at 100% and again at
// 200%, then 20 cycles of returning the longest book and borrowing it again. The program's resident memory
// after the last cycle is set beside its figure after the first: a reader that keeps something per page seen
// or per opening grows between the two.
#include "common/allocator.h"
#include "demo/catalogue.h"
#include "reader/pdf_control.h"
#include "service/lekora_lib.h"
#include "tests/support/annot_reader.h"
#include "tests/support/demo_service_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using elumira::test::AnnotReader;

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// The catalogue's ids of its three books with the most pages, the longest first.
std::vector<QString> longestBooks()
{
    const demo::Catalogue catalogue;
    std::vector<const demo::Book *> books;
    for (const auto &book : catalogue.books())
        books.push_back(&book);
    std::sort(books.begin(), books.end(), [](auto *a, auto *b) { return a->pages > b->pages; });
    std::vector<QString> ids;
    for (size_t i = 0; i < 3 && i < books.size(); ++i)
        ids.push_back(QString::fromStdString(books[i]->id));
    return ids;
}

bool borrow(AnnotReader &reader, elumira::TLekoraLib &lekora, const QString &id)
{
    const int before = reader.openBooks;
    elumira::BookOpening opening;
    opening.detail = lekora.DetailContentRequest(id);
    reader.panel->openBook(std::move(opening));
    return waitFor([&] {
        const auto *book = reader.panel->books().detail(id);
        return reader.openBooks == before + 1 && book && book->TabSheet;
    });
}

// Pages through the active book as a member pressing the next button does, a frame painted after each turn;
// at its last page the book goes back to its first.
void turnPages(AnnotReader &reader, int turns)
{
    elumira::TPdfControl *view = reader.panel->viewOf(reader.panel->activeSheet());
    for (int turn = 0; turn < turns; ++turn) {
        if (view->PageIndex() + 1 >= view->PageCount())
            view->setPageIndex(0);
        else
            reader.panel->btnNextClick();
        view->viewport()->repaint();
        QCoreApplication::processEvents();
    }
}

void setZoom(AnnotReader &reader, int percent)
{
    QComboBox *zoom = reader.bar().cmbZoom;
    const int at = zoom->findText(QString::number(percent) + QLatin1Char('%'));
    if (at >= 0)
        zoom->setCurrentIndex(at);
    QCoreApplication::processEvents();
}

void BM_LongSessionMemory(benchmark::State &state)
{
    QTemporaryDir books;
    std::string error;
    auto service = elumira::test::startDemoService(books.path(), &error);
    if (!service) {
        state.SkipWithError(error.c_str());
        return;
    }
    elumira::RecordingDialogs dialogs;
    auto lekora = std::make_shared<elumira::TLekoraLib>(dialogs);
    lekora->setUserJson(lekora->LoginRequest(QStringLiteral("bima.pratama@telmarin.example"), QStringLiteral("Pustaka88")));
    AnnotReader reader;
    if (lekora->Token().isEmpty() || !reader.buildAnnotations(lekora)) {
        state.SkipWithError("no member or no window");
        return;
    }
    const std::vector<QString> ids = longestBooks();
    double opened = 0, paged = 0, firstCycle = 0, lastCycle = 0;
    for (auto _ : state) {
        for (const QString &id : ids) {
            if (!borrow(reader, *lekora, id)) {
                state.SkipWithError("a book did not open");
                return;
            }
        }
        opened = residentMB();
        for (int i = 0; i < 3; ++i) {
            reader.tabs->setCurrentIndex(i);
            for (const int zoom : {100, 200}) {
                setZoom(reader, zoom);
                turnPages(reader, 500);
            }
        }
        paged = residentMB();
        for (int cycle = 1; cycle <= 20; ++cycle) {
            QWidget *sheet = reader.panel->books().detail(ids.front())->TabSheet;
            reader.tabs->setCurrentWidget(sheet);
            const int before = reader.openBooks;
            reader.panel->btnReturnClick();
            if (!waitFor([&] { return reader.openBooks == before - 1; }) || !borrow(reader, *lekora, ids.front())) {
                state.SkipWithError("a return or a borrowing did not complete");
                return;
            }
            reader.tabs->setCurrentWidget(reader.panel->books().detail(ids.front())->TabSheet);
            turnPages(reader, 20);
            (cycle == 1 ? firstCycle : lastCycle) = residentMB();
            if (qEnvironmentVariableIsSet("ELUMIRA_BENCH_TRACE")) {
                const double before = residentMB();
                malloc_trim(0);
                fprintf(stderr, "cycle %d: %.1f MB, %.1f MB after trim\n", cycle, before, residentMB());
            }
        }
    }
    state.counters["rss_books_open_MB"] = opened;
    state.counters["rss_after_paging_MB"] = paged;
    state.counters["rss_after_first_cycle_MB"] = firstCycle;
    state.counters["rss_after_last_cycle_MB"] = lastCycle;
    if (firstCycle > 0)
        state.counters["last_to_first_ratio"] = lastCycle / firstCycle;
    reader.panel.reset();
    service->stop();
}
BENCHMARK(BM_LongSessionMemory)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The program's own allocator set-up, as its entry point makes it.
    elumira::keepAllocatorArenasFew();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
