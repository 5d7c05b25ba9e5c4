// BeamInstance -- one live beam from an attach point of a client entity, or between two entities' points.
#include "resources/effects/BeamInstance.h"

#include "core/MathUtil.h"
#include "core/RandomSystem.h"
#include "resources/ResourceManager.h"
#include "resources/effects/BeamDefinition.h"
#include "resources/effects/BeamRenderSurface.h"
#include "resources/effects/DefinitionFile.h"
#include "resources/effects/EffectContext.h"
#include "resources/effects/EffectHost.h"
#include "resources/effects/EffectSurfaces.h"
#include "resources/effects/EffectSystem.h"
#include "resources/shaders/Shader.h"

#include <algorithm>

BeamInstance::BeamInstance(EffectSystem& system) : system(system)
{
    // Reset gives the start state: full life, no attach point, inactive, white, and a fresh seed.
    Reset();
}

const BeamDefinition* BeamInstance::GetDefinition() const
{
    // Null when there is no manager, when the handle is -1 or outside the table, or when the
    // resource is not a BeamDefinition; otherwise Get may wait for the loader.
    return gResourceManager ? dynamic_cast<const BeamDefinition*>(gResourceManager->Get(definition)) : nullptr;
}

EffectHost* BeamInstance::GetOwner() const
{
    return owner.GetAs<EffectHost>();
}

void BeamInstance::SetOwner(EffectHost* host)
{
    // The host's safe object is stored, not the host pointer; GetOwner reads it back through
    // GetAs.
    owner.Set(host ? &host->GetSafeObject() : nullptr);
}

void BeamInstance::SetDefinition(const std::string& name)
{
    // On a failed request the name is cleared, so definitionName is never left naming a definition
    // that was not obtained.
    definitionName = RequestDefinition(name, definition) ? name : std::string();
}

void BeamInstance::RenewSeed()
{
    // The seed comes from the shared GameData stream; BeamRenderSurface starts its own jitter from
    // it, so one seed keeps one joint pattern until it is renewed.
    seed = gRandomSystem->Next(RandomStream::GameData);
}

void BeamInstance::Reset()
{
    owner.Clear();
    life = 1.0f;
    tagIndex = -1;
    active = false;
    color = {1.0f, 1.0f, 1.0f};
    changeTimer = 0.0f;
    RenewSeed();
}

bool BeamInstance::FollowEnds(const BeamDefinition& def)
{
    EffectHost* host = GetOwner();
    EffectContext& context = system.GetContext();
    if (def.endPointsFromEntity) {
        // Entity mode: for each end the host names an entity number and attach index. If either
        // entity is absent the update stops there, and start may already have moved while end has
        // not.
        EffectPos* ends[2] = {&start, &end};
        for (int32_t which = 0; which < 2; ++which) {
            int32_t number = -1;
            int32_t index = -1;
            host->GetBeamEndPoint(which, number, index);
            EffectHost* entity = context.GetEntity(number);
            if (!entity)
                return false;
            AttachTransform transform;
            entity->GetAttachPointTransform(index, transform);
            *ends[which] = transform.position;
        }
        return true;
    }
    // Attach mode: only called with an owner. The first row of the attach orientation is the
    // beam's axis, and Add carries the end across a level edge if the length reaches one.
    AttachTransform transform;
    host->GetAttachPointTransform(tagIndex, transform);
    const float(&axis)[3] = transform.orientation.m[0];
    start = transform.position;
    end = context.Add(start, Vector3{axis[0], axis[1], axis[2]} * def.length);
    return true;
}

void BeamInstance::Update(float dt)
{
    // A beam whose owner is gone turns inactive, so it starts fading below.
    if (!GetOwner())
        active = false;
    const BeamDefinition* def = GetDefinition();
    if (!def)
        return;
    // Ends follow the owner only while it exists; an ownerless beam keeps its last ends.
    if (GetOwner()) {
        if (!FollowEnds(*def))
            return;
        changeTimer += dt;
        // The remainder is kept: with changeTime 0.1 and a timer of 0.13 the seed is renewed and
        // 0.03 carries over. A changeTime of 0 or less renews it on every update.
        if (changeTimer >= def->changeTime) {
            RenewSeed();
            changeTimer -= def->changeTime;
        }
    }
    // Life falls by dt / maxAge per update: maxAge 2 and dt 0.5 take 0.25 off. It is not clamped
    // at 0, and a maxAge of 0 or less drops it to 0 at once.
    if (!active)
        life = def->maxAge > 0.0f ? life - dt / def->maxAge : 0.0f;
    color = def->color;
    // Additive beams also scale their colour by life, so they dim as they fade as well as losing
    // alpha.
    if (def->additive)
        color = {color.r * life, color.g * life, color.b * life};
}

int32_t BeamInstance::CountSegments(const BeamDefinition& def) const
{
    // numSegments wins. Otherwise the length is divided by segmentLength and rounded, so 10 / 3
    // gives 3. The clamp keeps the count within 1 and kMaxSegments.
    int32_t count = 1;
    if (def.numSegments > 0)
        count = def.numSegments;
    else if (def.segmentLength > 0.0f)
        count = RoundToInt(Vector3Length(system.GetContext().Delta(start, end)) / def.segmentLength);
    return std::clamp(count, 1, BeamRenderSurface::kMaxSegments);
}

void BeamInstance::Draw(EffectSurfaces& surfaces)
{
    EffectHost* host = GetOwner();
    // Only an owner whose effects are not drawable stops drawing; an ownerless beam is still drawn
    // while it fades.
    if (host && !system.EntityEffectsDrawable(host))
        return;
    const BeamDefinition* def = GetDefinition();
    // With no attach point and no entity end points, FollowEnds never placed the ends.
    if (!def || (tagIndex == -1 && !def->endPointsFromEntity))
        return;
    // The definition's texture must load as a Shader, or nothing is queued.
    const auto* shader = dynamic_cast<const Shader*>(gResourceManager->Get(def->texture));
    if (!shader)
        return;
    EffectContext& context = system.GetContext();
    BeamRenderSurface& surface = surfaces.AddBeamSurface(*shader);
    // Both ends are taken into the frame of the camera's level, so a beam crossing a level edge is
    // drawn whole.
    surface.start = context.ToRenderSpace(start, surfaces.GetCameraLevel());
    surface.end = context.ToRenderSpace(end, surfaces.GetCameraLevel());
    surface.segments = CountSegments(*def);
    surface.minOffset = def->minOffset;
    surface.maxOffset = def->maxOffset;
    surface.size = def->size;
    surface.startSize = def->startSize;
    surface.endSize = def->endSize;
    surface.color = color;
    surface.alpha = life;
    surface.seed = seed;
}
