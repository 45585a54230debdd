#pragma once
// The user actions of a soak: each drives the window through its controls,
// menus and dialogs, with random choices from the soak's generator, and
// allows the message boxes that the action may show. The object stays small
// enough for thousands of steps: a stack of at most kMaxEntries entries,
// kMaxLayers layers and spheres and quads of bounded detail.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

#include "ui/soak/soak_random.h"
#include "ui/soak/soak_window.h"

namespace vorpel::soak {

inline constexpr int kMaxEntries = 8;
inline constexpr int kMaxModifiers = 4;
inline constexpr int kMaxLayers = 12;
inline constexpr int kMaxTextures = 8;    // in the Texture Editor
inline constexpr int kMaxOperations = 8;  // of one texture
// Spheres and quads up to this many segments, rings, columns and rows; less
// in a sanitizer build, whose every draw and evaluation is several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kMaxMeshDetail = 60;
#else
inline constexpr int kMaxMeshDetail = 150;
#endif

struct ActionContext {
    SoakWindow& window;
    SoakRandom& random;
    QString workFolder;      // saves, damaged copies and screenshots go here
    QString examplesFolder;  // the example objects and libraries
    // Files the actions wrote with Save QDO, with the bytes they hold.
    std::vector<QString> savedFiles;
    // Set by an action that expects the object's bytes to stay as they were
    // (a refused load or import).
    bool expectUnchanged = false;
    // Set by Save QDO when it wrote a file: the file to compare with the object.
    QString justSaved;
    // True while an Undo or Redo of the soak runs: the states it brings back
    // are not new records of the history.
    bool steppingHistory = false;
    // Undo and Redo commands run by the current step.
    int historySteps = 0;
};

struct SoakAction {
    const char* name;
    int weight;
    void (*run)(ActionContext&);
};

// Every action with its weight in the random mix.
std::span<const SoakAction> soakActions();

// The actions a run draws from: those whose name contains one of `only`
// (all when it is empty) and none of `leftOut`, ignoring case. An A/B run
// that leaves a group out shows what that group does to the memory.
std::vector<const SoakAction*> actionMix(const QStringList& only, const QStringList& leftOut);

// Picks one action of the mix (not empty) by weight.
const SoakAction& pickAction(SoakRandom& random, const std::vector<const SoakAction*>& mix);

// The largest object the soak ever builds (the most detailed sphere, a full
// stack with modifiers, a layer of every render mode, the larger library),
// drawn once, so that the memory high-water mark and every draw array exist
// before memory is measured.
void buildLargestObject(ActionContext& context);

// Loads a file through File > Load QDO (answering the unsaved-changes
// question with Discard).
void loadThroughMenu(ActionContext& context, const QString& path);
// Saves through File > Save QDO; true when the file was written.
bool saveThroughMenu(ActionContext& context, const QString& path);
// Undo / Redo from the Edit menu; false when the command is disabled.
bool undoOnce(ActionContext& context);
bool redoOnce(ActionContext& context);

}  // namespace vorpel::soak
