#include "ui/edit_history.h"

#include <QUndoCommand>
#include <utility>
#include <vector>

namespace vorpel {

// The one kind of step: the object's image before and after an edit.
class HistoryStep : public QUndoCommand {
  public:
    HistoryStep(EditHistory& history, const QString& what, int mergeKey, ObjectImage before,
                ObjectImage after, QString documentBefore, QString documentAfter)
        : QUndoCommand(what),
          history_(history),
          mergeKey_(mergeKey),
          before_(std::move(before)),
          after_(std::move(after)),
          documentBefore_(std::move(documentBefore)),
          documentAfter_(std::move(documentAfter)) {}

    // The edit is already applied when the step is pushed, and a replayed
    // step only rebuilds the stack.
    void redo() override {
        if (pushed_ && !history_.replaying_) {
            history_.applyImage(after_);
            history_.followDocument(documentAfter_);
        }
        pushed_ = true;
    }
    void undo() override {
        if (history_.replaying_) return;
        history_.applyImage(before_);
        history_.followDocument(documentBefore_);
    }

    int id() const override { return history_.replaying_ || mergeKey_ < 0 ? -1 : mergeKey_; }

    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const HistoryStep*>(other);
        if (next->mergeKey_ != mergeKey_) return false;
        after_ = next->after_;
        documentAfter_ = next->documentAfter_;
        // A drag that ends where it began leaves no step behind.
        setObsolete(after_ == before_);
        return true;
    }

    const ObjectImage& before() const { return before_; }
    const ObjectImage& after() const { return after_; }
    int mergeKey() const { return mergeKey_; }
    const QString& documentBefore() const { return documentBefore_; }
    const QString& documentAfter() const { return documentAfter_; }

    // Images are shared with the neighbouring steps (the before of one step is
    // the after of the last), so a step costs its after image.
    size_t byteCost() const { return after_.byteCost() + EditHistory::kStepOverhead; }

  private:
    EditHistory& history_;
    int mergeKey_;
    ObjectImage before_;
    ObjectImage after_;
    // The file the object belonged to before and after the step: a Load or
    // New changes it, and undoing it gives the old name back.
    QString documentBefore_;
    QString documentAfter_;
    bool pushed_ = false;
};

EditHistory::EditHistory(ObjectSession& session, ChangeApplier applyChange, QObject* parent)
    : QObject(parent), session_(session), applyChange_(std::move(applyChange)) {
    session_.record();
    savedQdo_ = currentImage().qdo();
}

EditHistory::~EditHistory() {
    // Steps refer to this history; delete them while it is whole.
    replaying_ = true;
    stack_.clear();
}

bool EditHistory::recordEdit(const QString& what, int mergeKey, const QString* document) {
    if (restoring_ || replaying_) return false;
    ObjectImage before = currentImage();
    const QString documentBefore = document_;
    if (document != nullptr) document_ = *document;
    if (!session_.record()) return false;
    stack_.push(new HistoryStep(*this, what, mergeKey, std::move(before), currentImage(),
                                documentBefore, document_));
    trimToCap();
    stateChanged();
    return true;
}

void EditHistory::applyImage(const ObjectImage& image) {
    restoring_ = true;
    const SessionResult restored = session_.restore(image);
    if (restored) {
        session_.record();
        if (applyChange_) applyChange_(restored.changed);
    }
    restoring_ = false;
    if (!restored) return;
    stateChanged();
}

void EditHistory::stateChanged() {
    emit objectChanged();
    const bool modified = isModified();
    if (modified != lastModified_) {
        lastModified_ = modified;
        emit modifiedChanged(modified);
    }
}

void EditHistory::markSaved() { markSavedAs(currentImage().qdo()); }

void EditHistory::markSavedAs(std::vector<uint8_t> onDisk) {
    savedQdo_ = std::move(onDisk);
    const bool modified = isModified();
    if (modified != lastModified_) {
        lastModified_ = modified;
        emit modifiedChanged(modified);
    }
}

void EditHistory::followDocument(const QString& document) {
    if (document == document_) return;
    document_ = document;
    emit documentChanged(document);
}

size_t EditHistory::memoryUse() const {
    size_t bytes = currentImage().byteCost();
    for (int i = 0; i < stack_.count(); ++i) {
        bytes += static_cast<const HistoryStep*>(stack_.command(i))->byteCost();
    }
    return bytes;
}

void EditHistory::setMemoryCap(size_t bytes) {
    memoryCap_ = bytes;
    trimToCap();
}

// QUndoStack can only limit the number of steps, and only while empty: the
// steps to keep are pushed again onto a cleared stack, without running.
void EditHistory::trimToCap() {
    if (memoryUse() <= memoryCap_) return;
    const size_t target = memoryCap_ / 4 * 3;
    size_t bytes = memoryUse();
    int drop = 0;
    // Only steps behind the current state go, and the last of them stays.
    while (drop < stack_.index() - 1 && bytes > target) {
        bytes -= static_cast<const HistoryStep*>(stack_.command(drop))->byteCost();
        ++drop;
    }
    if (drop == 0) return;

    struct KeptStep {
        QString text;
        int mergeKey;
        ObjectImage before, after;
        QString documentBefore, documentAfter;
    };
    std::vector<KeptStep> kept;
    for (int i = drop; i < stack_.count(); ++i) {
        const auto* step = static_cast<const HistoryStep*>(stack_.command(i));
        kept.push_back({step->text(), step->mergeKey(), step->before(), step->after(),
                        step->documentBefore(), step->documentAfter()});
    }
    const int index = stack_.index() - drop;
    replaying_ = true;
    stack_.clear();
    for (KeptStep& step : kept) {
        stack_.push(new HistoryStep(*this, step.text, step.mergeKey, std::move(step.before),
                                    std::move(step.after), std::move(step.documentBefore),
                                    std::move(step.documentAfter)));
    }
    stack_.setIndex(index < 0 ? 0 : index);
    replaying_ = false;
}

}  // namespace vorpel
