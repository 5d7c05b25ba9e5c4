// Renderer -- the renderer's share of the graphics system: its settings and commands, the display start-up, the standard textures and fonts, the frame's clear and swap, statistics and stock lookups.
#include "render/Renderer.h"

#include "core/ColorSystem.h"
#include "core/CommandSystem.h"
#include "core/DebugSystem.h"
#include "core/FileSystem.h"
#include "core/Profiler.h"
#include "core/UserVarSystem.h"
#include "core/VirtualKeys.h"
#include "core/system/GraphicsSystem.h"
#include "core/system/InputSystem.h"
#include "core/system/SystemInfo.h"
#include "core/system/TimerSystem.h"
#include "render/Camera.h"
#include "render/FrameScene.h"
#include "render/FrameTools.h"
#include "render/GeneratedTextures.h"
#include "render/LightingSystem.h"
#include "render/MiniMap.h"
#include "render/OpenGLDevice.h"
#include "resources/shaders/ScreenPrimitives.h"
#include "render/Screenshot.h"
#include "render/TextEvents.h"
#include "resources/ResourceManager.h"
#include "resources/shaders/ShaderLookup.h"
#include "resources/shaders/ShaderTextures.h"
#include "resources/fonts/ScreenText.h"
#include "resources/models/Animation.h"
#include "resources/models/ModelResource.h"
#include "resources/textures/TargaImage.h"
#include "resources/textures/TextureResource.h"
#include "resources/textures/TextureTools.h"
#include "rules/GameData.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// Starts null; nothing in this file assigns it.
Renderer* gRenderer = nullptr;

namespace {

// One render setting's name and default text, registered by RegisterCommands.
struct RendererVar {
    const char* name;
    const char* defaultText;
};

// Every render setting with its default; the display's own are registered by the display.
constexpr RendererVar kRendererVars[] = {
    {"fps", "0"},
    {"smoothFps", "0.0"},
    {"showCollisionGrid", "0"},
    {"showSightCollisionGrid", "0"},
    {"showSightGrid", "0"},
    {"r_shadows", "1"},
    {"showSkel", "0"},
    {"showTags", "0"},
    {"showNormals", "0"},
    {"showTris", "0"},
    {"drawModel", "1"},
    {"zoom", "1.0"},
    {"zoomMin", "0.6"},
    {"zoomMax", "1.4"},
    {"blendedTiles", "1"},
    {"autoBuildTextures", "1"},
    {"compressedTextures", "1"},
    {"filteringQuality", "1"},
    {"r_maxLights", "16"},
    {"r_textureUsage", "0"},
    {"r_trisRendered", "0"},
    {"r_CullModels", "1"},
    {"r_CullTiles", "1"},
    {"r_anisotropic", "0"},
    {"r_anisotropicValue", "0"},
    {"r_groundDetail", "2"},
    {"r_screenshotType", "0"},
    {"fullUseSlots", "0"},
    {"r_betterLighting", "0"},
    {"r_overheadView", "0"},
    {"r_bloom", "0"},
    {"r_bloomDarkenPasses", "1"},
    {"r_bloomBlur", "2"},
    {"r_bloomBlurDistance", "1.0"},
    {"r_bloomIntensity", "1.4"},
    {"r_bloomTextureSize", "256"},
    {"r_detailModels", "1"},
    {"r_higherResFonts", "1"},
    {"ui_maxTextEventsSaved", "100"},
    {"ui_textEventsTime", "30.0"},
};

// Each name is looked up in the game data, and position i fills standardTextures[i], so the order
// must stay in step with the enum below.
constexpr const char* kRendererStandardTextureKeys[Renderer::kStandardTextureCount] = {
    "TextureNameUIBlack",       "TextureNameWhite",          "TextureNameCircle",
    "TextureNameX",             "TextureNamePlus",           "TextureNameMinus",
    "TextureNameMissingTile",   "TextureNameEmptyTile",      "TextureNameGradiantWhite",
    "TextureNameShadow",        "TextureNameProjectedShadow", "TextureNameOutlineCyan",
    "TextureNameOutlineGreen",  "TextureNameOutlineWhite",   "TextureNameOutlineOrange",
    "TextureNameOutlineBlue",   "TextureNameOutlineRed",     "TextureNameEffectGlowSet",
    "TextureNameEffectGlowUnique", "TextureNameEffectGlowArtifact",
};

// Positions in kRendererStandardTextureKeys.
enum RendererStandardTexture : int32_t {
    // Each value is a position in the key table and in standardTextures. kStandardShadow (9) also
    // splits the two texture usages in LoadFontsAndTextures.
    kStandardUiBlack = 0, kStandardWhite, kStandardCircle, kStandardCross, kStandardPlus, kStandardMinus, kStandardMissingTile, kStandardEmptyTile, kStandardGradientWhite, kStandardShadow,
    kStandardProjectedShadow, kStandardOutlineCyan, kStandardOutlineGreen, kStandardOutlineWhite, kStandardOutlineOrange, kStandardOutlineBlue, kStandardOutlineRed,
    kStandardGlowSet, kStandardGlowUnique, kStandardGlowArtifact,
};

// Standard handle index -> texture position; the font at index 2 is marked -1.
constexpr int32_t kRendererStandardHandles[Renderer::kStandardHandleCount] = {
    kStandardWhite, kStandardUiBlack, -1, kStandardCircle, kStandardShadow, kStandardCross, kStandardPlus, kStandardMinus, kStandardMissingTile, kStandardEmptyTile, kStandardGradientWhite,
};

// A cursor file and the hot spot handed with it to the display.
struct RendererCursor {
    const char* path;
    int32_t hotX;
    int32_t hotY;
};

// Entries 1 to 7 of the cursor table.
constexpr RendererCursor kRendererCursors[] = {
    {"Textures/cursors/normalCursor.tga", 0, 0}, {"Textures/cursors/attackCursor.tga", 0, 0},
    {"Textures/cursors/lootCursor.tga", 0, 0},   {"Textures/cursors/useCursor.tga", 0, 0},
    {"Textures/cursors/grabbedCursor.tga", 0, 0}, {"Textures/cursors/talkCursor.tga", 16, 16},
    {"Textures/cursors/busyCursor.tga", 16, 16},
};

} // namespace

