/*
 * Steps a modal dialog through counted work and generates textures in parallel batches, moving the
 * dialog after each; a failed texture does not stop the rest.
 */
#include "ui/work_progress.h"

#include <QProgressDialog>
#include <algorithm>
#include <vector>

#include "base/parallel_for.h"
#include "texture/texture_library.h"

namespace vorpel {

// Qt shows a busy indicator for a range of 0 to 0, hence a maximum of at least 1.
WorkProgress::WorkProgress(QWidget* parent, const QString& label, int steps, bool cancellable)
    : dialog_(std::make_unique<QProgressDialog>(
          label, cancellable ? QObject::tr("Cancel") : QString(), 0, std::max(steps, 1), parent)) {
    dialog_->setObjectName("workProgress");
    dialog_->setWindowTitle("Vorpel");
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(kShowAfterMs);
    dialog_->setAutoClose(true);
    if (!cancellable) dialog_->setCancelButton(nullptr);
    dialog_->setValue(0);
}

WorkProgress::~WorkProgress() = default;

bool WorkProgress::step() {
    // For a modal dialog setValue also processes events, so a Cancel click is noticed here and
    // other slots may run.
    dialog_->setValue(std::min(++done_, dialog_->maximum()));
    return !dialog_->wasCanceled();
}

bool WorkProgress::cancelled() const { return dialog_->wasCanceled(); }

bool generateTexturesWithProgress(QWidget* parent, TextureLibrary& library) {
    const size_t total = library.textures.size();
    if (total == 0) return true;
    // As many textures at once as there are threads, so that the cores stay
    // busy while the dialog still moves.
    const size_t batch = std::max<size_t>(1, parallelThreadCount());
    // Rounds up: 10 textures in batches of 4 make 13 / 4 = 3 steps, the last for 2 textures.
    const int batches = int((total + batch - 1) / batch);
    WorkProgress progress(parent, QObject::tr("Generating %1 textures...").arg(total), batches,
                          false);
    // Bytes, not vector<bool>, whose neighbouring elements share storage and cannot be written
    // from several threads at once.
    std::vector<uint8_t> generated(total, 0);
    for (size_t first = 0; first < total; first += batch) {
        const size_t count = std::min(batch, total - first);
        parallelFor(count, 1, [&](size_t, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                generated[first + i] = library.textures[first + i].GenerateTexture() ? 1 : 0;
            }
        });
        progress.step();
    }
    return std::all_of(generated.begin(), generated.end(), [](uint8_t ok) { return ok != 0; });
}

}  // namespace vorpel
