#pragma once
// What a user does to a text box with the mouse, through the real window: its
// context menu, a drop, and the middle button's paste of the selection.
#include <QPoint>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace fyn::test {

// Opens w's context menu with a right click at at (its centre when null),
// through the window as the desktop sends it, and hands the open menu to act,
// which closes it (an item clicked, Esc). False when no menu opened.
bool withContextMenu(QWidget* w, const std::function<void(QMenu&)>& act, QPoint at = {});

// Clicks the item of w's context menu that reads item ("Klistra in", "Markera
// allt", "Ångra"). False when no menu opened or no available item reads so;
// the menu is then closed with Esc.
bool chooseFromContextMenu(QWidget* w, const QString& item);

// Drags text from another program and drops it on w at the point at (its
// centre when null).
void dropText(QWidget* w, const QString& text, QPoint at = {});

// Pastes text with the middle button as an X desktop does: the text becomes
// the selection, then the middle button is clicked on w. False when the
// platform has no selection to paste from (the offscreen one has none).
bool middleButtonPaste(QWidget* w, const QString& text);

} // namespace fyn::test
