// EffectInstance -- one live particle effect on an attach point of a client entity: emission, particle motion and drawing.
#include "resources/effects/EffectInstance.h"

#include "core/MathUtil.h"
#include "core/RandomSystem.h"
#include "resources/ResourceManager.h"
#include "resources/effects/DefinitionFile.h"
#include "resources/effects/EffectContext.h"
#include "resources/effects/EffectDefinition.h"
#include "resources/effects/EffectHost.h"
#include "resources/effects/EffectSurfaces.h"
#include "resources/effects/EffectSystem.h"
#include "resources/effects/Particle.h"
#include "resources/shaders/Shader.h"

#include <algorithm>

namespace {

float RandomDraw()
{
    // Every random pick here uses the shared GameData stream, so how many draws are made and in
    // what order moves that sequence for its other users.
    return gRandomSystem->RandomFloat(RandomStream::GameData);
}

bool SameMatrix(const Matrix3& a, const Matrix3& b)
{
    // Exact comparison, no tolerance: any change at all counts as the attach point having moved.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (a.m[row][column] != b.m[row][column])
                return false;
        }
    }
    return true;
}

bool SamePlace(const EffectPos& a, const EffectPos& b)
{
    // The level counts too: the same point in another level is another place.
    return a.level == b.level && a.point.x == b.point.x && a.point.y == b.point.y && a.point.z == b.point.z;
}

Vector3 Evaluate(const EffectValue (&values)[3])
{
    // Each of the three values is evaluated on its own.
    Vector3 out;
    out.x = values[0].Evaluate();
    out.y = values[1].Evaluate();
    out.z = values[2].Evaluate();
    return out;
}

Color Scaled(const Color& color, float factor)
{
    return {color.r * factor, color.g * factor, color.b * factor};
}

} // namespace

EffectInstance::EffectInstance(EffectSystem& system) : system(system)
{
    Reset();
}

const EffectDefinition* EffectInstance::GetDefinition() const
{
    return gResourceManager ? dynamic_cast<const EffectDefinition*>(gResourceManager->Get(definition)) : nullptr;
}

EffectHost* EffectInstance::GetOwner() const
{
    return owner.GetAs<EffectHost>();
}

void EffectInstance::SetOwner(EffectHost* host)
{
    owner.Set(host ? &host->GetSafeObject() : nullptr);
}

void EffectInstance::SetDefinition(const std::string& name)
{
    definitionName = RequestDefinition(name, definition) ? name : std::string();
}

void EffectInstance::Start()
{
    const EffectDefinition* def = GetDefinition();
    EffectHost* host = GetOwner();
    // Colour and the line's second attach point need both the definition and the owner.
    if (!def || !host)
        return;
    // Item-type colour wins when both flags are set; with neither, the stored colour is left as it
    // was.
    if (def->colorFromItemType)
        ColorSystem::GetColorByIndex(color.r, color.g, color.b, host->GetItemTypeColorIndex());
    else if (def->colorFromCovenant)
        ColorSystem::GetColorByIndex(color.r, color.g, color.b, host->GetCovenantColorIndex());
    // Line emission needs a second attach point, found here by name and read by ShapeOffset.
    if (def->line)
        lineTagIndex = host->FindAttachPoint(def->lineTagName);
}

void EffectInstance::Reset()
{
    owner.Clear();
    spawnTimer = 0.0f;
    tagIndex = -1;
    lineTagIndex = -1;
    emitting = false;
    // Particles go back to the system's pool before the list is cleared.
    for (Particle* particle : particles)
        system.ReleaseParticle(particle);
    particles.clear();
    tagMoved = false;
}

void EffectInstance::UpdateTagTransform()
{
    // Cleared first, so an ownerless instance never reports motion.
    tagMoved = false;
    EffectHost* host = GetOwner();
    if (!host)
        return;
    // The last transform is kept so that linked particles can be carried along by the point's
    // motion.
    previousTagPosition = tagPosition;
    previousTagOrientation = tagOrientation;
    AttachTransform transform;
    host->GetAttachPointTransform(tagIndex, transform);
    tagPosition = transform.position;
    tagOrientation = transform.orientation;
    tagMoved = !SamePlace(tagPosition, previousTagPosition) || !SameMatrix(tagOrientation, previousTagOrientation);
}

