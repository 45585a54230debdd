/*
 * Forwards each call to the edit history of the frame given at construction, looked up anew every
 * time, so the frame must outlive the probe.
 */
#include "ui/soak/history_probe.h"

#include <QObject>

#include "ui/edit_history.h"
#include "ui/main_window.h"

namespace vorpel::soak {
namespace {

EditHistory& historyOf(CMainFrame& frame) { return frame.history(); }

}  // namespace

HistoryProbe::HistoryProbe(CMainFrame& frame) : frame_(frame) {}

QByteArray HistoryProbe::currentQdo() const {
    const std::vector<uint8_t>& qdo = historyOf(frame_).currentImage().qdo();
    // A copy, so later edits do not change it.
    return QByteArray(reinterpret_cast<const char*>(qdo.data()), qsizetype(qdo.size()));
}

size_t HistoryProbe::memoryUse() const { return historyOf(frame_).memoryUse(); }

size_t HistoryProbe::memoryCap() const { return historyOf(frame_).memoryCap(); }

void HistoryProbe::setMemoryCap(size_t bytes) { historyOf(frame_).setMemoryCap(bytes); }

void HistoryProbe::onChange(std::function<void()> changed) {
    EditHistory& history = historyOf(frame_);
    // The history is also the context object, so the connection ends with it, not with the probe.
    QObject::connect(&history, &EditHistory::objectChanged, &history, std::move(changed));
}

}  // namespace vorpel::soak
