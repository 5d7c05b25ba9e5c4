// ScreenPrimitivesTest -- the user-interface space's mapping and projection, the writers' corners, texture coordinates and indices after earlier vertices, and the wave.
#include "resources/shaders/ScreenPrimitives.h"

#include "platform/PosixPlatformSystem.h"
#include "support/TempFolder.h"

#include "support/RecordingGraphicsDevice.h"
#include "resources/shaders/Shader.h"
#include "resources/shaders/ShaderBatch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Multiplies the row vector (x, y, 0, 1) by the matrix and keeps only the x and y results. Z comes
// out 0 and nothing is divided by w, so this check fits only a projection whose w stays 1.
Vector3 Project(const Matrix4& m, float x, float y)
{
    return Vector3{x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1], 0.0f};
}

// The device's context lock needs a platform system.
struct ScreenPrimitivesPlatform {
    ScreenPrimitivesPlatform() { gPlatformSystem = &platform; }
    ~ScreenPrimitivesPlatform() { gPlatformSystem = nullptr; }
    TempFolder folder;
    // The folder member is declared first, so it exists when the platform system's "User" path is
    // built from it.
    PosixPlatformSystem platform{(folder.Path() / "User").string()};
};

class ScreenPrimitivesTest : public ::testing::Test {
protected:
    // Every test starts with the batch already begun on the fixture's shader, so appends go
    // straight into it without a per-test BeginBatch.
    ScreenPrimitivesTest() { batch.BeginBatch(&shader); }

    // Flushes the batch and returns the last batch the recording device holds. It returns an empty
    // DeviceBatch when nothing was sent, so a size check fails instead of reading past an empty
    // list.
    DeviceBatch Flushed()
    {
        batch.FlushBatch();
        std::vector<DeviceBatch> batches = device.GetBatches();
        return batches.empty() ? DeviceBatch() : batches.back();
    }

    // Declared first, so the global platform system is set before the device, shader and batch are
    // built. Members are destroyed in reverse order, so it also outlives them.
    ScreenPrimitivesPlatform platform;
    RecordingGraphicsDevice device;
    Shader shader;
    ShaderBatch batch{&device};
};

TEST_F(ScreenPrimitivesTest, TheCornersAndCentreMapToTheDevicesSquare)
{
    // Each row is a screen x and y followed by the expected device x and y. Centre (320,240) goes
    // to (0,0), top-left (0,0) to (-1,1), and (640,480) to (1,-1), which makes the space 640 by
    // 480 with y pointing down.
    const float points[3][4] = {{320, 240, 0, 0}, {0, 0, -1, 1}, {640, 480, 1, -1}};
    for (const auto& point : points) {
        Vector3 projected = Project(ScreenPrimitives::UiProjection(), point[0], point[1]);
        EXPECT_FLOAT_EQ(projected.x, point[2]);
        EXPECT_FLOAT_EQ(projected.y, point[3]);
    }
}

TEST_F(ScreenPrimitivesTest, AQuadAfterFourVerticesUsesTheIndicesFromFour)
{
    // The rectangle's four vertices come first, so the quad that follows must index from 4, not 0.
    ScreenPrimitives::AppendScreenRect(batch, 0, 0, 10, 10, Color{1, 1, 1}, 1.0f);
    ScreenPrimitives::AppendScreenQuad(batch, 10, 20, 30, 40, Color{1.0f, 0.5f, 0.0f}, 0.25f, 0.1f, 0.2f, 0.3f, 0.4f);
    DeviceBatch drawn = Flushed();
    ASSERT_EQ(drawn.vertices.size(), 8u);
    // Indices from 6 on belong to the quad. Its triangles 4,6,5 and 4,7,6 are the first quad's
    // 0,2,1,0,3,2 offset by 4.
    EXPECT_EQ(std::vector<uint16_t>(drawn.indexes.begin() + 6, drawn.indexes.end()),
              (std::vector<uint16_t>{4, 6, 5, 4, 7, 6}));
    // (A.x, A.y) takes (uA, vB), (B.x, A.y) (uB, vB), (B.x, B.y) (uB, vA), (A.x, B.y) (uA, vA).
    const float expected[4][4] = {{10, 20, 0.1f, 0.4f}, {30, 20, 0.3f, 0.4f}, {30, 40, 0.3f, 0.2f}, {10, 40, 0.1f, 0.2f}};
    for (int i = 0; i < 4; ++i) {
        const DeviceVertex& vertex = drawn.vertices[static_cast<size_t>(4 + i)];
        EXPECT_FLOAT_EQ(vertex.position[0], expected[i][0]);
        EXPECT_FLOAT_EQ(vertex.position[1], expected[i][1]);
        EXPECT_FLOAT_EQ(vertex.texCoord[0], expected[i][2]);
        EXPECT_FLOAT_EQ(vertex.texCoord[1], expected[i][3]);
        // Colour (1, 0.5, 0) with alpha 0.25 gives red 255, green 128 (from 127.5) and alpha 64
        // (from 63.75). Blue is not checked.
        EXPECT_EQ(vertex.color[0], 255);
        EXPECT_EQ(vertex.color[1], 128);
        EXPECT_EQ(vertex.color[3], 64);
    }
}