void EffectInstance::Update(float dt)
{
    // Losing the owner only stops emission; existing particles live out their age.
    if (!GetOwner())
        emitting = false;
    UpdateTagTransform();
    if (emitting)
        spawnTimer += dt;
    const EffectDefinition* def = GetDefinition();
    // Called before the null check; it tests the definition itself.
    EmitContinuously(def);
    if (!def)
        return;
    EffectHost* host = GetOwner();
    EffectHost* parent = host ? host->GetEffectOwner() : nullptr;
    // The effect owner's opacity multiplies every particle's alpha this update.
    float parentOpacity = parent ? parent->GetOpacity() : 1.0f;
    for (Particle* particle : particles)
        UpdateParticle(*particle, *def, dt, parentOpacity);
    RemoveDeadParticles(*def);
}

void EffectInstance::EmitContinuously(const EffectDefinition* def)
{
    if (!emitting)
        return;
    EffectHost* host = GetOwner();
    // The timer is reset while the host is not drawable, so no catch-up burst follows when it
    // becomes drawable again.
    if (!host || !system.EntityEffectsDrawable(host)) {
        spawnTimer = 0.0f;
        return;
    }
    // A spawn interval of 0, below 0 or NaN means no continuous emission.
    if (!def || !(def->spawnInterval > 0.0f))
        return;
    EffectHost* parent = host->GetEffectOwner();
    // A dead parent pauses emission without resetting the timer, which Update keeps growing, so
    // spawning catches up once the parent is no longer dead; a hidden parent resets it.
    if (def->hideWhenParentDead && parent && parent->IsDead())
        return;
    if (def->hideWhenParentHidden && parent && parent->IsHidden()) {
        spawnTimer = 0.0f;
        return;
    }
    float interval = def->spawnInterval;
    // Weather shortens the interval: 0.2 with factor 0.5 and strength 0.8 becomes 0.2 / 0.4 = 0.5.
    // No weather resets the timer.
    if (def->spawnRateMultWeather) {
        EffectContext& context = system.GetContext();
        float weather = context.GetAreaWeatherFactor() * context.GetWeatherStrength();
        if (!(weather > 0.0f)) {
            spawnTimer = 0.0f;
            return;
        }
        interval /= weather;
    }
    // One update may spawn several: a timer of 0.45 with interval 0.2 spawns two and leaves 0.05.
    while (spawnTimer > interval) {
        // A full pool ends the catching up: the time owed would otherwise only grow.
        if (!Spawn(*def)) {
            spawnTimer = 0.0f;
            return;
        }
        spawnTimer -= interval;
    }
}

void EffectInstance::Burst()
{
    // The point is refreshed first so the burst starts where the point is now; the loop stops
    // early when the pool is empty.
    UpdateTagTransform();
    const EffectDefinition* def = GetDefinition();
    if (!def)
        return;
    for (int32_t i = 0; i < def->spawnCount; ++i) {
        if (!Spawn(*def))
            return;
    }
}

Vector3 EffectInstance::ShapeOffset(const EffectDefinition& def)
{
    Vector3 direction;
    float radius = 0.0f;
    // Sphere before circle before line. The draws map to -1..1 per axis (the first to z) and are
    // normalised; onSurface puts the particle at exactly the radius, otherwise the radius is
    // scaled by another draw.
    if (def.sphereRadius > 0.0f) {
        float a = RandomDraw();
        float b = RandomDraw();
        float c = RandomDraw();
        direction = {2.0f * c - 1.0f, 2.0f * b - 1.0f, 2.0f * a - 1.0f};
        radius = def.sphereRadius;
    } else if (def.circleRadius > 0.0f) {
        float a = RandomDraw();
        float b = RandomDraw();
        // The circle lies in the attach point's x-y plane before any tag orientation is applied.
        direction = {2.0f * b - 1.0f, 2.0f * a - 1.0f, 0.0f};
        radius = def.circleRadius;
    } else if (def.line) {
        EffectHost* host = GetOwner();
        if (!host)
            return {};
        AttachTransform far;
        host->GetAttachPointTransform(lineTagIndex, far);
        // A point along the way to the second attach point: a draw of 0.25 lands a quarter of the
        // distance along.
        return system.GetContext().Delta(tagPosition, far.position) * RandomDraw();
    } else {
        return {};
    }
    Vector3Normalize(direction);
    return def.onSurface ? direction * radius : direction * (radius * RandomDraw());
}

Vector3 EffectInstance::InitialVelocity(const EffectDefinition& def)
{
    Vector3 velocity;
    if (def.hasDirection) {
        // With a direction, only its heading is kept and speed sets the magnitude; otherwise
        // velocity is used as it is.
        velocity = Evaluate(def.direction);
        Vector3Normalize(velocity);
        velocity = velocity * def.speed;
    } else {
        velocity = Evaluate(def.velocity);
    }
    // Linked particles are not turned here: MoveParticle turns their velocity by the current
    // orientation on every step.
    if (def.tagOriented && !def.linked)
        velocity = Vector3MultiplyMatrix3(velocity, tagOrientation);
    if (def.velocityAddWind > 0.0f) {
        EffectContext& context = system.GetContext();
        // The wind adds only to x and y, scaled by velocityAddWind and the area's weather factor.
        float share = def.velocityAddWind * context.GetAreaWeatherFactor();
        Vector2 wind = context.GetWind();
        velocity.x += share * wind.x;
        velocity.y += share * wind.y;
    }
    return velocity;
}

bool EffectInstance::Spawn(const EffectDefinition& def)
{
    Particle* particle = system.TakeParticle();
    // An empty pool ends the spawn; callers stop their loops on false.
    if (!particle)
        return false;
    EffectContext& context = system.GetContext();
    // A new particle skips its first update, so it is seen once where it was spawned.
    particle->isNew = true;
    Vector3 offset = ShapeOffset(def) + Evaluate(def.offset);
    if (def.tagOriented)
        offset = Vector3MultiplyMatrix3(offset, tagOrientation);
    // Add keeps a spawn past a level edge in the right level.
    particle->position = context.Add(tagPosition, offset);
    particle->velocity = InitialVelocity(def);
    particle->angularVelocity = Evaluate(def.avelocity);
    particle->scale = def.scale.Evaluate();
    particle->alpha = def.alpha;
    if (def.matchRotationToInitialVelocity) {
        Vector2 from = context.WorldToScreen(particle->position);
        Vector2 to = context.WorldToScreen(context.Add(particle->position, particle->velocity));
        // Faces the particle along the screen direction of its first second of motion, less 90
        // degrees.
        particle->rotation = Vector2Angle(to - from) - 90.0f;
    }
    EffectHost* host = GetOwner();
    // A trail is started only for a host whose effects are visible.
    if (!def.swipeName.empty() && host && system.EntityEffectsVisible(host)) {
        if (SwipeInstance* trail = system.StartParticleSwipe(host, def.swipeName, particle))
            trail->active = true;
    }
    particles.push_back(particle);
    return true;
}

void EffectInstance::UpdateParticle(Particle& particle, const EffectDefinition& def, float dt, float parentOpacity)
{
    if (particle.isNew) {
        particle.isNew = false;
        return;
    }
    particle.age += dt;
    // Acceleration changes the velocity before it moves the particle.
    particle.velocity = particle.velocity + def.accel * dt;
    MoveParticle(particle, def, dt);
    TouchGround(particle, def);
    LookParticle(particle, def, dt, parentOpacity);
}

void EffectInstance::MoveParticle(Particle& particle, const EffectDefinition& def, float dt)
{
    EffectContext& context = system.GetContext();
    // Linked and tag-oriented velocity is in the point's frame, turned anew each step.
    Vector3 step = def.linked && def.tagOriented ? Vector3MultiplyMatrix3(particle.velocity, tagOrientation)
                                                 : particle.velocity;
    particle.position = context.Add(particle.position, step * dt);
    // A linked particle rides with the point: its offset from the old point is undone by the old
    // orientation (its transpose), redone by the new one, then laid from the new point.
    if (def.linked && tagMoved) {
        Vector3 relative = context.Delta(previousTagPosition, particle.position);
        if (def.tagOriented) {
            Matrix3 back = previousTagOrientation;
            Matrix3Transpose(back);
            relative = Vector3MultiplyMatrix3(Vector3MultiplyMatrix3(relative, back), tagOrientation);
        }
        particle.position = context.Add(tagPosition, relative);
    }
    const Vector3& turn = particle.angularVelocity;
    // Angular velocity orbits the point at a fixed distance: z turns heading, x turns pitch, and y
    // is not read.
    if (turn.x != 0.0f || turn.y != 0.0f || turn.z != 0.0f) {
        Vector3 relative = context.Delta(tagPosition, particle.position);
        float length = Vector3Length(relative);
        HeadingPitch angles = DirectionToAngles(relative);
        angles.heading += turn.z * dt;
        angles.pitch += turn.x * dt;
        particle.position = context.Add(tagPosition, AnglesToDirection(angles.heading, angles.pitch) * length);
    }
    // Speed without a direction moves the particle radially: 2 from the point with speed 1 and dt
    // 0.5 ends 2.5 away.
    if (def.speed != 0.0f && !def.hasDirection) {
        Vector3 relative = context.Delta(tagPosition, particle.position);
        float length = Vector3Normalize(relative);
        particle.position = context.Add(tagPosition, relative * (length + def.speed * dt));
    }
}

