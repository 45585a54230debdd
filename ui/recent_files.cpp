/*
 * Keeps the recent list in files_ and mirrors it to QSettings. The constructor reads the stored
 * slots once; afterwards add() and remove() change files_ first and then call store(), which
 * writes the slots and emits changed(). Loading and adding both filter through isListedKind().
 */
#include "ui/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace vorpel {
namespace {

constexpr const char* kGroup = "Recent File List";

QString keyOf(int index) { return QString("File%1").arg(index + 1); }

}  // namespace

RecentFiles::RecentFiles(QObject* parent) : QObject(parent) {
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    settings.beginGroup(kGroup);
    for (int i = 0; i < kMaxFiles; ++i) {
        const QString path = settings.value(keyOf(i)).toString();
        // Skipped slots close up: with File2 missing, the path under File3 becomes files_[1].
        if (!path.isEmpty() && isListedKind(path) && !files_.contains(path)) files_.append(path);
    }
}

bool RecentFiles::isListedKind(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare("QDO", Qt::CaseInsensitive) == 0 ||
           suffix.compare("QDL", Qt::CaseInsensitive) == 0;
}

void RecentFiles::add(const QString& path) {
    if (path.isEmpty() || !isListedKind(path)) return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    files_.removeAll(absolute);
    files_.prepend(absolute);
    while (files_.size() > kMaxFiles) files_.removeLast();
    store();
}

void RecentFiles::remove(const QString& path) {
    // Loaded paths stay as they were stored, so the text as given is tried beside its absolute
    // form. When neither was listed, nothing is written or signalled.
    if (files_.removeAll(QFileInfo(path).absoluteFilePath()) + files_.removeAll(path) == 0) return;
    store();
}

void RecentFiles::store() {
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    settings.beginGroup(kGroup);
    for (int i = 0; i < kMaxFiles; ++i) {
        // Slots past the end are removed, or a dropped path would come back at the next start.
        if (i < files_.size())
            settings.setValue(keyOf(i), files_[i]);
        else
            settings.remove(keyOf(i));
    }
    settings.endGroup();
    settings.sync();
    emit changed();
}

}  // namespace vorpel
