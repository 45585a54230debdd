/*
 * Drives the kill test from both sides. The parent loop starts a child on a shared state folder,
 * polls its log until the window is up, compares its starting object with the autosave of the
 * child before, waits for a new autosave, kills the child and looks that autosave up among the
 * logged states. One more child then runs a few steps and must exit leaving the folder empty.
 * Parent and child share no memory: the log, the state folder and the exit status carry
 * everything. The first failed check ends the process.
 */
#include "ui/soak/kill_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fileio/object_file.h"
#include "model/model_object.h"
#include "ui/soak/soak_random.h"
#include "ui/soak/soak_session.h"

extern char** environ;

namespace vorpel::soak {
namespace {

// The autosave writes at most once a second after a change; a command that
// keeps the UI thread busy (a library's textures generating) delays the
// write by as long. Lags are reported; beyond this one the run fails.
constexpr int64_t kAutosaveIntervalNs = 1'000'000'000;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build generates a library several times slower on the UI
// thread (and CI runs it on two cores): the bound is held in the optimised
// build, this one is only kept from hanging on to stale states.
constexpr int64_t kLatencyAllowanceNs = 3'000'000'000;
#else
// Together with the interval this gives 1.5 s: an autosave whose state was replaced 1.4 s before
// the kill passes, one replaced 1.6 s before it fails.
constexpr int64_t kLatencyAllowanceNs = 500'000'000;
#endif
constexpr int kLongestWaitMs = 60'000;

// Parent and child read the same system-wide clock, which setting the time of day does not move,
// so the child's stamps can be compared with the parent's moment of the kill.
int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// ---- The child's log ------------------------------------------------------------------
// One line a record, written with one write() so that a kill never leaves half
// of it: "state <ns> <hex>" for each state of the history, "ready <offered>
// <hex>" once the window is up.

class LogFile {
  public:
    // Truncates what an earlier run left under the same name; otherwise readChildLog could take an
    // old ready line for this child's.
    explicit LogFile(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_TRUNC,
                     0644)) {}
    ~LogFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    void line(const QByteArray& text) {
        const QByteArray withEnd = text + '\n';
        if (fd_ < 0 || ::write(fd_, withEnd.constData(), size_t(withEnd.size())) != withEnd.size())
            std::fprintf(stderr, "soak child: cannot write its log\n");
    }

  private:
    int fd_;
};

struct StateRecord {
    int64_t ns;
    QByteArray qdo;
};

struct ChildLog {
    bool ready = false;
    bool offered = false;
    QByteArray startObject;
    std::vector<StateRecord> states;
};

ChildLog readChildLog(const QString& path) {
    ChildLog log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return log;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Drops the empty piece after the final line end and anything else without exactly three
        // fields. An empty image still counts: its line ends in a space, which makes a third,
        // empty field.
        if (fields.size() != 3) continue;
        if (fields[0] == "state") {
            log.states.push_back({fields[1].toLongLong(), QByteArray::fromHex(fields[2])});
        } else if (fields[0] == "ready") {
            log.ready = true;
            log.offered = fields[1] == "1";
            log.startObject = QByteArray::fromHex(fields[2]);
        }
    }
    return log;
}

// ---- The parent -------------------------------------------------------------------------

struct Child {
    // Stays -1 when there is no process to signal or reap. fail() checks this, since kill() with
    // -1 would signal every process the user may signal.
    pid_t pid = -1;
    QString log;
    QString output;
};

