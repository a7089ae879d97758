#include "support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace fyn::test {

namespace {

// A menu item's text as it reads: without the mark of its underlined letter
// and the shortcut after the tab.
QString shownItem(QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    return text.remove(QLatin1Char('&'));
}

// A click as the desktop sends it: to the window, at w's point.
void clickThroughWindow(QWidget* w, Qt::MouseButton button, QPoint at) {
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), button, {}, w->mapTo(top, at));
}

} // namespace

bool withContextMenu(QWidget* w, const std::function<void(QMenu&)>& act, QPoint at) {
    bool opened = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || opened)
            return;
        opened = true;
        poll.stop();
        act(*menu);
    });
    poll.start();
    clickThroughWindow(w, Qt::RightButton, at.isNull() ? w->rect().center() : at);
    const bool closed =
        QTest::qWaitFor([&] { return opened && !QApplication::activePopupWidget(); }, 5000);
    // A desktop gives the window back its activation once its popup closes;
    // the offscreen platform does so late, or not at all on a slow run.
    QWidget* top = w->window();
    if (closed && !top->isActiveWindow()) {
        top->activateWindow();
        return QTest::qWaitForWindowActive(top);
    }
    return closed;
}

bool chooseFromContextMenu(QWidget* w, const QString& item) {
    bool chosen = false;
    const bool opened = withContextMenu(w, [&](QMenu& menu) {
        for (QAction* a : menu.actions()) {
            if (a->isEnabled() && shownItem(a->text()) == item) {
                QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(a).center());
                chosen = true;
                return;
            }
        }
        QTest::keyClick(&menu, Qt::Key_Escape);
    });
    return opened && chosen;
}

void dropText(QWidget* w, const QString& text, QPoint at) {
    const QPoint p = at.isNull() ? w->rect().center() : at;
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    QDragMoveEvent move(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QDropEvent drop(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
}

bool middleButtonPaste(QWidget* w, const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return false;
    clipboard->setText(text, QClipboard::Selection);
    clickThroughWindow(w, Qt::MiddleButton, w->rect().center());
    return true;
}

} // namespace fyn::test
