#include "platform/DesktopKeys.h"

#include "platform/Platform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

namespace platform {

namespace {

constexpr char kHelpTopic[] = "fynHelpTopic";

// The window a key belongs to: an open list or menu belongs to the window it
// opened from.
QWidget* ownerWindow(QWidget* w) {
    QWidget* window = w->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

class DesktopKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        // Only the key itself: Ctrl+Enter and the like keep their own meaning.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (key->key() == Qt::Key_F1)
            return help(watched, *key);
        if (key->key() == Qt::Key_F10)
            return menuBar(watched, *key);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        // A held key presses once: a repeat must not post twice.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }

private:
    // The key reaches the window's widgets one after another, inner first: the
    // first answers for the window.
    static bool help(QObject* watched, const QKeyEvent& key) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        QWidget* window = ownerWindow(w);
        const QVariant topic = window->property(kHelpTopic);
        if (!topic.isValid())
            return false;
        // A window that a dialog has disabled takes no key, F1 included.
        if (window->isEnabled() && !key.isAutoRepeat())
            platform::help().showContext(topic.toInt());
        return true;
    }

    // F10 is the desktop's other road to what a press and release of Alt
    // does on its own: the keyboard into the window's menu bar on its first
    // menu, or out again, any open menu closed. Qt's bar knows that road
    // only, so the two keys are handed to the widget that has F10, as the
    // desktop delivers them.
    static bool menuBar(QObject* watched, const QKeyEvent& key) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        QWidget* window = ownerWindow(w);
        // An open list keeps its keys.
        if (w->window() != window && !qobject_cast<QMenu*>(w->window()))
            return false;
        auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (!bar || !bar->isVisible())
            return false;
        if (window->isEnabled() && !key.isAutoRepeat())
            pressAndReleaseAlt(w);
        return true;
    }

    static void pressAndReleaseAlt(QWidget* w) {
        // Before a key is pressed the shortcuts are asked whether they want it;
        // the bar listens there for Alt. The key's own modifier is not yet held.
        QKeyEvent asked(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        asked.ignore();
        QPointer<QWidget> to(w);
        QCoreApplication::sendEvent(w, &asked);
        if (to && !asked.isAccepted()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &press);
        }
        if (to) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
            QCoreApplication::sendEvent(w, &release);
        }
    }
};

QPointer<DesktopKeys> installed;

} // namespace

void installDesktopKeys() {
    if (installed || !qApp)
        return;
    installed = new DesktopKeys(qApp);
    qApp->installEventFilter(installed);
}

void setHelpTopic(QWidget& window, int contextId) {
    installDesktopKeys();
    window.setProperty(kHelpTopic, contextId);
}

} // namespace platform
