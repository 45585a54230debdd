/*
 * Turns a mesh into vertex arrays and draws them in the forms the layers ask for. A draw call
 * picks the arrays its stream needs, prepare builds those that are stale, bind gives the base for
 * the GL pointers, and after the draw the bindings are cleared. Building runs in parallel into
 * memory from beginFill, which endFill must then hand over to GL. The slots share one record of
 * the mesh they came from, so a new address or count makes them all stale together. The index
 * build also finds out whether all faces have one colour, which decides how the textured stream is
 * drawn.
 */
#include "render/mesh_arrays.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "base/parallel_for.h"
#include "model/mesh.h"
#include "render/stream_end_state.h"

namespace vorpel {

namespace {

// Vertices are copied as raw bytes and read by GL through offsetof and a stride of sizeof(Vertex),
// so padding or reordering in Vertex would change what GL reads.
static_assert(sizeof(Vertex) == 32 && offsetof(Vertex, normal) == 12 && offsetof(Vertex, u) == 24,
              "the vertex array is the mesh's own vertex layout");

// A face normal cannot be shared through an index, because one vertex may belong to faces with
// different normals. Each face therefore gets three corners of its own.
struct FaceCorner {
    Vec3 position;
    Vec3 normal;
};

// The face colour is repeated at all three corners, since a vertex array has no per-face
// attribute.
struct TexturedCorner {
    Vec3 position;
    Vec3 normal;
    float u, v;
    float colour[4];
};

constexpr size_t kFaceGrain = 8192;
constexpr size_t kVertexGrain = 8192;
// Must stay equal to the 0.2 that MeshStream::Normals promises.
constexpr float kNormalLineLength = 0.2f;

// Per-chunk flags combined after a parallel pass, so the result does not
// depend on how the chunks were scheduled.
struct ChunkFlags {
    // Indexed by chunk number, so each thread writes only its own element and no lock is needed.
    // Elements of chunks that never run keep the initial value; starting from true, they do not
    // affect all().
    bool value[kMaxParallelChunks];
    explicit ChunkFlags(bool initial) {
        for (bool& flag : value) flag = initial;
    }
    bool all() const {
        for (bool flag : value) {
            if (!flag) return false;
        }
        return true;
    }
};

bool cornersExist(const Face& face, uint32_t vertexCount) {
    return FaceCornersExist(face, vertexCount);
}

// Fills three corners a face, writeCorner(corner, face, k) for corner k;
// a face naming a missing vertex clears its chunk's flag and writes nothing.
template <typename Corner, typename WriteCorner>
void fillFaceCorners(Corner* corners, const Face* faces, uint32_t faceCount, uint32_t vertexCount,
                     ChunkFlags& valid, const WriteCorner& writeCorner) {
    // Face f owns corners 3f to 3f + 2, for example 15 to 17 for face 5, so chunks never write to
    // the same element.
    parallelFor(faceCount, kFaceGrain, [&](size_t chunk, size_t begin, size_t end) {
        bool chunkValid = true;
        for (size_t f = begin; f < end; ++f) {
            const Face& face = faces[f];
            if (!cornersExist(face, vertexCount)) {
                // The remaining faces are still written, but the cleared flag makes build leave
                // the slot unbuilt, so the gap left here is never drawn.
                chunkValid = false;
                continue;
            }
            for (int k = 0; k < 3; ++k) writeCorner(corners[3 * f + k], face, k);
        }
        valid.value[chunk] = chunkValid;
    });
}

// Compares bytes, not values: 0.0 and -0.0 count as different. That only sends the textured stream
// down the per-corner path, which draws the same colours.
bool sameColour(const Face& a, const Face& b) {
    return std::memcmp(a.colour, b.colour, sizeof a.colour) == 0;
}

// 3 * faceCount vertices must fit the GLsizei count of one draw call.
bool drawableFaceCount(uint32_t faceCount) {
    // The product is taken in 64 bits, as it could wrap in 32. With a 32-bit GLsizei the limit is
    // 715827882 faces, which give 2147483646 vertices; one face more would exceed 2147483647.
    return uint64_t{faceCount} * 3 <= static_cast<uint64_t>(std::numeric_limits<GLsizei>::max());
}

}  // namespace

MeshArrays::MeshArrays(const GlFunctions& gl) : gl_(gl) {}

MeshArrays::~MeshArrays() {
    if (!gl_.bufferObjects) {
        return;
    }
    // Slots that were never filled through a buffer object still hold name 0 and are skipped.
    for (Slot& slot : slots_) {
        if (slot.buffer != 0) {
            gl_.deleteBuffers(1, &slot.buffer);
        }
    }
}

// Clears only the flags. Buffer names and store sizes stay, so a rebuild with unchanged counts can
// write into the existing stores.
void MeshArrays::invalidate() {
    for (Slot& slot : slots_) {
        slot.built = false;
    }
}

// Returns whether the array can be drawn. A failed build leaves the slot unbuilt, so the next draw
// that needs it tries again.
bool MeshArrays::prepare(const Mesh& mesh, Array array) {
    const Source now{mesh.vertices.get(), mesh.faces.get(), mesh.liveVertexCount(),
                     mesh.liveFaceCount()};
    // The source is compared by address and count only; values edited in place look the same here
    // and need invalidate().
    if (!(now == source_)) {
        invalidate();
        source_ = now;
    }
    if (!slots_[array].built) {
        build(mesh, array);
    }
    return slots_[array].built;
}

// Returns memory for the given number of bytes: the client copy without buffer objects, else the
// mapped store, else the client copy as a staging area. With buffer objects the buffer stays bound
// to target until endFill, which needs that binding.
uint8_t* MeshArrays::beginFill(Slot& slot, size_t bytes, GLenum target) {
    if (!gl_.bufferObjects) {
        slot.clientCopy.resize(bytes);
        return slot.clientCopy.data();
    }
    if (slot.buffer == 0) {
        gl_.genBuffers(1, &slot.buffer);
    }
    gl_.bindBuffer(target, slot.buffer);
    // A store of the right size is written again in place: its pages are
    // already there, and the frame that used it is finished (glFinish).
    if (slot.storeBytes != bytes) {
        // Null data reserves the store without filling it; the contents come through the mapping
        // or the later upload.
        gl_.bufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
        slot.storeBytes = bytes;
    }
    // Written in place where the driver maps the store, else through a copy.
    auto* mapped = static_cast<uint8_t*>(gl_.mapBuffer(target, GL_WRITE_ONLY));
    if (mapped != nullptr) {
        return mapped;
    }
    slot.clientCopy.resize(bytes);
    return slot.clientCopy.data();
}

// Tells the two buffer paths apart by the pointer beginFill returned: the client copy's address
// means the data must still be uploaded, any other means the store is mapped and must be unmapped
// before GL may draw from it. Without buffer objects there is nothing to hand over.
bool MeshArrays::endFill(Slot& slot, GLenum target, uint8_t* written, size_t bytes) {
    bool ok = true;
    if (gl_.bufferObjects) {
        if (written == slot.clientCopy.data()) {
            gl_.bufferData(target, static_cast<GLsizeiptr>(bytes), written, GL_STATIC_DRAW);
            slot.storeBytes = bytes;
            slot.clientCopy = {};
        } else {
            // False when the store was lost while mapped: rebuilt next time.
            ok = gl_.unmapBuffer(target) == GL_TRUE;
            if (!ok) {
                // A recorded size of zero no longer matches, so the next beginFill allocates the
                // store afresh.
                slot.storeBytes = 0;
            }
        }
        gl_.bindBuffer(target, 0);
    }
    return ok;
}

// Fills one slot from the mesh and decides whether it may be drawn. The arrays that look up
// corners or store indices clear the valid flags on a face naming a missing vertex; the per-vertex
// arrays leave them true.
void MeshArrays::build(const Mesh& mesh, Array array) {
    const uint32_t vertexCount = mesh.liveVertexCount();
    const uint32_t faceCount = mesh.liveFaceCount();
    const Vertex* vertices = mesh.vertices.get();
    const Face* faces = mesh.faces.get();
    Slot& slot = slots_[array];
    const GLenum target = array == Indices ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB;
    ChunkFlags valid(true);
    ChunkFlags uniform(true);
    size_t bytes = 0;
    uint8_t* out = nullptr;

    switch (array) {
        case Vertices: {
            bytes = sizeof(Vertex) * vertexCount;
            out = beginFill(slot, bytes, target);
            parallelFor(vertexCount, kVertexGrain, [&](size_t, size_t begin, size_t end) {
                std::memcpy(out + begin * sizeof(Vertex), vertices + begin,
                            (end - begin) * sizeof(Vertex));
            });
            break;
        }
        case Indices: {
            bytes = sizeof(uint32_t) * 3 * size_t{faceCount};
            out = beginFill(slot, bytes, target);
            auto* indices = reinterpret_cast<uint32_t*>(out);
            parallelFor(faceCount, kFaceGrain, [&](size_t chunk, size_t begin, size_t end) {
                // Kept in locals: chunks writing their flags face by face would
                // share one cache line between all threads.
                bool chunkValid = true;
                bool chunkUniform = true;
                for (size_t f = begin; f < end; ++f) {
                    const Face& face = faces[f];
                    chunkValid = chunkValid && cornersExist(face, vertexCount);
                    // Comparing with face 0 instead of the neighbour keeps chunks independent, and
                    // still proves that all faces are equal when every chunk agrees.
                    chunkUniform = chunkUniform && sameColour(face, faces[0]);
                    // Indices are copied even for a bad face; the cleared flag keeps the whole
                    // array from reaching glDrawElements, where a bad index would read outside the
                    // vertex array.
                    std::memcpy(indices + 3 * f, face.corners, sizeof face.corners);
                }
                valid.value[chunk] = chunkValid;
                uniform.value[chunk] = chunkUniform;
            });
            // Set only here, so it is current only once the Indices slot has been prepared for the
            // present mesh.
            uniformColour_ = uniform.all();
            break;
        }
        case FaceCorners: {
            bytes = sizeof(FaceCorner) * 3 * size_t{faceCount};
            out = beginFill(slot, bytes, target);
            fillFaceCorners(reinterpret_cast<FaceCorner*>(out), faces, faceCount, vertexCount,
                            valid, [&](FaceCorner& corner, const Face& face, int k) {
                                // Position comes from the vertex but the normal from the face,
                                // which gives flat shading.
                                corner = {vertices[face.corners[k]].position, face.normal};
                            });
            break;
        }
        case NormalLines: {
            bytes = sizeof(Vec3) * 2 * size_t{vertexCount};
            out = beginFill(slot, bytes, target);
            auto* ends = reinterpret_cast<Vec3*>(out);
            parallelFor(vertexCount, kVertexGrain, [&](size_t, size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) {
                    const Vec3 p = vertices[i].position;
                    const Vec3 n = vertices[i].normal;
                    ends[2 * i] = p;
                    // For p = (1, 0, 0) and n = (0, 1, 0) the line ends at (1, 0.2, 0). The normal
                    // is not normalised here, so a longer one gives a longer line.
                    ends[2 * i + 1] = {p.x + kNormalLineLength * n.x, p.y + kNormalLineLength * n.y,
                                       p.z + kNormalLineLength * n.z};
                }
            });
            break;
        }
        case TexturedCorners: {
            bytes = sizeof(TexturedCorner) * 3 * size_t{faceCount};
            out = beginFill(slot, bytes, target);
            fillFaceCorners(reinterpret_cast<TexturedCorner*>(out), faces, faceCount, vertexCount,
                            valid, [&](TexturedCorner& corner, const Face& face, int k) {
                                const Vertex& vertex = vertices[face.corners[k]];
                                corner.position = vertex.position;
                                corner.normal = vertex.normal;
                                corner.u = vertex.u;
                                corner.v = vertex.v;
                                std::memcpy(corner.colour, face.colour, sizeof corner.colour);
                            });
            break;
        }
        case kArrayCount:
            return;
    }
    const bool stored = endFill(slot, target, out, bytes);
    // Three conditions must hold: GL kept the data, no face names a missing vertex, and the corner
    // count fits one draw call. Otherwise prepare returns false and the stream is skipped.
    slot.built = stored && valid.all() && drawableFaceCount(faceCount);
}

