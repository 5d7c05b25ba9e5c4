// ModelRenderer -- poses a model once per instance and frame and writes its sub-meshes, skinned from their bone weights, into the current batch.
#include "render/ModelRenderer.h"

#include "core/ColorSystem.h"
#include "core/DebugSystem.h"
#include "core/UserVarSystem.h"
#include "render/ImmediateDraw.h"
#include "render/ModelEntity.h"
#include "resources/ResourceManager.h"
#include "resources/models/AnimationResource.h"
#include "resources/models/MeshResource.h"
#include "resources/models/SkeletonResource.h"
#include "resources/shaders/ShaderBatch.h"
#include "world/EntityBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Indexes into a batch are 16 bits.
constexpr int32_t kModelRendererMaxVertices = std::numeric_limits<uint16_t>::max();

// Maps a NaN, infinite or negative time to 0, so frame lookups never see it: -2.5 and NaN both
// give 0, and 3.7 stays 3.7.
float ModelRendererTime(float time)
{
    return std::isfinite(time) && time > 0.0f ? time : 0.0f;
}

// What the frame before the first one blends from: the entity's previous animation, when it
// poses the same bones and has frames; else frame A itself. Only the entity's own model has its
// animations: a model it wears or holds, which it lights, stands in its own pose.
const BonePose* ModelRendererPreviousFrame(const ModelMeshDraw& draw, int32_t boneCount, const BonePose* frameA)
{
    // Without an entity there is nothing to blend from, so frame A is returned as its own previous
    // frame.
    if (!draw.entity)
        return frameA;
    EntityBase& entity = draw.entity->GetEntityBase();
    if (entity.GetLoadedModel() != draw.model)
        return frameA;
    // The previous pose is read for boneCount bones, so an animation with another bone count would
    // be read out of step; it falls back to frame A instead.
    const AnimationResource* previous = ModelAnimationFile(*draw.model, entity.GetBlendAnimation());
    if (!previous || previous->GetBoneCount() != boneCount)
        return frameA;
    // The blend frame is clamped like any other time, so a stale blendFrame past the end gives the
    // last frame.
    return previous->GetFramePoses(ModelAnimationFrame(entity.blendFrame, *previous));
}

} // namespace

// Null when the model has no such entry, the entry has no file, or the file has no frames, so
// callers may take frame 0 and the last frame without checking the count.
const AnimationResource* ModelAnimationFile(const ModelResource& model, int32_t animation)
{
    const Animation* entry = model.GetAnimation(animation);
    const AnimationResource* file = entry ? entry->GetResource() : nullptr;
    return file && file->GetFrameCount() > 0 ? file : nullptr;
}

int32_t ModelAnimationFrame(float time, const AnimationResource& file)
{
    float shown = ModelRendererTime(time);
    int32_t last = file.GetFrameCount() - 1;
    return shown >= static_cast<float>(last) ? last : static_cast<int32_t>(shown);
}

void ModelRenderer::RegisterVars()
{
    drawModelVar = gUserVarSystem->RegisterVar("drawModel", "1");
    showSkelVar = gUserVarSystem->RegisterVar("showSkel", "0");
}

// Must run before the frame's AddInstance calls: the instance slots and the flat pose list are
// both per frame, and an index from an earlier frame is rejected or points at another instance.
void ModelRenderer::BeginFrame()
{
    instances.clear();
    poses.clear();
    posesComputed = 0;
}

// -1 marks an instance whose pose is not yet computed; its sub-meshes pass the returned index as
// draw.instance and share one pose.
int32_t ModelRenderer::AddInstance()
{
    instances.push_back(-1);
    return static_cast<int32_t>(instances.size()) - 1;
}

bool ModelRenderer::CheckBones(const ModelMeshDraw& draw, const SkeletonResource& bones,
                               const AnimationResource& file, int32_t meshBoneSpan)
{
    // The animation must pose exactly the skeleton's bones, and the mesh may weight only bones the
    // skeleton has.
    bool animationFits = bones.GetBoneCount() == file.GetBoneCount();
    bool meshFits = meshBoneSpan <= bones.GetBoneCount();
    if (animationFits && meshFits)
        return true;
    // Logged once per model and animation: the same surface is drawn every frame.
    if (reported.emplace(draw.model, draw.animation).second) {
        if (!animationFits)
            DebugSystem::Print(kPrintError, "Number of bones mismatch: model - %s, anim - %s\n",
                               draw.model->GetName().c_str(), file.GetName().c_str());
        else
            DebugSystem::Print(kPrintError, "Mesh of model %s weights bones past its skeleton of %d\n",
                               draw.model->GetName().c_str(), bones.GetBoneCount());
    }
    return false;
}

