#pragma once
// Qt's messages, the warnings it prints on standard error, looked at before they are printed for
// as long as a QtMessageTap lives. Taps nest, and end in the reverse order of their making, as
// scopes do: the newest sees a message first, and what it does not take goes on to the one
// before, and at last to Qt's own output.

#include <QString>
#include <QtGlobal>
#include <functional>

namespace ui {

class QtMessageTap {
public:
    // Whether the tap takes the message, which then goes no further. Called on the thread that
    // prints, which need not be the one that made the tap.
    using Take =
        std::function<bool(QtMsgType type, const QMessageLogContext& context, const QString& text)>;

    explicit QtMessageTap(Take take);
    QtMessageTap(const QtMessageTap&) = delete;
    QtMessageTap& operator=(const QtMessageTap&) = delete;
    ~QtMessageTap();

    // Sends a message on as if this tap were not there.
    void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& text) const;

private:
    // Takes the message, or passes it on.
    void Receive(QtMsgType type, const QMessageLogContext& context, const QString& text) const;
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    Take take_;
    QtMessageHandler before_;
    const QtMessageTap* outer_;  // the tap that was newest before this one
};

}  // namespace ui
