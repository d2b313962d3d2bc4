#pragma once
// The undo and redo history of the question picture: the committed picture before each edit.
// A null picture stands for "no picture yet".
#include <QImage>
#include <deque>

class PictureHistory {
public:
    explicit PictureHistory(std::size_t depth = 30) : depth_(depth) {}

    // Call before an edit, with the picture as it is; a new edit forgets what could be redone.
    void Record(const QImage& before);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The picture to go back (or forward) to; current is the picture as it is now.
    QImage Undo(const QImage& current);
    QImage Redo(const QImage& current);
    void Clear();
    std::size_t UndoSteps() const { return undo_.size(); }

private:
    std::size_t depth_;
    std::deque<QImage> undo_;
    std::deque<QImage> redo_;
};