// Frames A = floor(t) and B, the one before (or the blend source); each bone lerped and
// slerped from B to A by the fraction, then composed onto its parent. Parents are composed
// first whatever order the skeleton lists them in.
bool ModelRenderer::ComputePose(const ModelMeshDraw& draw, const SkeletonResource& bones)
{
    const AnimationResource* file = ModelAnimationFile(*draw.model, draw.animation);
    int32_t count = bones.GetBoneCount();
    float time = ModelRendererTime(draw.time);
    // Frame choice, for example: time 4.25 gives A = frame 4, B = frame 3 and fraction 0.25; time
    // 0.6 gives A = frame 0 and B from the blend source.
    const BonePose* frameA = file->GetFramePoses(ModelAnimationFrame(time, *file));
    const BonePose* frameB = time >= 1.0f ? file->GetFramePoses(ModelAnimationFrame(time - 1.0f, *file))
                                          : ModelRendererPreviousFrame(draw, count, frameA);
    // The instance's slot is written only after this check, so a failed pose leaves -1 and a later
    // sub-mesh of the instance tries again.
    if (!frameA || !frameB)
        return false;
    float fraction = time - std::floor(time);
    // Each instance's bones are appended to one flat list, and its slot keeps the offset of its
    // first bone; the resize may move the list, so no pointer into it is held across this call.
    size_t first = poses.size();
    instances[draw.instance] = static_cast<int32_t>(first);
    poses.resize(first + static_cast<size_t>(count));
    ModelBonePose* pose = poses.data() + first;
    for (int32_t bone = 0; bone < count; ++bone) {
        pose[bone].position = Vector3Lerp(frameA[bone].position, frameB[bone].position, fraction);
        pose[bone].rotation = QuaternionSlerp(frameB[bone].rotation, frameA[bone].rotation, fraction);
    }
    // One flag per bone, reset on every call: a bone once composed is the point where later chains
    // stop.
    composed.assign(static_cast<size_t>(count), 0);
    int32_t chain[SkeletonResource::kMaxBones];
    for (int32_t bone = 0; bone < count; ++bone) {
        int32_t length = 0;
        // Up to the first composed ancestor; a loop in a broken skeleton ends at its length.
        for (int32_t at = bone; at >= 0 && at < count && !composed[at] && length < count; at = bones.GetParent(at))
            chain[length++] = at;
        for (int32_t i = length - 1; i >= 0; --i) {
            int32_t at = chain[i];
            int32_t parent = bones.GetParent(at);
            // A root, or a bone whose parent is out of range, keeps its own pose as its pose in
            // the model.
            if (parent >= 0 && parent < count && composed[parent]) {
                const ModelBonePose& above = pose[parent];
                // The child's offset turns with the parent's rotation and starts at the parent's
                // position; its rotation follows the parent's.
                pose[at].position = above.position + Vector3MultiplyMatrix3(pose[at].position, above.matrix);
                pose[at].rotation = QuaternionMultiply(above.rotation, pose[at].rotation);
            }
            // Kept for the bone's children and for skinning, so neither converts the quaternion
            // again.
            pose[at].matrix = QuaternionToMatrix3(pose[at].rotation);
            composed[at] = 1;
        }
    }
    ++posesComputed;
    return true;
}

void ModelRenderer::SkinSurface(ShaderBatch& batch, const ModelMeshDraw& draw, const ModelBonePose* pose,
                                int32_t boneCount)
{
    auto* mesh = dynamic_cast<const MeshResource*>(gResourceManager->Get(draw.model->mesh));
    const MeshSurface& surface = mesh->GetSurfaces()[static_cast<size_t>(draw.subMesh)];
    // An empty surface draws nothing, and one of more than 65535 vertices cannot be addressed with
    // 16-bit indexes.
    if (surface.vertexCount <= 0 || surface.vertexCount > kModelRendererMaxVertices)
        return;
    // The cache is keyed by model alone, so only entity-less draws at scale 1 of a single-surface
    // mesh are stored, where one entry can stand for the whole draw.
    bool caching = !draw.entity && draw.scale == 1.0f && mesh->GetSurfaceCount() <= 1;
    CachedMesh* cached = nullptr;
    if (caching) {
        // Creates the entry if needed and refills it with this draw's output, replacing whatever
        // pose it held.
        cached = &cache[draw.model];
        cached->mesh = mesh;
        cached->animation = draw.animation;
        cached->time = draw.time;
        cached->vertices.clear();
        cached->normals.clear();
        cached->indexes.clear();
    }
    batch.Reserve(static_cast<uint32_t>(surface.vertexCount));
    const MeshWeight* weights = mesh->GetWeights();
    uint16_t base = 0;
    for (int32_t v = 0; v < surface.vertexCount; ++v) {
        const MeshVertex& source = surface.vertices[v];
        DeviceVertex vertex;
        Vector3 position;
        for (int32_t w = 0; w < source.weightCount; ++w) {
            const MeshWeight& weight = weights[source.firstWeight + w];
            // A weight naming a bone out of range is clamped to the nearest valid bone.
            const ModelBonePose& bone = pose[std::clamp(weight.bone, 0, boneCount - 1)];
            // The vertex is the weighted sum, over its weights, of each weight's offset placed by
            // its bone's pose.
            position = position + (bone.position + Vector3MultiplyMatrix3(weight.position, bone.matrix)) * weight.weight;
        }
        position = position * draw.scale;
        vertex.position[0] = position.x;
        vertex.position[1] = position.y;
        vertex.position[2] = position.z;
        vertex.texCoord[0] = source.u;
        vertex.texCoord[1] = source.v;
        Vector3 normal = source.normal;
        // The normal turns with the first weight's bone only.
        if (draw.withNormals && source.weightCount > 0) {
            normal = Vector3MultiplyMatrix3(normal, pose[std::clamp(weights[source.firstWeight].bone, 0, boneCount - 1)].matrix);
            Vector3Normalize(normal);
        }
        const float n[3] = {normal.x, normal.y, normal.z};
        uint16_t index = batch.AddVertex(vertex, draw.withNormals ? n : nullptr, false);
        // Triangle corners are relative to the surface, so they are offset by the batch index of
        // its first vertex: base 120 and corner 3 give index 123.
        if (v == 0)
            base = index;
        if (cached) {
            cached->vertices.push_back(vertex);
            cached->normals.insert(cached->normals.end(), n, n + 3);
        }
    }
    for (int32_t t = 0; t < surface.triangleCount; ++t) {
        const int32_t* corner = surface.triangles[t].vertex;
        batch.AddTriangle(static_cast<uint16_t>(base + corner[0]), static_cast<uint16_t>(base + corner[1]),
                          static_cast<uint16_t>(base + corner[2]));
        // Indexes are stored relative to the surface so a replay can offset them by its own base.
        if (cached)
            for (int i = 0; i < 3; ++i)
                cached->indexes.push_back(static_cast<uint16_t>(corner[i]));
    }
}

