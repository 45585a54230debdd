#pragma once

#include "model/mesh.h"

namespace vorpel {

// Recomputes u, v of every vertex from the mesh's mapping state
// (mappingType, uOffset, vOffset): sphere mapping from the normals, linear
// mappings from the positions and the current bounds. Other mapping types
// leave u, v unchanged. A flat axis gives NaN or infinite coordinates.
// Offsets: 0..250, 125 adds nothing, 0 subtracts 1, 250 adds 1.
void applyMapping(Mesh& mesh);

// Whether a mapping type's u, v depend on the mesh's bounds (the linear
// mappings), rather than on each vertex alone.
bool mappingReadsBounds(uint8_t mappingType);

// applyMapping of one vertex at a time, for passes that finish each vertex
// in one go (the normal sums): the mesh's mapping state and bounds are read
// once, when it is made, and must not change while it is used.
class VertexMapping {
  public:
    explicit VertexMapping(const Mesh& mesh);

    // False for mapping types that leave u, v as they are.
    bool changesCoordinates() const { return sphere_ || linear_; }

    // u, v of the vertex from its position or its (final) normal.
    void apply(Vertex& vertex) const {
        if (sphere_) {
            applySphere(vertex);
        } else if (linear_) {
            applyLinear(vertex);
        }
    }

    // apply of vertices [0, count), the sphere mapping several at a time;
    // nothing beyond them is touched. count may be 0.
    void applyToBlock(Vertex* vertices, size_t count) const;

  private:
    void applySphere(Vertex& vertex) const;
    void applyLinear(Vertex& vertex) const;

    bool sphere_ = false;
    bool linear_ = false;
    int uAxis_ = 0;
    int vAxis_ = 0;
    float uo_ = 0.0f;
    float vo_ = 0.0f;
    float uMin_ = 0.0f, uMax_ = 0.0f, vMin_ = 0.0f, vMax_ = 0.0f;
};

}  // namespace vorpel
