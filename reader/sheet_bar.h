#pragma once
// A bar above the pages of a reader tab: a line of text (and whatever its caller adds to its row) in the tab's
// own layout, so it never covers a page and never takes the keyboard.
#include <QFrame>
#include <QString>

class QLabel;

namespace elumira {

struct SheetBarLook
{
    const char *background;
    const char *border;
};

// Puts a new bar named name at the top of sheet, with an empty word-wrapping plain-text label named textName that
// takes the row's free width; the row (bar->layout()) takes further widgets after it.
QFrame *addSheetBar(QWidget *sheet, const QString &name, const QString &textName, SheetBarLook look);

} // namespace elumira