// Every part is built on the same device, api and state cache. The renderer keeps references to
// display and device, so both must outlive it.
Renderer::Renderer(GraphicsSystem& display, OpenGLDevice& device)
    : display(display), device(device), immediate(device.GetApi(), device.GetStateCache()), worldView(device),
      worldBatch(&device), overlays(device, device.GetApi(), device.GetStateCache(), immediate, worldView),
      grids(device.GetStateCache(), immediate, worldView), videoOptions(display)
{
    worldView.SetLineDrawer(&immediate);
    // Sprites queued by the world view come back here and are drawn as camera-facing quads.
    worldView.SetSpriteDrawer([this](const SpriteDesc& sprite) {
        DrawSprite(sprite.position, sprite.frame, sprite.facing, sprite.model, sprite.animation);
    });
    videoOptions.SetRestartDevice(&device, [this] { overlays.FreeTextures(); });
    // The four hooks are, in the order handed over: switch to 2D drawing, the debug console, the
    // frame-rate text, and the overlays (bloom over the remembered view, the explored shading, the
    // grids and the minimap). Each lambda holds this, so the renderer must outlive frame.
    frame.SetHooks({[this] { Begin2D(); },
                    [] {
                        if (gDebugSystem)
                            gDebugSystem->DrawConsole();
                    },
                    [this] { DrawFps(); },
                    [this] {
                        overlays.ApplyBloom(ViewPixels());
                        overlays.DrawExploredOverlay(frame.GetZoom());
                        grids.Draw(frame.GetZoom());
                        if (miniMap)
                            miniMap->Draw();
                    }});
    // The first pass only refreshes exploration. The second returns true only when a world map
    // exists, is open and has been drawn, and false otherwise.
    frame.SetMapPasses(
        [this] {
            if (worldMap)
                worldMap->UpdateExploration();
        },
        [this] {
            if (!worldMap || !worldMap->IsOpen())
                return false;
            worldMap->Draw();
            return true;
        });
}

// Both maps share one MapGraphics. Its lookups turn a standard handle index into a texture id (-1
// when none is loaded) or a handle value, and they read the view size at call time.
void Renderer::SetMaps(WorldMap* newWorldMap, MiniMap* newMiniMap)
{
    worldMap = newWorldMap;
    miniMap = newMiniMap;
    MapGraphics graphics{&device, &device.GetApi(), &device.GetStateCache(), &immediate, &worldView,
                         [this](int32_t index) {
                             const TextureResource* texture =
                                 ShaderTextures::GetShaderTexture(GetStandardHandle(index).GetValue());
                             return texture ? texture->GetTextureId() : -1;
                         },
                         [this](int32_t index) { return GetStandardHandle(index).GetValue(); },
                         [this] { return std::array<int32_t, 2>{display.GetViewWidth(), display.GetViewHeight()}; }};
    if (worldMap) {
        worldMap->SetGraphics(graphics);
        worldMap->SetScene(scene);
        // Ground the map calls explored shows at half light out of sight, not as dark as the unknown.
        overlays.SetExploredAmountHook([map = worldMap](int32_t level, int32_t tileX, int32_t tileY) {
            return map->GetExploredSmoothed(level, tileX, tileY);
        });
    } else {
        overlays.SetExploredAmountHook({});
    }
    if (miniMap) {
        miniMap->SetGraphics(graphics);
        miniMap->SetScene(scene);
    }
}

// Pushes the scene to every part that draws from it; null reaches all of them the same way. The
// lighting hooks below capture this and read scene when called, so they follow later scene
// changes.
void Renderer::SetFrameScene(FrameScene* newScene)
{
    scene = newScene;
    frame.SetScene(newScene);
    overlays.SetScene(newScene);
    if (worldMap)
        worldMap->SetScene(newScene);
    if (miniMap)
        miniMap->SetScene(newScene);
    grids.SetScene(newScene);
    if (!gLightingSystem)
        return;
    // The lights of a paused game stay as they were; LightAtPoint lights the player's level.
    gLightingSystem->SetPausedQuery([this] { return scene && scene->IsPaused(); });
    // A torch across a level's edge lights the ground on this side of it.
    gLightingSystem->SetLevelOffset(&LightingSystem::OffsetThroughWorld);
    gLightingSystem->SetCurrentLevelQuery([this] {
        WorldPos target;
        // -1 stands for no level: no scene, the game not running, or no camera target.
        return scene && scene->IsGameRunning() && scene->GetCameraTarget(target) ? target.level : -1;
    });
}

Renderer::~Renderer()
{
    // Stop returns at once if Start never ran.
    Stop();
}

