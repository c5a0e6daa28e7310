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
