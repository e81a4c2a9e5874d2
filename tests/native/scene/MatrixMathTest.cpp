/*
 * Checks the 4x4 matrix helpers against hand-worked values. Points are row vectors multiplied from
 * the left, so a translation sits in the last row and a chain reads model, view, projection from
 * left to right. Projection and view are first compared element by element, then chained to follow
 * the origin into clip space. The transpose and look-at cases push known points through
 * TransformPoint, and degenerate inputs need only give finite elements.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FloatBits.h"
#include "scene/MatrixMath.h"

namespace ondavix {
namespace {

using testing::Bits;

void ExpectMatrixEq(const Matrix4& got, const Matrix4& expected) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Exact comparison, though 0 equals -0 and a NaN matches nothing. The label counts
            // from 1, so m[3][2] is reported as _43.
            EXPECT_EQ(got.m[r][c], expected.m[r][c]) << "_" << r + 1 << c + 1;
        }
    }
}

bool AllFinite(const Matrix4& m) {
    for (const auto& row : m.m) {
        for (const float v : row) {
            if (!std::isfinite(v)) {
                return false;
            }
        }
    }
    return true;
}

struct ProjectionCase {
    int width, height;
    float m11, m22;
};

TEST(InitialProjection, FortyFiveDegreesWithThePanelsAspect) {
    // cot(pi/8) = 1 + sqrt(2) = 2.41421356..., whose nearest float is 0x401A827A.
    const float cot = testing::FromBits(0x401A827Au);
    EXPECT_EQ(cot, static_cast<float>(1.0 + std::sqrt(2.0)));
    const ProjectionCase cases[] = {
        {800, 400, 1.2071068f, cot},
        {400, 400, cot, cot},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        // Zeroed first, so every element not set below is expected to be 0.
        Matrix4 expected{};
        expected.m[0][0] = c.m11;
        expected.m[1][1] = c.m22;
        expected.m[2][2] = 1.010101f;
        expected.m[2][3] = 1.0f;
        // With the 1 in m[2][3], w becomes the view depth z, and z becomes 1.010101 * (z - 1):
        // depth 1 maps to 0.
        expected.m[3][2] = -1.010101f;
        ExpectMatrixEq(InitialProjection(c.width, c.height), expected);
    }
    EXPECT_EQ(InitialProjection(400, 400).m[2][2], static_cast<float>(100.0 / 99.0));
}

TEST(InitialProjection, DegenerateSizeStaysFinite) {
    EXPECT_TRUE(AllFinite(InitialProjection(400, 0)));
    EXPECT_TRUE(AllFinite(InitialProjection(0, 0)));
    EXPECT_TRUE(AllFinite(InitialProjection(-5, 7)));
}

TEST(InitialView, IsIdentityMovedThreeUnitsBack) {
    Matrix4 expected = IdentityMatrix();
    expected.m[3][2] = 3.0f;
    ExpectMatrixEq(InitialView(), expected);
}

TEST(InitialMatrices, OriginLandsAtTheSameDepthForEveryPanel) {
    for (const auto& [w, h] : {std::pair{800, 400}, std::pair{400, 400}, std::pair{1, 1000}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        // The view puts the origin at z 3, so clip z is 3 * 1.010101 - 1.010101 = 2.020202 and w
        // is 3, whatever the aspect.
        const Matrix4 toClip = Multiply(Multiply(IdentityMatrix(), InitialView()), InitialProjection(w, h));
        const Vector4 clip = TransformPoint(Vector4{0, 0, 0, 1}, toClip);
        EXPECT_EQ(clip.x, 0.0f);
        EXPECT_EQ(clip.y, 0.0f);
        EXPECT_FLOAT_EQ(clip.z, 2.020202f);
        EXPECT_EQ(clip.w, 3.0f);
        EXPECT_FLOAT_EQ(clip.z / clip.w, 0.6734007f);
    }
}

TEST(Transposed, WritesColumnsAsRows) {
    Matrix4 m{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Every element differs, such as 23 at row 2, column 3 and 32 at its mirror, so a
            // misplaced one shows.
            m.m[r][c] = static_cast<float>(10 * r + c);
        }
    }
    const Matrix4 t = Transposed(m);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(t.m[c][r], m.m[r][c]);
        }
    }
    // A point times M equals M^T's rows dotted with the point, as the shader reads them.
    const Vector4 p{1.5f, -2.0f, 3.0f, 1.0f};
    const Vector4 viaRows = TransformPoint(p, m);
    // Row 1 of t is 1, 11, 21, 31, giving 1.5 - 22 + 63 + 31 = 73.5, exact in float.
    const float column1 = t.m[1][0] * p.x + t.m[1][1] * p.y + t.m[1][2] * p.z + t.m[1][3] * p.w;
    EXPECT_EQ(viaRows.y, column1);
}

TEST(LookAtLH, MapsEyeToOriginAndTargetOntoPositiveZ) {
    const Vector3 eye{3.0f, -2.0f, 5.0f};
    const Vector3 target{-1.0f, 4.0f, -7.0f};
    const Matrix4 view = LookAtLH(eye, target, Vector3{0.0f, 1.0f, 0.0f});
    const Vector4 eyeInView = TransformPoint(Vector4{eye.x, eye.y, eye.z, 1.0f}, view);
    EXPECT_NEAR(eyeInView.x, 0.0f, 1e-5f);
    EXPECT_NEAR(eyeInView.y, 0.0f, 1e-5f);
    EXPECT_NEAR(eyeInView.z, 0.0f, 1e-5f);
    // Target minus eye is (-4, 6, -12), so the distance is sqrt(196) = 14.
    const float distance = std::sqrt(16.0f + 36.0f + 144.0f);
    const Vector4 targetInView = TransformPoint(Vector4{target.x, target.y, target.z, 1.0f}, view);
    EXPECT_NEAR(targetInView.x, 0.0f, 1e-5f);
    EXPECT_NEAR(targetInView.y, 0.0f, 1e-5f);
    EXPECT_NEAR(targetInView.z, distance, 1e-4f);
    // Left-handed: world +x stays on the right when looking along +z.
    const Matrix4 straight = LookAtLH(Vector3{0, 0, -1}, Vector3{0, 0, 0}, Vector3{0, 1, 0});
    EXPECT_GT(TransformPoint(Vector4{1, 0, 0, 1}, straight).x, 0.0f);
}

TEST(LookAtLH, DegenerateDirectionGivesNoNaN) {
    // Eye and target coincide, leaving no direction to normalize.
    EXPECT_TRUE(AllFinite(LookAtLH(Vector3{1, 2, 3}, Vector3{1, 2, 3}, Vector3{0, 1, 0})));
    // Looking straight along up makes their cross product zero, leaving no sideways axis.
    EXPECT_TRUE(AllFinite(LookAtLH(Vector3{0, 0, 0}, Vector3{0, 5, 0}, Vector3{0, 1, 0})));
}

} // namespace
} // namespace ondavix
