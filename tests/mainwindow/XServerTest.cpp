// The middle button's paste of the selection, which only a real X server has:
// these run under Xvfb (the CTest entry "mainwindow.XServer"), not offscreen.
#include "mainwindow/InputBoxWindows.h"
#include "mainwindow/WindowDriver.h"
#include "platform/ClickLabel.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QLabel>

using namespace fyn;
using fyn::test::rec;
using fyn::test::records;
using platform::Answer;

namespace {

class XServer : public test::InputBoxWindows {
protected:
    HeadForm& simple() {
        test::FixtureAccount a =
            account("Ek", {rec(test::enkel("2026-01-01", "1", "0", "0")),
                           rec(test::enkel("2026-06-01", "2", "1000", "1000"))});
        a.trans.push_back({"Ändrad kurs", " "});
        HeadForm& f = start(a);
        activateForm();
        return f;
    }
    QByteArray with(const QByteArray& posting) const {
        return records({rec(test::enkel("2026-01-01", "1", "0", "0")),
                        rec(test::enkel("2026-06-01", "2", "1000", "1000")), posting});
    }
};

// A paste with the middle button is an edit of the amount like any other:
// Enter takes what the box then shows, and a fund account's balance is taken
// as the button is released.
TEST_F(XServer, AMiddleButtonPasteIsAnEditOfTheAmount) {
    HeadForm& f = simple();
    ASSERT_TRUE(choose("Uttag"));
    ASSERT_TRUE(test::middleButtonPaste(f.Bel_Enkel, "1 234,50"))
        << "the platform has no selection to paste from";
    EXPECT_EQ(f.Bel_Enkel->text(), "1 234,50");
    QTest::keyClick(f.Bel_Enkel, Qt::Key_Return);
    EXPECT_EQ(f.Bel_Enkel->text(), "-1 234,50");
    EXPECT_TRUE(titles().isEmpty());

    // Pasted into the amount an Enter took: nothing is put in until the next
    // Enter takes what the box shows.
    f.Bel_Enkel->selectAll();
    QTest::keyClick(f.Bel_Enkel, Qt::Key_Delete);
    ASSERT_TRUE(test::middleButtonPaste(f.Bel_Enkel, "700"));
    EXPECT_EQ(f.Bel_Enkel->text(), "700");
    EXPECT_FALSE(f.Command2->isEnabled());
    QTest::keyClick(f.Bel_Enkel, Qt::Key_Return);
    ASSERT_TRUE(f.Command2->isEnabled());
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    EXPECT_EQ(data(), with(rec(test::enkel("2026-12-09", "3", "-700", "300"))));

    // The fund account's new balance: read at the release, the focus left in
    // the box, so that what is typed next is an edit that disarms it again.
    QTest::mouseClick(f.Label12, Qt::LeftButton);
    titles();
    ASSERT_TRUE(test::middleButtonPaste(f.Bel_Enkel, "2 000"));
    EXPECT_EQ(f.Command2->text(), "Beräkna");
    ASSERT_TRUE(f.Command2->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), f.Bel_Enkel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    EXPECT_FALSE(f.Command2->isEnabled());
    f.Bel_Enkel->selectAll();
    QTest::keyClick(f.Bel_Enkel, Qt::Key_Delete);
    ASSERT_TRUE(test::middleButtonPaste(f.Bel_Enkel, "2 000"));
    ASSERT_TRUE(f.Command2->isEnabled());
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    EXPECT_EQ(titles(), QStringList{"Belopp vid insättning av nytt saldo"});
    EXPECT_EQ(data().right(43), rec(test::enkel("2026-12-09", "4", "1700", "2000")));
}

// Pasted with the middle button after Enter, the input box's text waits for
// the next Enter before "OK" answers it.
TEST_F(XServer, AMiddleButtonPasteIntoTheInputBoxWaitsForEnter) {
    for (const Asker& asker : askers()) {
        SCOPED_TRACE(asker.name);
        answerCorrected(test::middleButtonRoad(), asker.shown);
        asker.ask();
        asker.expectStored();
    }
}

} // namespace
