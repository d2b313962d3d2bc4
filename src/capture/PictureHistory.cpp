/*
 * Moves pictures between two stacks: Undo and Redo each take the newest from one and push the
 * current picture onto the other.
 */
#include "capture/PictureHistory.h"

void PictureHistory::Record(const QImage& before) {
    undo_.push_back(before);
    if (undo_.size() > depth_) undo_.pop_front();
    redo_.clear();
}

QImage PictureHistory::Undo(const QImage& current) {
    if (undo_.empty()) return current;
    QImage back = undo_.back();
    undo_.pop_back();
    redo_.push_back(current);
    return back;
}

QImage PictureHistory::Redo(const QImage& current) {
    if (redo_.empty()) return current;
    QImage forward = redo_.back();
    redo_.pop_back();
    // No depth check is needed: Undo and Redo swap one entry for another, so both stacks together
    // stay within the depth.
    undo_.push_back(current);
    return forward;
}

void PictureHistory::Clear() {
    undo_.clear();
    redo_.clear();
}
