#pragma once
// Kills: the soak starts the window as a child process that drives itself
// with random actions and logs, with the monotonic time, every state its
// history records. The parent kills it with SIGKILL at a random moment once
// it has autosaved, reads the autosave it left, and starts the next child,
// which must offer that autosave and restore exactly its object. Every
// autosave must read as an object and hold a state the history held at most
// a second before the kill (plus the UI thread's latency, reported).

#include <QString>
#include <cstdint>

namespace vorpel::soak {

struct KillRunOptions {
    uint64_t seed = 1;
    int kills = 30;
    QString program;  // this program, started again as the child
    QString workFolder;
    QString examplesFolder;
};

int runKillSoak(const KillRunOptions& options);

// The child's side: runs a soak session without checkpoints that logs to
// logPath; steps 0 runs until killed.
int runKillChild(uint64_t seed, int steps, const QString& stateFolder, const QString& workFolder,
                 const QString& examplesFolder, const QString& logPath);

}  // namespace vorpel::soak