// Must run before Start, which reads these variables. The loop registers the full list, and the
// handles kept below come from registering those names again.
void Renderer::RegisterCommands()
{
    display.RegisterDisplayVars();
    for (const RendererVar& var : kRendererVars)
        gUserVarSystem->RegisterVar(var.name, var.defaultText);
    shadowsVar = gUserVarSystem->RegisterVar("r_shadows", "1");
    trisRenderedVar = gUserVarSystem->RegisterVar("r_trisRendered", "0");
    textureUsageVar = gUserVarSystem->RegisterVar("r_textureUsage", "0");
    gammaVar = gUserVarSystem->RegisterVar("r_gamma", "1.0");
    monitorSyncVar = gUserVarSystem->RegisterVar("monitorSync", "1");
    screenshotTypeVar = gUserVarSystem->RegisterVar("r_screenshotType", "0");
    maxLightsVar = gUserVarSystem->RegisterVar("r_maxLights", "16");
    filteringQualityVar = gUserVarSystem->RegisterVar("filteringQuality", "1");
    betterLightingVar = gUserVarSystem->RegisterVar("r_betterLighting", "0");
    showNormalsVar = gUserVarSystem->RegisterVar("showNormals", "0");
    showTrisVar = gUserVarSystem->RegisterVar("showTris", "0");
    fpsVar = gUserVarSystem->RegisterVar("fps", "0");
    smoothFpsVar = gUserVarSystem->RegisterVar("smoothFps", "0.0");
    limits.FindVars();
    worldView.RegisterVars();
    frame.RegisterVars();
    overlays.FindVars();
    grids.FindVars();
    GeneratedTextures::RegisterCommands();
    videoOptions.RegisterCommands();
    gCommandSystem->RegisterCommand(
        "vidRestart", [this](const std::vector<std::string>&) { videoOptions.RestartGraphics(); },
        "Restarts the graphics system", "", "");
    // -1 when no virtual key table exists.
    screenshotKey = gVirtualKeys ? gVirtualKeys->FindByName("VirtualTakeScreenshot", false) : -1;
}

// Order matters: the display must exist before the device reads its driver, the driver's texture
// size must be known before the limits apply, and the viewport must be set before the first
// clears.
void Renderer::Start()
{
    display.ChooseStartMode();
    display.SetupDisplay();
    display.SetViewResizedHook([this](int32_t width, int32_t height) {
        SetViewport(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), true);
    });
    display.SetToggleFullScreenHook([this] { videoOptions.ToggleFullScreen(); });
    device.StartDisplay();
    DebugSystem::Print(kPrintPlain, "OpenGL: %s\n", device.GetDriverName().c_str());
    // Before StartDisplay this would still be the device's floor of 64.
    limits.SetMaxTextureSize(device.GetMaxTextureSize());
    limits.Apply();
    videoOptions.InitAnisotropy(device.SupportsAnisotropy(), device.GetMaxAnisotropy());
    // Every texture loaded from here on takes the sharpness the settings hold.
    videoOptions.ApplyAnisotropy(device);
    videoOptions.TakeAppliedSettings();
    // remember is true, so view holds the whole window; widget drawing, UI viewports and
    // screenshots later scale against it.
    SetViewport(0.0f, 0.0f, static_cast<float>(display.GetViewWidth()), static_cast<float>(display.GetViewHeight()),
                true);
    // One acquire covers both clear-and-swap pairs and the swap interval.
    device.AcquireContext();
    // Both buffers start black, whichever the first frame shows.
    for (int i = 0; i < 2; ++i) {
        device.Clear(kClearColorBuffer, Color{0.0f, 0.0f, 0.0f}, 1.0f);
        device.Present();
    }
    display.ApplySwapInterval();
    device.ReleaseContext();
    // The ramp is saved before the first SetGamma, so Stop's RestoreGamma can put back the one
    // from before start.
    display.SaveGammaRamp();
    // Recorded so that ApplyChangedVars reapplies gamma and sync only when a variable changes.
    appliedGamma = gammaVar.GetFloat();
    appliedMonitorSync = monitorSyncVar.GetInt();
    display.SetGamma(gammaVar.GetFloat());
    BuildMissingTextureCaches();
    LoadFontsAndTextures();
    // A setting of 5 gives 2, and -1 gives 0.
    shadowMode = std::clamp(shadowsVar.GetInt(), 0, 2);
    float cell = gGameData ? gGameData->GetTuning().tileSize : 0.0f;
    // Half a square tile's diagonal plus 10%: a tileSize of 32 gives sqrt(512) = 22.6, then 24.9.
    // Without game data the radius is 0.
    tileRadius = std::sqrt(2.0f * (cell / 2.0f) * (cell / 2.0f)) * 1.1f;
    worldView.SetTileRadius(tileRadius);
    LoadCursors();
    if (gLightingSystem)
        gLightingSystem->SetMaxLights(maxLightsVar.GetInt());
    if (gGameData)
        consoleView.Load(gGameData->GetNameById("TextureNameWhite"));
    if (gDebugSystem)
        gDebugSystem->GetConsole().SetDrawHook([this](const Console& console) { consoleView.Draw(console); });
    // Set last: RenderFrame draws nothing and Stop does nothing while it is false.
    started = true;
}

// The caches the texture loads prefer (compressed ones when they are wanted and the driver takes
// them) are built by the loader as each is first asked for: only the missing or outdated, and
// never all of them before the first frame.
void Renderer::BuildMissingTextureCaches()
{
    // Only the build-on-load flag is set here, from autoBuildTextures, and nothing happens without
    // a resource manager.
    if (gResourceManager)
        TextureTools::SetBuildOnLoad(*gResourceManager, gUserVarSystem->GetIntByName("autoBuildTextures") != 0);
}

