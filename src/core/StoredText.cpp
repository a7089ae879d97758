/*
 * Checks whether a typed or pasted text can be stored exactly as it shows, and returns a message
 * for the user when it cannot.
 */
#include "core/StoredText.h"

#include "core/Codec1252.h"

namespace fyn {

QString storedTextProblem(const QString& text, const QString& subject) {
    // Control characters are checked first, so a text with both problems gets the
    // control-character message.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return subject + QStringLiteral(" innehåller styrtecken (t ex tabb eller radbrytning), "
                                            "som inte kan sparas !");
    if (!fitsCp1252(text))
        return subject + QStringLiteral(" innehåller tecken som programmet inte kan spara "
                                        "(endast västeuropeiska bokstäver och tecken går att "
                                        "använda) !");
    // An empty result means the text can be stored.
    return {};
}

} // namespace fyn
