/*
 * Stands in front of the GL library: texture calls land in the functions defined here, and buffer
 * and program calls in wrappers handed out by the two glXGetProcAddress variants. Each passes the
 * call on to the driver and notes the names in one shared record, from which liveGlObjects takes
 * its counts. The driver's function is found either as the next definition in the link order or by
 * its own lookup.
 */
#include "ui/soak/gl_object_counter.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <cstring>
#include <set>
#include <utility>

namespace vorpel::soak {
namespace {

using Key = std::pair<const void*, GLuint>;  // (context, name)

// A name is in a set from its creation until its delete, so the set sizes are the live counts.
struct Tracked {
    std::set<Key> textures, buffers, programs;
    int strayDeletes = 0;
    bool lookupsFollowed = false;
};

Tracked& tracked() {
    // Built on first use, so the record is ready even if a GL call comes before this file's other
    // statics are set up.
    static Tracked state;
    return state;
}

// Part of every key, because separate contexts may hand out the same number for different objects.
const void* currentContext() { return reinterpret_cast<const void*>(glXGetCurrentContext()); }

void created(std::set<Key>& live, GLsizei count, const GLuint* names) {
    for (GLsizei i = 0; i < count; ++i) live.insert({currentContext(), names[i]});
}

void deleted(std::set<Key>& live, GLsizei count, const GLuint* names) {
    for (GLsizei i = 0; i < count; ++i) {
        if (names[i] == 0) continue;  // deleting name 0 is a no-op by definition
        // Nothing erased means that the name was not live in the current context. The same holds
        // for a name created in one context and deleted while another is current.
        if (live.erase({currentContext(), names[i]}) == 0) ++tracked().strayDeletes;
    }
}

template <typename Function>
Function nextDefinition(const char* name) {
    // RTLD_NEXT skips the definition in this program. An ordinary lookup could return the
    // replacement itself, which would then call itself without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using NamesFunction = void (*)(GLsizei, GLuint*);
using ConstNamesFunction = void (*)(GLsizei, const GLuint*);
using ProcFunction = void (*)();
using LookupFunction = ProcFunction (*)(const GLubyte*);

// The driver's entry points behind the ones handed out by name.
NamesFunction driverGenBuffers = nullptr;
// These slots stay null until followedLookup fills them, which it does before it gives out the
// matching wrapper.
ConstNamesFunction driverDeleteBuffers = nullptr;
NamesFunction driverGenPrograms = nullptr;
ConstNamesFunction driverDeletePrograms = nullptr;

void countedGenBuffers(GLsizei count, GLuint* names) {
    driverGenBuffers(count, names);
    // The driver has to run first, since it is what writes the new names into the array.
    created(tracked().buffers, count, names);
}
void countedDeleteBuffers(GLsizei count, const GLuint* names) {
    deleted(tracked().buffers, count, names);
    driverDeleteBuffers(count, names);
}
void countedGenPrograms(GLsizei count, GLuint* names) {
    driverGenPrograms(count, names);
    created(tracked().programs, count, names);
}
void countedDeletePrograms(GLsizei count, const GLuint* names) {
    deleted(tracked().programs, count, names);
    driverDeletePrograms(count, names);
}

// The entry point to hand out for `name`: a counting one where it creates or
// deletes what is counted, else the driver's own.
ProcFunction followedLookup(LookupFunction driverLookup, const GLubyte* name) {
    ProcFunction driver = driverLookup(name);
    // A missing entry point stays missing, so the caller can still tell that the driver lacks it
    // and gets no wrapper with nothing behind it.
    if (driver == nullptr) return nullptr;
    const char* text = reinterpret_cast<const char*>(name);
    struct Row {
        const char* name;
        // Untyped because the slots have two different function types; the pointer's bytes are
        // copied in below.
        void* driverSlot;
        ProcFunction counted;
    };
    const Row rows[] = {
        {"glGenBuffersARB", &driverGenBuffers, reinterpret_cast<ProcFunction>(&countedGenBuffers)},
        {"glDeleteBuffersARB", &driverDeleteBuffers,
         reinterpret_cast<ProcFunction>(&countedDeleteBuffers)},
        {"glGenProgramsARB", &driverGenPrograms,
         reinterpret_cast<ProcFunction>(&countedGenPrograms)},
        {"glDeleteProgramsARB", &driverDeletePrograms,
         reinterpret_cast<ProcFunction>(&countedDeletePrograms)},
    };
    for (const Row& row : rows) {
        if (std::strcmp(text, row.name) != 0) continue;
        std::memcpy(row.driverSlot, &driver, sizeof driver);
        // Set by a lookup, not by a call: it is true as soon as one of the four names has been
        // asked for, even if no object was created yet.
        tracked().lookupsFollowed = true;
        return row.counted;
    }
    return driver;
}

}  // namespace

GlObjectCounts liveGlObjects() {
    const Tracked& state = tracked();
    return {int(state.textures.size()), int(state.buffers.size()), int(state.programs.size()),
            state.strayDeletes, state.lookupsFollowed};
}

}  // namespace vorpel::soak

using vorpel::soak::ConstNamesFunction;
using vorpel::soak::LookupFunction;
using vorpel::soak::NamesFunction;
using vorpel::soak::nextDefinition;

extern "C" {

void glGenTextures(GLsizei count, GLuint* names) {
    // Looked up once, on the first call, and kept for the later ones.
    static const auto driver = nextDefinition<NamesFunction>("glGenTextures");
    driver(count, names);
    vorpel::soak::created(vorpel::soak::tracked().textures, count, names);
}

void glDeleteTextures(GLsizei count, const GLuint* names) {
    static const auto driver = nextDefinition<ConstNamesFunction>("glDeleteTextures");
    vorpel::soak::deleted(vorpel::soak::tracked().textures, count, names);
    driver(count, names);
}

void (*glXGetProcAddress(const GLubyte* name))() {
    static const auto driver = nextDefinition<LookupFunction>("glXGetProcAddress");
    return vorpel::soak::followedLookup(driver, name);
}

// Callers may use either spelling, so both are replaced. They share the slots and the record, and
// a later lookup of the same name overwrites the slot.
__GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    static const auto driver = nextDefinition<LookupFunction>("glXGetProcAddressARB");
    return vorpel::soak::followedLookup(driver, name);
}

}  // extern "C"