void Renderer::LoadFontsAndTextures()
{
    if (!gGameData)
        return;
    // The first handle is font 2 of the list, the second font 1, then 3 and 4; the game data
    // gives entry 0 for a list too short.
    constexpr int32_t kFontNumbers[kFontCount] = {2, 1, 3, 4};
    // A font with no name leaves its handle empty.
    for (int32_t i = 0; i < kFontCount; ++i) {
        const std::string& name = gGameData->GetTextFontName(kFontNumbers[i]);
        if (!name.empty())
            gResourceManager->Load(name, fonts[static_cast<size_t>(i)]);
    }
    for (int32_t i = 0; i < kStandardTextureCount; ++i) {
        std::string name = gGameData->GetNameById(kRendererStandardTextureKeys[i]);
        // The shadow, tints and glows are laid on the ground and on models; the others are the
        // menus' pictures, whose files the maps also bind as they are (a soft pin shrunk to a few
        // pixels would not survive a compressed cache).
        int32_t usage = i >= kStandardShadow ? TextureUsage::AlphaBlended : TextureUsage::OverlayUncompressed;
        if (!name.empty())
            LoadTextureByName(name, standardTextures[static_cast<size_t>(i)], usage);
    }
    // The log's box had no texture to be drawn with, so the log's lines lay bare over the world.
    LoadTextureByName(gGameData->GetNameById(kRendererStandardTextureKeys[kStandardUiBlack]), textBackground,
                      TextureUsage::Overlay);
    if (gTextEvents)
        gTextEvents->SetBackgroundShader(textBackground.GetValue());
}

// A cursor picture is a 32-bit Targa; a missing or unreadable one gives no hardware cursor.
void Renderer::LoadCursors()
{
    // Lets the display add a resource reference for a texture it keeps as a cursor.
    display.SetTextureReferenceHook([](int32_t texture) {
        if (gResourceManager)
            gResourceManager->AddRef(texture);
    });
    // Entry e uses kRendererCursors[e - 1]. Entry 0 is never loaded here, though Stop clears it
    // along with the rest.
    for (int32_t entry = 1; entry <= 7; ++entry) {
        const RendererCursor& cursor = kRendererCursors[entry - 1];
        if (!gFileSystem->FileExists(cursor.path))
            continue;
        if (gResourceManager) {
            // The picture handle is kept per entry until Stop resets it, and the display gets its
            // value as that entry's cursor texture.
            ResourceHandle& picture = cursorTextures[static_cast<size_t>(entry)];
            LoadTextureByName(cursor.path, picture, TextureUsage::OverlayUncompressed);
            display.SetCursorTexture(entry, picture.GetValue());
        }
        // The file's bytes are copied into a vector for the parser.
        FileBuffer file = gFileSystem->LoadWholeFile(cursor.path);
        std::vector<uint8_t> bytes(file.Data(), file.Data() + file.Size());
        TargaImage image;
        // Only 32-bit pictures go on; a texture already loaded above for the same entry stays set.
        if (!image.Parse(bytes.data(), bytes.size(), cursor.path) || image.GetBytesPerPixel() != 4)
            continue;
        int32_t width = image.GetWidth();
        int32_t height = image.GetHeight();
        // Bit 5 of the Targa descriptor marks rows stored top first. Otherwise rows run bottom up
        // and are flipped, so for height 32, output row 0 comes from stored row 31.
        bool topFirst = (image.GetHeader().descriptor & 0x20) != 0;
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = image.GetPixels() + static_cast<size_t>(topFirst ? y : height - 1 - y) * width * 4;
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* bgra = row + static_cast<size_t>(x) * 4;
                uint8_t* out = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
                // The Targa pixel holds blue, green, red, alpha; the output holds red, green,
                // blue, alpha.
                out[0] = bgra[2];
                out[1] = bgra[1];
                out[2] = bgra[0];
                out[3] = bgra[3];
            }
        }
        display.LoadCursor(entry, {rgba.data(), width, height, cursor.hotX, cursor.hotY});
    }
}

// started makes a second call, or one before Start, return at once. The hooks are cleared first,
// so the display stops calling back into this renderer.
void Renderer::Stop()
{
    if (!started)
        return;
    started = false;
    display.SetViewResizedHook({});
    display.SetToggleFullScreenHook({});
    display.RestoreGamma();
    display.FreeCursors();
    // Every cursor slot, 0 included, is cleared and its handle released.
    for (int32_t entry = 0; entry < GraphicsSystem::kCursorCount; ++entry) {
        display.SetCursorTexture(entry, -1);
        cursorTextures[static_cast<size_t>(entry)].Reset();
    }
    display.SetTextureReferenceHook({});
    if (gDebugSystem)
        gDebugSystem->GetConsole().SetDrawHook({});
    consoleView.Release();
    for (ResourceHandle& handle : fonts)
        handle.Reset();
    for (ResourceHandle& handle : standardTextures)
        handle.Reset();
    if (gTextEvents)
        gTextEvents->SetBackgroundShader(-1);
    textBackground.Reset();
    // framesDrawn counts only the frames RenderFrame actually drew and swapped.
    DebugSystem::Print(kPrintPlain, "Display closed after %lld frames\n", static_cast<long long>(framesDrawn));
}

// Runs every drawn frame. The draw settings are rebuilt from scratch each time, while gamma and
// swap interval change only when their value differs from the last one applied.
void Renderer::ApplyChangedVars()
{
    shadowMode = std::clamp(shadowsVar.GetInt(), 0, 2);
    if (gLightingSystem)
        gLightingSystem->SetMaxLights(maxLightsVar.GetInt());
    StageDrawSettings settings;
    settings.filteringQuality = filteringQualityVar.GetInt();
    settings.betterLighting = betterLightingVar.GetInt() != 0;
    settings.showNormals = showNormalsVar.GetInt();
    settings.showTris = showTrisVar.GetInt();
    // Stages read this clock; without a timer it stays 0.
    settings.runningTime = gTimerSystem ? gTimerSystem->GetRunningTime() : 0.0f;
    const TextureResource* white = ShaderTextures::GetShaderTexture(standardTextures[kStandardWhite].GetValue());
    // -1 when the white texture has not loaded; the immediate drawer's lines then get -1 too.
    settings.whiteTextureId = white ? white->GetTextureId() : -1;
    settings.lighting = gLightingSystem;
    device.SetDrawSettings(settings);
    immediate.SetLineTexture(settings.whiteTextureId);
    // Compared as numbers: a copy of each text every frame would go to the heap.
    float gamma = gammaVar.GetFloat();
    if (gamma != appliedGamma) {
        appliedGamma = gamma;
        display.SetGamma(gamma);
    }
    int32_t monitorSync = monitorSyncVar.GetInt();
    if (monitorSync != appliedMonitorSync) {
        appliedMonitorSync = monitorSync;
        display.ApplySwapInterval();
    }
    videoOptions.ApplyChangedSettings(device, tools);
}