// With a buffer bound, GL reads the pointer arguments as offsets, so the base is 0 and a vertex
// normal is at 12; without one, the same 12 is added to the client copy's address.
MeshArrays::ArrayBase MeshArrays::bind(Array array, GLenum target) {
    const Slot& slot = slots_[array];
    if (gl_.bufferObjects) {
        gl_.bindBuffer(target, slot.buffer);
        return {0};
    }
    return {reinterpret_cast<uintptr_t>(slot.clientCopy.data())};
}

// Left bound, a buffer would make GL take later client-memory pointers as offsets into it.
void MeshArrays::unbind() {
    if (gl_.bufferObjects) {
        gl_.bindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        gl_.bindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
}

void MeshArrays::draw(const Mesh& mesh, MeshStream stream) {
    const uint32_t vertexCount = mesh.liveVertexCount();
    const uint32_t faceCount = mesh.liveFaceCount();
    // The cast can lose bits for a huge mesh, but the streams that use this count return first,
    // because build rejects such a face count.
    const GLsizei cornerCount = static_cast<GLsizei>(3 * uint64_t{faceCount});
    const Face* lastFace = faceCount > 0 ? &mesh.faces[faceCount - 1] : nullptr;

    switch (stream) {
        case MeshStream::ShadedFaceNormals:
        case MeshStream::Wireframe: {
            if (faceCount == 0 || !prepare(mesh, FaceCorners)) return;
            const ArrayBase base = bind(FaceCorners, GL_ARRAY_BUFFER_ARB);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, sizeof(FaceCorner), base + offsetof(FaceCorner, position));
            glNormalPointer(GL_FLOAT, sizeof(FaceCorner), base + offsetof(FaceCorner, normal));
            // GL_LINES pairs corners in order, regardless of faces. Two faces A B C and D E F give
            // the lines AB, CD and EF; a single face gives AB and its third corner is ignored.
            glDrawArrays(stream == MeshStream::Wireframe ? GL_LINES : GL_TRIANGLES, 0, cornerCount);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            unbind();
            // Drawing with the normal array enabled leaves GL's current normal undefined, so the
            // state promised by MeshDrawer has to be set after the draw.
            LeaveStreamEndState(mesh, stream, gl_);
            return;
        }
        case MeshStream::ShadedVertexNormals: {
            if (faceCount == 0 || !cornersExist(*lastFace, vertexCount) ||
                !prepare(mesh, Vertices) || !prepare(mesh, Indices))
                return;
            const ArrayBase base = bind(Vertices, GL_ARRAY_BUFFER_ARB);
            // The element binding is separate from the array binding, so both buffers stay bound
            // for the draw.
            const ArrayBase indexBase = bind(Indices, GL_ELEMENT_ARRAY_BUFFER_ARB);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, position));
            glNormalPointer(GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, normal));
            glDrawElements(GL_TRIANGLES, cornerCount, GL_UNSIGNED_INT, indexBase);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            unbind();
            LeaveStreamEndState(mesh, stream, gl_);
            return;
        }
        case MeshStream::Points: {
            if (vertexCount == 0 || !prepare(mesh, Vertices)) return;
            const ArrayBase base = bind(Vertices, GL_ARRAY_BUFFER_ARB);
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(3, GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, position));
            // No normal or colour array is enabled, so the current values survive the draw and no
            // end state has to be set. The same holds for the normal lines.
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(vertexCount));
            glDisableClientState(GL_VERTEX_ARRAY);
            unbind();
            return;
        }
        case MeshStream::Normals: {
            if (vertexCount == 0 || vertexCount > (1u << 30) || !prepare(mesh, NormalLines)) return;
            const ArrayBase base = bind(NormalLines, GL_ARRAY_BUFFER_ARB);
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(3, GL_FLOAT, sizeof(Vec3), base);
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * vertexCount));
            glDisableClientState(GL_VERTEX_ARRAY);
            unbind();
            return;
        }
        case MeshStream::Textured:
            drawTextured(mesh, cornerCount, lastFace);
            return;
    }
}