Child startChild(const KillRunOptions& options, int index, const QString& stateFolder, int steps) {
    Child child;
    const QString folder = QDir(options.workFolder).filePath(QString("child-%1").arg(index));
    QDir().mkpath(folder);
    child.log = QDir(folder).filePath("states.log");
    child.output = QDir(folder).filePath("output.txt");
    // The child's seed is the run's seed times 1000 plus the index: seed 7 gives child 3 the seed
    // 7003, so the children of a run all act differently and a replay gives each the same seed
    // again.
    const std::vector<std::string> args = {options.program.toStdString(),
                                           "--child",
                                           "--seed",
                                           std::to_string(options.seed * 1000 + uint64_t(index)),
                                           "--steps",
                                           std::to_string(steps),
                                           "--state-dir",
                                           stateFolder.toStdString(),
                                           "--work-dir",
                                           folder.toStdString(),
                                           "--examples",
                                           options.examplesFolder.toStdString(),
                                           "--log",
                                           child.log.toStdString()};
    // These pointers lead into args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string output = child.output.toStdString();
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open of descriptor 1, so that both streams end up in the one file.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    if (posix_spawn(&child.pid, argv[0], &files, nullptr, argv.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return child;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool readsAsObject(const QByteArray& bytes) {
    CModelObject scratch;
    ObjectFile file("", scratch);
    file.countStackEvaluation(false);
    return file.loadImage(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                          TexturePixels::Skip) == kQdoRead;
}

// How long before the kill the history last held `image`: 0 when it still
// held it, -1 when it never held it before the kill.
int64_t heldBeforeKill(const std::vector<StateRecord>& states, const QByteArray& image,
                       int64_t killNs) {
    // The log is in time order, so the loop ends at the first state recorded after the kill. An
    // image can come back through undo, so the smallest age wins: with A at 5.0 s, B at 6.0 s, A
    // at 9.0 s, C at 9.7 s and the kill at 10.0 s, A yields 4.0 s, then 0.3 s, and the result is
    // 0.3 s.
    int64_t best = -1;
    for (size_t i = 0; i < states.size() && states[i].ns <= killNs; ++i) {
        if (states[i].qdo != image) continue;
        const bool replaced = i + 1 < states.size() && states[i + 1].ns <= killNs;
        const int64_t ago = replaced ? killNs - states[i + 1].ns : 0;
        if (best < 0 || ago < best) best = ago;
    }
    return best;
}

class KillRun {
  public:
    explicit KillRun(const KillRunOptions& options) : options_(options), random_(options.seed) {}
    int run();

  private:
    bool waitFor(const std::function<bool()>& condition, const Child& child, const char* what,
                 bool childMustRun = true);
    void finishCleanly(const Child& child);
    [[noreturn]] void fail(const Child& child, const QString& reason);

    KillRunOptions options_;
    SoakRandom random_;
    QString stateFolder_;
};

// A child that ends early fails the run at once instead of after the full wait. childMustRun is
// false when the condition itself reaps the child, because the check in the loop could otherwise
// take the exit status away from it.
bool KillRun::waitFor(const std::function<bool()>& condition, const Child& child, const char* what,
                      bool childMustRun) {
    for (int waited = 0; waited < kLongestWaitMs; waited += 20) {
        if (condition()) return true;
        int status = 0;
        if (childMustRun && waitpid(child.pid, &status, WNOHANG) == child.pid)
            fail(child, QString("the child ended (status %1) while the soak waited for %2")
                            .arg(status)
                            .arg(what));
        QThread::msleep(20);
    }
    fail(child, QString("the child did not reach %1 within a minute").arg(what));
}

void KillRun::fail(const Child& child, const QString& reason) {
    if (child.pid > 0) {
        // The wait reaps the child and makes sure it has stopped writing before its output is read
        // below.
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
    }
    std::fprintf(stderr,
                 "KILL SOAK FAILED: %s\nchild output (%s):\n%s\nreplay: vorpel-soak --kills %d "
                 "--seed %llu\n",
                 qPrintable(reason), qPrintable(child.output), readFile(child.output).constData(),
                 options_.kills, static_cast<unsigned long long>(options_.seed));
    std::fflush(stderr);
    // _exit skips destructors and exit handlers and does not flush stdio, hence the flush above.
    _exit(1);
}

int KillRun::run() {
    stateFolder_ = QDir(options_.workFolder).filePath("state");
    QDir().mkpath(stateFolder_);
    QByteArray lastAutosave;
    std::vector<int64_t> lags;
    int restores = 0;
    // Runs kills + 1 children: with 30 kills, indexes 0 to 29 are killed and 30 closes by itself.
    // Each start but the first follows a kill, so restores ends at 30.
    for (int index = 0; index <= options_.kills; ++index) {
        const bool last = index == options_.kills;
        const Child child = startChild(options_, index, stateFolder_, last ? 20 : 0);
        if (child.pid <= 0) fail(child, "the child could not be started");
        waitFor([&] { return readChildLog(child.log).ready; }, child, "its window");
        const ChildLog started = readChildLog(child.log);
        if (index > 0) {
            if (!started.offered) fail(child, "the start after a kill did not offer the autosave");
            if (started.startObject != lastAutosave)
                fail(child, "the restored object is not the one the autosave holds");
            ++restores;
            // The killed session's marker and autosave are gone once restored.
            const QStringList left = QDir(stateFolder_).entryList(QDir::Files);
            for (const QString& name : left) {
                if (!name.contains(QString::number(child.pid)))
                    fail(child, "the restored session left " + name + " behind");
            }
        } else if (started.offered) {
            fail(child, "the first start offered an autosave from nowhere");
        }
        const QString autosave =
            QDir(stateFolder_).filePath(QString("autosave-%1.QDO").arg(child.pid));
        if (last) {
            finishCleanly(child);
            break;
        }
        // Without this wait the kill could come before there is a file to read.
        waitFor([&] { return QFileInfo::exists(autosave); }, child, "its first autosave");
        // A delay of up to 2.5 s spans more than two autosave intervals, so the kill can fall
        // anywhere between two writes.
        QThread::msleep(unsigned(random_.between(0, 2500)));
        // The child must still run when it is killed: a child that failed
        // on its own says why.
        int status = 0;
        // Returns 0 while the child runs. When the child has ended, this call reaps it, so fail()
        // gets pid -1 and signals nothing.
        if (waitpid(child.pid, &status, WNOHANG) == child.pid)
            fail(Child{-1, child.log, child.output},
                 QString("the child ended by itself (status %1)").arg(status));
        // Taken before the signal, so the time spent on killing and reaping does not count as age.
        const int64_t killNs = monotonicNs();
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);

        lastAutosave = readFile(autosave);
        if (!readsAsObject(lastAutosave))
            fail(child, "the autosave left by the kill does not read as an object");
        const int64_t ago = heldBeforeKill(readChildLog(child.log).states, lastAutosave, killNs);
        if (ago < 0) fail(child, "the autosave holds a state the history never held");
        if (ago > kAutosaveIntervalNs + kLatencyAllowanceNs)
            fail(child, QString("the autosave holds a state replaced %1 ms before the kill")
                            .arg(ago / 1'000'000));
        lags.push_back(ago);
        std::printf("kill %d: autosave of %lld bytes, a state held %lld ms before the kill\n",
                    index + 1, static_cast<long long>(lastAutosave.size()),
                    static_cast<long long>(ago / 1'000'000));
        std::fflush(stdout);
    }
    std::sort(lags.begin(), lags.end());
    // For an even count this is the upper of the two middle values: of 30 lags, the sixteenth.
    // Zero when there were no kills.
    const int64_t median = lags.empty() ? 0 : lags[lags.size() / 2];
    const int64_t longest = lags.empty() ? 0 : lags.back();
    std::printf(
        "kill soak passed: seed %llu, %d kills, %d clean restores, every autosave read as an "
        "object; "
        "its state was held until %lld ms before the kill at most (median %lld ms)\n",
        static_cast<unsigned long long>(options_.seed), options_.kills, restores,
        static_cast<long long>(longest / 1'000'000), static_cast<long long>(median / 1'000'000));
    std::fflush(stdout);
    return 0;
}

// The last child runs its steps and closes: a clean exit leaves no autosave
// and no marker behind.
void KillRun::finishCleanly(const Child& child) {
    int status = -1;
    waitFor([&] { return waitpid(child.pid, &status, WNOHANG) == child.pid; }, child,
            "its clean exit", false);
    // The exit code means something only after a normal exit, so that is tested first. The child
    // is already reaped: fail() gets an empty Child, and the output goes into the reason instead.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(Child{},
             QString("the last child failed (status %1):\n").arg(status) + readFile(child.output));
    const QStringList left = QDir(stateFolder_).entryList(QDir::Files);
    if (!left.isEmpty()) fail(Child{}, "a clean exit left " + left.join(", ") + " behind");
}

}  // namespace

int runKillSoak(const KillRunOptions& options) {
    KillRun run(options);
    return run.run();
}

int runKillChild(uint64_t seed, int steps, const QString& stateFolder, const QString& workFolder,
                 const QString& examplesFolder, const QString& logPath) {
    // Declared before options, whose callbacks hold it by reference, and alive until the session
    // returns.
    LogFile log(logPath);
    SessionOptions options;
    options.seed = seed;
    options.maxSteps = steps;
    options.minutes = steps > 0 ? 0 : 10;  // a child is killed long before
    options.checkpoints = false;
    options.workFolder = workFolder;
    options.examplesFolder = examplesFolder;
    options.stateFolder = stateFolder;
    options.offerRestore = true;
    // readChildLog expects exactly three fields parted by single spaces; hex keeps spaces and line
    // ends out of the image.
    options.stateRecorded = [&log](const QByteArray& qdo) {
        log.line("state " + QByteArray::number(static_cast<long long>(monotonicNs())) + " " +
                 qdo.toHex());
    };
    options.started = [&log](bool offered, const QByteArray& object) {
        log.line(QByteArray("ready ") + (offered ? "1 " : "0 ") + object.toHex());
    };
    return runSoakSession(options);
}

}  // namespace vorpel::soak
