#include "ui/soak/history_probe.h"

#include <QObject>

#include "ui/edit_history.h"
#include "ui/history_features.h"
#include "ui/main_window.h"

namespace vorpel::soak {
namespace {

EditHistory& historyOf(CMainFrame& frame) {
    HistoryFeatures* features = historyFeaturesOf(frame);
    if (features == nullptr) qFatal("the window has no edit history");
    return features->history();
}

}  // namespace

HistoryProbe::HistoryProbe(CMainFrame& frame) : frame_(frame) {}

QByteArray HistoryProbe::currentQdo() const { return historyOf(frame_).currentImage().qdo; }

size_t HistoryProbe::memoryUse() const { return historyOf(frame_).memoryUse(); }

size_t HistoryProbe::memoryCap() const { return historyOf(frame_).memoryCap(); }

void HistoryProbe::setMemoryCap(size_t bytes) { historyOf(frame_).setMemoryCap(bytes); }

void HistoryProbe::onChange(std::function<void()> changed) {
    EditHistory& history = historyOf(frame_);
    QObject::connect(&history, &EditHistory::objectChanged, &history, std::move(changed));
}

}  // namespace vorpel::soak
