#include <gtest/gtest.h>

#include <QtGlobal>
#include <string>
#include <vector>

#include "ui/qt_messages.h"

namespace {

TEST(QtMessageTap, TheNewestSeesAMessageFirstAndPassesOnWhatItDoesNotTake) {
    std::vector<std::string> seen;
    const auto tap = [&seen](const char* name, const char* takes) {
        return [&seen, name, takes](QtMsgType, const QMessageLogContext&, const QString& text) {
            seen.push_back(name + (": " + text.toStdString()));
            return text == QLatin1String(takes);
        };
    };
    const ui::QtMessageTap outer(tap("outer", "passed"));
    {
        const ui::QtMessageTap inner(tap("inner", "taken"));
        qWarning("taken");
        qWarning("passed");
    }
    qWarning("after");
    const std::vector<std::string> expected = {
        "inner: taken",   // the newest tap first, which takes it
        "inner: passed",  // not taken there, so on to the one before
        "outer: passed",
        "outer: after",  // the inner tap has ended
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace
