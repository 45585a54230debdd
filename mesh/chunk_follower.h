#pragma once
// A later stage of the mesh stack that takes a mesh being written chunk by
// chunk (the chunks of its faces around each vertex, VertexFaces::Chunk) as
// each chunk's vertices become final, on the core that finished them, while
// they are still in its cache: a displaced copy, or a copy with recalculated
// normals, of a generator's mesh. Without it each stage is one more pass over
// the whole mesh, with a wait for every core between two stages.

#include <cstddef>

#include "mesh/vertex_faces.h"
#include "model/mesh.h"

namespace vorpel {

class ChunkFollower {
  public:
    // Before the source's first chunk is written. Its arrays, counts and
    // mapping state are final, its values not. False when this stage cannot
    // follow it (no memory for its own arrays, or it needs more than the
    // chunks give): it is then not called again and the stage runs on its
    // own afterwards. `chunks` outlives the following.
    bool follow(const Mesh& source, const VertexFaces& chunks) {
        started_ = start(source, chunks);
        return started_;
    }

    // Chunk `chunk`'s vertices of the source are final (positions, normals,
    // u, v) and so are the faces of the chunk's face range. Once a chunk,
    // from any thread, in any order, after follow.
    virtual void chunkFinished(size_t chunk) = 0;

    // Runs one piece of this stage's (or a later follower's) work that is
    // ready now and that chunkFinished left for any thread; false when there
    // is none. For the generator's threads between chunks and once they have
    // none left, so that no core waits while another core's work could run.
    virtual bool runReadyWork() { return false; }

    // Whether some of that work is not taken yet. It becomes ready once the
    // chunks it reads are finished, which every chunk of a started follower
    // is before the generator's loop ends.
    virtual bool hasWorkLeft() const { return false; }

    // After the last chunkFinished, on the thread that called follow, once
    // the source's bounds are final too: the stage completes. Nothing when
    // follow did not succeed.
    void complete() {
        if (!started_) return;
        finish();
        followed_ = true;
    }

    // Whether the stage was done by following.
    bool followed() const { return followed_; }

  protected:
    ChunkFollower() = default;
    ~ChunkFollower() = default;
    ChunkFollower(const ChunkFollower&) = delete;
    ChunkFollower& operator=(const ChunkFollower&) = delete;

    virtual bool start(const Mesh& source, const VertexFaces& chunks) = 0;
    virtual void finish() = 0;

  private:
    bool started_ = false;
    bool followed_ = false;
};

}  // namespace vorpel
