#pragma once
// What a typed or pasted text may hold to be stored as it shows.
#include <QString>

namespace fyn {

// Empty when text is stored exactly as its box shows it; otherwise why not, as
// a message for the user about subject ("Namnet", "Kontonumret"). A control
// character (a tab or line end pasted in shows as a blank) would be stored as
// itself and cut a line; a character Windows-1252 lacks would be stored as "?".
QString storedTextProblem(const QString& text, const QString& subject);

} // namespace fyn
