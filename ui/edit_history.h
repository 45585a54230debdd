#pragma once
// Undo and redo of every edit of the object. Each step holds the object's
// image before and after the edit (ObjectImage); consecutive edits of one control
// (the same merge key) join into one step, so one slider drag undoes at once.
// The history is bounded by memory, dropping its oldest steps beyond the cap,
// and cleared by nothing but exit.

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <cstddef>
#include <functional>

#include "session/object_session.h"

namespace vorpel {

class EditHistory : public QObject {
    Q_OBJECT

  public:
    // 64 MiB: some 100 000 steps of an object with a small library.
    static constexpr size_t kDefaultMemoryCap = size_t{64} << 20;
    // What one step costs besides its images (the command, its text).
    static constexpr size_t kStepOverhead = 256;

    // What the window does after an undo or redo has restored a state.
    using ChangeApplier = std::function<void(const SessionChange&)>;

    // The current state of the session's object becomes the start of the
    // history (the session's recorded state). The session must outlive the
    // history; applyChange may be empty.
    EditHistory(ObjectSession& session, ChangeApplier applyChange, QObject* parent = nullptr);
    ~EditHistory() override;

    // Compares the object with the last state the history knows and, when it
    // differs, pushes a step named `what` ("Undo <what>"). A non-negative
    // mergeKey equal to the previous step's joins this change into that step.
    // Returns true when a step was pushed or merged. Ignored (false) while the
    // history itself restores a state, and when the object cannot be stored
    // as a QDO image (that change cannot be undone on its own).
    bool recordEdit(const QString& what, int mergeKey = -1);

    // The stack behind the Edit menu's actions (createUndoAction, ...).
    QUndoStack& undoStack() { return stack_; }
    bool canUndo() const { return stack_.canUndo(); }
    bool canRedo() const { return stack_.canRedo(); }
    void undo() { stack_.undo(); }
    void redo() { stack_.redo(); }
    int stepCount() const { return stack_.count(); }

    // The state the object is in, as last recorded or restored.
    const ObjectImage& currentImage() const { return session_.recorded(); }
    bool isRestoring() const { return restoring_; }

    // The current state is the one on disk (after Save, Load, New).
    void markSaved();
    // Whether the object's QDO image differs from the one last marked saved.
    bool isModified() const { return currentImage().qdo() != savedQdo_; }

    // Bytes the steps hold, and the cap beyond which the oldest are dropped
    // (down to three quarters of it, so that trimming is rare).
    size_t memoryUse() const;
    void setMemoryCap(size_t bytes);
    size_t memoryCap() const { return memoryCap_; }

  signals:
    // After every recorded edit, undo and redo: the object has changed.
    void objectChanged();
    void modifiedChanged(bool modified);

  private:
    friend class HistoryStep;
    void applyImage(const ObjectImage& image);
    void stateChanged();
    void trimToCap();

    ObjectSession& session_;
    ChangeApplier applyChange_;
    QUndoStack stack_;
    std::vector<uint8_t> savedQdo_;
    bool restoring_ = false;
    bool replaying_ = false;  // re-pushing kept steps after a trim: nothing runs
    bool lastModified_ = false;
    size_t memoryCap_ = kDefaultMemoryCap;
};

}  // namespace vorpel
