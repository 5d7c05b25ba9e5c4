// ModelEditor -- the model viewer's registration, commands and user vars, the two client entities that show the model and its attachment, and the tags moved, turned, added, deleted and saved.
#include "tools/ModelEditor.h"

#include "client/EntityClient.h"
#include "core/CommandSystem.h"
#include "core/Quaternion.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "render/Renderer.h"
#include "render/WorldView.h"
#include "resources/ResourceManager.h"
#include "resources/models/ModelResource.h"
#include "resources/models/SkeletonResource.h"
#include "ui/UISystem.h"
#include "ui/UIWidget.h"
#include "ui/widgets/UIDropDownBox.h"
#include "ui/widgets/UITextureList.h"

#include <algorithm>
#include <cmath>

// Null until assigned; other systems reach the editor through the header's extern declaration of
// this pointer.
ModelEditor* gModelEditor = nullptr;

namespace {

// The model first faces direction 6, along -x.
constexpr int32_t kModelEditorStartFacing = 6;

// Commands with no arguments take the empty defaults for argument names and types. The handler is
// handed over by move, and the handlers made in this file capture this, so they call into the
// editor that registered them.
void ModelEditorRegister(const char* name, CommandSystem::Handler handler, const char* help,
                         const char* argNames = "", const char* argTypes = "")
{
    gCommandSystem->RegisterCommand(name, std::move(handler), help, argNames, argTypes);
}

// The rotation of the three angles in degrees, as a quaternion for the tags file.
Quaternion ModelEditorAxisTurn(float degrees, const Vector3& axis)
{
    // The angle is halved and turned from degrees to radians (0.017453293 is pi/180). A unit
    // quaternion for a turn of t about a unit axis is (axis * sin(t/2), cos(t/2)), so the axis
    // must have length 1. For 90 degrees, half is about 0.785 rad, and s and w both come out near
    // 0.707.
    float half = degrees * 0.5f * 0.017453293f;
    float s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

} // namespace

// The model starts turned to direction index kModelEditorStartFacing. Turn later reads the heading
// back from this matrix's first row.
ModelEditor::ModelEditor() : orientation(MatrixFromAxisIndex(kModelEditorStartFacing))
{
    // The view point sits on level -1 at (kViewX, kViewY), apart from any level. Register copies
    // this point into both entities' positions.
    viewPoint.Set(-1, Vector2{kViewX, kViewY});
}

ModelEditor::~ModelEditor()
{
    ShutDown();
}

// ---- Registration ------------------------------------------------------------------------------

void ModelEditor::Register()
{
    // The vars are registered before the commands and before any Update reads them.
    RegisterVars();
    RegisterCommands();
    RegisterTagCommands();
    gCommandSystem->RegisterInfoProc("ModelEditorGetBoneNames",
                                     [this](std::vector<ListEntry>& rows) { GetBoneNames(rows); });
    // The entities are made here, not in the constructor. The methods that touch them either check
    // for null first or run only from Update, which checks shownEntity.
    shownEntity = std::make_unique<EntityClient>();
    attachedEntity = std::make_unique<EntityClient>();
    // Both entities get the same point and the same rotation, so the attachment stands on the
    // model. Later, Turn changes only the shown entity's rotation.
    for (EntityClient* entity : {shownEntity.get(), attachedEntity.get()}) {
        entity->position = WorldPos{viewPoint.level, viewPoint.x, viewPoint.y, false};
        entity->SetModelRotation(orientation);
        // Stopped until "ModelEditorPlay": the frame stays where the commands step it.
        entity->frozen = entity == shownEntity.get();
    }
}

void ModelEditor::RegisterVars()
{
    UserVarSystem& vars = *gUserVarSystem;
    // Update compares this var and attachmentVar against the names it last loaded. The empty
    // defaults therefore load nothing until something writes a name into them.
    modelVar = vars.RegisterVar("ModelEditorModel", "");
    attachmentVar = vars.RegisterVar("ModelEditorAttachmentModel", "");
    // ScaleAttachment writes this var; attachmentScale starts at 1.0 to match its default.
    attachmentScaleVar = vars.RegisterVar("ModelEditorAttachmentScale", "1.0");
    animationVar = vars.RegisterVar("modelEditorAnim", "");
    frameVar = vars.RegisterVar("modelEditorFrame", "");
    tagNameVar = vars.RegisterVar("ModelEditorTagName", "");
    boneNameVar = vars.RegisterVar("ModelEditorBoneName", "");
    showAttachmentVar = vars.RegisterVar("ModelEditorShowAttachment", "");
    showTagsVar = vars.RegisterVar("showTags", "0");
}

// The help texts as the menus' tooltips have always shown them, the slip in "Scaless" included.
void ModelEditor::RegisterCommands()
{
    // The single "d" argument is read as an integer: any nonzero value opens the editor, and zero
    // closes it.
    ModelEditorRegister("modelEditor", [this](const auto& a) { Open(std::atoi(a[0].c_str()) != 0); },
                        "Go into editor mode", "run", "d");
    // The directory is picked in the menu that opens; the command itself only shows that menu.
    ModelEditorRegister("ModelEditorChangeDir", [](const auto&) { gUISystem->ShowMenu("ModelEditorPickDir"); },
                        "Change to a different model directory");
    ModelEditorRegister("ModelEditorChangeAttachmentDir",
                        [](const auto&) { gUISystem->ShowMenu("ModelEditorPickAttachmentDir"); },
                        "Change to a different attachment model directory");
    // Zooming in lowers the zoom value and zooming out raises it, each by kZoomStep. Zoom clamps
    // the result to [kMinZoom, kMaxZoom].
    ModelEditorRegister("ModelEditorZoomIn", [this](const auto&) { Zoom(-kZoomStep); }, "Zooms in on the model");
    ModelEditorRegister("ModelEditorZoomOut", [this](const auto&) { Zoom(kZoomStep); }, "Zooms out away from the model");
    // Up is a negative step to the view point's z, and down a positive one.
    ModelEditorRegister("ModelEditorShiftUp", [this](const auto&) { Shift(-kShiftStep); }, "Shifts the model up");
    ModelEditorRegister("ModelEditorShiftDown", [this](const auto&) { Shift(kShiftStep); }, "Shifts the model down");
    // Left turns the heading by -kTurnStep degrees, and right by +kTurnStep.
    ModelEditorRegister("ModelEditorRotateLeft", [this](const auto&) { Turn(-kTurnStep); }, "Rotates the model left");
    ModelEditorRegister("ModelEditorRotateRight", [this](const auto&) { Turn(kTurnStep); }, "Rotates the model right");
    ModelEditorRegister("ModelEditorScaleUp", [this](const auto&) { ScaleAttachment(kScaleStep); },
                        "Scales the attachment model up");
    ModelEditorRegister("ModelEditorScaleDown", [this](const auto&) { ScaleAttachment(-kScaleStep); },
                        "Scaless the attachment model down");
    // StepAnimation wraps past either end of the model's animation list.
    ModelEditorRegister("ModelEditorPrevAnim", [this](const auto&) { StepAnimation(-1); }, "Goes to the previous anim");
    ModelEditorRegister("ModelEditorNextAnim", [this](const auto&) { StepAnimation(1); }, "Goes to the next anim");
    ModelEditorRegister("ModelEditorPlay", [this](const auto&) { Play(); }, "Starts the animation");
    ModelEditorRegister("ModelEditorPlayOnce", [this](const auto&) { PlayOnce(); },
                        "Starts the animation and plays it once");
    ModelEditorRegister("ModelEditorStop", [this](const auto&) { Stop(); }, "Stops the animation");
    ModelEditorRegister("ModelEditorPrevFrame", [this](const auto&) { StepFrame(-1); }, "Goes to the previous frame");
    ModelEditorRegister("ModelEditorNextFrame", [this](const auto&) { StepFrame(1); }, "Goes to the next frame");
    // Mode 0 shows the attachment list. Any other value shows the model list instead.
    ModelEditorRegister("ModelEditorModelMode", [this](const auto& a) { SetModelMode(std::atoi(a[0].c_str())); },
                        "Goes into specified model mode", "mode", "i");
}

void ModelEditor::RegisterTagCommands()
{
    // Up and down move the tag along world z directly. The side and depth moves go through the
    // camera's axes.
    ModelEditorRegister("ModelEditorTagUp", [this](const auto&) { MoveTag({0.0f, 0.0f, kTagStep}); },
                        "Moves the current tag up");
    ModelEditorRegister("ModelEditorTagDown", [this](const auto&) { MoveTag({0.0f, 0.0f, -kTagStep}); },
                        "Moves the current tag down");
    ModelEditorRegister("ModelEditorTagLeft", [this](const auto&) { MoveTagAlongCamera(-kTagStep, 0.0f); },
                        "Moves the current tag left");
    ModelEditorRegister("ModelEditorTagRight", [this](const auto&) { MoveTagAlongCamera(kTagStep, 0.0f); },
                        "Moves the current tag right");
    ModelEditorRegister("ModelEditorTagForward", [this](const auto&) { MoveTagAlongCamera(0.0f, kTagStep); },
                        "Moves the current tag forward");
    ModelEditorRegister("ModelEditorTagBackwards", [this](const auto&) { MoveTagAlongCamera(0.0f, -kTagStep); },
                        "Moves the current tag backwards");
    // In TurnTag, pitch turns about y, yaw about z and roll about x. Each press turns kTagTurnStep
    // degrees.
    ModelEditorRegister("ModelEditorPitchUp", [this](const auto&) { TurnTag(0.0f, -kTagTurnStep, 0.0f); },
                        "Rotates the current tag");
    ModelEditorRegister("ModelEditorPitchDown", [this](const auto&) { TurnTag(0.0f, kTagTurnStep, 0.0f); },
                        "Rotates the current tag");
    ModelEditorRegister("ModelEditorYawLeft", [this](const auto&) { TurnTag(kTagTurnStep, 0.0f, 0.0f); },
                        "Rotates the current tag");
    ModelEditorRegister("ModelEditorYawRight", [this](const auto&) { TurnTag(-kTagTurnStep, 0.0f, 0.0f); },
                        "Rotates the current tag");
    ModelEditorRegister("ModelEditorRollUp", [this](const auto&) { TurnTag(0.0f, 0.0f, kTagTurnStep); },
                        "Rotates the current tag");
    ModelEditorRegister("ModelEditorRollDown", [this](const auto&) { TurnTag(0.0f, 0.0f, -kTagTurnStep); },
                        "Rotates the current tag");
    ModelEditorRegister("ModelEditorSaveTags", [this](const auto&) { SaveTags(); }, "Saves out all of the tags");
    // Previous and next wrap within the range from firstTag to lastTag.
    ModelEditorRegister("ModelEditorPrevTag", [this](const auto&) { StepTag(-1); }, "Go to the previous tag");
    ModelEditorRegister("ModelEditorNextTag", [this](const auto&) { StepTag(1); }, "Go to the next tag");
    ModelEditorRegister("ModelEditorAddTag", [this](const auto&) { AddTag(); }, "Adds a new tag");
    ModelEditorRegister("ModelEditorDeleteTag", [this](const auto&) { DeleteTag(); }, "Deletes the current tag");
}

void ModelEditor::GetBoneNames(std::vector<ListEntry>& rows) const
{
    // Without a model, or with a model that has no skeleton, rows is left as it was. Otherwise
    // rows is appended to, not cleared.
    const ModelResource* shown = GetModel();
    const SkeletonResource* bones = shown ? shown->GetSkeleton() : nullptr;
    if (!bones)
        return;
    for (int32_t bone = 0; bone < bones->GetBoneCount(); ++bone)
        rows.push_back({shown->GetBoneName(bone), "", "", shown->GetBoneName(bone)});
}

// ---- Opening and the frame ---------------------------------------------------------------------

void ModelEditor::Open(bool run)
{
    // Nothing happens when opening an open editor, closing a closed one, or calling before the UI
    // system exists. The menu is toggled before active changes.
    if (run == active || !gUISystem)
        return;
    gUISystem->SetMenuVisible("ModelEditor", run);
    active = run;
    // A thing carried on the cursor goes back: the viewer's clicks are no drops.
    if (run)
        gUISystem->CancelDrag();
    // Opened with nothing chosen, the viewer shows the first model of its list rather than an empty stage.
    auto* list = dynamic_cast<UITextureList*>(gUISystem->FindWidgetByPath("ModelEditor::ModelList"));
    // This runs only on opening and only when no model is chosen. On the next Update, the var then
    // differs from modelName and the first listed model loads.
    if (run && modelVar.GetString().empty() && list && !list->GetNames().empty())
        modelVar.SetString(list->GetNames().front());
}

bool ModelEditor::OnButton(int32_t button, bool /*down*/, int32_t /*x*/, int32_t /*y*/) const
{
    // While open, the editor claims both presses and releases of buttons 0 and 1, at any position.
    // Other buttons, and every button while closed, give false.
    return active && (button == 0 || button == 1);
}

void ModelEditor::Update(float seconds)
{
    // Nothing runs while the editor is closed, or before Register has made the entities.
    if (!active || !shownEntity)
        return;
    // The model vars are taken before the entities update, so a newly chosen model animates this
    // same frame.
    TakeModelVars();
    TakeAttachmentVar();
    shownEntity->Update(seconds);
    attachedEntity->Update(seconds);
    PublishFrame();
    // Tag vars are taken last. A model change has just published its own tag's name and bone into
    // them, so the compare finds no change, and the old tag's name is never written onto the new
    // model.
    TakeTagVars();
}

void ModelEditor::ShowModel(EntityClient& entity, const std::string& name, ResourceHandle& handle)
{
    // The old handle is released first. An empty name or a missing resource manager therefore
    // leaves the handle invalid, and GetModel then returns null.
    handle.Reset();
    // An empty name takes the model away: loading no name would leave the old one standing.
    if (name.empty() || !gResourceManager) {
        entity.FreeModel();
        return;
    }
    gResourceManager->Load(name, handle);
    // Waited for here, so that the entity finds the model loaded when its animation is chosen.
    gResourceManager->Get(handle);
    entity.LoadModels(name);
}

void ModelEditor::TakeModelVars()
{
    // The names are compared by value on each update. Only a changed name reloads, and a reload
    // resets the animation, frame count, bone list, tag range and tag vars.
    if (modelVar.GetString() == modelName)
        return;
    modelName = modelVar.GetString();
    ShowModel(*shownEntity, modelName, model);
    // The new model's first animation is chosen; SelectAnimation also starts it looping.
    animation = 0;
    SelectAnimation();
    PublishFrame();
    RefreshBoneNames();
    ComputeTagRange();
    PublishTag();
}

// The attached model stands as it would in the game: playing its idle animation, looped.
void ModelEditor::TakeAttachmentVar()
{
    // As with the model, only a changed name reloads the attachment.
    if (attachmentVar.GetString() == attachmentName)
        return;
    attachmentName = attachmentVar.GetString();
    ShowModel(*attachedEntity, attachmentName, attachment);
    // The idle animation is asked for by name each time the attachment changes. The attached
    // entity was never frozen, so its update runs it.
    attachedEntity->PlayAnimation("idle", AnimationPriority::kIdle, AnimationMode::Loop, false);
}

// Found by name each time: "reloadMenus" makes the box anew.
void ModelEditor::RefreshBoneNames() const
{
    // Without a UI system, or without a box of that type at the path, nothing is refreshed.
    UIWidget* widget = gUISystem ? gUISystem->FindWidgetByPath("ModelEditor::BoneNameDropDownBox") : nullptr;
    if (auto* box = dynamic_cast<UIDropDownBox*>(widget))
        box->RefreshContents();
}

void ModelEditor::PublishFrame()
{
    // The frame is truncated to an integer for display: a frame of 12.7 shows as "12".
    frameVar.SetString(StringFormat("%d", static_cast<int32_t>(GetTime())));
}

// ---- The view ----------------------------------------------------------------------------------

void ModelEditor::Zoom(float step)
{
    // Example: at 0.1, a zoom-in step of -0.05 gives 0.05, which is clamped back to 0.1.
    zoom = std::clamp(zoom + step, kMinZoom, kMaxZoom);
}

void ModelEditor::Shift(float step)
{
    // The shift is unbounded, and it moves only the view point's height; the entities keep the
    // positions Register gave them.
    viewPoint.z += step;
}

void ModelEditor::Turn(float degrees)
{
    // The heading is read from the first row of the orientation matrix and the step is added. The
    // matrix is then rebuilt with the old pitch and a roll of 0, so ten presses of RotateRight add
    // 100 degrees.
    HeadingPitch angles = DirectionToAngles({orientation.m[0][0], orientation.m[0][1], orientation.m[0][2]});
    orientation = MatrixFromEulerDegrees(angles.heading + degrees, angles.pitch, 0.0f);
    if (shownEntity)
        shownEntity->SetModelRotation(orientation);
}

// A negative scale is kept: it mirrors the attachment, which a modder may want to see.
void ModelEditor::ScaleAttachment(float step)
{
    // Example: from 1.0, two ScaleDown steps give about 0.9, which is written to the var as
    // "0.90".
    attachmentScale += step;
    if (attachedEntity)
        attachedEntity->scale = attachmentScale;
    attachmentScaleVar.SetString(StringFormat("%.2f", static_cast<double>(attachmentScale)));
}

void ModelEditor::SetModelMode(int32_t mode)
{
    // The two lists are shown one at a time, never both together.
    ShowWidget("ModelEditor::ModelList", mode != 0);
    ShowWidget("ModelEditor::AttachmentModelList", mode == 0);
}

void ModelEditor::ShowWidget(const char* path, bool on) const
{
    // A widget that cannot be found is left alone.
    if (UIWidget* widget = gUISystem ? gUISystem->FindWidgetByPath(path) : nullptr)
        widget->SetVisible(on);
}

// ---- Animations --------------------------------------------------------------------------------

void ModelEditor::StepAnimation(int32_t step)
{
    const ModelResource* shown = GetModel();
    if (!shown)
        return;
    // The index wraps both ways: with 5 animations, stepping back from 0 gives 4, and stepping on
    // from 4 gives 0.
    int32_t count = shown->GetAnimationCount();
    animation += step;
    if (animation < 0)
        animation = count - 1;
    else if (animation >= count)
        animation = 0;
    SelectAnimation();
}

void ModelEditor::StartAnimation(bool once)
{
    // kAlwaysWins makes the editor's choice replace whatever else the entity plays. With once, the
    // animation holds its last frame; otherwise it loops.
    if (shownEntity)
        shownEntity->SetAnimationIndex(animation, AnimationPriority::kAlwaysWins,
                                 once ? AnimationMode::Hold : AnimationMode::Loop, true, false);
}

void ModelEditor::SelectAnimation()
{
    // frameCount and the anim var are reset first. A missing model or animation then leaves
    // frameCount at 0 and the anim var empty, so StepFrame does nothing.
    frameCount = 0;
    const ModelResource* loaded = GetModel();
    const Animation* entry = loaded ? loaded->GetAnimation(animation) : nullptr;
    animationVar.SetString(entry ? entry->name : "");
    if (!entry)
        return;
    // The count and rate come from the chosen animation, which is then started looping.
    frameCount = entry->GetFrameCount();
    frameRate = entry->frameRate;
    StartAnimation(false);
}

void ModelEditor::Play()
{
    // Unfreezing lets the shown entity's update advance the frame again.
    playing = true;
    if (shownEntity)
        shownEntity->frozen = false;
    // A play-once animation holds its last frame: looping starts it over.
    if (playOnce) {
        playOnce = false;
        StartAnimation(false);
    }
}

void ModelEditor::PlayOnce()
{
    playing = true;
    // The flag lets a later Play restart the animation as a loop.
    playOnce = true;
    if (shownEntity)
        shownEntity->frozen = false;
    StartAnimation(true);
}

void ModelEditor::Stop()
{
    // Freezing keeps the current frame in place, so StepFrame can move it by hand.
    playing = false;
    if (shownEntity)
        shownEntity->frozen = true;
}

// An animation without frames has no frame to step to.
void ModelEditor::StepFrame(int32_t step)
{
    if (frameCount <= 0 || !shownEntity)
        return;
    // The frame is floored before the step: at 3.6, a step of 1 gives 4. Past either end it wraps,
    // so with 10 frames, stepping back from 0 gives 9.
    int32_t frame = static_cast<int32_t>(std::floor(shownEntity->frame)) + step;
    if (frame < 0)
        frame = frameCount - 1;
    else if (frame >= frameCount)
        frame = 0;
    shownEntity->frame = static_cast<float>(frame);
    // The frame is published at once, so the var shows the stepped frame before the next Update.
    PublishFrame();
}

// ---- Tags --------------------------------------------------------------------------------------

void ModelEditor::ComputeTagRange()
{
    const ModelResource* shown = GetModel();
    // Tags are indexed from the model's first tag index to its tag count minus one. Example: a
    // first index of 2 and a count of 5 give tags 2 to 4.
    firstTag = shown ? shown->GetFirstTagIndex() : -1;
    lastTag = shown ? shown->GetTagCount() - 1 : -1;
    // An empty or negative range becomes -1..-1. The tag commands that need a current tag read
    // that as having none.
    if (lastTag < firstTag || firstTag < 0) {
        firstTag = -1;
        lastTag = -1;
    }
    // The first tag becomes current. This also happens after a delete, because DeleteTag
    // recomputes the range.
    currentTag = firstTag;
}

void ModelEditor::PublishTag()
{
    const ModelResource* shown = GetModel();
    // With no tag, both vars are emptied so the menu shows no name left over from before.
    if (!shown || currentTag < 0) {
        tagNameVar.SetString("");
        boneNameVar.SetString("");
        return;
    }
    tagNameVar.SetString(shown->GetTagName(currentTag));
    // The bone var shows the name of the tag's parent bone.
    boneNameVar.SetString(shown->GetBoneName(shown->GetTag(currentTag).parent));
}

void ModelEditor::TakeTagVars()
{
    ModelResource* shown = GetModel();
    if (!shown || currentTag < 0)
        return;
    // Names typed into the vars are written into the model only when they differ, so a plain
    // update changes nothing. The parent bone is set by its name.
    if (tagNameVar.GetString() != shown->GetTagName(currentTag))
        shown->SetTagName(currentTag, tagNameVar.GetString());
    if (boneNameVar.GetString() != shown->GetBoneName(shown->GetTag(currentTag).parent))
        shown->SetTagParent(currentTag, boneNameVar.GetString());
}

void ModelEditor::StepTag(int32_t step)
{
    // With no tags there is nothing to step; AddTag makes the first one.
    if (currentTag < 0)
        return;
    currentTag += step;
    // Example: with tags 2 to 4, next from 4 gives 2, and previous from 2 gives 4.
    if (currentTag < firstTag)
        currentTag = lastTag;
    else if (currentTag > lastTag)
        currentTag = firstTag;
    PublishTag();
}

void ModelEditor::AddTag()
{
    ModelResource* shown = GetModel();
    if (!shown)
        return;
    shown->AddTag();
    // On a model with no tags, the range starts at the model's first tag index. Otherwise lastTag
    // grows by one, so the new tag is taken to be the last index.
    if (lastTag < 0) {
        firstTag = shown->GetFirstTagIndex();
        lastTag = firstTag;
    } else {
        ++lastTag;
    }
    // The new tag becomes current, and its name and bone are published.
    currentTag = lastTag;
    PublishTag();
}

void ModelEditor::DeleteTag()
{
    ModelResource* shown = GetModel();
    if (!shown || currentTag < 0)
        return;
    shown->RemoveTag(currentTag);
    // After the removal the range is computed anew, so the first tag becomes current rather than a
    // neighbour of the deleted one.
    ComputeTagRange();
    PublishTag();
}

bool ModelEditor::SaveTags()
{
    const ModelResource* shown = GetModel();
    // The result is false without a model, and otherwise whatever the model's own save returns.
    return shown && shown->SaveTags();
}

// The bone's place and turn in the shown entity's pose, relative to its feet.
bool ModelEditor::GetBonePlace(int32_t bone, Vector3& offset, Matrix3& matrix) const
{
    if (!GetModel() || !shownEntity)
        return false;
    WorldPos3 where;
    // This call fills where and matrix with the bone's point and rotation in the entity's current
    // pose.
    shownEntity->SetModelTransform(bone, where, matrix);
    // Level -1 lies outside every level: plain differences, nothing carried across an edge.
    offset = {where.x - shownEntity->position.x, where.y - shownEntity->position.y, where.z};
    return true;
}

// The tag's place in the world gets the step; the new offset is that place brought back into
// the bone's frame (its matrix is a rotation, so its transpose undoes it).
void ModelEditor::MoveTag(const Vector3& step)
{
    ModelResource* shown = GetModel();
    if (!shown || currentTag < 0)
        return;
    // The tag is copied here, changed, and written back with SetTag.
    AttachPoint tag = shown->GetTag(currentTag);
    Vector3 boneOffset;
    Matrix3 boneMatrix;
    // Without a model or an entity, the tag stays where it is.
    if (!GetBonePlace(tag.parent, boneOffset, boneMatrix))
        return;
    // The tag's point is found in the entity's frame: the bone's offset plus the tag offset turned
    // by the bone's matrix. The step is added there.
    Vector3 place = boneOffset + Vector3MultiplyMatrix3(tag.offset, boneMatrix) + step;
    Matrix3 inverse = boneMatrix;
    Matrix3Transpose(inverse);
    // Example: a bone with no turn at offset (0,0,10), a tag offset of (1,0,0) and a step of
    // (0,0,1) give a place of (1,0,11) and a new offset of (1,0,1).
    tag.offset = Vector3MultiplyMatrix3(place - boneOffset, inverse);
    shown->SetTag(currentTag, tag);
}

// Left and right run along the camera's screen-right axis, forward and back along its view
// direction flattened onto the ground, so "left" moves the tag left on the screen.
void ModelEditor::MoveTagAlongCamera(float side, float depth)
{
    if (!gRenderer)
        return;
    // The camera rotation is read as nine floats, row by row.
    float camera[9];
    gRenderer->GetWorldView().GetCameraRotation(camera);
    // Row 0 is taken as the view direction with its z dropped, and then normalized. Row 1 is taken
    // as left and used as it is.
    Vector3 forward{camera[0], camera[1], 0.0f};
    Vector3 left{camera[3], camera[4], camera[5]};
    Vector3Normalize(forward);
    // A positive side means right, so left is negated. Example: with left (0,1,0) and side
    // kTagStep, the step is (0,-1,0).
    MoveTag(left * -side + forward * depth);
}

void ModelEditor::TurnTag(float heading, float pitch, float roll)
{
    ModelResource* shown = GetModel();
    if (!shown || currentTag < 0)
        return;
    AttachPoint tag = shown->GetTag(currentTag);
    // The turns are heading about z, pitch about y and roll about x, combined as heading * (pitch
    // * roll). An angle of 0 gives the identity (0,0,0,1), so YawLeft alone yields just a 5-degree
    // heading turn.
    Quaternion turn = QuaternionMultiply(ModelEditorAxisTurn(heading, {0.0f, 0.0f, 1.0f}),
                                         QuaternionMultiply(ModelEditorAxisTurn(pitch, {0.0f, 1.0f, 0.0f}),
                                                            ModelEditorAxisTurn(roll, {1.0f, 0.0f, 0.0f})));
    // The turn is multiplied onto the right of the tag's current rotation, so each press builds on
    // what the tag already has.
    tag.rotation = QuaternionMultiply(tag.rotation, turn);
    shown->SetTag(currentTag, tag);
}

// ---- Questions and shut-down -------------------------------------------------------------------

ModelResource* ModelEditor::GetModel() const
{
    // The model is looked up through the handle on each call, never cached. An invalid handle
    // gives null, and so does a resource that is not a ModelResource.
    if (!model.IsValid() || !gResourceManager)
        return nullptr;
    return dynamic_cast<ModelResource*>(gResourceManager->Get(model));
}

float ModelEditor::GetTime() const
{
    // The time is 0 before Register and after ShutDown.
    return shownEntity ? shownEntity->frame : 0.0f;
}

void ModelEditor::ShutDown()
{
    // The entities are freed before the handles. The names are cleared so that, after a new
    // Register, Update compares the vars against empty names and loads their models again.
    active = false;
    shownEntity.reset();
    attachedEntity.reset();
    model.Reset();
    attachment.Reset();
    modelName.clear();
    attachmentName.clear();
}
