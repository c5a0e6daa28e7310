// Glyph buttons: the icon font's glyph, the hint as tooltip and accessible name.
#include "resources/glyph_button.h"

#include "resources/program_resources.h"

#include <QToolButton>

namespace elumira {

QToolButton *glyphButton(QWidget *parent, const char *name, char16_t glyph, int pixelSize, const char *hint,
                         const char *purpose)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(iconFont(pixelSize));
    button->setText(QString(QChar(glyph)));
    if (hint)
        button->setToolTip(QString::fromUtf8(hint));
    button->setAccessibleName(QString::fromUtf8(hint ? hint : purpose));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace elumira