TEST_F(ScreenPrimitivesTest, TrianglesAndSurfaceQuadsKeepTheirRecordsAndWinding)
{
    ScreenVertex corners[3];
    for (int i = 0; i < 3; ++i) {
        corners[i].x = static_cast<float>(i);
        corners[i].u = 0.5f * static_cast<float>(i);
    }
    ScreenPrimitives::AppendScreenTriangle(batch, corners);
    const Vector3 square[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    ScreenPrimitives::AppendQuad(batch, square, Color{0, 0, 1}, 1.0f);
    DeviceBatch drawn = Flushed();
    // Three vertices for the triangle plus four for the surface quad.
    ASSERT_EQ(drawn.vertices.size(), 7u);
    // The triangle is indexed 0,2,1, with its second and third corners swapped. The quad repeats
    // the rectangle's pattern offset by 3.
    EXPECT_EQ(drawn.indexes, (std::vector<uint16_t>{0, 2, 1, 3, 5, 4, 3, 6, 5}));
    EXPECT_FLOAT_EQ(drawn.vertices[2].texCoord[0], 1.0f);
    // AppendQuad gives fixed texture coordinates, from (0,1) at the first corner round to (0,0) at
    // the fourth. It keeps each point's z of 1.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(drawn.vertices[static_cast<size_t>(3 + i)].texCoord[0], uv[i][0]);
        EXPECT_FLOAT_EQ(drawn.vertices[static_cast<size_t>(3 + i)].texCoord[1], uv[i][1]);
        EXPECT_FLOAT_EQ(drawn.vertices[static_cast<size_t>(3 + i)].position[2], 1.0f);
    }
}

TEST_F(ScreenPrimitivesTest, NothingIsAppendedWithoutABatch)
{
    // Beginning again with no shader means the rectangle reaches no batch and the flush sends
    // nothing to the device.
    batch.BeginBatch(nullptr);
    ScreenPrimitives::AppendScreenRect(batch, 0, 0, 10, 10, Color{1, 1, 1}, 1.0f);
    batch.FlushBatch();
    EXPECT_TRUE(device.GetBatches().empty());
}

TEST(ScreenPrimitivesWave, TheWaveRunsOnTheClocksMinute)
{
    // The braces hold base, amplitude, frequency and phase. With amplitude 0 the result is the
    // base, 0.75, whatever the phase or time.
    EXPECT_FLOAT_EQ(ScreenPrimitives::WaveValue({0.75f, 0.0f, 3.0f, 0.5f}, 0.3f, 17.0f), 0.75f);
    // base + amplitude x sin(2 pi (x + phase + frequency x t / 60)): 0.1 + 0.2 + 2 x 15 / 60 = 0.8.
    float expected = 0.5f + 2.0f * std::sin(6.28318530718f * 0.8f);
    // sin(2π × 0.8) is about -0.951, so the expected value is about 0.5 − 1.902 = −1.402. The
    // tolerance covers float rounding of the angle.
    EXPECT_NEAR(ScreenPrimitives::WaveValue({0.5f, 2.0f, 2.0f, 0.2f}, 0.1f, 15.0f), expected, 1e-5f);
}

} // namespace