void EffectInstance::TouchGround(Particle& particle, const EffectDefinition& def)
{
    float& height = particle.position.point.z;
    // Ground is z 0 in the particle's level. Setting age to maxAge gets the particle removed in
    // the same update, and dieTouch kills only while falling.
    if (def.dieTouch && height < 0.0f && particle.velocity.z < 0.0f)
        particle.age = def.maxAge;
    if (!def.bounce || !(height < 0.0f))
        return;
    // The depth below ground is mirrored above it and scaled: factor 0.5, z -0.4 and vz -2 become
    // z 0.2 and vz 1.
    height = -height * def.bounceFactor;
    particle.velocity.z = -particle.velocity.z;
    particle.velocity = particle.velocity * def.bounceFactor;
    ++particle.bounces;
    // With maxBounces 2 the third bounce kills the particle; the bounce sound plays only for
    // bounces it survives.
    if (def.maxBounces > 0 && particle.bounces > def.maxBounces)
        particle.age = def.maxAge;
    else if (def.bounceSound.IsValid())
        system.GetContext().PlaySound(def.bounceSound, particle.position);
}

void EffectInstance::LookParticle(Particle& particle, const EffectDefinition& def, float dt, float parentOpacity)
{
    if (def.scaleRate != 0.0f)
        particle.scale *= 1.0f + def.scaleRate * dt;
    particle.size = particle.scale * def.size;
    particle.alpha = def.alpha;
    if (def.fadeIn || def.fadeOut) {
        // The fade span is fadeTime, or half of maxAge. With maxAge 2 the span is 1: age 0.5
        // fading in gives half alpha, and age 1.5 fading out gives 1 - 0.5 / 1 = half too. Fade-in
        // wins where both apply.
        float span = def.fadeTime > 0.0f ? def.fadeTime : def.maxAge * 0.5f;
        if (def.fadeIn && span > 0.0f && particle.age < span)
            particle.alpha = particle.age / span * def.alpha;
        else if (def.fadeOut && span > 0.0f && particle.age > def.maxAge - span)
            particle.alpha = std::max(0.0f, (1.0f - (particle.age - (def.maxAge - span)) / span) * def.alpha);
    }
    if (def.flicker)
        particle.alpha *= RandomDraw();
    particle.alpha *= parentOpacity;
    // The colour Start stored is used only for item-type or covenant colours.
    particle.color = def.colorFromItemType || def.colorFromCovenant ? color : def.color;
    if (def.additive)
        particle.color = Scaled(particle.color, particle.alpha);
    particle.rotation = WrapDegrees(particle.rotation + def.spin * dt);
}

void EffectInstance::RemoveDeadParticles(const EffectDefinition& def)
{
    // Compacts in place, keeping order; dead particles go back to the pool.
    auto alive = particles.begin();
    for (Particle* particle : particles) {
        // A particle whose age cannot be compared (a NaN maxAge) is dead too, not immortal.
        if (particle->age < def.maxAge)
            *alive++ = particle;
        else
            system.ReleaseParticle(particle);
    }
    particles.erase(alive, particles.end());
}

void EffectInstance::Draw(EffectSurfaces& surfaces)
{
    const EffectDefinition* def = GetDefinition();
    // When the texture is not a shader the particles are kept and go on moving, but none is drawn.
    const auto* shader = def ? dynamic_cast<const Shader*>(gResourceManager->Get(def->texture)) : nullptr;
    if (!shader)
        return;
    EffectContext& context = system.GetContext();
    for (const Particle* particle : particles) {
        // Each particle is queued in the camera level's frame, and its age goes with it.
        surfaces.AddParticleSurface(*shader, context.ToRenderSpace(particle->position, surfaces.GetCameraLevel()),
                                    particle->rotation, particle->size, particle->color, particle->alpha,
                                    particle->age);
    }
}
