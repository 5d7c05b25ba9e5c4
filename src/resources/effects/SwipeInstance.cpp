// SwipeInstance -- one live trail: samples of two moving points (or of one particle) that fade out one by one.
#include "resources/effects/SwipeInstance.h"

#include "resources/ResourceManager.h"
#include "resources/effects/DefinitionFile.h"
#include "resources/effects/EffectContext.h"
#include "resources/effects/EffectHost.h"
#include "resources/effects/EffectSurfaces.h"
#include "resources/effects/EffectSystem.h"
#include "resources/effects/Particle.h"
#include "resources/effects/SwipeDefinition.h"
#include "resources/shaders/Shader.h"

SwipeInstance::SwipeInstance(EffectSystem& system) : system(system)
{
}

const SwipeDefinition* SwipeInstance::GetDefinition() const
{
    // The lookup runs on each call and gives null without a resource manager or when the resource
    // is not a swipe definition; Update and Draw then do nothing.
    return gResourceManager ? dynamic_cast<const SwipeDefinition*>(gResourceManager->Get(definition)) : nullptr;
}

EffectHost* SwipeInstance::GetOwner() const
{
    return owner.GetAs<EffectHost>();
}

void SwipeInstance::SetOwner(EffectHost* host)
{
    owner.Set(host ? &host->GetSafeObject() : nullptr);
}

void SwipeInstance::SetDefinition(const std::string& name)
{
    // The name is kept only when the request succeeded, and is otherwise left empty.
    definitionName = RequestDefinition(name, definition) ? name : std::string();
}

void SwipeInstance::Reset()
{
    // Samples go back to the system's pool, the particle's link back to this trail is cut, and the
    // keys return to their defaults, so a reused instance matches no earlier search.
    for (SwipeSample* sample : samples)
        system.ReleaseSwipeSample(sample);
    samples.clear();
    if (particle)
        particle->swipe = nullptr;
    particle = nullptr;
    followsParticle = false;
    owner.Clear();
    sampleTimer = 0.0f;
    active = false;
    location = kOwnModel;
    tagIndex1 = -1;
    tagIndex2 = -1;
    modelKey = -1;
}

void SwipeInstance::LoseParticle()
{
    // The samples are kept, so the trail goes on fading in Update after its particle has gone.
    particle = nullptr;
    active = false;
    owner.Clear();
}

bool SwipeInstance::SamplePoints(EffectPos& point1, EffectPos& point2)
{
    // A particle gives two points placed size to either side of its position along x.
    if (particle) {
        point1 = point2 = particle->position;
        point1.point.x -= particle->size;
        point2.point.x += particle->size;
        return true;
    }
    EffectHost* host = GetOwner();
    AttachTransform first;
    AttachTransform second;
    // A model key comes first, then an equipment location, then the owner's own attach points.
    if (modelKey != -1) {
        EffectHost* model = system.GetContext().FindEntityByOwner(host, modelKey);
        // With the model entity gone, TakeSample fails and Update returns before fading this
        // frame.
        if (!model)
            return false;
        model->GetAttachPointTransform(tagIndex1, first);
        model->GetAttachPointTransform(tagIndex2, second);
    } else if (location != kOwnModel) {
        host->GetEquippedAttachPointTransform(location, tagIndex1, first);
        host->GetEquippedAttachPointTransform(location, tagIndex2, second);
    } else {
        host->GetAttachPointTransform(tagIndex1, first);
        host->GetAttachPointTransform(tagIndex2, second);
    }
    point1 = first.position;
    point2 = second.position;
    return true;
}

bool SwipeInstance::TakeSample(const SwipeDefinition& def)
{
    EffectPos point1;
    EffectPos point2;
    if (!SamplePoints(point1, point2))
        return false;
    // The timer is reduced by one period instead of being zeroed, so the leftover time carries
    // into the next sample.
    sampleTimer -= def.updateTime;
    // A full sample pool leaves a gap in the trail rather than growing without end.
    SwipeSample* sample = system.TakeSwipeSample();
    if (!sample)
        return true;
    sample->point1 = point1;
    sample->point2 = point2;
    sample->alpha = def.alpha;
    // The newest sample goes in front; the render surface treats index 0 as the newest, with
    // texture u of 0.
    samples.insert(samples.begin(), sample);
    return true;
}

void SwipeInstance::Update(float dt)
{
    // Without an owner, sampling stops but the samples already taken go on fading.
    if (!GetOwner())
        active = false;
    const SwipeDefinition* def = GetDefinition();
    if (!def)
        return;
    sampleTimer += dt;
    // At most one sample is taken per update, however many periods the timer holds.
    if (active && sampleTimer >= def->updateTime && !TakeSample(*def))
        return;
    // With maxAge 2 and dt 0.5, alpha drops by 0.25 per update, so a sample at 1 reaches 0 after
    // four updates, stays, and is released on the fifth.
    float fade = dt / def->maxAge;
    // The kept samples are packed forward in place, which keeps their newest-first order.
    auto kept = samples.begin();
    for (SwipeSample* sample : samples) {
        sample->alpha -= fade;
        // A maxAge of 0 or a NaN alpha would leave a sample that never fades: it goes at once.
        if (sample->alpha >= 0.0f && def->maxAge > 0.0f)
            *kept++ = sample;
        else
            system.ReleaseSwipeSample(sample);
    }
    samples.erase(kept, samples.end());
}

void SwipeInstance::Draw(EffectSurfaces& surfaces)
{
    const SwipeDefinition* def = GetDefinition();
    if (!def)
        return;
    EffectHost* host = GetOwner();
    // An ownerless trail still draws, while an owned one draws only while its owner is drawable.
    if (host && !system.EntityEffectsDrawable(host))
        return;
    if (!followsParticle && (tagIndex1 == -1 || tagIndex2 == -1))
        return;
    const auto* shader = dynamic_cast<const Shader*>(gResourceManager->Get(def->texture));
    if (!shader)
        return;
    EffectContext& context = system.GetContext();
    // The surface is queued even when there are fewer than two samples, and it then adds no
    // geometry.
    SwipeRenderSurface& surface = surfaces.AddSwipeSurface(*shader);
    surface.color = def->color;
    for (const SwipeSample* sample : samples) {
        surface.samples.push_back(
            {context.ToRenderSpace(sample->point1, surfaces.GetCameraLevel()),
             context.ToRenderSpace(sample->point2, surfaces.GetCameraLevel()), sample->alpha});
    }
}
