/*
 * Links the living taps into a chain behind Qt's one message handler: a message walks from the
 * newest tap outward until a take returns true.
 */
#include "ui/qt_messages.h"

#include <utility>

namespace ui {
namespace {

const QtMessageTap* Newest = nullptr;

}  // namespace

QtMessageTap::QtMessageTap(Take take)
    : take_(std::move(take)), before_(qInstallMessageHandler(&Handle)), outer_(Newest) {
    Newest = this;
}

QtMessageTap::~QtMessageTap() {
    Newest = outer_;
    qInstallMessageHandler(before_);
}

void QtMessageTap::PassOn(QtMsgType type, const QMessageLogContext& context,
                          const QString& text) const {
    // Only the oldest tap holds the handler from before any tap; the others hold Handle.
    if (outer_) {
        // Here before_ is Handle, which would start again at the newest tap, so a message nobody
        // takes would circle forever.
        outer_->Receive(type, context, text);
    } else {
        before_(type, context, text);
    }
}

void QtMessageTap::Receive(QtMsgType type, const QMessageLogContext& context,
                           const QString& text) const {
    if (!take_(type, context, text)) PassOn(type, context, text);
}

// Qt's handler is a plain function pointer that carries no object, so the tap comes from Newest.
void QtMessageTap::Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Newest->Receive(type, context, text);
}

}  // namespace ui
