/*
 * Tests the error routine: `trap` runs a body and, when it raises, fills `Module1`'s three error
 * texts from the context it is given. `GeneralError` either offers an error report or, for a
 * refused access, shows a notice of its own. `Pause` waits until a rounded second, and
 * `InsetInput` shows the modal input box. Message boxes, the clock and modal dialogs are the
 * sandbox's fakes: queued answers and dialog actions are used in order, and the calls they record
 * are checked afterwards.
 */
#include "core/ErrorRoutine.h"
#include "core/Errors.h"
#include "core/InsetBox.h"
#include "core/Paths.h"
#include "core/State.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace fyn;
using platform::Answer;

// Replaces the report form opener with a counter, so a Yes to the report question can be seen
// without a real form.
class ErrorRoutineTest : public fyn::test::Sandbox {
protected:
    int reportsOpened = 0;
    void SetUp() override {
        setReportFormOpener([this] { ++reportsOpened; });
    }
    // The opener's lambda captures this fixture, so it is cleared before the fixture goes.
    void TearDown() override { setReportFormOpener(nullptr); }
};

TEST_F(ErrorRoutineTest, HandlerFillsTheThreeTextsByTheConvention) {
    Module1.KontoNum = 3;
    // Queues a No for any yes/no question the handler asks, so no report form opens here.
    fakes.messages->answers = {Answer::No};
    int reached = 0;
    // The context lambda is only called once the body has raised, and it reads KontoNum then; that
    // is why the dump ends in "3".
    const bool ok = trap(
        [&] {
            ++reached;
            // raiseError throws out of the body, so the second increment never runs and reached
            // stays 1.
            raiseError("Path not found");
            ++reached;
        },
        [] {
            return ErrorContext{
                "Exit_Konto",
                {"vid avslutning av programmet."},
                {"vid avslutning av programmet..",
                 "Kontonummer att skriva till fil " + QString::number(Module1.KontoNum)}};
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(Module1.SysFel, "Path not found");
    // FelText is the header line built from the routine's name, then each line of the first list,
    // each ending in one line feed.
    EXPECT_EQ(Module1.FelText, QStringLiteral("Ett fel har uppstått i subrutinen Exit_Konto\n"
                                              "vid avslutning av programmet.\n"));
    // FelDump joins "Fel i rutinen" and the name with the second list's lines, separated by U+00A6
    // and with no separator at the end.
    EXPECT_EQ(Module1.FelDump,
              QStringLiteral("Fel i rutinen Exit_Konto\u00A6vid avslutning av "
                             "programmet..\u00A6Kontonummer att skriva till fil 3"));

    // A region number, a suffix and two closing line feeds.
    ErrorContext c{"Form_Load", {"vid laddning av programformuläret."}, {"a", "b"}};
    // The suffix goes only into FelText's header, the region only into the dump as " (2)", and two
    // line feeds end FelText with "\n\n".
    c.messageSuffix = ", Nivå = 2";
    c.region = 2;
    c.trailingLineFeeds = 2;
    fillErrorTexts("Overflow", c);
    EXPECT_EQ(Module1.FelText,
              QStringLiteral("Ett fel har uppstått i subrutinen Form_Load, Nivå = 2\n"
                             "vid laddning av programformuläret.\n\n"));
    EXPECT_EQ(Module1.FelDump, QStringLiteral("Fel i rutinen Form_Load (2)\u00A6a\u00A6b"));
}

TEST_F(ErrorRoutineTest, ProgramEndAndTestDoublesAreNotCaught) {
    // A program end thrown inside the body passes through trap untouched and shows no box.
    EXPECT_THROW(trap([&] { platform::programEnd().endNow(); }, [] { return ErrorContext{}; }),
                 platform::testing::ProgramEnded);
    EXPECT_TRUE(fakes.messages->calls.empty());
}

TEST_F(ErrorRoutineTest, GeneralErrorOffersAReportAndOpensItOnYes) {
    Module1.FelText = "Ett fel har uppstått i subrutinen X\n";
    // No, then Yes: two boxes are shown, and only the second opens the report form.
    for (Answer answer : {Answer::No, Answer::Yes}) {
        Module1.SysFel = "permission denied"; // other letter case: the ordinary branch
        fakes.messages->answers = {answer};
        GeneralError();
    }
    ASSERT_EQ(fakes.messages->calls.size(), 2u);
    const auto& call = fakes.messages->calls[0];
    EXPECT_EQ(call.title, "Felspec. = permission denied");
    EXPECT_EQ(call.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(call.icon, platform::Icon::None);
    // The box text is FelText, a blank line, the fixed advice, and the closing question.
    EXPECT_TRUE(call.text.startsWith(
        QStringLiteral("Ett fel har uppstått i subrutinen X\n\nOfta beror fel på någon störning")));
    EXPECT_TRUE(call.text.contains(QStringLiteral(
        "minimera förlust av data. (Se vidare Backup under Info/Hjälp !)\n\nFel kan")));
    EXPECT_TRUE(call.text.endsWith(
        QStringLiteral("hur felet uppstår ! ?\n\nVill du skapa en felrapport ?")));
    EXPECT_EQ(reportsOpened, 1); // only after Yes
}

TEST_F(ErrorRoutineTest, PermissionDeniedWithBlanksGetsItsOwnTextAndNoReport) {
    // Leading and trailing blanks are ignored, while the letter case must match, as the lowercase
    // case above shows.
    Module1.SysFel = "  Permission denied ";
    GeneralError();
    ASSERT_EQ(fakes.messages->calls.size(), 1u);
    const auto& call = fakes.messages->calls[0];
    EXPECT_EQ(call.title, QStringLiteral("Otillåten filåtkomst"));
    EXPECT_EQ(call.buttons, platform::Buttons::Ok);
    EXPECT_EQ(call.icon, platform::Icon::Information);
    // Advice for this system: the data folder by its path, writable by the user.
    const QStringList paragraphs = call.text.split("\n\n");
    // Paragraphs are split on a blank line: the error, what was refused, and the advice.
    ASSERT_EQ(paragraphs.size(), 3);
    EXPECT_EQ(paragraphs[0], "'Permission denied' !");
    EXPECT_TRUE(paragraphs[1].endsWith(QDir::toNativeSeparators(dataFolder()) + " !"));
    EXPECT_TRUE(paragraphs[2].startsWith(QStringLiteral(
        "Datamappen och filerna i den måste vara skrivbara för dig som användare.")));
    // The advice mentions neither a Windows drive nor UAC.
    EXPECT_FALSE(call.text.contains("C:\\"));
    EXPECT_FALSE(call.text.contains("UAC"));
    EXPECT_EQ(reportsOpened, 0);
}

TEST_F(ErrorRoutineTest, PauseEndsOnTheRoundedSecond) {
    // Started at .4 the wait ends at 2.0 s; at .6 at 3.0 s; across midnight too.
    const struct {
        double start;
        double end;
    } cases[] = {{36000.4, 36002.0}, {36000.6, 36003.0}, {86399.4, 86401.0}};
    for (const auto& c : cases) {
        // Every read of the fake clock adds 0.01 s, so the wait moves forward. The 0.03 s margin
        // covers the last reads. For 36000.4, 36000 + 2 = 36002.0, a wait of 1.6 s; for 36000.6,
        // 36001 + 2 = 36003.0, a wait of 2.4 s. 86399.4 ends at 86401, past the day's 86400
        // seconds.
        fakes.clock->seconds = c.start;
        fakes.clock->advancePerRead = 0.01;
        const double mono0 = fakes.clock->monotonic;
        Pause(2);
        const double waited = fakes.clock->monotonic - mono0;
        EXPECT_NEAR(waited, c.end - c.start, 0.03) << c.start;
        // The wait handles events while it loops.
        EXPECT_GT(fakes.clock->eventRounds, 0);
    }
}

// ---- The input box --------------------------------------------------------------

namespace {
QLineEdit* text1(QDialog& d) {
    return d.findChild<QLineEdit*>("Text1");
}
QPushButton* button(QDialog& d, const char* name) {
    return d.findChild<QPushButton*>(name);
}
} // namespace

TEST_F(ErrorRoutineTest, InsetInputAnswersWhatEnterTook) {
    // Each queued action runs on the next modal dialog shown, in order.
    fakes.modal->actions.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Användare");
        EXPECT_EQ(d.findChild<QLabel*>("Label1")->text(), "Ange ditt namn");
        EXPECT_EQ(text1(d)->text(), "Anna");
        EXPECT_FALSE(button(d, "Command1")->isEnabled()); // "OK" at rest
        text1(d)->setText(QStringLiteral("Åsa"));
        QTest::keyClick(text1(d), Qt::Key_Return);
        // Enter in the text field only turns OK on.
        EXPECT_TRUE(button(d, "Command1")->isEnabled());
        EXPECT_TRUE(d.isVisible()); // Enter alone does not close the box
        QTest::keyClick(button(d, "Command1"), Qt::Key_Return); // a second Enter answers
    });
    EXPECT_EQ(InsetInput("Ange ditt namn", "Användare", "Anna"), QStringLiteral("Åsa"));

    // "Avbryt" answers "" even after Enter; so do Escape and a close without Enter.
    fakes.modal->actions.push_back([](QDialog& d) {
        EXPECT_EQ(text1(d)->text(), QStringLiteral("förval"));
        text1(d)->setText("x");
        QTest::keyClick(text1(d), Qt::Key_Return);
        // Editing the text after an Enter turns OK off again.
        text1(d)->setText("typed after Enter");
        EXPECT_FALSE(button(d, "Command1")->isEnabled()); // never answered
        QTest::mouseClick(button(d, "Command2"), Qt::LeftButton);
    });
    fakes.modal->actions.push_back([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    fakes.modal->actions.push_back([](QDialog& d) { d.close(); });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(InsetInput("Fråga", "Titel", "förval"), "") << i;
    // One entry per InsetInput call: the first call and the three that answer "".
    EXPECT_EQ(fakes.modal->shown, QStringList({"InsetBox", "InsetBox", "InsetBox", "InsetBox"}));
}

TEST_F(ErrorRoutineTest, InsetBoxGrowsWithItsPrompt) {
    int shortHeight = 0;
    int longHeight = 0;
    // Returns a closure that stores the dialog's height into the given int and closes the box
    // through Avbryt.
    auto measure = [](int& into) {
        return [&into](QDialog& d) {
            into = d.height();
            const int labelBottom = d.findChild<QLabel*>("Label1")->geometry().bottom();
            EXPECT_GT(text1(d)->y(), labelBottom);
            // The OK button sits 40 pixels below the text field, wherever the prompt ends.
            EXPECT_EQ(button(d, "Command1")->y(), text1(d)->y() + 40);
            QTest::mouseClick(button(d, "Command2"), Qt::LeftButton);
        };
    };
    fakes.modal->actions.push_back(measure(shortHeight));
    fakes.modal->actions.push_back(measure(longHeight));
    InsetInput("Kort", "T", "");
    // Repeated four times, the prompt wraps over several lines, so the box must be taller.
    InsetInput(QString("Mycket lång fråga som måste brytas över flera rader ").repeated(4), "T",
               "");
    EXPECT_GT(longHeight, shortHeight);
}

TEST_F(ErrorRoutineTest, InsetBoxClientAreaIsItsOwnWithoutTheTitleBar) {
    // At rest 4680 x 1890 twips; asking, 2500 twips more than the prompt with
    // the title bar, so 2380 inside.
    fakes.modal->actions.push_back([](QDialog& d) {
        const QLabel* prompt = d.findChild<QLabel*>("Label1");
        // At 15 twips per pixel, 2380 / 15 is 158 pixels by integer division, added to the
        // prompt's height.
        EXPECT_EQ(d.height(), prompt->height() + 2380 / 15);
        QTest::mouseClick(button(d, "Command2"), Qt::LeftButton);
    });
    InsetInput("Fråga", "T", "");
    // Once closed, the box is back at its rest size of 312 x 126 pixels.
    EXPECT_EQ(insetBox().width(), 4680 / 15);
    EXPECT_EQ(insetBox().height(), 1890 / 15);
}

// A refused access whose path is known names that file or folder, and speaks
// of the data folder only when the path lies in it, through a link too.
TEST_F(ErrorRoutineTest, PermissionDeniedNamesWhatWasRefused) {
    const QString data = dataFolder();
    test::writeFile(data + "/KontoFil", "");
    QDir().mkpath(path("ut"));
    test::writeFile(path("ut/lista.txt"), "");
    // genväg is a link to the data folder, so a path through it must still count as inside that
    // folder.
    QFile::link(data, path("genväg"));
    const struct {
        QString refused;
        QString what;   // the second paragraph
        QString advice; // how the third begins
        bool dataFolder;
    } cases[] = {
        {data + "/KontoFil",
         "Programmet fick inte skriva eller läsa filen\n" + data + "/KontoFil !",
         "Den ligger i programmets datamapp " + data + ". Datamappen och filerna i den", true},
        {path("genväg/KontoFil"),
         "Programmet fick inte skriva eller läsa filen\n" + path("genväg/KontoFil") + " !",
         "Den ligger i programmets datamapp " + data + ".", true},
        {path("ut"), "Programmet fick inte skriva eller läsa i mappen\n" + path("ut") + " !",
         "Kontrollera att du har skrivrätt till mappen " + path("ut") + " och att disken", false},
        {path("ut/lista.txt"),
         "Programmet fick inte skriva eller läsa filen\n" + path("ut/lista.txt") + " !",
         "Kontrollera att du har skrivrätt till mappen " + path("ut") + " och att disken", false},
    };
    // Each case is one refused access, and FelPath names that file or folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused.toStdString());
        fakes.messages->calls.clear();
        Module1.SysFel = "Permission denied";
        Module1.FelPath = c.refused;
        GeneralError();
        ASSERT_EQ(fakes.messages->calls.size(), 1u);
        const auto& call = fakes.messages->calls[0];
        EXPECT_EQ(call.title, QStringLiteral("Otillåten filåtkomst"));
        const QStringList paragraphs = call.text.split("\n\n");
        ASSERT_EQ(paragraphs.size(), 3);
        EXPECT_EQ(paragraphs[0], "'Permission denied' !");
        EXPECT_EQ(paragraphs[1], c.what);
        EXPECT_TRUE(paragraphs[2].startsWith(c.advice)) << paragraphs[2].toStdString();
        // "atamapp" matches both "datamapp" and "Datamappen", so this checks whether the data
        // folder is mentioned at all.
        EXPECT_EQ(call.text.contains("atamapp"), c.dataFolder);
        EXPECT_TRUE(Module1.FelPath.isEmpty()); // it belonged to this failure only
    }
    EXPECT_EQ(reportsOpened, 0);
}
