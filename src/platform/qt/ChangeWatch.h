#pragma once
// Watches a descriptor on which news arrives (another writer's change to the bank) and calls back
// at the next quiet moment: news that comes while the owner is busy (a review open, a question
// being edited) waits until it is quiet again. Nothing is read until the descriptor is readable,
// except for a look once a second for news that arrived while the program itself was reading
// from the same connection, and to watch again after a reconnection.
#include <QObject>
#include <QTimer>
#include <functional>

class QSocketNotifier;

class ChangeWatch final : public QObject {
public:
    struct Source {
        std::function<int()> descriptor;  // -1: nothing to watch now
        std::function<bool()> take;       // true: news since the last call
    };
    // quiet: whether the owner can take a refresh now; refresh: takes it.
    ChangeWatch(Source source, std::function<bool()> quiet, std::function<void()> refresh, QObject* parent = nullptr);
    ~ChangeWatch() override;

    // Looks at once: the owner has just become quiet (a dialog closed), or wants news now.
    void Check();
    // News has come that the owner has not taken yet.
    bool Pending() const { return pending_; }

private:
    void Arm();

    Source source_;
    std::function<bool()> quiet_;
    std::function<void()> refresh_;
    QSocketNotifier* notifier_ = nullptr;
    int watched_ = -1;
    QTimer look_;
    bool pending_ = false;
    bool checking_ = false;
};
