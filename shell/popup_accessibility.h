// Screen readers find a program's windows from the application down. Qt leaves popups out of that tree, so the
// main window lists the popups it has open among its children, and each names the window as its parent: the
// loan panel's small window and its lines are reachable like any other part of the window.
#pragma once

namespace elumira {

// Makes the main window's open popups part of its accessible children; once per program, before any window. A
// popup is one of them when its widget has the property "accessiblePopup" set to true from its construction.
void installPopupAccessibility();

} // namespace elumira
