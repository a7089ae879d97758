// The input box stores what it shows: corrected after Enter by any road, its
// "OK" waits for the next Enter; Tab out of it takes the text as Enter does.
// Through the two windows that ask with it. The middle button's paste is in
// XServerTest.
#include "mainwindow/InputBoxWindows.h"

using namespace fyn;
using fyn::test::CorrectionRoad;

namespace {

class InputBox : public test::InputBoxWindows {};

TEST_F(InputBox, OkAnswersOnlyWhatTheBoxShows) {
    for (const Asker& asker : askers()) {
        for (const CorrectionRoad& road : test::correctionRoads()) {
            SCOPED_TRACE(std::string(asker.name) + ", " + road.name);
            answerCorrected(road, asker.shown);
            asker.ask();
            asker.expectStored();
        }
    }
}

TEST_F(InputBox, TabOutOfTheBoxTakesTheText) {
    const CorrectionRoad typed = test::correctionRoads().front();
    const struct {
        const char* name;
        int key;
        std::optional<CorrectionRoad> road;
    } cases[] = {
        {"Tab, no Enter", Qt::Key_Tab, std::nullopt},
        {"Shift+Tab after a correction", Qt::Key_Backtab, typed},
    };
    for (const Asker& asker : askers()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(asker.name) + ", " + c.name);
            answerByLeaving(c.key, c.road, asker.shown);
            asker.ask();
            asker.expectStored();
        }
    }
}

// A user name pasted with a line end or another character that would not be
// stored as it shows is refused with its reason and asked for again, the
// text offered for correcting.
TEST_F(InputBox, AUserNameThatCannotBeStoredAsShownIsAskedAgain) {
    const auto ctrlV = [](QLineEdit*) { test::pressKey(Qt::Key_V, Qt::ControlModifier); };
    const struct {
        const char* name;
        QString pasted;
        std::function<void(QLineEdit*)> paste;
        QString reason;
    } cases[] = {
        {"line end, Ctrl+V", "Anna\nBerg", ctrlV, "styrtecken"},
        {"CR LF, Klistra in", "Anna\r\nBerg",
         [](QLineEdit* box) {
             EXPECT_TRUE(test::chooseFromContextMenu(box, QStringLiteral("Klistra in")));
         },
         "styrtecken"},
        {"tab, drop", "Anna\tBerg", [](QLineEdit* box) { test::dropText(box, "Anna\tBerg"); },
         "styrtecken"},
        {"outside Windows-1252", QStringLiteral("Anna Bergł"), ctrlV, "västeuropeiska"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.messages->calls.clear();
        QString offered;
        fakes.modal->actions.push_back([&c](QDialog& d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            auto* box = d.findChild<QLineEdit*>("Text1");
            QGuiApplication::clipboard()->setText(c.pasted);
            c.paste(box);
            ASSERT_EQ(box->text(), c.pasted);
            test::pressKey(Qt::Key_Return);
            test::pressKey(Qt::Key_Return); // on "OK"
        });
        fakes.modal->actions.push_back([&offered](QDialog& d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            auto* box = d.findChild<QLineEdit*>("Text1");
            offered = box->text();
            box->selectAll();
            test::typeKeys("Anna Berg");
            test::pressKey(Qt::Key_Return);
            test::pressKey(Qt::Key_Return);
        });
        userName().ask();
        EXPECT_EQ(fakes.modal->actions.size(), 0u) << "the name was not asked again";
        fakes.modal->actions.clear();
        ASSERT_FALSE(fakes.messages->calls.empty());
        const auto& refusal = fakes.messages->calls.front();
        EXPECT_EQ(refusal.title, "Ogiltigt namn");
        EXPECT_EQ(refusal.icon, platform::Icon::Warning);
        EXPECT_TRUE(refusal.text.startsWith("Användarnamnet innehåller"))
            << refusal.text.toStdString();
        EXPECT_TRUE(refusal.text.contains(c.reason)) << refusal.text.toStdString();
        EXPECT_EQ(offered, c.pasted);
        EXPECT_EQ(test::readFile(kontoIniPath()), "1\r\nAnna Berg\r\n");
        EXPECT_EQ(form->windowTitle(), "Moxels Fynlar 5 för Anna Berg");
    }
}

} // namespace
