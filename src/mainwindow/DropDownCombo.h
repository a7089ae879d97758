#pragma once
// A drop-down list as on the desktop the program comes from: it tells when its
// list is about to open, by mouse or keyboard; an arrow, a first letter or the
// wheel on the closed list moves its current item and leaves the focus in it,
// and Enter, or Tab out of the list after such a move, chooses the item as a
// click in the open list does.
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <functional>

namespace fyn {

class DropDownCombo : public QComboBox {
public:
    DropDownCombo(QWidget* parent = nullptr) : QComboBox(parent) {
        connect(this, &QComboBox::activated, this, [this] {
            if (chosen)
                chosen(moving_);
            moved_ = moving_;
        });
    }
    std::function<void()> dropDown;
    // An item chosen; moved: by a key or the wheel on the closed list, which
    // leaves the focus in the list.
    std::function<void(bool moved)> chosen;

    void showPopup() override {
        if (dropDown)
            dropDown();
        QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && e->modifiers() == Qt::NoModifier) {
            e->accept();
            choose();
            return;
        }
        moving_ = true;
        QComboBox::keyPressEvent(e);
        moving_ = false;
    }
    void wheelEvent(QWheelEvent* e) override {
        moving_ = true;
        QComboBox::wheelEvent(e);
        moving_ = false;
    }
    void focusOutEvent(QFocusEvent* e) override {
        const bool tab = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
        QComboBox::focusOutEvent(e);
        // A list disabled under the focus passes it on as a Tab would; the
        // user chose nothing then, and the move is forgotten.
        if (!isEnabled())
            moved_ = false;
        else if (tab && moved_)
            choose();
    }

private:
    void choose() {
        moved_ = false;
        if (currentIndex() >= 0 && chosen)
            chosen(false);
    }
    bool moving_ = false; // a key or the wheel is moving the current item
    bool moved_ = false;  // the current item was moved so, not yet chosen
};

} // namespace fyn
