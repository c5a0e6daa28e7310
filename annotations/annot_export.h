// A book's annotations taken out as a document of their own: the book as its citation names it, then page by page
// what the member marked, each highlight with the words it covers, and the copied passages at the end.
#pragma once

#include "common/json_read.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QPdfDocument;
class QUrl;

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

// The export as UTF-8. The document is the book's own, for the words under highlights and, in HTML, a picture of
// the page region each rectangle and ink stroke marks.
QByteArray exportAnnotations(const TDetailBook &book, const Json &annotations, const Json &copies,
                             QPdfDocument &document, ExportFormat format);

// The "Ekspor Anotasi" button: the active book's annotations saved where the member chooses, the file opened
// once saved.
class AnnotExport
{
public:
    using SaveDialogRunner = std::function<QString()>;
    using FileOpener = std::function<void(const QUrl &)>;

    AnnotExport(AnnotBooks &books, Dialogs &dialogs);
    void setSaveDialog(SaveDialogRunner runner) { m_saveDialog = std::move(runner); }
    void setFileOpener(FileOpener opener) { m_openFile = std::move(opener); }

    void btnAnnotExportClick();

private:
    AnnotBooks &m_books;
    Dialogs &m_dialogs;
    SaveDialogRunner m_saveDialog;
    FileOpener m_openFile;
};

} // namespace elumira
