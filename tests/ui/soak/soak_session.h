#pragma once
// One soak session in the window: a seeded random sequence of user actions,
// each followed by the step checks, with checkpoints now and then:
// - after every step: no unexpected message box or Qt warning; the object's
//   QDO bytes equal the image the history says it is in, and the byte budget
//   field shows their size; a refused load or import, or New answered No,
//   left the bytes as they were; a file just saved holds those bytes;
// - at a checkpoint: undo to the start of the history and redo to its end
//   pass only through states the history recorded and give back, step for
//   step, the same bytes (the start is the session's first object while the
//   history has dropped nothing); Save QDO writes the size the field shows;
//   the reference object, loaded through the file command, has the GL
//   objects it had at the first checkpoint, and the memory is sampled there.
// At the end, in a run of five minutes or more, the heap and resident size
// on the plateau are held: the median of the checkpoints of the last third of
// the run against that of the middle third (the first third fills the GL
// driver's and Qt's caches), growth beyond the history's own (bounded by its
// cap) within 5 %. A shorter run reports them. "soak passed" comes last, once
// every verdict is in.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace vorpel {
class CModelObject;
}

namespace vorpel::soak {

struct SessionOptions {
    uint64_t seed = 1;
    int maxSteps = 0;           // 0: until the time is up
    double minutes = 0;         // 0: until maxSteps
    int checkpointSeconds = 0;  // 0: a twelfth of the run, 10 to 60 s
    bool checkpoints = true;    // false in a child of a kill run: only the step checks
    QString workFolder;
    QString examplesFolder;
    QString stateFolder;
    bool offerRestore = false;
    // The actions drawn (see actionMix): names containing one of `onlyActions`
    // (all when empty) and none of `leftOutActions`.
    QStringList onlyActions;
    QStringList leftOutActions;
    // The history's cap in the soak, so that it is reached and old steps are
    // dropped within minutes (and a checkpoint's undo walk stays short).
    size_t historyCap = size_t{256} << 10;
    // Called with every state the history records; a kill run's child logs them.
    std::function<void(const QByteArray& qdo)> stateRecorded;
    // Called once the window is up and a restore offer, if any, was answered.
    std::function<void(bool offered, const QByteArray& objectQdo)> started;
};

// From now on every Qt warning is recorded; a session fails on the first.
// Call once the application object exists (its own start-up may warn about
// the environment, which is not the program's doing).
void watchQtWarnings();

// Runs the session; prints a report, or the failure with the seed and step to
// replay it. Returns the process exit code (0: passed).
int runSoakSession(const SessionOptions& options);

// The object's QDO bytes as Save QDO writes them (empty when it cannot be stored).
QByteArray objectBytes(const CModelObject& object);

}  // namespace vorpel::soak
