// BeamRenderSurface -- a queued beam: a strip of segments between two ends, its joints jittered from a seed.
#pragma once

#include "core/ColorSystem.h"
#include "core/Vector.h"
#include "resources/effects/RenderSurface.h"

#include <cstdint>

class RandomSystem;

class BeamRenderSurface : public RenderSurface {
public:
    // The most segments a beam is drawn with, whatever its file asks.
    static constexpr int32_t kMaxSegments = 256;

    void AddGeometry(ShaderBatch& batch, bool wantNormals) override;
    // Where the joint between segment i and i + 1 lies: on the straight line, pushed by
    // minOffset + r (maxOffset - minOffset) along a random direction, both drawn from the jitter's
    // stream, which the beam's seed starts: one seed gives one pattern. A maxOffset of 0 or less
    // keeps every joint on the line.
    Vector3 JointAt(int32_t joint, RandomSystem& jitter) const;
    // Across the segment and across the line of sight to it; the camera's right axis when the
    // segment runs along that line.
    Vector3 SideAxis(const Vector3& from, const Vector3& to) const;

    Vector3 start;
    Vector3 end;
    // 1 to kMaxSegments.
    int32_t segments = 1;
    float minOffset = 0.0f;
    float maxOffset = 0.0f;
    // Half-widths, either side of the line: at the inner joints, at the start and at the end.
    float size = 1.0f;
    float startSize = 1.0f;
    float endSize = 1.0f;
    Color color;
    float alpha = 1.0f;
    uint32_t seed = 0;
    // The camera's place and right axis when the beam was queued.
    Vector3 eye;
    Vector3 right{1.0f, 0.0f, 0.0f};
};
