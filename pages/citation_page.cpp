// The page a saved bibliography entry is written as.
#include "pages/citation_page.h"

#include "pages/markup_filter.h"

#include <QStringList>

namespace elumira::pages {

QString citationPage(const QString &entry)
{
    // Each element becomes one line of the page in this order, so the policy meta line in the head
    // comes before the filtered entry in the body.
    const QStringList lines = {
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta charset=\"utf-8\">"),
        QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'\">"),
        QStringLiteral("<title>Daftar Pustaka</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        filterMarkup(entry),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    // join puts CR LF only between lines, so one more is appended to end the closing tag's line
    // too: two lines "a", "b" give "a\r\nb\r\n".
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace elumira::pages
