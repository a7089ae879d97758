// The transaction list by keys: a move on the closed list is chosen only by
// the user's Enter or Tab, never by the list being locked under the focus.
#include "mainwindow/DropDownCombo.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace fyn;

namespace {

TEST(DropDownCombo, AMoveIsChosenByTabButNotByTheListBeingLocked) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "Tab");
        QWidget window;
        auto* combo = new DropDownCombo(&window);
        auto* next = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(combo);
        layout->addWidget(next);
        combo->addItems({"Kontostart", "Insättning", "Uttag"});
        combo->setCurrentIndex(-1);
        std::vector<bool> chosen;
        combo->chosen = [&](bool moved) { chosen.push_back(moved); };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(chosen, std::vector<bool>{true}); // moved, not chosen
        ASSERT_EQ(QApplication::focusWidget(), combo);
        if (locked)
            combo->setEnabled(false);
        else
            QTest::keyClick(combo, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
        EXPECT_EQ(chosen, locked ? std::vector<bool>{true} : (std::vector<bool>{true, false}));
        // Unlocked again, a Tab out without a new move chooses nothing.
        combo->setEnabled(true);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Tab);
        EXPECT_EQ(chosen.size(), locked ? 1u : 2u);
    }
}

} // namespace
