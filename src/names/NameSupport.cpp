/*
 * Helpers shared by the name dialogs. They check a typed name against the stored-text rules and
 * the byte limit kNameBytes, and report a refused name in a warning box. They also build a
 * dialog's help menu, Esc shortcut and fixed-size body, and wrap the yes/no and information boxes.
 * Callers validate with nameProblem, pass any non-empty result to refuseName, and place their
 * controls on the widget dialogBody returns.
 */
#include "names/NameSupport.h"

#include "core/Amount.h"
#include "core/Codec1252.h"
#include "core/State.h"
#include "core/StoredText.h"
#include "ledger/Engine.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace fyn {

bool blankName(const QString& name) {
    // QChar::isSpace counts Unicode spaces as well as blanks. An empty name also counts as blank.
    for (const QChar c : name)
        if (!c.isSpace())
            return false;
    return true;
}

QString nameProblem(const QString& trimmedName) {
    // The checks run in order (blank, stored-text rules, encoded byte length), and the first
    // failure is returned.
    if (blankName(trimmedName))
        return QStringLiteral("Namnet är tomt. Skriv ett namn med minst ett synligt tecken !");
    if (QString problem = storedTextProblem(trimmedName, QStringLiteral("Namnet"));
        !problem.isEmpty())
        return problem;
    // The limit applies to the Windows-1252 bytes, one per character.
    if (toCp1252(trimmedName).size() > kNameBytes)
        return QStringLiteral("Namnet är för långt: högst %1 tecken får plats !").arg(kNameBytes);
    return {};
}

void refuseName(const QString& problem) {
    platform::messages().show(problem + QStringLiteral("\n\nIngenting har sparats."),
                              platform::Buttons::Ok, platform::Icon::Warning,
                              QStringLiteral("Ogiltigt namn"));
}

QWidget* dialogBody(QWidget& dialog, QAction*& help, int helpContext, int widthTwips,
                    int heightTwips, std::function<void()> cancel) {
    // With zero margins, the body fills the dialog under the menu bar. The dialog's size then
    // follows the body's fixed size.
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(&dialog);
    layout->setMenuBar(bar);
    // The help action is handed back through help, so the caller holds the menu item.
    help = bar->addAction(QStringLiteral("Hjälp"));
    help->setObjectName(QStringLiteral("hlp_mn"));
    QObject::connect(help, &QAction::triggered, &dialog,
                     [helpContext] { platform::help().showContext(helpContext); });
    platform::setHelpTopic(dialog, helpContext);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &dialog);
    esc->setContext(Qt::WindowShortcut);
    // Esc runs the caller's cancel function, but only while the dialog is the active window.
    QObject::connect(esc, &QShortcut::activated, &dialog, std::move(cancel));
    auto* body = new QWidget(&dialog);
    body->setFixedSize(platform::twips(widthTwips), platform::twips(heightTwips));
    layout->addWidget(body);
    return body;
}

void plainLabel(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
}

bool ask(const QString& text, const QString& title) {
    // Every answer other than No counts as yes.
    return platform::messages().show(text, platform::Buttons::YesNo, platform::Icon::None, title) !=
           platform::Answer::No;
}

void inform(const QString& text, const QString& title) {
    platform::messages().show(text, platform::Buttons::Ok, platform::Icon::Information, title);
}

} // namespace fyn
