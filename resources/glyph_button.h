// The program's one way of making a button labelled with a glyph of its icon font.
#pragma once

class QToolButton;
class QWidget;

namespace elumira {

// A flat button showing one glyph of the icon font at pixelSize, out of the keyboard's way. Its hint, when it
// has one, is its tooltip; a screen reader would read the private-use glyph, so the hint (or, for a button
// without one, purpose: what it does) is its accessible name.
QToolButton *glyphButton(QWidget *parent, const char *name, char16_t glyph, int pixelSize, const char *hint,
                         const char *purpose = nullptr);

} // namespace elumira
