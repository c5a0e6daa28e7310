// A book's annotations taken out as a document of their own: the book as its citation names it, then page by page
// what the member marked, each highlight with the words it covers, and the copied passages at the end.
#pragma once

#include "common/json_read.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QPdfDocument;
class QProgressDialog;
class QTimer;
class QUrl;
class QWidget;

namespace elumira {

class AnnotBooks;
class Dialogs;
class TDetailBook;

enum class ExportFormat { Markdown, Html };

// The format a file name asks for: ".html" or ".htm" for HTML, anything else Markdown.
ExportFormat exportFormatOf(const QString &fileName);

// The name a file is saved under when the member typed fileName with the save dialog's filter chosen: a name
// without the suffix of either format gets the chosen filter's (".html" for "HTML File (*.html)", else ".md").
QString exportFileName(const QString &fileName, const QString &chosenFilter);

// Text that reads as itself in Markdown: what would start mark-up where it stands is escaped, and nothing else
// ("anak-anak" stays as it is; "- a" at a line's start does not become a list).
QString markdownText(const QString &text);

// How far an export running in the background has come: the entries written out of the document's, and the
// member's cancel.
struct ExportProgress
{
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::atomic<int> total{0};
};

// Whether an entry on a page gets a picture in an export of a book of pageCount pages: a rectangle or an ink
// stroke on one of its pages, in HTML.
bool picturedInExport(const Json &entry, int page, int pageCount, ExportFormat format);

// The export as UTF-8. The document is the book's own, for the words under highlights and, in HTML, a picture of
// the page region each rectangle and ink stroke marks. With progress, each picture is counted, each waits for
// the page views' turn at the engine, and a stop ends the export with nothing (an empty result).
QByteArray exportAnnotations(const TDetailBook &book, const Json &annotations, const Json &copies,
                             QPdfDocument &document, ExportFormat format, ExportProgress *progress = nullptr);

// The "Ekspor Anotasi" button: the active book's annotations saved where the member chooses, the file opened
// once saved. The export is written in the background from copies of the book and its marks, behind a progress
// window with "Batal"; the window stays with the member meanwhile.
class AnnotExport
{
public:
    using SaveDialogRunner = std::function<QString()>;
    using FileOpener = std::function<void(const QUrl &)>;

    AnnotExport(AnnotBooks &books, Dialogs &dialogs);
    ~AnnotExport();
    void setSaveDialog(SaveDialogRunner runner) { m_saveDialog = std::move(runner); }
    void setFileOpener(FileOpener opener) { m_openFile = std::move(opener); }

    void btnAnnotExportClick();
    // Whether an export is being written.
    bool busy() const { return m_running != nullptr; }
    // The progress window of the export being written, null when none is.
    QProgressDialog *progressWindow() const;

private:
    void showProgress();
    void cancel();
    void finish(const std::shared_ptr<ExportProgress> &run, const QString &fileName, const QByteArray &bytes);

    AnnotBooks &m_books;
    Dialogs &m_dialogs;
    SaveDialogRunner m_saveDialog;
    FileOpener m_openFile;
    // What the background export's completion and the progress timer live on.
    std::unique_ptr<QObject> m_context;
    QTimer *m_follow = nullptr;
    std::shared_ptr<ExportProgress> m_running;
    QPointer<QProgressDialog> m_progress;
    QPointer<QWidget> m_progressParent;
    QElapsedTimer m_shown;
    // How often the progress window follows the export, and how long an export runs before it shows.
    static constexpr int kFollowMs = 50;
    static constexpr int kShowAfterMs = 300;
};

} // namespace elumira
