#pragma once
// The input box as the windows that ask with it show it: the first start's
// user name and the fund account's standard transaction. The box is answered
// by keys and mouse, as a user answers it, its text corrected after Enter by
// any of the roads a user has.
#include "core/Codec1252.h"
#include "core/TextFiles.h"
#include "mainwindow/NameDialogsInstalled.h"
#include "mainwindow/WindowDriver.h"
#include "platform/ClickLabel.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <functional>
#include <optional>

namespace fyn::test {

// A key as the user presses it: to the widget that has the focus.
inline void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* w = QApplication::focusWidget();
    if (!w) {
        ADD_FAILURE() << "nothing has the focus";
        return;
    }
    QTest::keyClick(w, Qt::Key(key), modifiers);
}

// Typed where the focus is (plain letters only: QTest cannot type "åäö").
inline void typeKeys(const QString& text) {
    if (QWidget* w = QApplication::focusWidget())
        QTest::keyClicks(w, text);
    else
        ADD_FAILURE() << "nothing has the focus";
}

// The right end of a text box: a click or a drop there lands behind its text.
inline QPoint endOf(QLineEdit* box) {
    return {box->width() - 4, box->height() / 2};
}

// A road by which a user changes the box's text after Enter took it. fill
// puts in, before that Enter, what Enter takes; correct then makes the box
// read shown. False from correct: the road cannot be taken here.
struct CorrectionRoad {
    const char* name;
    std::function<void(QLineEdit*, const QString& shown)> fill;
    std::function<bool(QLineEdit*, const QString& shown)> correct;
};

// All but the last four characters; the road puts them in.
inline void fillHead(QLineEdit* box, const QString& shown) {
    box->setText(shown.chopped(4));
}

// Every road of the keyboard and the mouse but the middle button's paste.
inline std::vector<CorrectionRoad> correctionRoads() {
    const auto clickEnd = [](QLineEdit* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, endOf(box));
    };
    const auto clip = [](const QString& shown) {
        QGuiApplication::clipboard()->setText(shown.right(4));
    };
    return {
        {"typed", [](QLineEdit* box, const QString& s) { box->setText(s.chopped(2)); },
         [=](QLineEdit* box, const QString& s) {
             clickEnd(box);
             typeKeys(s.right(2));
             return true;
         }},
        {"Ctrl+V", fillHead,
         [=](QLineEdit* box, const QString& s) {
             clip(s);
             clickEnd(box);
             pressKey(Qt::Key_V, Qt::ControlModifier);
             return true;
         }},
        {"Klistra in", fillHead,
         [=](QLineEdit* box, const QString& s) {
             clip(s);
             return chooseFromContextMenu(box, QStringLiteral("Klistra in"));
         }},
        {"drop", fillHead,
         [](QLineEdit* box, const QString& s) {
             dropText(box, s.right(4), endOf(box));
             return true;
         }},
        // Letters typed by mistake before Enter, undone after it.
        {"Ctrl+Z",
         [](QLineEdit* box, const QString& s) {
             box->setText(s);
             typeKeys("xy");
         },
         [=](QLineEdit* box, const QString&) {
             clickEnd(box);
             pressKey(Qt::Key_Z, Qt::ControlModifier);
             return true;
         }},
        {"Backspace", [](QLineEdit* box, const QString& s) { box->setText(s + "x"); },
         [=](QLineEdit* box, const QString&) {
             clickEnd(box);
             pressKey(Qt::Key_Backspace);
             return true;
         }},
    };
}

// Pastes the last four characters with the middle button; only an X server
// has the selection it pastes from.
inline CorrectionRoad middleButtonRoad() {
    return {"middle button", fillHead,
            [](QLineEdit* box, const QString& s) { return middleButtonPaste(box, s.right(4)); }};
}

// Drives the two windows that ask with the input box, up to what they store.
class InputBoxWindows : public WindowTest {
protected:
    // A window that asks with the input box: ask shows it (its answer
    // scripted before), stored reads back what the window kept of the answer.
    struct Asker {
        const char* name;
        QString shown; // what the user gives
        std::function<void()> ask;
        std::function<void()> expectStored;
    };

