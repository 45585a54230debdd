#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "base/parallel_for.h"
#include "mesh/chunk_follower.h"
#include "mesh/displacement_run.h"
#include "mesh/mesh_math.h"
#include "model/mesh.h"
#include "model/mesh_entry.h"
#include "texture/texture_library.h"

namespace vorpel {

// Pushes every vertex along its normal by the brightness of the texel at its
// (u, v), scaled by params.amount; subtracts when params.operation is not 0.
// Then updates the bounds. The texel column is (width - 1) x wrapUnit(u),
// clamped to the image and truncated (NaN reads column 0); rows likewise.
// A null image or one without pixels moves nothing (bounds are still
// updated). Normals and u, v are not changed.
void displaceMesh(Mesh& mesh, const TextureImage* image, const DisplaceParams& params);

// copyGeometry of source into destination, then displaceMesh of destination,
// in one pass over the vertices that also finds the bounds: the same values.
// The faces, which a displacement keeps, are taken as `faces` says: Share
// unless the destination's faces are written afterwards, Copy then.
// False when the destination's arrays could not be allocated (it is then
// left empty). destination must not be source.
bool copyDisplaced(Mesh& destination, const Mesh& source, const TextureImage* image,
                   const DisplaceParams& params, ArrayTake faces);

// copyDisplaced with shared faces, of a mesh while it is being written,
// following it chunk by chunk (see ChunkFollower): each chunk's vertices are
// displaced the moment they are final, on the core that finished them. The
// same values. `next`, when not null, follows the displaced copy in turn.
class DisplacedCopyFollower final : public ChunkFollower {
  public:
    DisplacedCopyFollower(Mesh& destination, const TextureImage* image,
                          const DisplaceParams& params, ChunkFollower* next);
    ~DisplacedCopyFollower() = default;

    void chunkFinished(size_t chunk) override;
    bool runReadyWork() override { return next_ && next_->runReadyWork(); }
    bool hasWorkLeft() const override { return next_ && next_->hasWorkLeft(); }

  private:
    bool start(const Mesh& source, const VertexFaces& chunks) override;
    void finish() override;

    Mesh& destination_;
    const TextureImage* image_;
    DisplaceParams params_;
    ChunkFollower* next_;
    const Mesh* source_ = nullptr;
    const VertexFaces* chunks_ = nullptr;
    Vertex* written_ = nullptr;                 // taken while the destination holds it alone
    std::optional<Displacement> displacement_;  // none without an RGB image
    std::array<RunBounds, kMaxParallelChunks> runs_;
};

}  // namespace vorpel
