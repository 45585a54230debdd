#pragma once
// ObjectSession: the one owner of the edited object. Every change that
// replaces the object as a whole (Load QDO, Import QDL, New, an undo step,
// the autosave's restore, an edit the memory budget refuses) is one call
// here: it checks first, commits only on success, rebuilds the labels,
// evaluates the stack and reports what changed. The window applies that
// report in one place; vorpel-cli loads through the same calls.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fileio/object_file.h"
#include "model/model_object.h"
#include "session/library_gpu.h"
#include "session/object_image.h"

namespace vorpel {

// Which operation a report comes from.
enum class SessionOperation { Load, Import, New, Restore, Evaluate };

// What an operation changed. A refused operation changes nothing, but for an
// edit beyond the budget, which brings back the recorded state (Restore).
struct SessionChange {
    SessionOperation operation = SessionOperation::Evaluate;
    bool stack = false;     // entries replaced or evaluated: labels rebuilt, geometry new
    bool layers = false;    // layers replaced: labels rebuilt
    bool library = false;   // textures replaced: released, generated and uploaded
    bool remapped = false;  // references to textures that no longer exist set to 0
    bool any() const { return stack || layers || library; }
};

// Why an operation was refused.
enum class SessionRefusal {
    None,
    ObjectUnreadable,  // not a QDO image, or truncated, or its library does not read
    LibraryVersion,    // a QDL stream with a wrong version byte
    NotLibrary,        // not a QDL stream, truncated or too long
    OverBudget,        // would exceed the memory budget
    CannotStore,       // the object cannot be stored as a QDO image (snapshot)
};

struct SessionResult {
    SessionRefusal refusal = SessionRefusal::None;
    // One line saying why, for the user ("truncated: ends inside layer 2");
    // empty on success.
    std::string reason;
    SessionChange changed;
    bool ok() const { return refusal == SessionRefusal::None; }
    explicit operator bool() const { return ok(); }
};

// What follows loading an object, and so what its budget counts.
enum class StackAfterLoad {
    Evaluated,        // the session evaluates the stack (the window)
    CallerEvaluates,  // counted in the budget; the caller evaluates (vorpel-cli mesh, render)
    Unused,           // neither counted nor evaluated: a tool lists or exports the recipe
};

struct LoadOptions {
    TexturePixels pixels = TexturePixels::Generate;
    StackAfterLoad stack = StackAfterLoad::Evaluated;
};

class ObjectSession {
  public:
    // An empty object (no layer, no entry, no texture), recorded as it is.
    ObjectSession();
    ObjectSession(const ObjectSession&) = delete;
    ObjectSession& operator=(const ObjectSession&) = delete;

    CModelObject& object() { return object_; }
    const CModelObject& object() const { return object_; }

    // The library's GPU side; none (the default) keeps everything in memory.
    // gpu must outlive the session or be reset first.
    void setLibraryGpu(LibraryGpu* gpu) { gpu_ = gpu; }

    // Load QDO: parses bytes (at most kQdoMaxFileLength) and, only when all
    // of it reads and fits the memory budget, replaces the entries and
    // layers, and the library when the image has a texture section (then
    // released, generated unless options.pixels is Skip, and uploaded).
    // Refusals: ObjectUnreadable, OverBudget; the reason is the reader's.
    SessionResult loadObject(std::span<const uint8_t> bytes, const LoadOptions& options = {});

    // Import QDL: reads stream into a new library and, only when it reads and
    // generating it with the stack evaluated fits the budget, replaces the
    // library's textures (released, generated, uploaded), sets references to
    // missing textures to 0 (changed.remapped) and evaluates the stack.
    // Refusals: OverBudget, LibraryVersion, NotLibrary (reason: the reader's).
    SessionResult importLibrary(std::span<const uint8_t> stream);

    // New: empties the stack, the layers and the library (released) and adds
    // one default layer ("Shaded VN"), as at start-up. Never refused.
    SessionResult newObject();

    // The object's state now. Refuses with CannotStore, leaving image as it
    // was, an object that cannot be stored as a QDO image.
    SessionResult snapshot(ObjectImage& image) const;

    // Puts a snapshot back: entries, layers and their fields; the library only
    // when its bytes differ from the current one (released, generated,
    // uploaded). An image of a file (no layer fields) restores what its QDO
    // bytes hold. The recorded state stays as it was (an undo records the
    // state it restored; an autosave restored is a new edit). Refusals:
    // ObjectUnreadable (bytes that do not read), OverBudget.
    SessionResult restore(const ObjectImage& image);

    // The one call after an edit of the stack or of a parameter: evaluates
    // the stack when that fits the memory budget. Beyond it, the edit is
    // undone: the recorded state comes back (changed.operation Restore) and
    // the result is OverBudget with the budget's message.
    SessionResult evaluate();

    // The state last recorded or restored; what a refused edit goes back to.
    const ObjectImage& recorded() const { return recorded_; }
    // Captures the object as the recorded state. Returns true when it
    // differs from the one recorded before; false when it is equal or the
    // object cannot be stored (the recorded state then stays).
    bool record();

  private:
    void releaseLibrary();
    void generateLibrary(TexturePixels pixels);
    void uploadLibrary();

    CModelObject object_;
    LibraryGpu* gpu_ = nullptr;
    ObjectImage recorded_;
};

}  // namespace vorpel
