#pragma once
// What the window's edit history holds: the image it says the object is in,
// its memory use and cap, and a call after every change it records (edits,
// undo, redo, load, New, restore). The one place where the soak reads the
// history's own records; everything else it does through the window.

#include <QByteArray>
#include <cstddef>
#include <functional>

namespace vorpel {
class CMainFrame;
}

namespace vorpel::soak {

class HistoryProbe {
  public:
    explicit HistoryProbe(CMainFrame& frame);

    // The QDO image of the state the history says the object is in.
    QByteArray currentQdo() const;
    // Bytes the history holds, and the cap beyond which it drops old steps.
    size_t memoryUse() const;
    size_t memoryCap() const;
    void setMemoryCap(size_t bytes);

    // Called after every change of the history's current state.
    void onChange(std::function<void()> changed);

  private:
    CMainFrame& frame_;
};

}  // namespace vorpel::soak
