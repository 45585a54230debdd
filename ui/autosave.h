#pragma once
// Never losing work to a crash: while Vorpel runs, the object's QDO image is
// written to the user's state folder at most once a second after a change,
// and a marker file records that the session has not ended cleanly. At the
// next start, a marker left by a process that no longer runs, with its
// autosave beside it, means that session crashed and its object can be
// restored.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace vorpel {

class Autosave : public QObject {
    Q_OBJECT

  public:
    using ImageSource = std::function<QByteArray()>;
    static constexpr int kMinimumIntervalMs = 1000;

    // The per-user folder for Vorpel's state: $VORPEL_STATE_DIR when set (so
    // that tests and portable set-ups can point it elsewhere), else
    // QStandardPaths' AppLocalDataLocation (~/.local/share/<organisation>/<application>).
    static QString defaultFolder();

    // folder: where the autosave and the marker live (created when missing).
    // source: the object's current QDO image, read when a write is due.
    Autosave(QString folder, ImageSource source, QObject* parent = nullptr);
    ~Autosave() override;

    // Records that this session runs. Returns false (and autosaves nothing)
    // when the folder cannot be created or written.
    bool begin();

    // The QDO file the object belongs to (empty: none), kept beside the
    // session's marker so that a restore can name it.
    void setDocument(const QString& path);
    // The file the object of the session crashedSessionAutosave() named
    // belonged to; empty when it belonged to none.
    QString crashedSessionDocument() const;

    // The autosave of the newest session that ended without a clean exit, or
    // an empty string. Sessions still running (a process that has exited but
    // not yet been reaped counts as ended) are not counted.
    QString crashedSessionAutosave();
    // Removes the marker and autosave of the session the last
    // crashedSessionAutosave() named (after its object was restored or the
    // user declined), and the markers of crashed sessions that left no
    // autosave. Other crashed sessions, and sessions that ended since, keep
    // theirs for the next start.
    void discardCrashedSessions();

    // The object changed: a write follows, at least kMinimumIntervalMs after
    // the last one.
    void objectChanged();
    // Writes the current image now (atomically: a crash mid-write keeps the
    // previous autosave).
    bool writeNow();

    // The session ends cleanly: its autosave and marker are removed.
    void finishCleanly();

    QString autosavePath() const;
    QString markerPath() const;
    bool writePending() const { return timer_.isActive(); }

  signals:
    void written(const QString& path);
    void writeFailed(const QString& reason);

  private:
    QString folder_;
    ImageSource source_;
    QTimer timer_;
    QElapsedTimer sinceLastWrite_;
    bool running_ = false;
    qint64 offeredPid_ = 0;
    QString document_;
};

}  // namespace vorpel
