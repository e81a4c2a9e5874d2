#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "captions/CaptionPositions.h"
#include "base/OndavixError.h"
#include "scene/FrameTransforms.h"
#include "scene/GridMesh.h"
#include "scene/MatrixMath.h"

namespace ondavix {
namespace {

// Where a point of the grid lands in a panel (pixels from its left or top), through the grid's own
// transforms: the labels must stand where the grid is drawn.
Vector4 GridToClip(float x, float y) {
    const Matrix4 toClip = Multiply(Multiply(GridWorldMatrix(), SceneViewMatrix(SpectrumCameraX(1.0, 0.0))),
                                    SceneProjectionMatrix());
    const Vector4 p = TransformPoint(Vector4{x, y, 0, 1}, toClip);
    return Vector4{p.x / p.w, p.y / p.w, 0, 1};
}
double GridColumn(float x, int width) { return (GridToClip(x, 0).x + 1.0) / 2.0 * width; }
double GridRow(float y, int height) { return (1.0 - GridToClip(0, y).y) / 2.0 * height; }

// Labels 0..5 carry the frequency lines from the right edge leftwards: grid vertices 24, 22, .., 14.
float FrequencyLineX(int label) { return PlainGridVertices()[static_cast<std::size_t>(24 - 2 * label)].x; }
// Labels 0..4 carry the level lines from the top downwards: grid vertices 10, 8, .., 2.
float LevelLineY(int label) { return PlainGridVertices()[static_cast<std::size_t>(10 - 2 * label)].y; }

// Within 5 pixels of the line: the labels' places are tuned by eye, not computed from the grid.
constexpr double kNear = 5.0;

TEST(FrequencyCaptionLeft, PlacesLabelsOnTheirGridLines) {
    constexpr int kPanelLeft = 56;
    struct Case {
        int label, width, labelWidth;
    };
    // Label 0 ends 2 pixels left of its line (the band's right edge); the others are centred on theirs.
    const Case cases[] = {{0, 800, 40}, {1, 800, 41}, {2, 800, 41},  {3, 800, 41},  {4, 800, 41},
                          {5, 800, 41}, {0, 600, 40}, {2, 600, 41},  {5, 600, 41},  {0, 1000, 40},
                          {1, 1000, 41}, {2, 1000, 41}, {5, 1000, 41}};
    for (const Case c : cases) {
        SCOPED_TRACE(::testing::Message() << "label " << c.label << ", panel " << c.width << " wide");
        const int left = FrequencyCaptionLeft(c.label, kPanelLeft, c.width, c.width, c.labelWidth) - kPanelLeft;
        const double line = GridColumn(FrequencyLineX(c.label), c.width);
        if (c.label == 0) {
            EXPECT_NEAR(left + c.labelWidth + 2, line, kNear);
        } else {
            EXPECT_NEAR(left + c.labelWidth / 2.0, line, kNear);
        }
    }
    EXPECT_LT(FrequencyCaptionLeft(5, 0, 800, 800, 30), FrequencyCaptionLeft(4, 0, 800, 800, 30));
}

TEST(LevelCaptionTop, CentresLabelsOnTheLevelLines) {
    struct Case {
        int label;
        bool fixedTexts;
        int height;
    };
    // Font size 8: a label's middle is 4 pixels below its top.
    const Case cases[] = {{0, true, 400}, {0, false, 400}, {4, true, 400}, {4, false, 400}, {1, true, 400},
                          {2, true, 400}, {3, true, 400},  {4, true, 300}, {4, false, 300}, {2, false, 800}};
    for (const Case c : cases) {
        SCOPED_TRACE(::testing::Message() << c.label << (c.fixedTexts ? " fixed" : " computed") << ", " << c.height);
        EXPECT_NEAR(LevelCaptionTop(c.label, c.height, 8, c.fixedTexts) + 4.0, GridRow(LevelLineY(c.label), c.height), kNear);
    }
    EXPECT_LT(LevelCaptionTop(1, 400, 8, true), LevelCaptionTop(2, 400, 8, true));
    EXPECT_GT(LevelCaptionTop(4, 400, 8, true), LevelCaptionTop(4, 400, 8, false)) << "fixed texts: the last a little lower";
}

TEST(CaptionPositions, ExtremeInputsSaturateAndBadLabelsFail) {
    EXPECT_EQ(FrequencyCaptionLeft(0, INT_MAX, INT_MAX, INT_MAX, 0), INT_MAX);
    EXPECT_EQ(FrequencyCaptionLeft(5, INT_MIN, INT_MIN, INT_MIN, INT_MAX), INT_MIN);
    EXPECT_EQ(LevelCaptionTop(4, INT_MIN, INT_MAX, false), INT_MIN);
    EXPECT_EQ(LevelCaptionTop(4, INT_MAX, INT_MIN, true), INT_MAX);
    for (const int label : {-1, 6}) {
        EXPECT_THROW(FrequencyCaptionLeft(label, 0, 800, 800, 40), OndavixError);
    }
    for (const int label : {-1, 5}) {
        EXPECT_THROW(LevelCaptionTop(label, 400, 8, true), OndavixError);
    }
}

} // namespace
} // namespace ondavix
