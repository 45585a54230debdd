// vorpel-soak: a long session of the modeler's window, driven by seeded
// random user actions and checked after every step (see soak_session.h), or,
// with --kills, a run that kills the window again and again and checks each
// restore of its autosave (see kill_run.h).
//
//   vorpel-soak [--minutes M | --steps N] [--seed S]     the soak
//   vorpel-soak --kills K [--seed S]                      the kill run
//
// A failing run prints the seed and step that replay it. Run under a display
// (xvfb-run); files go to a fresh temporary folder, removed after a pass.
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "ui/resources.h"
#include "ui/soak/kill_run.h"
#include "ui/soak/soak_session.h"
#include "ui/surface_format.h"

namespace {

// Mesa unloads its driver when the last context goes; allocations of its
// globals would then look leaked to the sanitizer's check at exit.
void keepGlDriverLoaded() {
    for (const char* library : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
}

}  // namespace

int main(int argc, char** argv) {
    keepGlDriverLoaded();
    vorpel::useModelerSurfaceFormat();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VorpelSoak"));
    QCoreApplication::setApplicationName(QStringLiteral("VorpelSoak"));
    vorpel::initModelerResources();
    vorpel::soak::watchQtWarnings();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A long, checked session of the Vorpel window."));
    parser.addHelpOption();
    const QCommandLineOption minutes("minutes", "Run for M minutes (default 10 unless --steps).",
                                     "M");
    const QCommandLineOption steps("steps", "Run N actions.", "N");
    const QCommandLineOption seed("seed", "The seed of the random actions (default: the time).",
                                  "S");
    const QCommandLineOption kills("kills", "Kill the window K times and check each restore.", "K");
    const QCommandLineOption checkpointSeconds("checkpoint-seconds",
                                               "Seconds between checkpoints (30).", "T");
    const QCommandLineOption examples("examples", "The folder of the example objects.", "DIR",
                                      QStringLiteral(VORPEL_EXAMPLES_DIR));
    const QCommandLineOption only("only",
                                  "Draw only the actions whose name contains one of NAMES "
                                  "(comma-separated).",
                                  "NAMES");
    const QCommandLineOption without(
        "without", "Leave out the actions whose name contains one of NAMES (comma-separated).",
        "NAMES");
    const QCommandLineOption child("child", "Run as the child of a kill run.");
    const QCommandLineOption stateDir("state-dir", "The child's state folder.", "DIR");
    const QCommandLineOption workDir("work-dir", "The child's work folder.", "DIR");
    const QCommandLineOption log("log", "The child's log of history states.", "FILE");
    parser.addOptions({minutes, steps, seed, kills, checkpointSeconds, examples, only, without,
                       child, stateDir, workDir, log});
    parser.process(app);

    const uint64_t seedValue = parser.isSet(seed) ? parser.value(seed).toULongLong()
                                                  : uint64_t(QDateTime::currentMSecsSinceEpoch());
    const QString examplesFolder = QDir(parser.value(examples)).absolutePath();

    if (parser.isSet(child)) {
        // Screenshots go below the start-up folder: the child's own.
        QDir::setCurrent(parser.value(workDir));
        return vorpel::soak::runKillChild(seedValue, parser.value(steps).toInt(),
                                          parser.value(stateDir), parser.value(workDir),
                                          examplesFolder, parser.value(log));
    }

    QTemporaryDir work(QDir::temp().filePath("vorpel-soak-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "vorpel-soak: cannot make a temporary folder\n");
        return 2;
    }
    QDir::setCurrent(work.path());
    int result = 0;
    if (parser.isSet(kills)) {
        vorpel::soak::KillRunOptions options;
        options.seed = seedValue;
        options.kills = parser.value(kills).toInt();
        options.program = QCoreApplication::applicationFilePath();
        options.workFolder = work.path();
        options.examplesFolder = examplesFolder;
        std::printf("kill soak: seed %llu, %d kills\n", static_cast<unsigned long long>(seedValue),
                    options.kills);
        std::fflush(stdout);
        result = vorpel::soak::runKillSoak(options);
    } else {
        vorpel::soak::SessionOptions options;
        options.seed = seedValue;
        options.maxSteps = parser.value(steps).toInt();
        options.minutes = parser.isSet(minutes) ? parser.value(minutes).toDouble()
                                                : (options.maxSteps > 0 ? 0 : 10);
        if (parser.isSet(checkpointSeconds))
            options.checkpointSeconds = parser.value(checkpointSeconds).toInt();
        options.workFolder = work.path();
        options.examplesFolder = examplesFolder;
        options.stateFolder = QDir(work.path()).filePath("state");
        options.onlyActions = parser.value(only).split(',', Qt::SkipEmptyParts);
        options.leftOutActions = parser.value(without).split(',', Qt::SkipEmptyParts);
        std::printf("soak: seed %llu, %s\n", static_cast<unsigned long long>(seedValue),
                    options.maxSteps > 0 ? qPrintable(QString("%1 actions").arg(options.maxSteps))
                                         : qPrintable(QString("%1 minutes").arg(options.minutes)));
        std::fflush(stdout);
        result = vorpel::soak::runSoakSession(options);
    }
    return result;
}
