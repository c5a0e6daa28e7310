// A bibliography entry saved as a page of its own, which the member's browser opens.
#pragma once

#include <QString>

namespace elumira::pages {

// The whole page of a bibliography entry, lines ended by CR LF: a UTF-8 document whose Content-Security-Policy
// (default-src 'none') lets it run, load or send nothing, with the entry on a line of its own in its body. The
// entry is the service's mark-up and passes filterMarkup, which keeps its italics and drops anything else.
// Write it as UTF-8.
QString citationPage(const QString &entry);

} // namespace elumira::pages