    // The first start's user name: KontoIni and the window's title hold it.
    Asker userName() {
        const QString shown = "Karin Bergmark";
        return {"user name", shown,
                [this] {
                    form.reset();
                    ledger::account().closeAll();
                    QFile::remove(kontoIniPath());
                    // No first account; the program goes on without one.
                    fakes.messages->answers = {platform::Answer::No, platform::Answer::No};
                    form = std::make_unique<HeadForm>();
                    form->Form_Load();
                },
                [this, shown] {
                    EXPECT_EQ(readFile(kontoIniPath()), "1\r\n" + toCp1252(shown) + "\r\n");
                    EXPECT_EQ(form->windowTitle(), "Moxels Fynlar 5 för " + shown);
                }};
    }

    // The fund account's standard transaction: saved in Transakt after the
    // account's own three names, and put in the entry row.
    Asker fundName() {
        const QString shown = "Fondkurs";
        return {"fund account", shown,
                [this] {
                    form.reset();
                    ledger::account().closeAll();
                    FixtureAccount a = account("Ek", {rec(enkel("2026-01-01", "1", "0", "0"))});
                    a.name = QString("Fond%1").arg(++funds_);
                    start(a);
                    QTest::mouseClick(form->Label12, Qt::LeftButton); // "Saldo"
                },
                [this, shown] {
                    EXPECT_EQ(readFile(accountFile(name, "Transakt")).mid(3 * 36),
                              encodeRecord(TransPost{shown, " "}));
                    EXPECT_EQ(form->TransText_Enkel->text(), shown);
                    EXPECT_EQ(Module1.Avb, "saldo");
                }};
    }

    std::vector<Asker> askers() { return {userName(), fundName()}; }

    // The box filled by road, taken by Enter, corrected by road, refused by
    // "OK" until Enter takes what it shows; then "OK" by Enter.
    void answerCorrected(const CorrectionRoad& road, const QString& shown) {
        fakes.modal->actions.push_back([road, shown](QDialog& d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            auto* box = d.findChild<QLineEdit*>("Text1");
            auto* ok = d.findChild<QPushButton*>("Command1");
            ASSERT_EQ(QApplication::focusWidget(), box);
            road.fill(box, shown);
            pressKey(Qt::Key_Return);
            ASSERT_TRUE(ok->isEnabled());
            ASSERT_EQ(QApplication::focusWidget(), ok);

            ASSERT_TRUE(road.correct(box, shown)) << "the road could not be taken";
            EXPECT_EQ(box->text(), shown);
            EXPECT_FALSE(ok->isEnabled()) << "\"OK\" would answer what Enter took";
            QTest::mouseClick(ok, Qt::LeftButton);
            ASSERT_TRUE(d.isVisible());
            // The keys stay in the box: Enter takes what it shows.
            EXPECT_EQ(QApplication::focusWidget(), box);
            QTest::keyClick(box, Qt::Key_Return);
            ASSERT_TRUE(ok->isEnabled());
            pressKey(Qt::Key_Return); // on "OK"
        });
    }

    // The box answered by leaving it with key (Tab or Shift+Tab) and Space on
    // "OK"; corrected after an Enter first when the road is given.
    void answerByLeaving(int key, const std::optional<CorrectionRoad>& road, const QString& shown) {
        fakes.modal->actions.push_back([key, road, shown](QDialog& d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            auto* box = d.findChild<QLineEdit*>("Text1");
            auto* ok = d.findChild<QPushButton*>("Command1");
            if (road) {
                road->fill(box, shown);
                pressKey(Qt::Key_Return);
                ASSERT_TRUE(road->correct(box, shown));
            } else {
                box->setText(shown);
            }
            ASSERT_EQ(QApplication::focusWidget(), box);
            pressKey(key);
            EXPECT_TRUE(ok->isEnabled());
            ASSERT_EQ(QApplication::focusWidget(), ok) << "Tab did not take the text";
            pressKey(Qt::Key_Space);
        });
    }

private:
    int funds_ = 0;
    // The name dialogs, which save the fund account's name, for this test only.
    NameDialogsInstalled nameDialogs_;
};

} // namespace fyn::test