void Renderer::ApplySettings()
{
    // Limits come first, then the per-frame variables, then the view size, truncated from the
    // remembered floats (1023.7 gives 1023).
    limits.Apply();
    ApplyChangedVars();
    worldView.SetViewSize(static_cast<int32_t>(view[2]), static_cast<int32_t>(view[3]));
    if (gTextEvents)
        gTextEvents->ExpireTextEvents();
}

PixelRect Renderer::ViewPixels() const
{
    // lround rounds halves away from zero, so -0.5 gives -1, where SetViewport's floor(v + 0.5)
    // gives 0.
    auto pixels = [](float value) { return static_cast<int32_t>(std::lround(value)); };
    return PixelRect{pixels(view[0]), pixels(view[1]), pixels(view[2]), pixels(view[3])};
}

// The context is held from the settings through the swap, so every pass runs with it current.
void Renderer::RenderFrame(float seconds)
{
    // A minimised window shows nothing: no frame is drawn or swapped, and no screenshot taken.
    if (!started || (gSystemInfo && gSystemInfo->minimised))
        return;
    if (gProfiler)
        gProfiler->Begin(kProfileRenderer);
    // Kept for DrawFps's unsmoothed readout.
    lastFrameSeconds = seconds;
    device.AcquireContext();
    ApplySettings();
    frame.SetTextEvents(gTextEvents);
    frame.DrawPasses(seconds);
    // Leaves no texture bound at the end of the frame.
    device.GetStateCache().BindTexture(0);
    // Read before the swap: afterwards the back buffer's contents are undefined.
    if (ScreenshotKeyPressed())
        TakeScreenshot();
    device.Present();
    device.ReleaseContext();
    if (gProfiler)
        gProfiler->Mark(kProfileRenderer);
    // The statistics print after the context is released and then reset the counters. AdvanceFrame
    // comes last, so the texture usage compares last-used frames against the frame just drawn.
    ++framesDrawn;
    PrintFrameStatistics();
    device.AdvanceFrame();
}

// Counts frames since the last sample and turns them into a rate once smoothFps seconds have
// passed: with smoothFps 0.5 and 30 frames in that half second, the rate is 60.
void Renderer::DrawFps()
{
    if (!fpsVar.GetBool() || !gTimerSystem || !gScreenText)
        return;
    ++fpsFrames;
    const TimeStamp& now = gTimerSystem->GetClock();
    float smooth = smoothFpsVar.GetFloat();
    TimeStamp due = fpsSampleTime;
    due.seconds += smooth;
    due.Normalize();
    // With smoothFps 0 a sample is due every frame.
    if (due <= now) {
        float elapsed = TimeStamp::Difference(fpsSampleTime, now).GetTotalSeconds();
        fpsSmoothed = elapsed > 0.0f ? static_cast<float>(fpsFrames) / elapsed : 0.0f;
        fpsSampleTime = now;
        fpsFrames = 0;
    }
    // Also returns for a NaN frame time, so nothing below divides by it.
    if (!(lastFrameSeconds > 0.0f))
        return;
    // A zero smoothFps shows the last frame's own rate: 0.016 s gives 62.5 fps.
    float shown = smooth > 0.0f ? fpsSmoothed : 1.0f / lastFrameSeconds;
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f fps", static_cast<double>(shown));
    gScreenText->DrawTextNarrow(gScreenText->GetLadderFont(0), text, 10, 10, Color{1.0f, 1.0f, 1.0f}, false, 1.0f);
}

void Renderer::Begin2D()
{
    // Takes its own acquire and release around the UI projection, the identity model view and the
    // cache reset.
    device.AcquireContext();
    device.SetProjectionMatrix(ScreenPrimitives::UiProjection());
    device.SetModelViewMatrix(ScreenPrimitives::Identity());
    device.GetStateCache().ResetState();
    device.ReleaseContext();
}

// A model drawn apart from the world is not lit by the world's lights.
bool Renderer::DrawModelImmediate(int32_t model, const WorldPos3& position, const Matrix3& rotation, float scale)
{
    // A model of -1, or no resource manager, draws nothing.
    if (model == -1 || !gResourceManager)
        return false;
    // The view's queue starts over, so only this model's surfaces are drawn.
    worldView.BeginFrame();
    ModelSurfacesDesc desc;
    desc.model = model;
    desc.animation = 0;
    desc.position = position;
    desc.rotation = rotation;
    desc.scale = scale;
    desc.fullBright = true;
    worldView.AddModelSurfaces(desc);
    // An unloaded model, or one with no surfaces, leaves the queue empty and returns false.
    if (worldView.GetQueue().GetFrameSurfaces().empty())
        return false;
    worldView.DrawSurfaces(worldBatch);
    return true;
}

