#pragma once
// The name dialogs installed into the main window for one test, and what was
// installed before put back when the test is gone.
#include "mainwindow/HeadForm.h"
#include "names/NameDialogs.h"

#include <functional>

namespace fyn::test {

class NameDialogsInstalled {
public:
    NameDialogsInstalled()
        : open_(HeadForm::openTransForm), openSub_(HeadForm::openSubTransForm),
          save_(HeadForm::saveTransName) {
        installNameDialogs();
    }
    ~NameDialogsInstalled() {
        HeadForm::openTransForm = open_;
        HeadForm::openSubTransForm = openSub_;
        HeadForm::saveTransName = save_;
    }
    NameDialogsInstalled(const NameDialogsInstalled&) = delete;
    NameDialogsInstalled& operator=(const NameDialogsInstalled&) = delete;

private:
    std::function<void(HeadForm&)> open_, openSub_;
    std::function<long(const QString&, const QString&, QString*)> save_;
};

} // namespace fyn::test
