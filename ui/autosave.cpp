/*
 * Keeps a crash copy of the edited object and finds the copies that earlier sessions left behind.
 * begin() writes the marker and sets running_, without which objectChanged() and writeNow() write
 * nothing. objectChanged() starts a single-shot timer that ends in writeNow(), and finishCleanly()
 * removes both files. For recovery, crashedSessionAutosave() has to come first: it sets
 * offeredPid_, which crashedSessionDocument() reads and discardCrashedSessions() uses and clears.
 */
#include "ui/autosave.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "fileio/atomic_file.h"

namespace vorpel {
namespace {

// One marker and one autosave per process, named by its id, so that two
// Vorpels running side by side never take each other for crashed.
constexpr const char* kMarkerPrefix = "session-";
constexpr const char* kMarkerSuffix = ".running";
constexpr const char* kAutosavePrefix = "autosave-";
constexpr const char* kAutosaveSuffix = ".QDO";

QString markerName(qint64 pid) {
    return QString("%1%2%3").arg(kMarkerPrefix).arg(pid).arg(kMarkerSuffix);
}

QString autosaveName(qint64 pid) {
    return QString("%1%2%3").arg(kAutosavePrefix).arg(pid).arg(kAutosaveSuffix);
}

// A process that has exited but whose parent has not reaped it yet is a
// zombie: kill() still finds it, but it edits nothing any more.
bool isZombie(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the program's name in brackets. The name may contain a bracket
    // itself, so the last one counts: in "42 (a) b) Z 1" the Z is two bytes after it.
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'Z';
}

bool processRuns(qint64 pid) {
    // kill() takes zero and negative numbers as process groups, so they are turned away first.
    if (pid <= 0) return false;
    // Signal 0 only tests whether the process exists; EPERM means that it does but may not be
    // signalled by this user.
    return (::kill(pid_t(pid), 0) == 0 || errno == EPERM) && !isZombie(pid);
}

// Process ids of the markers whose process no longer runs.
QList<qint64> crashedSessions(const QString& folder) {
    QList<qint64> pids;
    const QStringList markers =
        QDir(folder).entryList({QString(kMarkerPrefix) + "*" + kMarkerSuffix}, QDir::Files);
    for (const QString& marker : markers) {
        // Cuts off what markerName() put around the number: "session-4711.running" gives "4711".
        // Names without a number in the middle are skipped below.
        const QString number =
            marker.mid(int(strlen(kMarkerPrefix)),
                       marker.size() - int(strlen(kMarkerPrefix)) - int(strlen(kMarkerSuffix)));
        bool ok = false;
        const qint64 pid = number.toLongLong(&ok);
        if (ok && pid != QCoreApplication::applicationPid() && !processRuns(pid)) pids.append(pid);
    }
    return pids;
}

}  // namespace

QString Autosave::defaultFolder() {
    const QString overridden = qEnvironmentVariable("VORPEL_STATE_DIR");
    if (!overridden.isEmpty()) return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

Autosave::Autosave(QString folder, ImageSource source, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), source_(std::move(source)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { writeNow(); });
}

Autosave::~Autosave() = default;

QString Autosave::autosavePath() const {
    return QDir(folder_).filePath(autosaveName(QCoreApplication::applicationPid()));
}

QString Autosave::markerPath() const {
    return QDir(folder_).filePath(markerName(QCoreApplication::applicationPid()));
}

// The marker holds the process id, then on a line of its own the file the
// object belongs to.
static bool writeMarker(const QString& path, const QString& document, std::string* reason) {
    const QByteArray content =
        QByteArray::number(QCoreApplication::applicationPid()) + '\n' + document.toUtf8();
    return writeFileAtomically(path.toStdString(),
                               reinterpret_cast<const uint8_t*>(content.constData()),
                               size_t(content.size()), reason);
}

bool Autosave::begin() {
    std::string reason;
    // When mkpath() fails, no marker is tried and reason stays empty, which is how the message
    // below tells the two failures apart.
    running_ = QDir().mkpath(folder_) && writeMarker(markerPath(), document_, &reason);
    if (!running_) {
        emit writeFailed(reason.empty() ? "cannot create " + folder_
                                        : QString::fromStdString(reason));
    }
    return running_;
}

void Autosave::setDocument(const QString& path) {
    if (path == document_) return;
    // The path is kept even before begin(), which then writes it into the first marker.
    document_ = path;
    std::string reason;
    if (running_ && !writeMarker(markerPath(), document_, &reason))
        emit writeFailed(QString::fromStdString(reason));
}

QString Autosave::crashedSessionDocument() const {
    if (offeredPid_ <= 0) return {};
    QFile marker(QDir(folder_).filePath(markerName(offeredPid_)));
    if (!marker.open(QIODevice::ReadOnly)) return {};
    const QByteArray content = marker.read(64 * 1024);
    const qsizetype lineEnd = content.indexOf('\n');
    // All that follows the first line end is the path, so a path with a line break in it survives.
    return lineEnd < 0 ? QString() : QString::fromUtf8(content.mid(lineEnd + 1));
}

QString Autosave::crashedSessionAutosave() {
    QString newest;
    QDateTime newestTime;
    // Cleared first, so that a search that finds nothing leaves no earlier offer to be discarded.
    offeredPid_ = 0;
    for (qint64 pid : crashedSessions(folder_)) {
        const QFileInfo info(QDir(folder_).filePath(autosaveName(pid)));
        if (info.isFile() && (newest.isEmpty() || info.lastModified() > newestTime)) {
            newest = info.filePath();
            newestTime = info.lastModified();
            offeredPid_ = pid;
        }
    }
    return newest;
}

void Autosave::discardCrashedSessions() {
    // Only what was offered goes: a session found crashed only now (it ended
    // while the question was open) has an object nobody has seen yet.
    if (offeredPid_ > 0) {
        // The autosave goes before its marker. If the program stops in between, the lone marker is
        // cleared by the loop below at a later call; an autosave without a marker would never be
        // found.
        QFile::remove(QDir(folder_).filePath(autosaveName(offeredPid_)));
        QFile::remove(QDir(folder_).filePath(markerName(offeredPid_)));
        offeredPid_ = 0;
    }
    for (qint64 pid : crashedSessions(folder_)) {
        if (!QFileInfo::exists(QDir(folder_).filePath(autosaveName(pid))))
            QFile::remove(QDir(folder_).filePath(markerName(pid)));
    }
}

void Autosave::objectChanged() {
    if (!running_ || timer_.isActive()) return;  // the pending write takes the latest image
    // 300 ms after the last write the timer waits 700 ms; before the first write, or after a
    // second or more, it waits 0 ms.
    const qint64 since = sinceLastWrite_.isValid() ? sinceLastWrite_.elapsed() : kMinimumIntervalMs;
    timer_.start(int(std::max<qint64>(0, kMinimumIntervalMs - since)));
}

bool Autosave::writeNow() {
    timer_.stop();
    if (!running_) return false;
    const QByteArray image = source_();
    // Restarted before the result is known, so failing writes are held to the same interval.
    sinceLastWrite_.start();
    std::string reason;
    if (!writeFileAtomically(autosavePath().toStdString(),
                             reinterpret_cast<const uint8_t*>(image.constData()),
                             size_t(image.size()), &reason)) {
        emit writeFailed(QString::fromStdString(reason));
        return false;
    }
    emit written(autosavePath());
    return true;
}

void Autosave::finishCleanly() {
    timer_.stop();
    if (!running_) return;
    QFile::remove(autosavePath());
    QFile::remove(markerPath());
    running_ = false;
}

}  // namespace vorpel