// The model stands far from any level, so no level's ground reaches it.
bool Renderer::DrawModelInWidget(const WidgetModel& shown, float x, float y, float width, float height)
{
    WorldPos3 feet{-1, kWidgetSceneX, kWidgetSceneY, 0.0f, false};
    WorldPos3 middle = feet;
    middle.z = shown.lookHeight;
    WorldPos3 eye = middle;
    eye.x += WorldView::kNormalEyeOffset.x;
    eye.y += WorldView::kNormalEyeOffset.y;
    eye.z += WorldView::kNormalEyeOffset.z;
    // Widget coordinates are in 640x480 UI units; the viewport is shifted so the widget's centre
    // becomes the view's centre.
    SetUiViewport(x + width / 2.0f, y + height / 2.0f);
    Camera::SetProjection(eye, middle, worldView, 1.0f);
    // Only depth is cleared, so the UI already drawn under the widget stays.
    device.Clear(kClearDepthBuffer, Color{0.0f, 0.0f, 0.0f}, 1.0f);
    // Kept inside its rectangle: a figure taller than its row was drawn over the names and the
    // buttons round the list.
    auto pixels = [](float value) { return static_cast<int32_t>(std::floor(value + 0.5f)); };
    // UI y runs down from the top and GL's runs up from the bottom. With view {0, 0, 1280, 960}
    // and a 200 by 100 widget at x 100, y 50, left is 200, bottom is 660, and the box is 400 by
    // 200.
    float left = view[0] + x * view[2] / 640.0f;
    float bottom = view[1] + (480.0f - y - height) * view[3] / 480.0f;
    device.SetScissor(true, {pixels(left), pixels(bottom), pixels(left + width * view[2] / 640.0f) - pixels(left),
                             pixels(bottom + height * view[3] / 480.0f) - pixels(bottom)});
    bool drawn = DrawModelImmediate(shown.model, feet, MatrixFromAxisIndex(shown.direction), shown.scale);
    device.SetScissor(false, {});
    // remember is false, so the stored view is put back unchanged; Begin2D then restores the UI
    // state.
    SetViewport(view[0], view[1], view[2], view[3], false);
    Begin2D();
    return drawn;
}

// A sprite's frames are drawn as the camera sees each facing, so the quad always turns to the
// camera; the facing only picks the frame. Mended: turned to the facing's own axis, the quad
// stood edge-on to the camera (nothing seen) for facings 1 and 5, and mirrored for those turned away.
Matrix3 Renderer::SpriteFacingCamera(int32_t facing) const
{
    const Matrix3& view = worldView.GetCamera().rotation;
    // The camera rotation's first row, negated and flattened onto the ground, points from the
    // scene toward the camera.
    Vector3 towardsCamera{-view.m[0][0], -view.m[0][1], 0.0f};
    // A zero-length or NaN result falls back to the facing's own axis.
    if (!(Vector3Normalize(towardsCamera) > 0.0f))
        return MatrixFromAxisIndex(facing);
    return MatrixFromEulerDegrees(DirectionToAngles(towardsCamera).heading, 0.0f, 0.0f);
}

bool Renderer::DrawSprite(const WorldPos3& position, int32_t frame, int32_t facing, int32_t model, int32_t animation)
{
    // dynamic_cast yields null for a resource that is not a model.
    auto* resource = gResourceManager && model != -1 ? dynamic_cast<const ModelResource*>(gResourceManager->Get(model))
                                                     : nullptr;
    const Animation* entry = resource ? resource->GetAnimation(animation) : nullptr;
    // Returns false when there is no sprite animation or the frame lies outside 0 to frameCount -
    // 1.
    if (!entry || entry->kind != Animation::kSprite || frame < 0 || frame >= entry->frameCount)
        return false;
    auto* texture = dynamic_cast<TextureResource*>(gResourceManager->Get(entry->GetFrameTexture(frame, facing)));
    // A texture with a negative id is not on the card and is skipped.
    if (!texture || texture->GetTextureId() < 0)
        return false;
    // The quad's own axes (across, up) become the model's left and up; the model then faces
    // the camera across the ground.
    const Matrix3 upright{{{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}}};
    // Mended: the two were taken the other way round, which laid the quad on its side or sank it
    // under the ground for most facings.
    Matrix3 turn = Matrix3Multiply(SpriteFacingCamera(facing), upright);
    // The sprite is placed in the camera level's frame; the camera's own model view is put back
    // after drawing.
    device.SetModelViewMatrix(
        SetModelMatrix(worldView.GetCamera().modelView, turn, ToCameraLevel(worldView, position)));
    GLStateCache& cache = device.GetStateCache();
    // Whatever the last shader stage left (culling, an equal depth test, colour writes off, a
    // stencil or alpha test) would hide the quad.
    cache.SetEnabled(GL_DEPTH_TEST, true);
    cache.DepthFunc(GL_LEQUAL);
    cache.DepthMask(true);
    cache.ColorMask(true);
    cache.SetCull(false, GL_BACK);
    cache.SetStencil(false, GL_ALWAYS, 0);
    cache.SetAlphaTest(false, GL_ALWAYS, 0.0f);
    Color white;
    ColorSystem::GetColorByIndex(white.r, white.g, white.b, 0);
    // The quad spans -kSpriteHalfWidth to kSpriteHalfWidth across and 0 to kSpriteHeight up from
    // the feet. It uses the whole texture, clamped at its edges, with alpha blending, tinted by
    // colour index 0.
    immediate.DrawScreenQuad(texture->GetTextureId(), -kSpriteHalfWidth, 0.0f, kSpriteHalfWidth, kSpriteHeight, white,
                             1.0f, {0.0f, 0.0f, 1.0f, 1.0f}, GL_CLAMP_TO_EDGE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Unbinding and reloading the camera's model view keep the sprite's state from reaching the
    // next draw.
    cache.BindTexture(0);
    device.SetModelViewMatrix(worldView.GetCamera().modelView);
    return true;
}

// Builds the inverse of the camera's rigid transform: the rotation transposed, and the translation
// -R·p.
void Renderer::SetViewMatrix(WorldViewCamera& camera)
{
    const Matrix3& rotation = camera.rotation;
    Matrix4 view;
    const float p[3] = {camera.position.x, camera.position.y, camera.position.z};
    for (int row = 0; row < 3; ++row) {
        float translation = 0.0f;
        for (int column = 0; column < 3; ++column) {
            // Row vectors: the rotation's row becomes the view's column.
            view.m[column][row] = rotation.m[row][column];
            // With an identity rotation and the camera at (10, 0, 0), the translation row is (-10,
            // 0, 0).
            translation -= rotation.m[row][column] * p[column];
        }
        view.m[3][row] = translation;
    }
    view.m[3][3] = 1.0f;
    // The axis conversion applies after the view.
    camera.modelView = Matrix4Multiply(view, ImmediateDraw::AxisConversion());
}

Matrix4 Renderer::SetModelMatrix(const Matrix4& modelView, const Matrix3& rotation, const Vector3& position)
{
    // Row-vector order: the model matrix multiplies first, so the object is rotated, moved to
    // position, then viewed.
    Matrix4 model;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            model.m[row][column] = rotation.m[row][column];
    }
    model.m[3][0] = position.x;
    model.m[3][1] = position.y;
    model.m[3][2] = position.z;
    model.m[3][3] = 1.0f;
    return Matrix4Multiply(model, modelView);
}

