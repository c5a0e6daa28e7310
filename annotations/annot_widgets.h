// Small pieces the annotation windows share: placing a window in the middle of the screen and its background.
#pragma once

#include <QColor>

class QWidget;

namespace elumira::annot {

// Shows a window centred on the screen it is on, raised and active.
void showCentred(QWidget *window);

// Sets a widget's background colour.
void setBackground(QWidget *widget, const QColor &colour);

} // namespace elumira::annot
