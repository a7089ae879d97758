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

} // namespace