void Renderer::SetWorldProjection(WorldView& view, float zoom)
{
    view.GetDevice().SetProjectionMatrix(WorldProjection(view, zoom));
}

Matrix4 Renderer::WorldProjection(const WorldView& view, float zoom)
{
    // An orthographic box 640 by 480 scaled by zoom, with the width also scaled by the view's
    // widening. Zoom 1.4 with widening 1 gives x from -448 to 448 and y from -336 to 336.
    float w = view.GetWidening();
    return WorldView::OrthoProjection(-320.0f * w * zoom, 320.0f * w * zoom, -240.0f * zoom, 240.0f * zoom,
                                      WorldView::kNear, WorldView::kFar);
}

Vector3 Renderer::ToCameraLevel(const WorldView& view, const WorldPos3& position)
{
    return ToCameraLevel(view.GetCamera().lookAt.level, position);
}

Vector3 Renderer::ToCameraLevel(int32_t cameraLevel, const WorldPos3& position)
{
    // A position already on the camera's level is returned as it is; any other is moved into that
    // level's frame first.
    WorldPos3 here = position;
    if (here.level != cameraLevel)
        here.ToLevelFrame(cameraLevel);
    return {here.x, here.y, here.z};
}

void Renderer::DrawPieQuad(int32_t texture, const Color& color, float x, float y, float width, float height,
                           float alpha, float fraction)
{
    // Does nothing without the screen text system; fraction goes to AppendPieQuad as given.
    if (!gScreenText)
        return;
    gScreenText->DrawShaderWith(
        texture,
        [&](ShaderBatch& batch) { ImmediateDraw::AppendPieQuad(batch, x, y, width, height, color, alpha, fraction); },
        0);
}

void Renderer::SetShadowProjection(Matrix4& modelView, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                   const Vector3& light)
{
    Plane ground = ImmediateDraw::PlaneFromPoints(p0, p1, p2);
    // The matrix turns the z of its light and plane over; given them turned over already, it
    // projects in the world view's own frame. n . p = d is the equation n . p - d = 0.
    const Vector3 turned{light.x, light.y, -light.z};
    const PlaneEquation equation{ground.normal.x, ground.normal.y, -ground.normal.z, -ground.distance};
    // Multiplied in front, so the flattening onto the plane happens before the current model view.
    modelView = Matrix4Multiply(ShadowMatrix(turned, equation), modelView);
}

Matrix4 Renderer::ShadowMatrix(const Vector3& light, const PlaneEquation& plane)
{
    return ImmediateDraw::ShadowMatrix(light, plane);
}

// Only a keyboard key (0 to 255) takes a screenshot; a mouse binding never does.
bool Renderer::ScreenshotKeyPressed() const
{
    if (!gVirtualKeys || !gInputSystem)
        return false;
    // The binding is read on each call, so a rebinding takes effect on the next frame.
    int key = gVirtualKeys->GetEntryValue(gVirtualKeys->FindByName("VirtualTakeScreenshot", true));
    return key >= 0 && key < 256 && gInputSystem->WasKeyPressed(key);
}

std::string Renderer::TakeScreenshot()
{
    // The rectangle comes from the remembered view and, in full screen, from the mode size. An
    // empty name means nothing was written.
    PixelRect rect = Screenshot::ChooseRect(view, display.IsFullScreen(), display.GetModeWidth(),
                                            display.GetModeHeight());
    std::string name = Screenshot::Take(device, rect, screenshotTypeVar.GetInt());
    if (!name.empty())
        DebugSystem::Print(kPrintDeveloper, "Wrote %s\n", name.c_str());
    return name;
}

int64_t Renderer::TextureUsageBytes(int32_t width, int32_t height, int32_t pixelDepth, bool mipmapped,
                                    bool compressed)
{
    // 32-bit counts 4 bytes a pixel and any other depth 3; a mip chain adds a third; compression
    // divides by 4 for 32-bit and by 6 otherwise. A 256x256 32-bit mipmapped compressed texture
    // gives 262144, then 348651, then 87162.
    bool wide = pixelDepth == 32;
    // A negative size counts as 0.
    int64_t bytes = int64_t{std::max(width, 0)} * std::max(height, 0) * (wide ? 4 : 3);
    if (mipmapped)
        bytes = static_cast<int64_t>(static_cast<double>(bytes) * 1.33);
    if (compressed)
        bytes /= wide ? 4 : 6;
    return bytes;
}

