#include "ui/soak/soak_session.h"

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <unordered_set>

#include "fileio/object_file.h"
#include "model/model_object.h"
#include "ui/autosave_offer.h"
#include "ui/preview_widget.h"
#include "ui/soak/gl_object_counter.h"
#include "ui/soak/history_probe.h"
#include "ui/soak/memory_sample.h"
#include "ui/soak/soak_actions.h"
#include "ui/soak/soak_random.h"
#include "ui/soak/soak_window.h"
#include "ui/unsaved_changes.h"

namespace vorpel::soak {
namespace {

constexpr double kAllowedGrowth = 0.05;
constexpr double kShortestHeldRunSeconds = 5 * 60;
constexpr size_t kRecentActions = 25;
constexpr int kModalPatienceSeconds = 20;
constexpr const char* kReferenceObject = "rock.qdo";

// ---- Qt's own warnings ----------------------------------------------------------------

std::vector<QString>& qtWarnings() {
    static std::vector<QString> warnings;
    return warnings;
}

void recordQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    std::fprintf(stderr, "Qt: %s\n", qPrintable(text));
    if (type == QtFatalMsg) std::abort();
    qtWarnings().push_back(text);
}

uint64_t hashOf(const QByteArray& bytes) {
    uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
    for (char byte : bytes) hash = (hash ^ uint8_t(byte)) * 0x100000001B3ull;
    return hash ^ uint64_t(bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "QDO <n> B" number of the byte budget field, -1 when it shows none.
long long budgetFieldBytes(SoakWindow& window) {
    auto* field = window.find<QLabel>("byteBudgetField");
    if (field == nullptr) return -1;
    static const QRegularExpression kQdo(QStringLiteral("^QDO (\\d+) B"));
    const QRegularExpressionMatch match = kQdo.match(field->text());
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The Qt objects alive: every top-level widget with its children, and the
// application's children. A dialog or a model never deleted makes it grow.
int liveQtObjects() {
    int count = int(qApp->findChildren<QObject*>().size());
    for (QWidget* top : QApplication::topLevelWidgets())
        count += 1 + int(top->findChildren<QObject*>().size());
    return count;
}

struct Checkpoint {
    double progress = 0;  // how far into the run, 0 to 1
    double seconds = 0;
    int step = 0;
    int walked = 0;
    MemorySample memory;
    size_t historyBytes = 0;
    GlObjectCounts gl;
    int qtObjects = 0;
};

SessionOptions withCheckpointInterval(SessionOptions options) {
    if (options.checkpointSeconds <= 0)
        options.checkpointSeconds = std::clamp(int(options.minutes * 60 / 12), 10, 60);
    return options;
}

class SoakRun {
  public:
    explicit SoakRun(const SessionOptions& options)
        : options_(withCheckpointInterval(options)),
          random_(options.seed),
          window_({options.stateFolder, options.offerRestore}),
          probe_(window_.frame()),
          context_{window_, random_, options.workFolder, options.examplesFolder, {}, false, {}},
          mix_(actionMix(options.onlyActions, options.leftOutActions)) {}

    int run();

  private:
    void start();
    void step();
    void checkStep(const QByteArray& before);
    void checkpoint();
    int walkHistory();
    void checkSavedSize();
    void measureReference();
    void finish();
    void checkMemoryGrowth();
    [[noreturn]] void fail(const QString& reason);

    QByteArray bytes() { return objectBytes(window_.object()); }
    double seconds() const { return double(clock_.elapsed()) / 1000.0; }
    double progress() const {
        if (options_.maxSteps > 0) return double(steps_) / options_.maxSteps;
        return options_.minutes > 0 ? seconds() / (options_.minutes * 60.0) : 0;
    }
    bool timeUp() const {
        if (options_.maxSteps > 0 && steps_ >= options_.maxSteps) return true;
        return options_.minutes > 0 && seconds() >= options_.minutes * 60.0;
    }

    SessionOptions options_;
    SoakRandom random_;
    SoakWindow window_;
    HistoryProbe probe_;
    ActionContext context_;
    std::vector<const SoakAction*> mix_;
    QElapsedTimer clock_;
    int steps_ = 0;
    const char* action_ = "start-up";
    std::deque<QString> recent_;
    std::map<QString, int> actionCounts_;
    std::unordered_set<uint64_t> recorded_;  // every state an edit made the history record
    QByteArray initial_;
    size_t largestHistory_ = 0;
    std::vector<Checkpoint> checkpoints_;
    double lastCheckpoint_ = 0;
};

int SoakRun::run() {
    if (mix_.empty()) fail("no action is left in the mix");
    clock_.start();
    start();
    if (options_.checkpoints) {
        action_ = "warm-up";
        buildLargestObject(context_);
        window_.messages.endStep();
        checkStep(bytes());
        checkpoint();
    }
    while (!timeUp()) {
        step();
        if (options_.checkpoints && seconds() - lastCheckpoint_ >= options_.checkpointSeconds)
            checkpoint();
    }
    if (options_.checkpoints) checkpoint();
    finish();
    return 0;
}

void SoakRun::start() {
    probe_.setMemoryCap(options_.historyCap);
    probe_.onChange([this] {
        const QByteArray qdo = probe_.currentQdo();
        // What undo and redo bring back must be what edits recorded before.
        if (!context_.steppingHistory) recorded_.insert(hashOf(qdo));
        largestHistory_ = std::max(largestHistory_, probe_.memoryUse());
        if (options_.stateRecorded) options_.stateRecorded(qdo);
    });
    window_.messages.allowAlways(QString::fromLatin1(kUnsavedTitle), MessageAnswer::Discard);
    window_.messages.allowAlways(QStringLiteral("Vorpel: Memory"), MessageAnswer::Ok);
    window_.settle(100);  // the restore offer runs once the event loop does
    const bool offered = window_.messages.shownByTitle[QString::fromLatin1(kRestoreTitle)] > 0;
    window_.messages.endStep();
    initial_ = bytes();
    recorded_.insert(hashOf(probe_.currentQdo()));
    // The history began with the start-up object (one layer), before a
    // restored autosave replaced it: undo may go back to it.
    CModelObject startUp;
    startUp.addLayer(Layer());
    recorded_.insert(hashOf(objectBytes(startUp)));
    if (options_.stateRecorded) options_.stateRecorded(probe_.currentQdo());
    if (options_.started) options_.started(offered, initial_);
    checkStep(initial_);
}

void SoakRun::step() {
    ++steps_;
    const SoakAction& action = pickAction(random_, mix_);
    action_ = action.name;
    ++actionCounts_[QString::fromLatin1(action.name)];
    recent_.push_back(QString("%1 %2").arg(steps_).arg(action.name));
    if (recent_.size() > kRecentActions) recent_.pop_front();
    const QByteArray before = bytes();
    context_.expectUnchanged = false;
    context_.justSaved.clear();
    context_.historySteps = 0;
    // A modal dialog that no action answers would stop the soak for good: it
    // is closed after a while and the step fails.
    QTimer watchdog;
    QWidget* modal = nullptr;
    int modalTicks = 0;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        QWidget* now = QApplication::activeModalWidget();
        modalTicks = now != nullptr && now == modal ? modalTicks + 1 : 0;
        modal = now;
        if (modalTicks < kModalPatienceSeconds) return;
        window_.messages.unexpected.push_back({MessageIcon::Warning,
                                               QStringLiteral("a modal dialog nobody answered"),
                                               now->objectName()});
        if (auto* dialog = qobject_cast<QDialog*>(now))
            dialog->reject();
        else
            now->close();
    });
    watchdog.start(1000);
    action.run(context_);
    watchdog.stop();
    window_.messages.endStep();
    window_.settle();
    checkStep(before);
    if (context_.historySteps > 0 && !recorded_.contains(hashOf(bytes())))
        fail("undo or redo gave a state that no edit recorded");
}

void SoakRun::checkStep(const QByteArray& before) {
    if (!window_.messages.unexpected.empty()) {
        const MessageRecord& box = window_.messages.unexpected.front();
        fail(QString("unexpected message box \"%1\": %2").arg(box.title, box.text));
    }
    if (!qtWarnings().empty()) fail("Qt warned: " + qtWarnings().front());
    const QByteArray now = bytes();
    if (now.isEmpty()) fail("the object cannot be stored as a QDO image");
    if (now != probe_.currentQdo())
        fail(QString("the object (%1 bytes) is not the state the history holds (%2 bytes)")
                 .arg(now.size())
                 .arg(probe_.currentQdo().size()));
    if (context_.expectUnchanged && now != before) fail("a refused command changed the object");
    if (budgetFieldBytes(window_) != now.size())
        fail(QString("the byte budget field shows %1 bytes, the object has %2")
                 .arg(budgetFieldBytes(window_))
                 .arg(now.size()));
    if (!context_.justSaved.isEmpty()) {
        const QByteArray saved = readFile(context_.justSaved);
        if (saved != now)
            fail(QString("%1 does not hold the object's bytes").arg(context_.justSaved));
        context_.justSaved.clear();
    }
    const GlObjectCounts gl = liveGlObjects();
    if (gl.strayDeletes != 0)
        fail(QString("%1 GL objects deleted that did not exist").arg(gl.strayDeletes));
}

void SoakRun::checkpoint() {
    Checkpoint point;
    point.progress = progress();
    point.seconds = seconds();
    point.step = steps_;
    context_.expectUnchanged = false;
    action_ = "checkpoint: undo to the start and redo to the end";
    point.walked = walkHistory();
    action_ = "checkpoint: Save QDO against the byte budget field";
    checkSavedSize();
    action_ = "checkpoint: the reference object";
    const QByteArray before = bytes();
    loadThroughMenu(context_, options_.examplesFolder + "/" + kReferenceObject);
    window_.messages.endStep();
    const QByteArray reference = bytes();
    checkStep(reference);
    // Drawn and composed on screen, so that what one frame holds for a moment
    // is gone again.
    window_.frame().preview().repaintNow();
    window_.settle(100);
    point.gl = liveGlObjects();
    point.qtObjects = liveQtObjects();
    // The style's pixmap cache holds up to its limit (10 MiB) of whatever was
    // drawn last: a bounded cache, like the history, left out of the figures.
    QPixmapCache::clear();
    point.memory = sampleMemory();
    point.historyBytes = probe_.memoryUse();
    if (!checkpoints_.empty() && point.gl != checkpoints_.front().gl)
        fail(QString("GL objects for the reference object: textures %1, buffers %2, programs %3; "
                     "at the first checkpoint %4, %5, %6")
                 .arg(point.gl.textures)
                 .arg(point.gl.buffers)
                 .arg(point.gl.programs)
                 .arg(checkpoints_.front().gl.textures)
                 .arg(checkpoints_.front().gl.buffers)
                 .arg(checkpoints_.front().gl.programs));
    checkpoints_.push_back(point);
    // Back to where the session was; the load stays on the redo side until
    // the next edit.
    if (reference != before) {
        if (!undoOnce(context_) || bytes() != before)
            fail("undoing the load of the reference object failed");
        window_.messages.endStep();
        checkStep(before);
    }
    char heap[32], resident[32];
    std::printf(
        "checkpoint %zu at %.0f s, step %d: undo walk of %d steps, history %zu KiB, heap %s, "
        "resident %s, GL textures %d buffers %d programs %d, Qt objects %d\n",
        checkpoints_.size(), point.seconds, point.step, point.walked, point.historyBytes / 1024,
        formatMiB(point.memory.heapBytes, heap), formatMiB(point.memory.residentBytes, resident),
        point.gl.textures, point.gl.buffers, point.gl.programs, point.qtObjects);
    std::fflush(stdout);
    lastCheckpoint_ = seconds();
}

// Redo to the end, undo to the start, redo to the end again and undo back to
// where the walk began: every state on the way is one the history recorded,
// each pass gives the same bytes step for step, and the walk ends where it
// began. Returns the number of steps of the history.
int SoakRun::walkHistory() {
    const auto stepTo = [this](bool (*command)(ActionContext&), const char* what, size_t index) {
        if (!command(context_)) fail(QString("%1 %2 was not possible").arg(what).arg(index));
        window_.messages.endStep();
        const QByteArray now = bytes();
        checkStep(now);
        if (!recorded_.contains(hashOf(now)))
            fail(QString("%1 %2 gave a state that no edit recorded").arg(what).arg(index));
        return now;
    };
    const QByteArray began = bytes();
    std::vector<QByteArray> ahead;  // the states redo passes, from the one after `began`
    while (window_.action("redoAction") && window_.action("redoAction")->isEnabled())
        ahead.push_back(stepTo(&redoOnce, "redo", ahead.size() + 1));

    std::vector<QByteArray> states{bytes()};  // from the end back to the start
    while (window_.action("undoAction") && window_.action("undoAction")->isEnabled())
        states.push_back(stepTo(&undoOnce, "undo", states.size()));
    // The walk back from the end passes the states redo passed, in reverse.
    for (size_t i = 0; i < ahead.size(); ++i) {
        const QByteArray& expected = i + 1 < ahead.size() ? ahead[ahead.size() - 2 - i] : began;
        if (i + 1 >= states.size() || states[i + 1] != expected)
            fail(QString("undo %1 from the end did not give the state redo had passed").arg(i + 1));
    }
    // While the history is far from its cap it has dropped no step: the
    // start is the session's first object.
    if (largestHistory_ <= probe_.memoryCap() / 2 && states.back() != initial_)
        fail("undo to the start did not give the session's first object");

    for (size_t i = states.size() - 1; i-- > 0;) {
        if (stepTo(&redoOnce, "redo", states.size() - 1 - i) != states[i])
            fail(QString("redo %1 did not give the bytes undo passed").arg(states.size() - 1 - i));
    }
    if (redoOnce(context_)) fail("redo went on beyond the end");
    for (size_t i = 0; i < ahead.size(); ++i) stepTo(&undoOnce, "undo back", i + 1);
    if (bytes() != began) fail("the walk did not end where it began");
    return int(states.size()) - 1;
}

void SoakRun::checkSavedSize() {
    if (window_.object().entryCount() == 0) return;  // Save QDO refuses an empty stack
    const QString path = QDir(options_.workFolder).filePath("checkpoint.QDO");
    if (!saveThroughMenu(context_, path)) fail("Save QDO wrote nothing");
    window_.messages.endStep();
    const QByteArray saved = readFile(path);
    if (saved.size() != budgetFieldBytes(window_))
        fail(QString("Save QDO wrote %1 bytes, the byte budget field shows %2")
                 .arg(saved.size())
                 .arg(budgetFieldBytes(window_)));
    checkStep(saved);
}

void SoakRun::finish() {
    QStringList counts;
    for (const auto& [name, count] : actionCounts_) counts << QString("%1 %2").arg(name).arg(count);
    std::printf("%d actions in %.0f s, %zu checkpoints: %s\n", steps_, seconds(),
                checkpoints_.size(), qPrintable(counts.join(", ")));
    if (!checkpoints_.empty()) {
        std::printf(
            "GL objects for the reference object at every checkpoint: textures %d, buffers %d, "
            "programs %d\n",
            checkpoints_.front().gl.textures, checkpoints_.front().gl.buffers,
            checkpoints_.front().gl.programs);
    }
    checkMemoryGrowth();
    // Only now, with every verdict in, has the run passed.
    std::printf("soak passed: seed %llu, %d actions in %.0f s, %zu checkpoints\n",
                static_cast<unsigned long long>(options_.seed), steps_, seconds(),
                checkpoints_.size());
    std::fflush(stdout);
}

// Memory on its plateau: the first third of the run fills what fills once
// (the GL driver compiles a shader for every combination of render state the
// layers meet and keeps it; Qt caches glyphs and styles), so the middle third
// is held against the last third, each by the median of its checkpoints. The
// history grows up to its cap: its growth is counted apart.
void SoakRun::checkMemoryGrowth() {
    std::vector<const Checkpoint*> middle, last;
    for (const Checkpoint& point : checkpoints_) {
        if (point.progress * 3 >= 2)
            last.push_back(&point);
        else if (point.progress * 3 >= 1)
            middle.push_back(&point);
    }
    if (middle.empty() || last.empty()) {
        std::printf("memory: too few checkpoints after the first third of the run to compare\n");
        return;
    }
    const auto median = [](const std::vector<const Checkpoint*>& points, auto field) {
        std::vector<double> values;
        for (const Checkpoint* point : points) values.push_back(double(field(*point)));
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const auto heap = [](const Checkpoint& point) { return point.memory.heapBytes; };
    const auto resident = [](const Checkpoint& point) { return point.memory.residentBytes; };
    const auto history = [](const Checkpoint& point) { return point.historyBytes; };
    const double historyGrowth = median(last, history) - median(middle, history);
    const auto growth = [&](auto field) {
        return (median(last, field) - median(middle, field) - historyGrowth) /
               median(middle, field);
    };
    const double heapGrowth = growth(heap);
    const double residentGrowth = growth(resident);
    char a[32], b[32], c[32], d[32];
    std::printf(
        "memory, middle third (%zu checkpoints, %.0f-%.0f s) against the last third (%zu, "
        "%.0f-%.0f s), medians: heap %s -> %s (%+.1f %%), resident %s -> %s (%+.1f %%); history "
        "%+.0f KiB (cap %zu KiB) counted apart%s\n",
        middle.size(), middle.front()->seconds, middle.back()->seconds, last.size(),
        last.front()->seconds, last.back()->seconds, formatMiB(size_t(median(middle, heap)), a),
        formatMiB(size_t(median(last, heap)), b), heapGrowth * 100,
        formatMiB(size_t(median(middle, resident)), c),
        formatMiB(size_t(median(last, resident)), d), residentGrowth * 100, historyGrowth / 1024,
        probe_.memoryCap() / 1024,
        residentSizeIsMeaningful() ? "" : " (resident size not held: sanitizer build)");
    std::fflush(stdout);
    if (seconds() < kShortestHeldRunSeconds) {
        std::printf("memory growth not held: in a run under five minutes the caches still fill\n");
        return;
    }
    if (heapGrowth > kAllowedGrowth)
        fail(QString("the heap grew by %1 %").arg(heapGrowth * 100, 0, 'f', 1));
    if (residentSizeIsMeaningful() && residentGrowth > kAllowedGrowth)
        fail(QString("the resident size grew by %1 %").arg(residentGrowth * 100, 0, 'f', 1));
}

void SoakRun::fail(const QString& reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "SOAK FAILED at step %d (%s) after %.1f s: %s\n", steps_, action_,
                 seconds(), qPrintable(reason));
    std::fprintf(stderr, "last actions:\n");
    for (const QString& line : recent_) std::fprintf(stderr, "  %s\n", qPrintable(line));
    std::fprintf(stderr, "replay: vorpel-soak --seed %llu --steps %d\n",
                 static_cast<unsigned long long>(options_.seed), steps_);
    std::fflush(stderr);
    _exit(1);  // the window is left as it is: no exit-time checks on a failed run
}

}  // namespace

void watchQtWarnings() { qInstallMessageHandler(recordQtMessage); }

QByteArray objectBytes(const CModelObject& object) {
    std::vector<uint8_t> image;
    if (!encodeObjectImage(image, object)) return {};
    return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

int runSoakSession(const SessionOptions& options) {
    SoakRun run(options);
    return run.run();
}

}  // namespace vorpel::soak
