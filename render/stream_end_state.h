#pragma once
// What drawing a mesh stream leaves behind in GL's current values, without
// drawing it: the state a first frame hands to the next.

#include <cstdint>

#include "render/gl_functions.h"
#include "render/mesh_drawer.h"

namespace vorpel {

struct Face;

// True when every corner of the face names one of vertexCount vertices.
bool FaceCornersExist(const Face& face, uint32_t vertexCount);

// Sets GL's current normal, colour and unit-0 texture coordinate as drawing
// the stream's immediate-mode block over mesh leaves them; a stream that
// would draw nothing (no faces, a last face naming a missing vertex) sets
// nothing.
void LeaveStreamEndState(const Mesh& mesh, MeshStream stream, const GlFunctions& gl);

// A drawer that draws nothing and leaves every stream's end state: a frame
// drawn with it sets all the state the real frame sets, at a fraction of its
// cost.
class StateOnlyDrawer final : public MeshDrawer {
  public:
    // gl must outlive this object.
    explicit StateOnlyDrawer(const GlFunctions& gl) : gl_(gl) {}
    void draw(const Mesh& mesh, MeshStream stream) override {
        LeaveStreamEndState(mesh, stream, gl_);
    }

  private:
    const GlFunctions& gl_;
};

}  // namespace vorpel
