// Autosave and the recent-file list on their own: the write rhythm, the
// crash marker, a clean exit, and the list across a restart.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>

#include "ui/autosave.h"
#include "ui/recent_files.h"

namespace vorpel {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The id of a process that has ended (and been reaped), as a crashed Vorpel leaves it.
qint64 endedProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST(Autosave, WritesTheLatestImageAtMostOnceASecond) {
    QTemporaryDir folder;
    QByteArray image = "O\x02 first";
    Autosave autosave(folder.path() + "/state", [&] { return image; });
    ASSERT_TRUE(autosave.begin());
    QSignalSpy written(&autosave, &Autosave::written);

    QElapsedTimer clock;
    clock.start();
    autosave.objectChanged();
    ASSERT_TRUE(written.wait(3000));
    EXPECT_EQ(readAll(autosave.autosavePath()), image);

    // Three quick changes: one write, with the last image, a second after the first.
    for (const char* text : {"O\x02 a", "O\x02 b", "O\x02 c"}) {
        image = text;
        autosave.objectChanged();
    }
    const qint64 firstWrite = clock.elapsed();
    ASSERT_TRUE(written.wait(3000));
    EXPECT_GE(clock.elapsed() - firstWrite + 50, 900);  // timers may fire a little early
    EXPECT_EQ(written.count(), 2);
    EXPECT_EQ(readAll(autosave.autosavePath()), QByteArray("O\x02 c"));
}

TEST(Autosave, CrashedSessionIsFoundAndCleanExitLeavesNone) {
    QTemporaryDir folder;
    const qint64 dead = endedProcessId();
    writeAll(folder.filePath(QString("session-%1.running").arg(dead)), "x");
    writeAll(folder.filePath(QString("autosave-%1.QDO").arg(dead)), "crashed object");
    // A session still running (the parent of this test) is no crash.
    writeAll(folder.filePath(QString("session-%1.running").arg(getppid())), "x");
    writeAll(folder.filePath(QString("autosave-%1.QDO").arg(getppid())), "running object");

    Autosave autosave(folder.path(), [] { return QByteArray("mine"); });
    ASSERT_TRUE(autosave.begin());
    const QString crashed = autosave.crashedSessionAutosave();
    EXPECT_EQ(readAll(crashed), QByteArray("crashed object"));

    autosave.discardCrashedSessions();
    EXPECT_TRUE(autosave.crashedSessionAutosave().isEmpty());
    EXPECT_FALSE(QFile::exists(crashed));
    EXPECT_TRUE(QFile::exists(folder.filePath(QString("autosave-%1.QDO").arg(getppid()))));

    ASSERT_TRUE(autosave.writeNow());
    EXPECT_TRUE(QFile::exists(autosave.markerPath()));
    autosave.finishCleanly();
    EXPECT_FALSE(QFile::exists(autosave.autosavePath()));
    EXPECT_FALSE(QFile::exists(autosave.markerPath()));
}

// A Vorpel killed a moment ago may not be reaped yet: it is still a crash.
// And a session that ends while the restore question is open keeps its
// autosave when the offered one is discarded: nobody has seen its object.
TEST(Autosave, UnreapedSessionIsCrashedAndOnlyTheOfferedOneIsDiscarded) {
    QTemporaryDir folder;
    const pid_t zombie = fork();
    if (zombie == 0) _exit(0);
    const pid_t later = fork();
    if (later == 0) {
        pause();
        _exit(0);
    }
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, id_t(zombie), &info, WEXITED | WNOWAIT), 0);  // ended, not reaped
    writeAll(folder.filePath(QString("session-%1.running").arg(zombie)), "x");
    writeAll(folder.filePath(QString("autosave-%1.QDO").arg(zombie)), "killed object");
    writeAll(folder.filePath(QString("session-%1.running").arg(later)), "x");
    writeAll(folder.filePath(QString("autosave-%1.QDO").arg(later)), "later object");

    Autosave autosave(folder.path(), [] { return QByteArray("mine"); });
    ASSERT_TRUE(autosave.begin());
    EXPECT_EQ(readAll(autosave.crashedSessionAutosave()), QByteArray("killed object"));

    kill(later, SIGKILL);
    int status = 0;
    waitpid(later, &status, 0);
    waitpid(zombie, &status, 0);
    autosave.discardCrashedSessions();
    EXPECT_FALSE(QFile::exists(folder.filePath(QString("autosave-%1.QDO").arg(zombie))));
    EXPECT_EQ(readAll(autosave.crashedSessionAutosave()), QByteArray("later object"));
    autosave.discardCrashedSessions();
    EXPECT_TRUE(autosave.crashedSessionAutosave().isEmpty());
}

TEST(Autosave, UnwritableFolderIsReportedAndNothingIsScheduled) {
    QTemporaryDir folder;
    writeAll(folder.filePath("blocked"), "a file where the folder should be");
    Autosave autosave(folder.filePath("blocked"), [] { return QByteArray("x"); });
    QSignalSpy failed(&autosave, &Autosave::writeFailed);
    EXPECT_FALSE(autosave.begin());
    EXPECT_EQ(failed.count(), 1);
    autosave.objectChanged();
    EXPECT_FALSE(autosave.writePending());
}

class RecentFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(settingsFolder_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder_.path());
    }
    QTemporaryDir settingsFolder_;
};

TEST_F(RecentFilesTest, KeepsTheLastFourObjectsAndLibrariesAcrossARestart) {
    {
        RecentFiles recent;
        EXPECT_TRUE(recent.files().isEmpty());
        for (const char* path : {"/a/one.QDO", "/a/two.qdl", "/a/notes.txt", "/a/three.QDO",
                                 "/a/four.QDO", "/a/five.QDL", "/a/three.QDO"}) {
            recent.add(path);
        }
        EXPECT_EQ(recent.files(),
                  QStringList({"/a/three.QDO", "/a/five.QDL", "/a/four.QDO", "/a/two.qdl"}));
    }
    RecentFiles restarted;
    EXPECT_EQ(restarted.files(),
              QStringList({"/a/three.QDO", "/a/five.QDL", "/a/four.QDO", "/a/two.qdl"}));
    QSignalSpy changed(&restarted, &RecentFiles::changed);
    restarted.remove("/a/five.QDL");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(RecentFiles().files(), QStringList({"/a/three.QDO", "/a/four.QDO", "/a/two.qdl"}));
}

}  // namespace
}  // namespace vorpel
