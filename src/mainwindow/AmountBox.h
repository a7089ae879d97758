#pragma once
// An amount box that tells when a mouse button is released over it, once the
// box has handled the release itself: a paste with the middle button is in
// its text by then.
#include <QLineEdit>
#include <QMouseEvent>
#include <functional>

namespace fyn {

class AmountBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void(Qt::MouseButton)> released;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        const Qt::MouseButton button = e->button();
        QLineEdit::mouseReleaseEvent(e);
        if (released)
            released(button);
    }
};

} // namespace fyn
