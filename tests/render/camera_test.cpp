// The camera's mouse rules, automatic turn and reset: plain arithmetic.

#include "render/camera.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

// Plays lists of mouse moves into a fresh Camera through ApplyMouseMove and compares each return
// value, then the whole camera at the end. The table's cases carry the last mouse position from
// move to move, so the order of the moves within a case matters. Two further tests call
// AutoRotateStep and ResetCamera directly on a camera. No GL context is needed.
struct Move {
    MouseState mouse;
    int x, y;
};

struct DragCase {
    const char* name;
    std::vector<Move> moves;
    Camera expected;  // from a camera whose last position is (0, 0)
    // One expected return value for each move, in the same order; the loop indexes both lists with
    // the same i.
    std::vector<bool> redraws;
};

constexpr MouseState kNone{};
constexpr MouseState kLeft{true, false, false, false};
constexpr MouseState kLeftControl{true, false, false, true};
constexpr MouseState kMiddle{false, true, false, false};
constexpr MouseState kRight{false, false, true, false};

// The angles are listed Y, X, Z: a drag's horizontal part lands in angleY, the first of them, and
// its vertical part in angleX.
Camera cameraWith(float distance, float panX, float panY, float angleY, float angleX, float angleZ,
                  int lastX, int lastY) {
    return {distance, panX, panY, angleY, angleX, angleZ, lastX, lastY};
}

// A move without a button leaves -1 as the last position, and the next drag move then only records
// where it is. So 40,40 without a button, then 50,60, then 53,58 turns by 3 and -2, not by the
// jump from 40,40. A fresh camera holds 0,0 instead, which is why a first drag to 5,7 turns at
// once. The middle button records only y, hence the -1 left in x.
const DragCase kDragCases[] = {
    {"FirstDragMeasuresFromOrigin", {{kLeft, 5, 7}}, cameraWith(3, 0, 0, 5, 7, 0, 5, 7), {true}},
    {"ButtonlessMoveThenDragRecordsFirst",
     {{kNone, 40, 40}, {kLeft, 50, 60}, {kLeft, 53, 58}},
     cameraWith(3, 0, 0, 3, -2, 0, 53, 58),
     {false, false, true}},
    {"ControlTurnsAboutZ",
     {{kNone, 0, 0}, {kLeftControl, 10, 10}, {kLeftControl, 14, 11}},
     cameraWith(3, 0, 0, 0, 1, 4, 14, 11),
     {false, false, true}},
    {"MiddleTenPixelsDownMovesAwayOneUnit",
     {{kNone, 0, 0}, {kMiddle, 3, 20}, {kMiddle, 99, 30}},
     cameraWith(4, 0, 0, 0, 0, 0, -1, 30),
     {false, false, true}},
    {"RightHundredPixelsPansOneAndAHalf",
     {{kNone, 0, 0}, {kRight, 0, 0}, {kRight, 100, 0}},
     cameraWith(3, 1.5f, 0, 0, 0, 0, 100, 0),
     {false, false, true}},
    {"LeftWinsOverOtherButtons",
     {{MouseState{true, true, true, false}, 2, 3}},
     cameraWith(3, 0, 0, 2, 3, 0, 2, 3),
     {true}},
    {"ReleaseEndsTheDrag",
     {{kLeft, 2, 2}, {kNone, 9, 9}},
     cameraWith(3, 0, 0, 2, 2, 0, -1, -1),
     {true, false}},
};

TEST(CameraTest, MouseRules) {
    for (const DragCase& c : kDragCases) {
        SCOPED_TRACE(c.name);
        Camera camera;
        for (size_t i = 0; i < c.moves.size(); ++i) {
            EXPECT_EQ(ApplyMouseMove(camera, c.moves[i].mouse, c.moves[i].x, c.moves[i].y),
                      c.redraws[i])
                << "move " << i;
        }
        EXPECT_FLOAT_EQ(camera.distance, c.expected.distance);
        EXPECT_FLOAT_EQ(camera.panX, c.expected.panX);
        EXPECT_FLOAT_EQ(camera.panY, c.expected.panY);
        EXPECT_FLOAT_EQ(camera.angleY, c.expected.angleY);
        EXPECT_FLOAT_EQ(camera.angleX, c.expected.angleX);
        EXPECT_FLOAT_EQ(camera.angleZ, c.expected.angleZ);
        EXPECT_EQ(camera.lastMouseX, c.expected.lastMouseX);
        EXPECT_EQ(camera.lastMouseY, c.expected.lastMouseY);
    }
}

TEST(CameraTest, TenAutomaticTurns) {
    Camera camera;
    // Ten steps of 0.2, 0.15 and 0.3 add up to 2, 1.5 and 3; repeated float addition rounds, hence
    // the tolerance.
    for (int i = 0; i < 10; ++i) AutoRotateStep(camera);
    EXPECT_NEAR(camera.angleY, 2.0f, 1e-5f);
    EXPECT_NEAR(camera.angleX, 1.5f, 1e-5f);
    EXPECT_NEAR(camera.angleZ, 3.0f, 1e-5f);
}

TEST(CameraTest, ResetKeepsTheLastMousePositions) {
    // Each field starts away from its default, so one that the reset misses shows up.
    Camera camera = cameraWith(7, 1, 2, 3, 4, 5, 11, 12);
    ResetCamera(camera);
    EXPECT_EQ(camera.distance, 3.0f);
    EXPECT_EQ(camera.panX, 0.0f);
    EXPECT_EQ(camera.panY, 0.0f);
    EXPECT_EQ(camera.angleY, 0.0f);
    EXPECT_EQ(camera.angleX, 0.0f);
    EXPECT_EQ(camera.angleZ, 0.0f);
    EXPECT_EQ(camera.lastMouseX, 11);
    EXPECT_EQ(camera.lastMouseY, 12);
}

}  // namespace
}  // namespace vorpel
