#pragma once
// What the window benchmarks share: the window they drive, the object's
// upload, the baseline frame (the triangles and lines that the
// layers [Shaded VN, Textured, Wireframe] draw, from static buffer objects
// uploaded once, in the preview's own context: a frame with nothing but the
// GPU's work left), a clock, a median and the verdict line.

#include <GL/gl.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/bench_objects.h"
#include "model/mesh.h"
#include "model/model_object.h"
#include "render/preview_renderer.h"
#include "ui/control_panel.h"
#include "ui/main_window.h"
#include "ui/preview_widget.h"
#include "ui/resources.h"
#include "ui/surface_format.h"

namespace vorpel::bench {

// Uploads the object's library to the preview, refreshes the panel's lists and
// evaluates and draws the stack once.
inline void showBenchObject(CControls& panel, CModelObject& object) {
    panel.MakePreviewCurrent();
    panel.renderer().uploadLibrary(object.textures);
    panel.RefreshDescriptions();
    panel.RefreshLists();
    panel.RegenerateAndRedraw();
}

// Creates the window at the size the figures are taken at, shows it and stops
// the panel's redraw timer so that only the timed work draws. False (with a
// line on stderr naming the program) when the window cannot be shown.
inline bool showBenchWindow(CMainFrame& frame, const char* program) {
    if (!frame.create()) {
        std::fprintf(stderr, "%s: the window cannot be set up\n", program);
        return false;
    }
    frame.resize(1120, 880);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        std::fprintf(stderr, "%s: the window is not shown (no display?)\n", program);
        return false;
    }
    frame.controls().redrawTimer().stop();
    return true;
}

// False (with a line on stderr) when a drag drew fewer frames than it had
// positions: its time would then not be the time of a live drag.
inline bool drewEveryPosition(const char* program, const CPerspective& preview, int framesBefore,
                              int positions) {
    const int drawn = preview.framesDrawn() - framesBefore;
    if (drawn >= positions) return true;
    std::fprintf(stderr, "%s: the drag drew %d frames for %d positions\n", program, drawn,
                 positions);
    return false;
}

// The verdict, the last line a window benchmark prints.
inline void printDragRatio(double ratio, double target) {
    std::printf("ratio drag / baseline = %.3f (target <= %.1f): %s\n", ratio, target,
                ratio <= target ? "met" : "NOT met");
}

// main() of a window benchmark: the modeler's surface format, application and
// resources, then the benchmark.
inline int runWindowBench(int argc, char** argv, int (*run)()) {
    useModelerSurfaceFormat();
    QApplication app(argc, argv);
    initModelerResources();
    return run();
}

// The same triangles and lines as the layers draw, from static buffers in
// the preview's own context: vertices as stored (32 bytes each), the face
// corners as triangles and, read in pairs, as lines.
class BufferBaseline {
  public:
    explicit BufferBaseline(const Mesh& mesh) {
        QOpenGLFunctions& gl = *QOpenGLContext::currentContext()->functions();
        std::vector<GLuint> corners;
        corners.reserve(size_t{3} * mesh.faceCount);
        for (uint32_t f = 0; f < mesh.faceCount; ++f)
            corners.insert(corners.end(), mesh.faces[f].corners, mesh.faces[f].corners + 3);
        triangleIndices_ = static_cast<GLsizei>(corners.size());
        lineIndices_ = triangleIndices_ / 2 * 2;
        gl.glGenBuffers(2, buffers_);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * mesh.vertexCount),
                        mesh.vertices.get(), GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                        static_cast<GLsizeiptr>(sizeof(GLuint) * corners.size()), corners.data(),
                        GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    // One frame: Shaded VN lit, Textured with texture 0 replacing, Wireframe.
    void draw(GLuint texture) const {
        QOpenGLFunctions& gl = *QOpenGLContext::currentContext()->functions();
        const auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -3.0f);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), offset(offsetof(Vertex, position)));
        glNormalPointer(GL_FLOAT, sizeof(Vertex), offset(offsetof(Vertex, normal)));
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), offset(offsetof(Vertex, u)));
        glEnable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDrawElements(GL_TRIANGLES, triangleIndices_, GL_UNSIGNED_INT, nullptr);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDrawElements(GL_TRIANGLES, triangleIndices_, GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        glDrawElements(GL_LINES, lineIndices_, GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
    }

  private:
    GLuint buffers_[2] = {0, 0};
    GLsizei triangleIndices_ = 0;
    GLsizei lineIndices_ = 0;
};

// Milliseconds work takes, by the steady clock.
inline double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The median of a few runs' figures.
inline double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace vorpel::bench
