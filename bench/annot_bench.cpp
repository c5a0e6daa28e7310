// Repainting a page of a book with a large annotation document (10,000 entries, 100 of them on the page shown)
// beside the same page with no annotations, at 100%.
#include "annotations/annot_books.h"
#include "annotations/annot_document.h"
#include "annotations/annot_export.h"
#include "annotations/annot_settings.h"
#include "annotations/annot_tools.h"
#include "annotations/notes.h"
#include "annotations/sticky_notes.h"
#include "common/dialogs.h"
#include "reader/pdf_control.h"
#include "reader/reader_panel.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using elumira::Json;
namespace annot = elumira::annot;

QByteArray makeBook(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        for (int line = 0; line < 40; ++line)
            painter.drawText(50, 60 + line * 18, QStringLiteral("Page %1 line %2 of a book with a great many marks").arg(p + 1).arg(line));
    }
    return bytes;
}

// One of four kinds in turn, spread over the page.
Json entryOn(int page, int i)
{
    const double x = 40 + (i * 37) % 480;
    const double y = 80 + (i * 53) % 700;
    switch (i % 4) {
    case 0: {
        Json e = annot::makeHighlight(page, 65535);
        for (int line = 0; line < 2; ++line) {
            e["draw_data"].push_back(annot::deviceBoxJson(QPoint(int(x), int(y)), QPoint(int(x) + 90, int(y) + 14)));
            e["point_data"].push_back(annot::boxJson({x, y - line * 18, x + 90, y - line * 18 - 14}));
        }
        e["point"] = annot::boxJson({x, y, x + 90, y - 32});
        return e;
    }
    case 1:
        return annot::makeRectangle(page, 255, {x, y, x + 60, y - 40});
    case 2: {
        Json e = annot::makeInk(page, 16711680, QPointF(x, y));
        for (int p = 0; p < 50; ++p)
            e["draw_data"].push_back(Json{{"x", x + p * 2}, {"y", y - (p % 7) * 3}});
        e["point"]["left"] = x;
        e["point"]["top"] = y;
        e["point"]["right"] = x + 100;
        e["point"]["bottom"] = y - 18;
        return e;
    }
    default:
        return annot::makeNote(page, annot::NoteText{QStringLiteral("Tahoma"), 8, annot::kWindowTextColour,
                                                     QStringLiteral("10/12/26"), QStringLiteral("catatan")},
                               {x, y, x + 37, y - 37});
    }
}

// A reader with the annotation tools, one book open in its first tab, its page shown at 100%.
struct Reader
{
    Reader()
    {
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new QWidget(&window);
        tabs = new QTabWidget(&window);
        layout->addWidget(bar);
        layout->addWidget(tabs, 1);
        std::array<QWidget *, 3> sheets{};
        for (int i = 0; i < 3; ++i) {
            sheets[size_t(i)] = new QWidget(tabs);
            sheets[size_t(i)]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
            tabs->addTab(sheets[size_t(i)], sheets[size_t(i)]->objectName());
        }
        panel = std::make_unique<elumira::TReaderPanel>(std::weak_ptr<elumira::TLekoraLib>(), dialogs, bar, tabs, sheets,
                                                        openBooks, searchBusy, elumira::ReaderHost{});
        books = std::make_unique<elumira::AnnotBooks>(*panel);
        sticky = std::make_unique<elumira::TFormSticky>(*books, dialogs);
        notes = std::make_unique<elumira::TFormNotes>(*books, dialogs);
        tools = std::make_unique<elumira::TAnnotTools>(*books, dialogs, state, *sticky, *notes);
        QObject::connect(panel.get(), &elumira::TReaderPanel::viewCreated, tools.get(), &elumira::TAnnotTools::attach);
        window.resize(1366, 768);
        elumira::BookOpening opening;
        opening.detail = Json{{"data", {{"id", "1"}, {"judul", "Buku"}, {"halaman_total", "100"}}}};
        opening.bytes = makeBook(100);
        auto detail = elumira::TDetailBook::fromAnswers(opening.detail, Json{{"id_baca", "9"}});
        // The book belongs to the first tab, as an opening from the library makes it.
        detail->TabSheet = sheets[0];
        panel->books().addDetail(std::move(detail));
        panel->streamProcess(opening, sheets[0], 0, QStringLiteral("9"));
        view = panel->viewOf(sheets[0]);
        view->setPageIndex(50);
    }
    ~Reader()
    {
        tools.reset();
        panel.reset();
    }
    QImage frame()
    {
        QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        view->viewport()->render(&image);
        return image;
    }

