#pragma once
// What the tests share: a scratch folder and a fresh program state.
#include "core/State.h"
#include "platform/testing/FakePlatform.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace fyn::test {

// A scratch drive root with the platform doubles and a fresh shared state.
class Sandbox : public ::testing::Test {
protected:
    Sandbox();
    ~Sandbox() override;
    QString path(const QString& relative) const;
    // The last box shown; none shown fails the test that waited for it.
    const platform::testing::MessageCall& lastBox() const;

    QTemporaryDir dir;
    platform::testing::FakePlatform fakes;
};

// The last box a double was asked to show, or an empty one with a failure of
// the test when it was asked none.
const platform::testing::MessageCall& lastBox(const platform::testing::FakeMessages& messages);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace fyn::test

// A failed check shows a text as the text it is, and bytes (a record file's)
// as text with what is not printable escaped.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"';
    for (const char c : b) {
        if (c >= ' ' && c <= '~')
            *os << c;
        else
            *os << "\\x"
                << "0123456789abcdef"[(c >> 4) & 15] << "0123456789abcdef"[c & 15];
    }
    *os << '"';
}
