// The annotation tools on a reader panel in a window of its own.
#include "tests/support/annot_reader.h"

#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace elumira::test {

// Resets the exporter, then the tools, then the panel they were wired to; the other annotation
// objects are destroyed afterwards, with the members.
AnnotReader::~AnnotReader()
{
    exporter.reset();
    tools.reset();
    panel.reset();
}

bool AnnotReader::buildAnnotations(std::weak_ptr<TLekoraLib> lekora)
{
    ReaderHost host;
    // sticky is only made after buildReader returns, so a call before then finds it null and keeps
    // nothing.
    host.keepUnsavedNotes = [this](TPdfControl *view) {
        if (sticky)
            sticky->keepFor(view);
    };
    // On failure no annotation object is made and the pointers stay null.
    if (!buildReader(std::move(lekora), dialogs, std::move(host)))
        return false;
    // The order matters: books wraps the panel, sticky and notes take books, and tools needs
    // books, sticky and notes.
    books = std::make_unique<AnnotBooks>(*panel);
    sticky = std::make_unique<TFormSticky>(*books, dialogs);
    notes = std::make_unique<TFormNotes>(*books, dialogs);
    colours = std::make_unique<TFormAnnotSettings>(state, dialogs);
    tools = std::make_unique<TAnnotTools>(*books, dialogs, state, *sticky, *notes);
    // Only views the panel creates after this point get the tools attached.
    QObject::connect(panel.get(), &TReaderPanel::viewCreated, tools.get(), &TAnnotTools::attach);
    exporter = std::make_unique<AnnotExport>(*books, dialogs);
    // No test opens a real file dialog or a program for the saved file.
    exporter->setSaveDialog([] { return QString(); });
    exporter->setFileOpener([](const QUrl &) {});
    // The export button goes straight to the exporter, as the main window's button would.
    QObject::connect(bar().btnAnnotExport, &QToolButton::clicked, [this] { exporter->btnAnnotExportClick(); });
    return true;
}

void AnnotReader::drag(QPoint from, const QList<QPoint> &through, QPoint to, int i)
{
    QTest::mousePress(viewport(i), Qt::LeftButton, {}, from);
    for (const QPoint &point : through)
        QTest::mouseMove(viewport(i), point);
    QTest::mouseMove(viewport(i), to);
    QTest::mouseRelease(viewport(i), Qt::LeftButton, {}, to);
}

void AnnotReader::doubleClick(QPoint at, int i)
{
    // The plain click gives the first press and release, so mouseDClick then stands for the second
    // press.
    QTest::mouseClick(viewport(i), Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport(i), Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport(i), Qt::LeftButton, {}, at);
}

QImage AnnotReader::frame(int i)
{
    // grab paints the viewport now, and RGB32 gives each frame the same pixel format, so they can
    // be compared.
    return viewport(i)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect AnnotReader::textBox(int start, int count, int i)
{
    // Only the first rectangle is mapped, so a range that wraps yields just its first line; an
    // empty range gives an empty QRect.
    const QList<QRectF> lines = view(i)->textRects(view(i)->PageIndex(), start, count);
    return lines.isEmpty() ? QRect() : view(i)->PageToDevice(lines.first()).normalized();
}

} // namespace elumira::test