    elumira::RecordingDialogs dialogs;
    QWidget window;
    QTabWidget *tabs = nullptr;
    int openBooks = 0;
    std::atomic<bool> searchBusy{false};
    elumira::AnnotToolState state;
    std::unique_ptr<elumira::TReaderPanel> panel;
    std::unique_ptr<elumira::AnnotBooks> books;
    std::unique_ptr<elumira::TFormSticky> sticky;
    std::unique_ptr<elumira::TFormNotes> notes;
    std::unique_ptr<elumira::TAnnotTools> tools;
    elumira::TPdfControl *view = nullptr;
};

void BM_RepaintPage(benchmark::State &state)
{
    Reader reader;
    Json &document = reader.panel->books().settings(QStringLiteral("TabSheet1"))->AnnotationObject;
    const bool annotated = state.range(0) != 0;
    if (annotated) {
        // 100 pages of 100 entries each, interleaved as a member makes them over time.
        Json &data = annot::entries(document);
        for (int i = 0; i < 100; ++i) {
            for (int page = 0; page < 100; ++page)
                data.push_back(entryOn(page, i));
        }
    }
    benchmark::DoNotOptimize(reader.frame().constBits());
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.frame().constBits());
    state.counters["entries"] = double(annot::entries(document).size());
}
BENCHMARK(BM_RepaintPage)->Arg(0)->Arg(1)->ArgName("annotated")->Unit(benchmark::kMillisecond);

// The HTML export of 100 rectangles across the book: its time, and the longest the window goes without handling
// its events while the member turns pages meanwhile. Arg 0 writes it on the window's thread as a plain call
// (the whole export is one stall); arg 1 through "Ekspor Anotasi", in the background behind its progress window.
void BM_HtmlExport(benchmark::State &state)
{
    Reader reader;
    elumira::TReaderSettings &settings = *reader.panel->books().settings(QStringLiteral("TabSheet1"));
    Json &data = annot::entries(settings.AnnotationObject);
    for (int i = 0; i < 100; ++i)
        data.push_back(annot::makeRectangle(i, 255, {60, 700, 400, 420}));
    const bool background = state.range(0) != 0;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("catatan.html"));
    elumira::AnnotExport exporter(*reader.books, reader.dialogs);
    exporter.setSaveDialog([target] { return target; });
    exporter.setFileOpener([](const QUrl &) {});
    qint64 worst = 0;
    double seconds = 0;
    for (auto _ : state) {
        QFile::remove(target);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        // A page turn and its frame every 10 ms, as a member reading on would, and the gap between them kept.
        QTimer turns;
        turns.setInterval(10);
        int page = 0;
        QObject::connect(&turns, &QTimer::timeout, [&] {
            worst = std::max(worst, clock.elapsed() - last);
            reader.view->setPageIndex(page++ % 100);
            benchmark::DoNotOptimize(reader.frame().constBits());
            last = clock.elapsed();
        });
        turns.start();
        if (background) {
            exporter.btnAnnotExportClick();
            while (exporter.busy())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        } else {
            QCoreApplication::processEvents();
            QBuffer buffer;
            QByteArray bytes = reader.view->bytes();
            buffer.setBuffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument document;
            document.load(&buffer);
            const elumira::TDetailBook *book = reader.panel->books().detailOfTab(reader.panel->activeSheet());
            benchmark::DoNotOptimize(elumira::exportAnnotations(*book, settings.AnnotationObject,
                                                                settings.TextCopyObject, document,
                                                                elumira::ExportFormat::Html)
                                         .size());
            QCoreApplication::processEvents();
        }
        worst = std::max(worst, clock.elapsed() - last);
        seconds = clock.elapsed() / 1000.0;
        turns.stop();
    }
    state.counters["export_s"] = seconds;
    state.counters["longest_stall_ms"] = double(worst);
}
BENCHMARK(BM_HtmlExport)->Arg(0)->Arg(1)->ArgName("background")->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
