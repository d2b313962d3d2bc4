#include "platform/qt/ChangeWatch.h"

#include <QSocketNotifier>

ChangeWatch::ChangeWatch(Source source, std::function<bool()> quiet, std::function<void()> refresh, QObject* parent)
    : QObject(parent), source_(std::move(source)), quiet_(std::move(quiet)), refresh_(std::move(refresh)) {
    look_.setInterval(1000);
    connect(&look_, &QTimer::timeout, this, [this] { Check(); });
    look_.start();
    Arm();
}

ChangeWatch::~ChangeWatch() = default;

void ChangeWatch::Arm() {
    const int descriptor = source_.descriptor();
    if (descriptor == watched_ && notifier_) return;
    delete notifier_;
    notifier_ = nullptr;
    watched_ = descriptor;
    if (descriptor < 0) return;
    notifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Check(); });
}

void ChangeWatch::Check() {
    // A refresh that shows a message runs an event loop of its own, where this may be called again.
    if (checking_) return;
    checking_ = true;
    // Read whatever arrived, busy or not: a readable descriptor left unread would wake the loop
    // again and again.
    if (source_.take()) pending_ = true;
    Arm();
    if (pending_ && quiet_()) {
        pending_ = false;
        refresh_();
        // The refresh's own statements may have brought news along, or a new connection.
        Arm();
    }
    checking_ = false;
}
