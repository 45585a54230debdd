#pragma once
// Counts the GL objects in use, by following every call that creates or
// deletes them: textures (glGenTextures / glDeleteTextures, called directly by
// the texture upload and by Qt), and the buffers and vertex programs that the
// preview fetches by name (glGenBuffersARB, glGenProgramsARB and their
// deletes, handed out through glXGetProcAddress). A name counts per context.
// Linking this file into a program replaces those entry points for the whole
// process; the program must export glXGetProcAddress(ARB) dynamically so that
// Qt's GLX plug-in finds them.

namespace vorpel::soak {

struct GlObjectCounts {
    int textures = 0;
    int buffers = 0;
    int programs = 0;
    // Deletes of names that were never created, or were deleted already.
    int strayDeletes = 0;
    // Whether the preview's buffer and program entry points went through the
    // counter at all (false: the counts of those two mean nothing).
    bool lookupsFollowed = false;
    bool operator==(const GlObjectCounts&) const = default;
};

GlObjectCounts liveGlObjects();

}  // namespace vorpel::soak