// Three passes over the loaded resources: compressed caches, uncompressed caches, Targa files.
void Renderer::PrintTextureUsage()
{
    struct UsagePass {
        const char* extension;
        bool mipmapped;
        bool compressed;
    };
    // Compressed caches count as compressed only when the setting is on and the driver takes them.
    bool compressedOn = gUserVarSystem->GetIntByName("compressedTextures") != 0 && device.SupportsCompressedTextures();
    const UsagePass passes[] = {{"ctx", true, compressedOn}, {"rtx", true, false}, {"tga", false, false}};
    int64_t frame = device.GetFrameNumber();
    int64_t inMemory = 0;
    int64_t thisFrame = 0;
    int32_t rows = gResourceManager->GetResourceCount();
    for (const UsagePass& pass : passes) {
        for (int32_t row = 0; row < rows; ++row) {
            // Unloaded rows are skipped, and a texture counts in the pass whose extension its
            // resource has.
            if (!gResourceManager->IsLoaded(row) || !gResourceManager->IsOfExtension(row, pass.extension))
                continue;
            ResourceRef<Resource> object = gResourceManager->GetRef(row);
            auto* texture = dynamic_cast<TextureResource*>(object.Get());
            if (!texture)
                continue;
            int64_t bytes = TextureUsageBytes(texture->GetWidth(), texture->GetHeight(), texture->GetPixelDepth(),
                                              pass.mipmapped, pass.compressed);
            inMemory += bytes;
            // A texture counts toward this frame when its last-used frame is the current frame
            // number.
            if (texture->GetLastUsedFrame() == frame)
                thisFrame += bytes;
        }
    }
    // Divides by 1048576, the bytes in a megabyte.
    DebugSystem::Print(kPrintPlain, "Texture usage: %.1fMB in memory, %.1fMB this frame\n", inMemory / 1048576.0,
                       thisFrame / 1048576.0);
}

void Renderer::PrintFrameStatistics()
{
    // Each print runs every frame while its variable is non-zero.
    if (textureUsageVar.GetInt() != 0 && gResourceManager)
        PrintTextureUsage();
    if (trisRenderedVar.GetInt() != 0)
        DebugSystem::Print(kPrintPlain, "Tris: %d - tri passes: %d\n", static_cast<int>(device.GetTrianglesDrawn()),
                           static_cast<int>(device.GetTrianglePasses()));
    // The counters reset every frame, whether they were printed or not.
    device.ResetFrameCounters();
}

void Renderer::SetViewport(float x, float y, float width, float height, bool remember)
{
    // floor(v + 0.5): 639.5 gives 640, and -0.5 gives 0.
    auto pixels = [](float value) { return static_cast<int32_t>(std::floor(value + 0.5f)); };
    device.AcquireContext();
    device.SetViewport({pixels(x), pixels(y), pixels(width), pixels(height)});
    device.ReleaseContext();
    // The unrounded floats are kept, so later scaling works from the exact values.
    if (remember)
        view = {x, y, width, height};
}

void Renderer::SetUiViewport(float x, float y)
{
    // Shifts the remembered view so that UI point (x, y), in 640-wide units, lands on the view's
    // centre. With mode and view both 1280 by 960, point (420, 200) gives offsets 200 and 80, so
    // the viewport starts at (200, 80) at full size.
    float screenWidth = static_cast<float>(display.GetModeWidth());
    float screenHeight = static_cast<float>(display.GetModeHeight());
    // A zero mode size leaves the viewport alone, which also keeps the divisions below from
    // dividing by zero.
    if (screenWidth <= 0.0f || screenHeight <= 0.0f)
        return;
    // Both axes use the width's scale.
    float scale = screenWidth / 640.0f;
    float offsetX = scale * x - screenWidth / 2.0f;
    float offsetY = screenHeight / 2.0f - scale * y;
    SetViewport(view[0] + offsetX * view[2] / screenWidth, view[1] + offsetY * view[3] / screenHeight, view[2],
                view[3], false);
}

int32_t Renderer::GetShadowMode() const
{
    // The model editor shows no shadows; otherwise the result is r_shadows clamped to 0 to 2.
    return tools && tools->IsModelEditorActive() ? 0 : shadowMode;
}

const ResourceHandle& Renderer::GetOutlineTexture(int32_t kind) const
{
    // Kinds 1, 2, 3, 6 and 8 have their own tint; any other kind gets white.
    switch (kind) {
    case 1:
        return standardTextures[kStandardOutlineRed];
    case 2:
        return standardTextures[kStandardOutlineGreen];
    case 3:
        return standardTextures[kStandardOutlineBlue];
    case 6:
        return standardTextures[kStandardOutlineOrange];
    case 8:
        return standardTextures[kStandardOutlineCyan];
    default:
        return standardTextures[kStandardOutlineWhite];
    }
}

const ResourceHandle& Renderer::GetGlowTexture(int32_t quality) const
{
    // Qualities 5 to 7 have glows; any other quality falls back to the white outline.
    switch (quality) {
    case 5:
        return standardTextures[kStandardGlowSet];
    case 6:
        return standardTextures[kStandardGlowUnique];
    case 7:
        return standardTextures[kStandardGlowArtifact];
    default:
        return standardTextures[kStandardOutlineWhite];
    }
}

const ResourceHandle& Renderer::GetProjectedShadowTexture() const
{
    return standardTextures[kStandardProjectedShadow];
}

const ResourceHandle& Renderer::GetStandardHandle(int32_t index) const
{
    // index must lie in 0 to kStandardHandleCount - 1. The -1 entry at index 2 returns fonts[1],
    // which LoadFontsAndTextures fills from font number 1.
    int32_t texture = kRendererStandardHandles[index];
    return texture < 0 ? fonts[1] : standardTextures[static_cast<size_t>(texture)];
}
