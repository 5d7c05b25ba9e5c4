// EffectSurfaces -- the particle, beam and trail surface pools of one frame surface queue, and their adders.
#include "resources/effects/EffectSurfaces.h"

#include "core/MathUtil.h"
#include "resources/effects/SurfaceQueue.h"
#include "resources/shaders/Shader.h"

#include <cmath>

EffectSurfaces::EffectSurfaces(SurfaceQueue& queue) : queue(queue)
{
    // The queue takes these three pools in and the destructor takes the same three out, so the
    // queue must outlive this object or it would keep pointers to freed pools.
    queue.AddPool(&particlePool);
    queue.AddPool(&beamPool);
    queue.AddPool(&swipePool);
}

EffectSurfaces::~EffectSurfaces()
{
    queue.RemovePool(&particlePool);
    queue.RemovePool(&beamPool);
    queue.RemovePool(&swipePool);
}

void EffectSurfaces::SetBillboardAxes(const Vector3& newRight, const Vector3& newUp)
{
    right = newRight;
    up = newUp;
}

void EffectSurfaces::Queue(RenderSurface& surface, const Shader& shader)
{
    surface.shader = &shader;
    surface.fullBright = true;
    // Opacity 1.0 picks the opaque key layout and depth -1 the farthest depth, with layer 0
    // unused, so the key depends on the shader's sort and index alone and every sprite of one
    // shader batches together.
    surface.SetSortKey(0, -1, shader.sort, shader.index, 1.0f);
    queue.AddSurface(&surface);
}

void EffectSurfaces::AddParticleSurface(const Shader& shader, const Vector3& position, float rotation, float size,
                                        const Color& color, float alpha, float shaderTime)
{
    ParticleRenderSurface& surface = *particlePool.Take();
    // The sprite plane's axes are turned by the angle and scaled by size; at 90 degrees c is 0 and
    // s is size, so halfU becomes up * size and halfV becomes -right * size.
    float turn = rotation * kDegreesToRadians;
    float c = std::cos(turn) * size;
    float s = std::sin(turn) * size;
    surface.center = position;
    surface.size = size;
    surface.halfU = right * c + up * s;
    surface.halfV = up * c - right * s;
    surface.color = color;
    surface.alpha = alpha;
    surface.shaderTime = shaderTime;
    Queue(surface, shader);
}

BeamRenderSurface& EffectSurfaces::AddBeamSurface(const Shader& shader)
{
    BeamRenderSurface& surface = *beamPool.Take();
    // The camera's position and right axis are copied at queue time, so later calls to the setters
    // leave this beam unchanged.
    surface.eye = eye;
    surface.right = right;
    Queue(surface, shader);
    return surface;
}

SwipeRenderSurface& EffectSurfaces::AddSwipeSurface(const Shader& shader)
{
    SwipeRenderSurface& surface = *swipePool.Take();
    // Pool surfaces come back with the last use's samples, which are dropped before the caller
    // adds new ones.
    surface.samples.clear();
    Queue(surface, shader);
    return surface;
}
