#pragma once
// Progress for work on the user-interface thread that may take a while: a
// modal progress dialog that appears only when the work is estimated to
// last longer than half a second.

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace vorpel {

class TextureLibrary;

class WorkProgress {
  public:
    static constexpr int kShowAfterMs = 500;

    // steps: how many times step() will be called, at least 1.
    // cancellable: whether the dialog offers a Cancel button.
    WorkProgress(QWidget* parent, const QString& label, int steps, bool cancellable);
    ~WorkProgress();

    // One more step is done; returns false once the user has cancelled.
    bool step();
    bool cancelled() const;

  private:
    std::unique_ptr<QProgressDialog> dialog_;
    int done_ = 0;
};

// Generates every texture of the library, a batch of textures at a time
// (each batch on all cores, as GenerateAll does), with progress. The pixels
// are those GenerateAll gives. Returns false when a texture could not be
// allocated.
bool generateTexturesWithProgress(QWidget* parent, TextureLibrary& library);

}  // namespace vorpel
