#pragma once
// The result mesh's streams as vertex arrays in buffer objects (client memory
// when the driver has none), built on first use after a change of the mesh
// and drawn with glDrawArrays / glDrawElements.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/gl_functions.h"
#include "render/mesh_drawer.h"

namespace vorpel {

struct Face;

class MeshArrays final : public MeshDrawer {
  public:
    // gl must outlive this object; its context must be current for every call,
    // the destructor included (it deletes the buffers).
    explicit MeshArrays(const GlFunctions& gl);
    ~MeshArrays() override;
    MeshArrays(const MeshArrays&) = delete;
    MeshArrays& operator=(const MeshArrays&) = delete;

    // The mesh's values changed: every array is rebuilt when next drawn. A
    // change of the counts or of the arrays' addresses is noticed without it.
    void invalidate();

    void draw(const Mesh& mesh, MeshStream stream) override;

  private:
    enum Array : uint8_t {
        Vertices,
        Indices,
        FaceCorners,
        NormalLines,
        TexturedCorners,
        kArrayCount
    };
    struct Slot {
        GLuint buffer = 0;
        size_t storeBytes = 0;            // size of the buffer's data store
        std::vector<uint8_t> clientCopy;  // only without buffer objects
        bool built = false;
    };
    // What the arrays were built from; any difference rebuilds them.
    struct Source {
        const void* vertices = nullptr;
        const void* faces = nullptr;
        uint32_t vertexCount = 0;
        uint32_t faceCount = 0;
        bool operator==(const Source&) const = default;
    };

    bool prepare(const Mesh& mesh, Array array);
    void build(const Mesh& mesh, Array array);
    uint8_t* beginFill(Slot& slot, size_t bytes, GLenum target);
    bool endFill(Slot& slot, GLenum target, uint8_t* written, size_t bytes);
    // Binds the slot (or no buffer) and returns the base to add offsets to.
    // Where an array's data starts for the gl*Pointer calls: an offset into
    // the bound buffer object, or the client copy's address. Offsets are added
    // as integers, since offsetting a null pointer is undefined.
    struct ArrayBase {
        uintptr_t address;
        const void* operator+(size_t offset) const {
            return reinterpret_cast<const void*>(address + offset);
        }
        operator const void*() const { return reinterpret_cast<const void*>(address); }
    };
    ArrayBase bind(Array array, GLenum target);
    void unbind();
    void drawTextured(const Mesh& mesh, GLsizei cornerCount, const Face* lastFace);

    const GlFunctions& gl_;
    std::array<Slot, kArrayCount> slots_;
    Source source_;
    bool uniformColour_ = true;  // all faces share one colour; set by the index build
};

}  // namespace vorpel