bool ModelRenderer::DrawFromCache(ShaderBatch& batch, const ModelMeshDraw& draw, const void* mesh)
{
    auto found = cache.find(draw.model);
    if (found == cache.end())
        return false;
    const CachedMesh& cached = found->second;
    // A hit needs the same mesh, animation and exact time; any other pose is skinned again and
    // overwrites the entry.
    if (cached.mesh != mesh || cached.animation != draw.animation || cached.time != draw.time ||
        cached.vertices.empty())
        return false;
    batch.Reserve(static_cast<uint32_t>(cached.vertices.size()));
    uint16_t base = 0;
    for (size_t v = 0; v < cached.vertices.size(); ++v) {
        uint16_t index = batch.AddVertex(cached.vertices[v], draw.withNormals ? &cached.normals[v * 3] : nullptr, false);
        if (v == 0)
            base = index;
    }
    // Stops before an incomplete last triple.
    for (size_t i = 0; i + 2 < cached.indexes.size(); i += 3)
        batch.AddTriangle(static_cast<uint16_t>(base + cached.indexes[i]), static_cast<uint16_t>(base + cached.indexes[i + 1]),
                          static_cast<uint16_t>(base + cached.indexes[i + 2]));
    return true;
}

void ModelRenderer::DrawSkeleton(const ModelBonePose* pose, const SkeletonResource& bones, float scale) const
{
    if (!lineDrawer)
        return;
    Color color;
    ColorSystem::GetColorByIndex(color.r, color.g, color.b, 0);
    // One line from each bone to its parent, scaled like the mesh; roots draw no line.
    for (int32_t bone = 0; bone < bones.GetBoneCount(); ++bone) {
        int32_t parent = bones.GetParent(bone);
        if (parent >= 0 && parent < bones.GetBoneCount())
            lineDrawer->DrawLine3D(pose[bone].position * scale, pose[parent].position * scale, color, 1.0f);
    }
}

void ModelRenderer::DrawModelMesh(ShaderBatch& batch, const ModelMeshDraw& draw)
{
    // The instance must have come from AddInstance in this frame.
    if (!draw.model || draw.instance < 0 || static_cast<size_t>(draw.instance) >= instances.size())
        return;
    bool drawModel = !drawModelVar.IsValid() || drawModelVar.GetBool();
    auto* mesh = dynamic_cast<const MeshResource*>(gResourceManager->Get(draw.model->mesh));
    const SkeletonResource* bones = draw.model->GetSkeleton();
    if (!mesh || draw.subMesh < 0 || draw.subMesh >= mesh->GetSurfaceCount())
        return;
    // The cache is tried before the bone checks, so a hit for an unchanged pose skips them and the
    // posing too.
    if (!draw.entity && draw.scale == 1.0f && drawModel && DrawFromCache(batch, draw, mesh))
        return;
    const AnimationResource* file = ModelAnimationFile(*draw.model, draw.animation);
    if (!bones || !file || bones->GetBoneCount() <= 0 || !CheckBones(draw, *bones, *file, mesh->GetBoneSpan()))
        return;
    // The pose is computed once per instance and frame; the instance's other sub-meshes reuse it.
    if (instances[draw.instance] < 0 && !ComputePose(draw, *bones))
        return;
    // Taken after ComputePose, since its resize may move the pose list.
    const ModelBonePose* pose = poses.data() + instances[draw.instance];
    if (drawModel)
        SkinSurface(batch, draw, pose, bones->GetBoneCount());
    // The skeleton is drawn even when drawModel is off, so it can be seen alone.
    if (showSkelVar.IsValid() && showSkelVar.GetInt() != 0)
        DrawSkeleton(pose, *bones, draw.scale);
}