// Both shared arrays are prepared before the path is chosen, even if the per-corner path wins,
// because the index build is what sets uniformColour_.
void MeshArrays::drawTextured(const Mesh& mesh, GLsizei cornerCount, const Face* lastFace) {
    // The last face gives the state left behind; it is checked here too, as
    // arrays built before an unannounced change of the mesh are not.
    if (lastFace == nullptr || !cornersExist(*lastFace, mesh.liveVertexCount()) ||
        !prepare(mesh, Vertices) || !prepare(mesh, Indices))
        return;
    // One colour for every face (the usual case) draws the shared vertices by
    // index with that colour current; mixed colours need one corner per face.
    const bool indexed = uniformColour_;
    if (!indexed && !prepare(mesh, TexturedCorners)) return;

    // Texture coordinate arrays belong to the active client unit. Unit 0 is selected for this draw
    // and the caller's unit is restored afterwards.
    GLint clientUnit = GL_TEXTURE0_ARB;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &clientUnit);
    gl_.clientActiveTexture(GL_TEXTURE0_ARB);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (indexed) {
        const ArrayBase base = bind(Vertices, GL_ARRAY_BUFFER_ARB);
        const ArrayBase indexBase = bind(Indices, GL_ELEMENT_ARRAY_BUFFER_ARB);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, position));
        glNormalPointer(GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, normal));
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, u));
        // No colour array is enabled on this path, so the current colour applies to every vertex;
        // any face would do, as they are all equal.
        glColor4fv(mesh.faces[0].colour);
        glDrawElements(GL_TRIANGLES, cornerCount, GL_UNSIGNED_INT, indexBase);
    } else {
        const ArrayBase base = bind(TexturedCorners, GL_ARRAY_BUFFER_ARB);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(TexturedCorner),
                        base + offsetof(TexturedCorner, position));
        glNormalPointer(GL_FLOAT, sizeof(TexturedCorner), base + offsetof(TexturedCorner, normal));
        glTexCoordPointer(2, GL_FLOAT, sizeof(TexturedCorner), base + offsetof(TexturedCorner, u));
        glColorPointer(4, GL_FLOAT, sizeof(TexturedCorner),
                       base + offsetof(TexturedCorner, colour));
        // Corners are already expanded in face order, so no index array is needed.
        glDrawArrays(GL_TRIANGLES, 0, cornerCount);
        glDisableClientState(GL_COLOR_ARRAY);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    unbind();
    gl_.clientActiveTexture(static_cast<GLenum>(clientUnit));

    LeaveStreamEndState(mesh, MeshStream::Textured, gl_);
}

}  // namespace vorpel
