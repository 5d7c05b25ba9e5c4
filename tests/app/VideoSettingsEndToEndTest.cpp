// VideoSettingsEndToEndTest -- the shipped game's display settings typed on its console in an offscreen window: the anisotropy set on the textures already loaded, and moved with the display page's slider, the ground laid again at a new detail, the antialiasing samples told to wait for the next start, shadows simple and complex, Alt+Enter's full restart, the title's resolution box after a switch of size, and each control of the options, the world map and the relations screen clicked in the world and its effect read, where the offscreen driver shows none what reaches the platform (the gamma ramp, the pointer put back, the display's rate), kept by a window and input devices of the test's making.
#include "app/OffscreenShots.h"

#include "audio/OpenAlSoundDriver.h"
#include "audio/SoundInstance.h"
#include "audio/SoundSystem.h"
#include "client/ClientMessages.h"
#include "client/EntityOverlays.h"
#include "core/CommandSystem.h"
#include "core/DebugSystem.h"
#include "core/LocSystem.h"
#include "core/SafePointer.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "core/system/GraphicsSystem.h"
#include "entities/CombatSystem.h"
#include "entities/Inventory.h"
#include "platform/SdlGraphicsSystem.h"
#include "platform/SdlInputSystem.h"
#include "render/LightingSystem.h"
#include "render/MiniMap.h"
#include "render/RenderVarLimits.h"
#include "render/Renderer.h"
#include "render/TextEvents.h"
#include "render/WorldMap.h"
#include "resources/GraphicsDevice.h"
#include "resources/ResourceManager.h"
#include "resources/textures/TextureResource.h"
#include "rules/GameData.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIDropDownBox.h"
#include "ui/widgets/UIRelationsMenu.h"
#include "ui/widgets/UISlider.h"
#include "ui/widgets/UISlotBase.h"
#include "ui/widgets/UIUseSlot.h"
#include "world/World.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The real window, keeping each gamma ramp handed to the display: the offscreen driver takes
// none, so what reaches it is seen only here. Its display lists, beside the offscreen driver's
// modes, the desktop's size at 60 and 75 Hz, as a monitor does: the offscreen driver names no
// rate, yet sets the one a full screen asks for as its display's own. So every full screen of
// this fixture runs at a listed mode, 1024x768 at 60 Hz unless a rate is chosen; the desktop's
// own fallback, which a display listing no mode of its size takes, is the platform tests' to show.
class RampKeepingTwoRateWindow : public SdlGraphicsSystem {
public:
    static SdlGraphicsSystem* Make() { return new RampKeepingTwoRateWindow(); }
    std::vector<GammaRamp> written;

protected:
    bool WriteGammaRamp(const GammaRamp& ramp) override
    {
        written.push_back(ramp);
        return SdlGraphicsSystem::WriteGammaRamp(ramp);
    }
    std::vector<DisplayMode> ReadDisplayModes() override
    {
        std::vector<DisplayMode> modes = SdlGraphicsSystem::ReadDisplayModes();
        DisplayMode desktop = GetDesktopMode();
        for (int32_t rate : {60, 75})
            modes.push_back({desktop.bitsPerPixel, desktop.width, desktop.height, rate});
        return modes;
    }
};

// The real input devices, keeping each point the system pointer is moved to and whether the window
// was last asked to keep it in: the offscreen driver has no pointer to move or keep.
class WarpKeepingInput : public SdlInputSystem {
public:
    static SdlInputSystem* Make() { return new WarpKeepingInput(); }
    void SetCursorPos(int32_t x, int32_t y) override
    {
        warps.push_back({x, y});
        SdlInputSystem::SetCursorPos(x, y);
    }
    void ConfineCursor(bool confine) override
    {
        confined = confine;
        SdlInputSystem::ConfineCursor(confine);
    }
    std::vector<std::array<int32_t, 2>> warps;
    bool confined = false;
};

// The screen's overlays, keeping the words of each text they draw as they are shown.
class WordsKeepingCanvas : public ScreenOverlayCanvas {
public:
    void DrawText(const std::string& text, float x, float y, int32_t colour, float alpha) override
    {
        words.push_back(gLocSystem->Translate(text));
        ScreenOverlayCanvas::DrawText(text, x, y, colour, alpha);
    }
    std::vector<std::string> words;
};

using PixelAt = std::function<std::array<int, 3>(int, int)>;

// The first and last rows of the screen's pixels holding near-white words inside the rectangle
// given in units (its right end not read); {-1, -1} when none.
std::array<int, 2> WordRows(float x0, float y0, float x1, float y1, const PixelAt& pixelAt)
{
    float across = static_cast<float>(gGraphicsSystem->GetViewWidth()) / 640.0f;
    float down = static_cast<float>(gGraphicsSystem->GetViewHeight()) / 480.0f;
    auto top = static_cast<int>(std::lround(y0 * down));
    auto bottom = static_cast<int>(std::lround(y1 * down)) - 1;
    auto left = static_cast<int>(std::lround(x0 * across));
    auto right = static_cast<int>(std::lround(x1 * across));
    int first = -1;
    int last = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x < right; ++x)
            if (std::array<int, 3> p = pixelAt(x, y); std::min({p[0], p[1], p[2]}) > 170) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    return {first, last};
}

// The rows of a closed drop-down's box above its value's words and below them, in the pixels of
// the screen; {-1, -1} when no word is drawn. The words are read between the box's inset and its
// arrow.
std::array<int, 2> RowsAroundTheValue(const UIDropDownBox& box, const PixelAt& pixelAt)
{
    Vector2 corner = box.GetScreenPosition();
    std::array<int, 2> rows = WordRows(corner.x + 4.0f, corner.y, corner.x + box.baseSize[0] - box.arrowSize,
                                       corner.y + box.baseSize[1], pixelAt);
    if (rows[0] < 0)
        return rows;
    float down = static_cast<float>(gGraphicsSystem->GetViewHeight()) / 480.0f;
    auto top = static_cast<int>(std::lround(corner.y * down));
    auto bottom = static_cast<int>(std::lround((corner.y + box.baseSize[1]) * down)) - 1;
    return {rows[0] - top, bottom - rows[1]};
}

// How many rows of the screen a box's value's words stand below its label's on their row, at
// their tops and at their feet (neither word hangs below its line); {-99, -99} when either is
// not drawn.
std::array<int, 2> ValueBelowItsLabel(const UIDropDownBox& box, const UIWidget& label, const PixelAt& pixelAt)
{
    Vector2 corner = box.GetScreenPosition();
    Vector2 at = label.GetScreenPosition();
    std::array<int, 2> value = WordRows(corner.x + 4.0f, corner.y, corner.x + box.baseSize[0] - box.arrowSize,
                                        corner.y + box.baseSize[1], pixelAt);
    std::array<int, 2> words = WordRows(at.x, at.y, at.x + label.size[0], at.y + label.size[1], pixelAt);
    if (value[0] < 0 || words[0] < 0)
        return {-99, -99};
    return {value[0] - words[0], value[1] - words[1]};
}

class VideoSettingsEndToEnd : public OffscreenShotGame {
protected:
    VideoSettingsEndToEnd()
        : OffscreenShotGame(PlatformMakers{&RampKeepingTwoRateWindow::Make, &WarpKeepingInput::Make})
    {
    }

    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }
    void TearDown() override
    {
        if (gClientApp)
            gClientApp->SetOverlayCanvas(nullptr);
        KeepFailedFrame("VideoSettingsEndToEnd");
    }

    static SDL_Window* Window()
    {
        SDL_Window* window = nullptr;
        // Each test's window takes the next number.
        for (uint32_t id = 1; id < 4096 && !window; ++id)
            window = SDL_GetWindowFromID(id);
        return window;
    }

    // The rate the window's display runs at: 0 where it names none, -1 where SDL cannot tell.
    static int DisplayRate()
    {
        SDL_DisplayMode mode{};
        return SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(Window()), &mode) == 0 ? mode.refresh_rate : -1;
    }

    // Alt+Enter as the keyboard sends it.
    static void PushAltEnter()
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = SDL_SCANCODE_RETURN;
        event.key.keysym.sym = SDLK_RETURN;
        event.key.keysym.mod = KMOD_LALT;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The window's focus lost or given back, as the window system tells it.
    static void PushFocus(bool gained)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(Window());
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The gain OpenAL plays the channel at, before the listener's; -1 once it plays nothing.
    static float ChannelGain(int32_t index)
    {
        SoundInstance* channel = gSoundSystem->GetChannel(index);
        if (!channel || !channel->IsActive())
            return -1.0f;
        return dynamic_cast<OpenAlSoundDriver&>(*gSoundSystem->GetDriver()).ReadSourceGain(channel->GetSourceHandle());
    }

    // The first channel playing a sound of the kind; -1 when none does.
    static int32_t ChannelOfKind(int32_t kind)
    {
        for (int32_t i = 0; i < SoundSystem::kChannelCount; ++i) {
            SoundInstance* channel = gSoundSystem->GetChannel(i);
            if (channel && channel->IsActive() && channel->GetKind() == kind)
                return i;
        }
        return -1;
    }

    static float ListenerGain()
    {
        return dynamic_cast<OpenAlSoundDriver&>(*gSoundSystem->GetDriver()).ReadListenerGain();
    }

    // The town's gate as the client shows it; null when it shows none.
    static const EntityClient* TownGate()
    {
        const EntityClient* gate = nullptr;
        for (int32_t number = 0; number < GameClient::kMaxEntities && !gate; ++number) {
            const EntityClient* entity = gGameClient->GetEntity(number);
            gate = entity && entity->isGate && entity->isTownGate ? entity : nullptr;
        }
        return gate;
    }

    // The lines of the town gate's tooltip as they are shown, the cursor rested on the gate and
    // the colour codes left out; none when the gate is out of reach of the cursor.
    std::vector<std::string> TownGateTip()
    {
        std::vector<std::string> lines;
        const EntityClient* gate = TownGate();
        if (!gate || !RestCursorOn(*gate))
            return lines;
        std::string text = gLocSystem->Translate(ReadTooltip().text);
        std::string plain;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 2, "^c") == 0 && i + 5 <= text.size()) {
                i += 4;
                continue;
            }
            plain += text[i];
        }
        for (size_t from = 0; from <= plain.size();) {
            size_t end = std::min(plain.find('\n', from), plain.size());
            lines.push_back(plain.substr(from, end - from));
            from = end + 1;
        }
        MoveCursorToUi(320, 60);
        Frame();
        return lines;
    }

    // The box over the hero's head, or another's, where a health bar stands.
    static std::array<int, 4> OverTheHead() { return OverTheHeadOf(*Local()->GetBody()); }
    static std::array<int, 4> OverTheHeadOf(const EntityClient& body)
    {
        ScreenBox box = Client::GetEntityDrawnBox(body);
        float zoom = ScreenConversion::CurrentView().zoom;
        int x = static_cast<int>((box.x1 + box.x2) * 0.5f);
        int y = static_cast<int>(box.y2 - EntityOverlays::kBarLift / zoom);
        return {x - 24, y - 6, x + 24, y + 10};
    }

    // The hero from above his head down to his feet, as tall as a helmet reaches.
    static std::array<int, 4> TheHero()
    {
        Vector2 feet = Client::WorldToScreen(Local()->GetPosition(), true);
        int x = static_cast<int>(feet.x);
        int y = static_cast<int>(feet.y);
        return {x - 40, y - 110, x + 40, y + 15};
    }

    // The words of the first text raised over the hero, holding the key, since the action began;
    // empty when none came within ten frames.
    std::string RaisedOverTheHero(const std::function<void()>& action, const std::string& key)
    {
        const EntityClient& body = *Local()->GetBody();
        bool had = !body.damageTexts.empty();
        TimeStamp newest = had ? body.damageTexts.back().first : TimeStamp{};
        action();
        std::string found;
        FramesUntil(
            [&] {
                for (auto entry = body.damageTexts.rbegin(); entry != body.damageTexts.rend() && found.empty();
                     ++entry) {
                    if (had && TimeStamp::Difference(newest, entry->first).GetTotalSeconds() <= 0.0f)
                        break;
                    if (entry->second.find(key) != std::string::npos)
                        found = entry->second;
                }
                return !found.empty();
            },
            10);
        return gLocSystem->Translate(found);
    }

    // Whether the next frame's overlays draw the words.
    bool Drawn(const std::string& words)
    {
        canvas.words.clear();
        Frame();
        return std::find(canvas.words.begin(), canvas.words.end(), words) != canvas.words.end();
    }

    // Frames until no text rises over the hero any more, so that a picture shows only the change
    // a control makes.
    void UntilNoTextOverTheHero()
    {
        FramesUntil([] { return Local()->GetBody()->damageTexts.empty(); }, 200);
        Frames(2);
    }

    WordsKeepingCanvas canvas;

    // The largest anisotropy the loaded textures carry, and how many "tga" ones there are.
    static std::array<float, 2> TextureAnisotropy()
    {
        float largest = 0.0f;
        float count = 0.0f;
        gGraphicsDevice->AcquireContext();
        for (int32_t row = 0; row < gResourceManager->GetResourceCount(); ++row) {
            if (!gResourceManager->IsLoaded(row) || !gResourceManager->IsOfExtension(row, "tga"))
                continue;
            auto* texture = dynamic_cast<TextureResource*>(gResourceManager->Get(row));
            if (!texture || texture->GetTextureId() < 0)
                continue;
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture->GetTextureId()));
            float value = 0.0f;
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
            largest = std::max(largest, value);
            count += 1.0f;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        gGraphicsDevice->ReleaseContext();
        return {largest, count};
    }

    // Tiles within 12 of the player's that show the meadow's second or third grass.
    static int32_t GrassVariantsRoundThePlayer()
    {
        WorldPos player = Local()->GetPosition();
        float tile = gGameData->GetTuning().tileSize;
        int32_t px = static_cast<int32_t>(player.x / tile);
        int32_t py = static_cast<int32_t>(player.y / tile);
        int32_t count = 0;
        for (int32_t y = py - 12; y <= py + 12; ++y) {
            for (int32_t x = px - 12; x <= px + 12; ++x) {
                std::string name = gResourceManager->GetName(gWorld->GetTile(player.level, x, y).GetValue());
                count += name.find("floor_grass_02") != std::string::npos || name.find("floor_grass_03") != std::string::npos;
            }
        }
        return count;
    }

    // Pixels of the box that differ by more than the tolerance between two pictures.
    static int Differing(const TargaImage& a, const TargaImage& b, int x0, int y0, int x1, int y1)
    {
        return ChangedPixels(a, b, x0, y0, x1, y1, 24);
    }

    // The smallest box round the pixels of the box that differ between two pictures.
    static std::array<int, 4> ChangedBox(const TargaImage& a, const TargaImage& b, const std::array<int, 4>& within)
    {
        std::array<int, 4> box = {within[2], within[3], within[0], within[1]};
        for (int y = within[1]; y < within[3]; ++y)
            for (int x = within[0]; x < within[2]; ++x)
                if (Differing(a, b, x, y, x + 1, y + 1) > 0)
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
        return box;
    }
};

} // namespace

TEST_F(VideoSettingsEndToEnd, TheAnisotropyTypedOnTheConsoleReachesEveryLoadedTexture)
{
    ASSERT_TRUE(gGraphicsDevice->SupportsAnisotropy()) << "the offscreen driver offers the extension";
    float maximum = gGraphicsDevice->GetMaxAnisotropy();
    ASSERT_GT(maximum, 2.0f);
    std::array<float, 2> before = TextureAnisotropy();
    ASSERT_GT(before[1], 5.0f) << "the title screen's pictures are loaded";
    EXPECT_EQ(before[0], 1.0f);

    TypeOnConsole("setUserVar r_anisotropic 1");
    TypeOnConsole("setUserVar r_anisotropicValue 0.5");
    Frame();
    std::array<float, 2> half = TextureAnisotropy();
    EXPECT_FLOAT_EQ(half[0], 1.0f + 0.5f * (maximum - 1.0f));
    TypeOnConsole("setUserVar r_anisotropicValue 2");
    Frame();
    EXPECT_FLOAT_EQ(TextureAnisotropy()[0], maximum);

    // Off puts every texture back to 1.
    TypeOnConsole("setUserVar r_anisotropic 0");
    Frame();
    EXPECT_EQ(TextureAnisotropy()[0], 1.0f);
}

// The display page's sharpness slider, moved as a hand moves it: a click near the bar's right end
// sharpens every loaded texture at once, the notch dragged past the end gives the driver's most, and
// dragged back to the left end gives none again.
TEST_F(VideoSettingsEndToEnd, TheSharpnessSliderMovedWithClicksSharpensEveryLoadedTexture)
{
    ASSERT_TRUE(gGraphicsDevice->SupportsAnisotropy()) << "the offscreen driver offers the extension";
    float maximum = gGraphicsDevice->GetMaxAnisotropy();
    ASSERT_GT(maximum, 2.0f);
    Tap(SDL_SCANCODE_O);
    Frames(2);
    ASSERT_TRUE(Shown("Options"));
    UIWidget* video = gUISystem->FindWidgetByPath("Options::Video");
    ASSERT_NE(video, nullptr);
    ClickOn(*video);
    Frames(2);
    ASSERT_TRUE(Shown("OptionsVideo"));
    auto* slider = dynamic_cast<UISlider*>(gUISystem->FindWidgetByPath("OptionsVideo::Anisotropy"));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(TextureAnisotropy()[0], 1.0f);

    int32_t left = static_cast<int32_t>(slider->GetScreenPosition().x);
    int32_t right = static_cast<int32_t>(slider->GetScreenPosition().x + slider->size[0]);
    int32_t y = CentreOf(*slider)[1];
    ClickAtUi(right - 11, y);
    Frame();
    float clicked = TextureAnisotropy()[0];
    EXPECT_GT(clicked, 1.0f + 0.9f * (maximum - 1.0f)) << "a click near the right end";
    EXPECT_LT(clicked, maximum);

    // The notch taken and let go past either end of the bar.
    auto drag = [&](int32_t to) {
        int32_t from = static_cast<int32_t>(slider->GetNotchX() + slider->notchWidth / 2);
        PushMouse(SDL_MOUSEMOTION, from, y);
        Frame();
        PushMouse(SDL_MOUSEBUTTONDOWN, from, y);
        Frame();
        PushMouse(SDL_MOUSEMOTION, to, y);
        Frame();
        PushMouse(SDL_MOUSEBUTTONUP, to, y);
        Frames(2);
    };
    drag(right + 30);
    EXPECT_FLOAT_EQ(TextureAnisotropy()[0], maximum) << "the notch at the right end";
    drag(left - 30);
    EXPECT_EQ(TextureAnisotropy()[0], 1.0f) << "the notch at the left end";
}

TEST_F(VideoSettingsEndToEnd, ALowerGroundDetailLaysTheMeadowAgainAndHighBringsItBack)
{
    EnterTheWorld();
    ASSERT_TRUE(Shown("InGame"));
    TargaImage high = Screenshot();
    int32_t variants = GrassVariantsRoundThePlayer();
    ASSERT_GT(variants, 0) << "the meadow round the start shows its grass variants";

    TypeOnConsole("setUserVar r_groundDetail 0");
    Frames(2);
    TargaImage low = Screenshot();
    EXPECT_EQ(GrassVariantsRoundThePlayer(), 0);
    // The ground left of the player (the town's people walk there too, but cover far less).
    EXPECT_GT(Differing(high, low, 40, 200, 200, 380), 300) << "the grass variants show as the first grass";

    TypeOnConsole("setUserVar r_groundDetail 2");
    Frames(2);
    TargaImage again = Screenshot();
    EXPECT_EQ(GrassVariantsRoundThePlayer(), variants);
    EXPECT_GT(Differing(low, again, 40, 200, 200, 380), 300) << "the variants are back";
}

TEST_F(VideoSettingsEndToEnd, ChangedAntialiasingSamplesAreToldToWaitForTheNextStartOnce)
{
    int before = 0;
    for (const std::string& line : gDebugSystem->GetConsoleLines())
        before += line.find("takes effect at the next start") != std::string::npos;
    TypeOnConsole("setUserVar r_antiAliasingSamples 4");
    Frames(3);
    int after = 0;
    for (const std::string& line : gDebugSystem->GetConsoleLines())
        after += line.find("Antialiasing with 4 samples takes effect at the next start") != std::string::npos;
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 1);
}

// The two settings that used to end the game, typed as a player would: the bloom's texture side
// and the light count far past what the driver or the memory give. The game goes on drawing,
// with each held to its range and a warning naming it and the value used.
TEST_F(VideoSettingsEndToEnd, HostileBloomAndLightSettingsTypedOnTheConsoleAreHeldAndTheWorldGoesOn)
{
    EnterTheWorld();
    ASSERT_TRUE(Shown("InGame"));
    TypeOnConsole("setUserVar r_bloom 1");
    TypeOnConsole("setUserVar r_bloomTextureSize 2147483647");
    TypeOnConsole("setUserVar r_maxLights 2000000000");
    Frames(3);
    int32_t side = gRenderer->GetOverlays().GetBloomTextureSide();
    EXPECT_LE(side, RenderVarLimits::kMaxBloomSide);
    EXPECT_GT(side, 1);
    EXPECT_EQ(gUserVarSystem->GetStringByName("r_bloomTextureSize"), std::to_string(side));
    EXPECT_EQ(gLightingSystem->GetMaxLights(), LightingSystem::kMaxLightsCap);
    int warnings = 0;
    for (const std::string& line : gDebugSystem->GetConsoleLines())
        warnings += line.find("r_bloomTextureSize is held to 1 .. ") != std::string::npos ||
                    line.find("r_maxLights is held to 0 .. 64: using 64") != std::string::npos;
    EXPECT_EQ(warnings, 2);
    // Every other kind of hostile value, through the command line the console runs.
    for (const char* value : {"-2147483648", "-1", "1e30"}) {
        ASSERT_TRUE(gCommandSystem->Execute(std::string("setUserVar r_bloomTextureSize ") + value));
        ASSERT_TRUE(gCommandSystem->Execute(std::string("setUserVar r_maxLights ") + value));
        Frames(2);
        EXPECT_GE(gRenderer->GetOverlays().GetBloomTextureSide(), 1) << value;
        EXPECT_LE(gLightingSystem->GetMaxLights(), LightingSystem::kMaxLightsCap) << value;
    }
    EXPECT_TRUE(Shown("InGame"));
}

// "r_shadows" takes effect at the next frame: the blob under the player goes and comes back
// without a restart.
TEST_F(VideoSettingsEndToEnd, ShadowsTurnOffAndOnAgainWithoutARestart)
{
    EnterTheWorld();
    ClearTheStage();
    Frames(2);
    TargaImage shadowed = Screenshot();
    Vector2 feet = Client::WorldToScreen(Local()->GetPosition(), true);
    int fx = static_cast<int>(feet.x);
    int fy = static_cast<int>(feet.y);
    TypeOnConsole("setUserVar r_shadows 0");
    Frames(1);
    TargaImage bare = Screenshot();
    EXPECT_GT(Differing(shadowed, bare, fx - 24, fy - 8, fx + 24, fy + 14), 20) << "the shadow round the feet went";
    TypeOnConsole("setUserVar r_shadows 1");
    Frames(1);
    EXPECT_EQ(Differing(shadowed, Screenshot(), fx - 24, fy - 8, fx + 24, fy + 14), 0) << "and came back";
}

// "r_shadows" 2 flattens the player's model onto the ground, cast from above its back left: a
// shade reaching out to the right of the feet, where the stock shadow of 1 never reaches, none
// towards the light, and one shade where the model's faces overlap.
TEST_F(VideoSettingsEndToEnd, ComplexShadowsLayTheModelOnTheGroundAwayFromItsLight)
{
    EnterTheWorld();
    ClearTheStage();
    // On open grass, clear of the stones, the trees and the gates and of their shadows: measured
    // from the town's start, not from where the hero's body found room beside it.
    WorldPos open = gGame->GetStartPosition(HostPlayer()->position.level);
    open.x -= gGameData->GetTuning().tileSize;
    open.y -= 3.0f * gGameData->GetTuning().tileSize;
    HostPlayer()->Warp(open);
    Frames(40);
    Vector2 feet = Client::WorldToScreen(Local()->GetPosition(), true);
    int fx = static_cast<int>(feet.x);
    int fy = static_cast<int>(feet.y);
    std::array<TargaImage, 3> shot;
    for (int mode = 0; mode < 3; ++mode) {
        TypeOnConsole("setUserVar r_shadows " + std::to_string(mode));
        Frames(2);
        shot[static_cast<size_t>(mode)] = Screenshot();
    }
    // Pixels of the box darker than in the picture without shadows, by more than the tolerance.
    auto darkened = [&](const TargaImage& image, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::array<int, 3> p = PixelAt(image, x, y);
                std::array<int, 3> q = PixelAt(shot[0], x, y);
                count += (q[0] + q[1] + q[2]) - (p[0] + p[1] + p[2]) > 30 ? 1 : 0;
            }
        return count;
    };
    struct Box {
        const char* where;
        int x0, y0, x1, y1;
        int simple;   // at most, "r_shadows" 1
        int complex;  // at least, "r_shadows" 2
    };
    const Box boxes[] = {
        {"right of the feet", fx + 30, fy - 12, fx + 80, fy + 12, 5, 150},
        {"left of the feet, towards the light", fx - 80, fy - 12, fx - 30, fy + 12, 5, -1},
    };
    for (const Box& box : boxes) {
        EXPECT_LE(darkened(shot[1], box.x0, box.y0, box.x1, box.y1), box.simple) << box.where;
        int complex = darkened(shot[2], box.x0, box.y0, box.x1, box.y1);
        if (box.complex >= 0)
            EXPECT_GE(complex, box.complex) << box.where;
        else
            EXPECT_LE(complex, 5) << box.where;
    }
    // One shade: the front and the back of the model both fall on the ground, and a pixel
    // darkened by both would keep 0.55 x 0.55 of its light, not 0.55.
    int darkest = 100;
    for (int y = fy - 12; y < fy + 12; ++y)
        for (int x = fx + 30; x < fx + 80; ++x) {
            std::array<int, 3> p = PixelAt(shot[2], x, y);
            std::array<int, 3> q = PixelAt(shot[0], x, y);
            int before = q[0] + q[1] + q[2];
            int after = p[0] + p[1] + p[2];
            if (before - after > 30)
                darkest = std::min(darkest, after * 100 / before);
        }
    EXPECT_GE(darkest, 45) << "the darkest shaded pixel keeps " << darkest << "% of the ground's light";
}

// Alt+Enter as the keyboard sends it: full screen at the display's mode through the full restart,
// so the bloom's copy of the screen is made again at the new size and the mini-map is redrawn
// whole; the loaded textures stay, the world and the world map go on drawing; Alt+Enter again
// gives the window back.
TEST_F(VideoSettingsEndToEnd, AltEnterGoesFullScreenThroughTheFullRestartKeepingTexturesAndMaps)
{
    EnterTheWorld();
    TypeOnConsole("setUserVar r_bloom 1");
    Frames(4);
    std::array<float, 2> before = TextureAnisotropy();
    ASSERT_EQ(gRenderer->GetOverlays().GetScreenTextureSize(), (std::array<int32_t, 2>{1024, 512}));
    int64_t redrawn = gMiniMap->GetCellsRedrawn();
    Frames(2);
    ASSERT_EQ(gMiniMap->GetCellsRedrawn(), redrawn) << "a still player's mini-map redraws nothing";

    ASSERT_NO_FATAL_FAILURE(PushAltEnter());
    Frames(2);
    EXPECT_EQ(gUserVarSystem->GetStringByName("r_fullscreen"), "1");
    ASSERT_TRUE(gGraphicsSystem->IsFullScreen());
    int32_t width = gGraphicsSystem->GetViewWidth();
    int32_t height = gGraphicsSystem->GetViewHeight();
    ASSERT_GT(width, 640);
    auto power = [](int32_t side) {
        int32_t p = 1;
        while (p < side)
            p *= 2;
        return p;
    };
    EXPECT_EQ(gRenderer->GetOverlays().GetScreenTextureSize(), (std::array<int32_t, 2>{power(width), power(height)}));
    int32_t across = gMiniMap->GetCellsAcross();
    EXPECT_GE(gMiniMap->GetCellsRedrawn() - redrawn, int64_t{across} * across) << "the mini-map redrawn whole";
    EXPECT_GE(TextureAnisotropy()[1], before[1]) << "the textures outlived the restart";
    // The offscreen driver keeps the drawing surface it opened (640 x 480, the bottom left of
    // the new screen), so the pictures are read only in a box under the middle, where the
    // player stands in the world and on the world map.
    auto lit = [&](const TargaImage& image) {
        return CountPixels(image, width / 2 - 100, height / 2, width / 2 + 100, height / 2 + 100,
                           [](const auto& p) { return p[0] + p[1] + p[2] > 24; });
    };
    EXPECT_GT(lit(Screenshot()), 200 * 100 * 3 / 4) << "the ground under the player";
    // The world map's explored picture was made again: the ground round the player shows on it.
    TypeOnConsole("setUserVar drawWorldMap 1");
    Frames(2);
    EXPECT_GT(lit(Screenshot()), 200 * 100 / 2) << "the world map's ground round the player";
    TypeOnConsole("setUserVar drawWorldMap 0");

    ASSERT_NO_FATAL_FAILURE(PushAltEnter());
    Frames(2);
    EXPECT_EQ(gUserVarSystem->GetStringByName("r_fullscreen"), "0");
    EXPECT_FALSE(gGraphicsSystem->IsFullScreen());
    EXPECT_TRUE(Shown("InGame"));
}

// "vidRestart" typed after a window size no display has: the size is held to the display's (with
// the warning naming it), the window keeps its context (the loaded textures stay), and the world
// goes on drawing.
TEST_F(VideoSettingsEndToEnd, VidRestartAtASizeNoDisplayHasKeepsTheWindowAndItsTextures)
{
    EnterTheWorld();
    std::array<float, 2> before = TextureAnisotropy();
    TypeOnConsole("setUserVar r_width 2147483647");
    TypeOnConsole("vidRestart");
    Frames(2);
    EXPECT_EQ(gUserVarSystem->GetStringByName("r_width"), "800");
    int warnings = 0;
    for (const std::string& line : gDebugSystem->GetConsoleLines())
        warnings += line.find("Can't open a window of 2147483647x") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    // The loader may finish one more picture during the frames after the restart: none is lost.
    EXPECT_GE(TextureAnisotropy()[1], before[1]) << "the textures outlived the restart";
    EXPECT_TRUE(Shown("InGame"));
    TargaImage after = Screenshot();
    EXPECT_GT(after.GetWidth(), 0);
}

// A window the player moved toward the display's far corner, made larger, stays on the display
// rather than growing from its old corner past the display's edge.
TEST_F(VideoSettingsEndToEnd, AWindowMadeLargerStaysOnTheDisplay)
{
    EnterTheWorld();
    SDL_Window* window = nullptr;
    for (uint32_t id = 1; id < 16 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &bounds), 0) << SDL_GetError();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    ASSERT_LT(width, 1024);
    ASSERT_GE(bounds.w, 1024);
    ASSERT_GE(bounds.h, 768);
    SDL_SetWindowPosition(window, bounds.x + bounds.w - width, bounds.y + bounds.h - height);
    Frames(2);
    TypeOnConsole("setUserVar r_width 1024");
    TypeOnConsole("setUserVar r_height 768");
    TypeOnConsole("vidRestart");
    Frames(2);
    SDL_GetWindowSize(window, &width, &height);
    ASSERT_EQ(width, 1024);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_GE(x, bounds.x);
    EXPECT_GE(y, bounds.y);
    EXPECT_LE(x + width, bounds.x + bounds.w) << "the window runs off the display's right edge";
    EXPECT_LE(y + height, bounds.y + bounds.h) << "the window runs off the display's bottom edge";
}

// Five display restarts, the world map shown after each, leave as many live textures as there
// were: each explored level's map texture is made again in place of the old, not beside it.
TEST_F(VideoSettingsEndToEnd, FiveDisplayRestartsLeaveNoMapTextureBehind)
{
    EnterTheWorld();
    auto showTheMap = [this] {
        TypeOnConsole("setUserVar drawWorldMap 1");
        Frames(2);
        TypeOnConsole("setUserVar drawWorldMap 0");
        Frames(2);
        SettleLoads();
    };
    showTheMap();
    int32_t explored = 0;
    for (int32_t level = 0; level < gWorldMap->GetLevelRecordCount(); ++level)
        explored += gWorldMap->FindLevel(level) && gWorldMap->FindLevel(level)->texture >= 0 ? 1 : 0;
    ASSERT_GE(explored, 1) << "the map has a texture for the level walked";
    int32_t live = gGraphicsDevice->GetLiveTextureCount();
    for (int restart = 1; restart <= 5; ++restart) {
        TypeOnConsole("vidRestart");
        showTheMap();
        EXPECT_EQ(gGraphicsDevice->GetLiveTextureCount(), live) << "after restart " << restart;
    }
    EXPECT_TRUE(Shown("InGame"));
}

// The options' display page's boxes, each opened and chosen with clicks in a game: shadows and the textures'
// filtering are taken at the next frame, the screenshots' format at the next picture, and the
// smoothing, which the display offers though none was asked for at the start (its samples counted
// only as its list opens), is told to wait for the next start; each is kept in the user's settings.
// The display lists no refresh rate at the window's size, so its box offers the display's own, and
// a rate chosen elsewhere restarts the display as the page closes, as a window size does.
TEST_F(VideoSettingsEndToEnd, TheOptionsBoxesSetShadowsFilteringScreenshotsAndSmoothing)
{
    EnterTheWorld();
    ASSERT_TRUE(Shown("InGame"));
    // Textures the world drew last with trilinear filtering.
    auto trilinear = [] {
        int count = 0;
        gGraphicsDevice->AcquireContext();
        for (int32_t row = 0; row < gResourceManager->GetResourceCount(); ++row) {
            auto* texture = gResourceManager->IsLoaded(row) ? dynamic_cast<TextureResource*>(gResourceManager->Get(row))
                                                            : nullptr;
            if (!texture || texture->GetTextureId() < 0)
                continue;
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture->GetTextureId()));
            GLint filter = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
            count += filter == GL_LINEAR_MIPMAP_LINEAR;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        gGraphicsDevice->ReleaseContext();
        return count;
    };
    ASSERT_EQ(gRenderer->GetShadowMode(), 1);
    ASSERT_EQ(trilinear(), 0);
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("GameMenu"));
    UIWidget* gameMenuOptions = gUISystem->FindWidgetByPath("GameMenu::Options");
    ASSERT_NE(gameMenuOptions, nullptr);
    ClickOn(*gameMenuOptions);
    Frames(2);
    ASSERT_TRUE(Shown("Options"));
    UIWidget* video = gUISystem->FindWidgetByPath("Options::Video");
    ASSERT_NE(video, nullptr);
    ClickOn(*video);
    Frames(2);
    ASSERT_TRUE(Shown("OptionsVideo"));
    // A box's value stands in the middle of it. Mended: its letters' tops lay on the box's upper
    // border, the rows under them empty.
    auto* shown = dynamic_cast<UIDropDownBox*>(gUISystem->FindWidgetByPath("OptionsVideo::Resolution"));
    ASSERT_NE(shown, nullptr);
    TargaImage page = Screenshot();
    std::array<int, 2> around =
        RowsAroundTheValue(*shown, [&page](int x, int y) { return ScreenPixelAt(page, x, y); });
    ASSERT_GE(around[0], 0) << "no value drawn";
    EXPECT_LE(std::abs(around[0] - around[1]), 1) << "rows above the value " << around[0] << ", below " << around[1];
    // And level with its label's words on their row. Mended: a row below them.
    const UIWidget* label = gUISystem->FindWidgetByPath("OptionsVideo::ResolutionLabel");
    ASSERT_NE(label, nullptr);
    std::array<int, 2> below = ValueBelowItsLabel(*shown, *label, [&page](int x, int y) { return ScreenPixelAt(page, x, y); });
    EXPECT_EQ(below, (std::array<int, 2>{0, 0})) << "the value's top and foot stand " << below[0] << " and " << below[1]
                                                  << " rows below its label's";
    // Loading the menus and showing the page made no window to count the smoothing's samples.
    EXPECT_TRUE(gGraphicsSystem->GetMultisampleCounts().empty()) << "the display was probed before the list opened";

    // The last choice of each box that is not its setting's now: full shadows, trilinear, png (the
    // fixture takes tga) and the most samples the display offers.
    struct Row {
        const char* box;
        const char* var;
        const char* value;
    };
    const Row rows[] = {{"OptionsVideo::Shadows", "r_shadows", "2"},
                        {"OptionsVideo::Filtering", "filteringQuality", "2"},
                        {"OptionsVideo::Screenshots", "r_screenshotType", "1"},
                        {"OptionsVideo::Smoothing", "r_antiAliasingSamples", nullptr}};
    for (const Row& row : rows) {
        auto* box = dynamic_cast<UIDropDownBox*>(gUISystem->FindWidgetByPath(row.box));
        ASSERT_NE(box, nullptr) << row.box;
        ClickOn(*box);
        ASSERT_GE(box->choices.size(), 2u) << row.box << " offers a choice";
        if (!row.value) {
            EXPECT_EQ(box->choices.size(), gGraphicsSystem->GetMultisampleCounts().size() + 1) << "none and each count";
        }
        std::string value = row.value ? row.value : box->choices.back().value;
        ClickOn(*box);
        ASSERT_NO_FATAL_FAILURE(ChooseInBox(row.box, value));
        EXPECT_EQ(gUserVarSystem->GetStringByName(row.var), value) << row.box;
        EXPECT_NE(folder.Read("User/user.cfg").find(std::string(row.var) + " " + value), std::string::npos) << row.box;
    }
    auto* rate = dynamic_cast<UIDropDownBox*>(gUISystem->FindWidgetByPath("OptionsVideo::RefreshRate"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->GetShownText(), "$$FreqDefault$$");
    const UserVar* frequency = gUserVarSystem->FindVar("r_freq");
    ASSERT_NE(frequency, nullptr);
    EXPECT_TRUE(frequency->NeedsVidRestart() && frequency->IsSaved());

    Tap(SDL_SCANCODE_ESCAPE);
    Tap(SDL_SCANCODE_ESCAPE);
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_FALSE(Shown("GameMenu"));
    Frames(2);
    EXPECT_EQ(gRenderer->GetShadowMode(), 2);
    EXPECT_GT(trilinear(), 0) << "the world drawn with trilinear filtering";
    int told = 0;
    for (const std::string& line : gDebugSystem->GetConsoleLines())
        told += line.find("samples takes effect at the next start") != std::string::npos;
    EXPECT_EQ(told, 1);
    Tap(SDL_SCANCODE_F12);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "User/Screenshots/ss0000.png"));
}

// Each control of the options' three pages, of the world map and of the relations screen, met as
// a player meets it: clicked (a slider at its middle, a list's other size chosen), its setting
// turned from the shipped value and kept in user.cfg, and its effect read before the click and
// after it, as the player meets it: the frame's pixels, the words the overlays draw, the gains
// OpenAL plays at, the tooltip's lines, the world's clock, the window; and where the offscreen
// driver shows nothing, what reaches the platform (the gamma ramp, the pointer put back). Read by
// their own tests' clicks: the storyteller's box and the voices' slider (the story before a game),
// the keyboard, the filtering, screenshots, smoothing and sharpness, the tips shown again; the
// finer lighting is read by its own test. The refresh rate is chosen in full screen, at the
// desktop's size, where the test's window lists two rates, and read as the display's own.
TEST_F(VideoSettingsEndToEnd, EachSettingsBoxOfTheOptionsTheWorldMapAndTheRelationsTurnsItsSetting)
{
    EnterTheWorld();
    ASSERT_TRUE(Shown("InGame"));
    ClearTheStage();
    Player* hero = HostPlayer();
    EntityClient* body = Local()->GetBody();
    // A cap on the hero's head, for the helmet's box to show or hide.
    std::unique_ptr<ItemBase> cap = hero->inventory->CreateItem();
    cap->Load(gDatabase->FindEntryByName("PaddedCap"));
    ASSERT_TRUE(hero->inventory->PlaceItem(cap, InventoryGroupIndex::Equipment, EquipedLocation::Head, 0));
    FramesUntil([body] { return body->GetEquipment(EntityClient::kLocationHead)->model.IsValid(); });
    ASSERT_TRUE(body->GetEquipment(EntityClient::kLocationHead)->model.IsValid());
    gClientApp->SetOverlayCanvas(&canvas);
    auto* window = dynamic_cast<RampKeepingTwoRateWindow*>(gGraphicsSystem);
    auto* input = dynamic_cast<WarpKeepingInput*>(gInputSystem);
    ASSERT_TRUE(window && input);
    UIWidget* miniMapFrame = gUISystem->FindWidgetByPath("InGame::MiniMapFrame");
    UIWidget* treatyLegend = gUISystem->FindWidgetByPath("RelationsMain::LegendTreaty");
    UIWidget* tipsLabel = gUISystem->FindWidgetByPath("OptionsInterface::SimpleTipsLabel");
    ASSERT_TRUE(miniMapFrame && treatyLegend && tipsLabel);
    ASSERT_TRUE(gMiniMap->IsVisible() && miniMapFrame->IsVisible());

    // What the rows read before a click and compare after it.
    TargaImage was;
    float gainWas = 0.0f;
    int32_t channel = -1;
    auto picture = [&] { was = Screenshot(); };
    auto moved = [&](const std::array<int, 4>& box) {
        return Differing(was, Screenshot(), box[0], box[1], box[2], box[3]);
    };
    const std::array<int, 4> world = {0, 40, 640, 380};
    auto disc = [] {
        const UiSettings& settings = gUISystem->GetSettings();
        auto x = static_cast<int>(settings.miniMapMaskPosition[0]);
        auto y = static_cast<int>(settings.miniMapMaskPosition[1]);
        return std::array<int, 4>{x, y, x + static_cast<int>(settings.miniMapMaskSize[0]),
                                  y + static_cast<int>(settings.miniMapMaskSize[1])};
    };
    auto blow = [&] { ApplyHit(hero, nullptr, 2, 0, false, false, false, false, false, false); };
    // The words the action has the host raise over the hero, drawn by the overlays or not.
    auto drawnOverTheHero = [&](const std::function<void()>& action, const char* key, bool drawn, const char* what) {
        std::string told = RaisedOverTheHero(action, key);
        EXPECT_FALSE(told.empty()) << "the host told " << what;
        EXPECT_EQ(Drawn(told), drawn) << what << " \"" << told << "\" over the hero";
    };
    auto kill = [&] {
        Actor* goblin = AddGoblin(Vector2{0.0f, 250.0f});
        if (goblin && MirrorOf(*goblin))
            ApplyHit(goblin, hero, goblin->maxHealth, 0, false, false, false, false, false, false);
    };
    // A goblin biting the hero, who cannot fall: whether the bar's first key, pressed with the
    // cursor on open ground, strikes it (a press is a blow that may miss, so it is pressed up to
    // five times; a press the goblin's stun refused does not count), and why the last was refused.
    SafePointer biter;
    // A foe standing away from the hero, whose bar the bars' box shows or hides.
    SafePointer foe;
    std::string refused;
    auto keyStrikesTheBiter = [&] {
        if (!biter.GetAs<Actor>()) {
            biter.Set(AddGoblin(Vector2{60.0f, 0.0f}));
            FramesUntil([&] { return hero->IsEngaged(false, false, false, 0.0f); }, 60);
        }
        auto* goblin = biter.GetAs<Actor>();
        if (!goblin)
            return false;
        int32_t full = goblin->maxHealth;
        goblin->health = full;
        auto hurt = [&] { return !biter.GetAs<Actor>() || biter.GetAs<Actor>()->health < full; };
        MoveCursorToUi(320, 60);
        refused.clear();
        for (int press = 0, counted = 0; press < 20 && counted < 5 && !hurt(); ++press) {
            FramesUntil([&] { return hero->IsPlayingAnimation("idle"); }, 60);
            gTextEvents->RemoveAll();
            Tap(SDL_SCANCODE_1);
            FramesUntil(hurt, 40);
            const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
            bool stunned = told && told->text.find("$$BlockedBy") != std::string::npos;
            counted += stunned ? 0 : 1;
            refused = told && !stunned ? told->text : refused;
        }
        return hurt();
    };
    // The draught of the hero's first cell, on the bar's second box: the pixels of the icon that
    // rises beside the hero once its timer runs out after a press of its key; -1 when none rises.
    UIUseSlot* draught = nullptr;
    auto draughtHintPixels = [&] {
        auto raised = [&]() -> const PlayerClient::UseHint* {
            for (const PlayerClient::UseHint& hint : Local()->GetUseHints())
                if (hint.object && hint.object == draught->GetContent())
                    return &hint;
            return nullptr;
        };
        FramesUntil([&] { return !Local()->IsItemTimerActive(1) && !raised(); }, 120);
        Tap(SDL_SCANCODE_2);
        Frames(4);
        EXPECT_TRUE(Local()->IsItemTimerActive(1)) << "the draught is drunk";
        picture();
        FramesUntil([&] { return raised() != nullptr; }, 100);
        const PlayerClient::UseHint* hint = raised();
        if (!hint)
            return -1;
        // Risen half way.
        Frames(4);
        Vector2 feet = Client::WorldToScreen(Local()->GetPosition(), true);
        auto side = static_cast<int>(gGameData->GetTuning().useHintSize);
        int x = static_cast<int>(feet.x + hint->x);
        int y = static_cast<int>(feet.y + hint->y);
        return moved({x, y, x + side, y + side});
    };
    // A rival's raid on the player's covenant, under way or called off.
    PlayerCovenant* own = HostCovenant();
    ASSERT_NE(own, nullptr);
    Covenant* raider = gGame->GetCovenant(own->index == 1 ? 2 : 1);
    ASSERT_NE(raider, nullptr);
    int32_t peace = own->GetTreatyState(raider->index);
    auto raid = [&](bool underWay) {
        raider->targetCovenant = underWay ? own->index : -1;
        own->SetTreatyState(raider->index, underWay ? CovenantTreaty::Raid : peace);
        Frames(6);
    };
    // The game's clock over ten frames while the window is behind another.
    auto clockBehindAnotherWindow = [&] {
        PushFocus(false);
        Frames(2);
        double from = gGame->GetGameTime();
        Frames(10);
        double ran = gGame->GetGameTime() - from;
        PushFocus(true);
        Frames(2);
        return ran;
    };
    // Where the system pointer is put when the mouse leaves the window at its left edge.
    auto pointerPutBack = [&] {
        input->warps.clear();
        PushMotion(-10, 240);
        Frame();
        std::vector<std::array<int32_t, 2>> warps = input->warps;
        PushMotion(320, 240);
        Frame();
        return warps;
    };
    // The middle level of each channel of the ramp last handed to the display, on 0 .. 255.
    auto middleOfTheRamp = [&] {
        std::array<double, 3> middle{-1.0, -1.0, -1.0};
        for (size_t c = 0; c < 3 && !window->written.empty(); ++c)
            middle[c] = window->written.back()[c][128] / 257.0;
        return middle;
    };
    // The relations ring: where a covenant's card stands, and the box round the middle of the
    // line between two cards.
    auto* relations = dynamic_cast<UIRelationsMenu*>(gUISystem->FindMenu("CovenantRelations"));
    ASSERT_NE(relations, nullptr);
    auto chord = [&](int32_t a, int32_t b) {
        const UIMenu& first = *relations->covenantCards[static_cast<size_t>(a)].card;
        const UIMenu& second = *relations->covenantCards[static_cast<size_t>(b)].card;
        int x = static_cast<int>((first.position[0] + second.position[0]) / 2.0f + 32.0f);
        int y = static_cast<int>((first.position[1] + second.position[1]) / 2.0f + 32.0f);
        return std::array<int, 4>{x - 8, y - 8, x + 8, y + 8};
    };
    // The raider's ally to be: the first covenant neither the player's nor the raider.
    int32_t ally = 0;
    while (ally == own->index || ally == raider->index)
        ++ally;
    ASSERT_LT(ally, gGameClient->GetCovenantCount());

    auto openOptions = [this](const char* page) {
        Tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(Shown("GameMenu"));
        ClickOn(*gUISystem->FindWidgetByPath("GameMenu::Options"));
        ASSERT_TRUE(Shown("Options"));
        if (page)
            ClickOn(*gUISystem->FindWidgetByPath(page));
    };
    auto closeOptions = [this](int pages) {
        for (int i = 0; i < pages + 1; ++i)
            Tap(SDL_SCANCODE_ESCAPE);
        Frames(2);
    };
    struct Control {
        const char* path;
        const char* var;
        const char* value;             // left by the click; null: the list's first choice not shown
        std::function<void()> before;  // reads the effect of the shipped value
        std::function<void()> after;   // and of the value the click left
    };
    struct Screen {
        const char* menu;
        std::function<void()> open;
        std::function<void()> close;
        bool readOver;  // effects read over the open screen; else over the world, the screen shut
        std::vector<Control> controls;
    };
    const Screen screens[] = {
        {"OptionsInterface", [&] { openOptions("Options::Interface"); }, [&] { closeOptions(2); }, false,
         {{"OptionsInterface::SimpleTips", "ui_showSimpleTips", "0",
           [&] {
               // The box's words say what its tick gives: the hints the gate's tooltip then ends in.
               std::vector<std::string> tip = TownGateTip();
               ASSERT_EQ(tip.size(), 2u) << "the gate's name and the click's hint";
               EXPECT_EQ(tip[1], gLocSystem->Translate("$$LeftClickToUse$$"));
               std::string label = gLocSystem->Translate(tipsLabel->text);
               EXPECT_NE(label.find("hints"), std::string::npos) << "the box is labelled \"" << label << "\"";
           },
           [&] {
               std::vector<std::string> tip = TownGateTip();
               ASSERT_EQ(tip.size(), 1u) << "the gate's name alone";
               EXPECT_EQ(tip[0], gLocSystem->Translate("$$TownGate$$"));
           }},
          // The game paused on the console meanwhile, so that the hero stands still between the two pictures.
          {"OptionsInterface::PlayerHelmet", "ui_drawPlayerHelmet", "0",
           [&] {
               TypeOnConsole("setUserVar paused 1");
               picture();
           },
           [&] {
               std::array<int, 4> hero = TheHero();
               EXPECT_GT(moved(hero), 40) << "the cap left the hero's head";
               EXPECT_LT(moved({hero[0] - 100, hero[1], hero[2] - 100, hero[3]}), 20) << "the ground beside";
               TypeOnConsole("setUserVar paused 0");
           }},
          // Heard in the story before a game, not in the world.
          {"OptionsInterface::MuteVoice", "s_muteVoice", "1", {}, {}},
          {"OptionsInterface::PlayerHealthBar", "ui_playerHealthBar", "1", picture,
           [&] { EXPECT_GT(moved(OverTheHead()), 30) << "the hero's own bar over his head"; }},
          {"OptionsInterface::MiniMap", "miniMapOn", "0", picture,
           [&] {
               std::array<int, 4> box = disc();
               EXPECT_GT(moved(box), (box[2] - box[0]) * (box[3] - box[1]) / 3) << "the mini-map's disc";
               EXPECT_FALSE(miniMapFrame->IsVisible()) << "nor its ring";
           }},
          {"OptionsInterface::ConstrainMouse", "ui_constrainMouse", "1",
           [&] {
               EXPECT_TRUE(pointerPutBack().empty()) << "the pointer leaves the window";
               EXPECT_FALSE(input->confined);
           },
           [&] {
               EXPECT_EQ(pointerPutBack(), (std::vector<std::array<int32_t, 2>>{{0, 240}}))
                   << "the pointer put back at the window's edge";
               EXPECT_TRUE(input->confined) << "the window keeps the pointer in";
           }},
          {"OptionsInterface::PauseWhenInactive", "pauseWhenInactive", "0",
           [&] { EXPECT_EQ(clockBehindAnotherWindow(), 0.0) << "the world waits behind another window"; },
           [&] { EXPECT_GT(clockBehindAnotherWindow(), 0.3) << "the world goes on behind another window"; }},
          {"OptionsInterface::UseHints", "ui_showUseHints", "0",
           [&] {
               // Three draughts, the first cell's, dragged onto the bar's second box as the hand does.
               ItemBase* draughts = hero->inventory->GetItem(InventoryGroupIndex::Bag1, 0);
               ASSERT_TRUE(draughts && draughts->GetMaxStack() >= 3);
               draughts->SetStackCount(3);
               Frames(4);
               Tap(SDL_SCANCODE_I);
               ASSERT_TRUE(Shown("Inventory"));
               for (const char* cell : {"Inventory::Bag1Cell0", "InGame::UseSlot1"})
                   ClickOn(*gUISystem->FindWidgetByPath(cell));
               Tap(SDL_SCANCODE_ESCAPE);
               draught = dynamic_cast<UIUseSlot*>(gUISystem->FindWidgetByPath("InGame::UseSlot1"));
               ASSERT_TRUE(draught && draught->GetContent());
               int side = static_cast<int>(gGameData->GetTuning().useHintSize);
               EXPECT_GT(draughtHintPixels(), side * side / 4) << "the draught's icon rises beside the hero";
           },
           [&] { EXPECT_EQ(draughtHintPixels(), -1) << "no icon rises"; }},
          {"OptionsInterface::HideRaidNumbers", "ui_hideNumbersDuringRaids", "1",
           [&] {
               raid(true);
               drawnOverTheHero(blow, "", true, "the blow's number in a raid");
           },
           [&] {
               drawnOverTheHero(blow, "", false, "the blow's number in a raid");
               raid(false);
           }},
          // The foe biting the hero is the target of the bar's keys till another is chosen.
          {"OptionsInterface::AutoAttack", "ui_autoAttack", "0",
           [&] {
               hero->flags |= EntityFlag::Invulnerable;
               EXPECT_TRUE(keyStrikesTheBiter()) << "the key strikes the goblin biting the hero: " << refused;
           },
           [&] {
               EXPECT_FALSE(keyStrikesTheBiter()) << "the key strikes the goblin unchosen";
               EXPECT_NE(refused.find("NeedAnEnemy"), std::string::npos) << "the refusal says why: " << refused;
               if (auto* goblin = biter.GetAs<Actor>()) {
                   gGame->RemoveEntity(goblin);
                   delete goblin;
               }
               hero->flags &= ~EntityFlag::Invulnerable;
               hero->health = hero->maxHealth;
           }}}},
        {"Options", [&] { openOptions(nullptr); }, [&] { closeOptions(1); }, false,
         {{"Options::MasterVolume", "s_volumeMaster", "0.5",
           [&] { EXPECT_FLOAT_EQ(ListenerGain(), 1.0f); },
           [&] { EXPECT_FLOAT_EQ(ListenerGain(), 0.5f) << "everything heard at half"; }},
          // The town gate's hum, and the music once it has faded in.
          {"Options::EffectsVolume", "s_volumeSfx", "0.5",
           [&] {
               channel = ChannelOfKind(kSoundMono);
               gainWas = ChannelGain(channel);
               EXPECT_GT(gainWas, 0.0f) << "an effect plays";
           },
           [&] { EXPECT_FLOAT_EQ(ChannelGain(channel), gainWas / 2.0f) << "the effect heard at half"; }},
          {"Options::MusicVolume", "s_volumeMusic", "0.5",
           [&] {
               // The fight's music gives way to the town's again.
               FramesUntil(
                   [&] {
                       channel = ChannelOfKind(kSoundMusic);
                       return ChannelGain(channel) >= 1.0f;
                   },
                   400);
               EXPECT_FLOAT_EQ(ChannelGain(channel), 1.0f) << "the music plays";
           },
           [&] { EXPECT_FLOAT_EQ(ChannelGain(channel), 0.5f) << "the music heard at half"; }},
          // Heard in the story before a game.
          {"Options::VoicesVolume", "s_volumeDialog", "0.5", {}, {}},
          // A goblin left of the hero, both standing still in a paused game.
          {"Options::HealthBars", "ui_inGameHealthBars", "0",
           [&] {
               UntilNoTextOverTheHero();
               foe.Set(AddGoblin(Vector2{-140.0f, 0.0f}));
               ASSERT_NE(foe.GetAs<Actor>(), nullptr);
               ASSERT_NE(MirrorOf(*foe.GetAs<Actor>()), nullptr);
               TypeOnConsole("setUserVar paused 1");
               picture();
           },
           [&] {
               EXPECT_GT(moved(OverTheHead()), 30) << "the hero's bar went";
               auto* goblin = foe.GetAs<Actor>();
               EntityClient* mirror = goblin ? MirrorOf(*goblin) : nullptr;
               EXPECT_GT(mirror ? moved(OverTheHeadOf(*mirror)) : -1, 30) << "the foe's bar went";
               TypeOnConsole("setUserVar paused 0");
               if (goblin) {
                   gGame->RemoveEntity(goblin);
                   delete goblin;
               }
           }},
          {"Options::DamageNumbers", "ui_showDamageNumbers", "0",
           [&] { drawnOverTheHero(blow, "", true, "the blow's number"); },
           [&] { drawnOverTheHero(blow, "", false, "the blow's number"); }},
          {"Options::XpNumbers", "ui_showXpNumbers", "0",
           [&] { drawnOverTheHero(kill, "$$xp$$", true, "the kill's experience"); },
           [&] { drawnOverTheHero(kill, "$$xp$$", false, "the kill's experience"); }}}},
        // Read above the bar, whose skills button glows on and off once the kill's experience
        // has given a skill point, whatever the map's names do.
        {"WorldMap", [this] { Tap(SDL_SCANCODE_M); }, [this] { Tap(SDL_SCANCODE_M); }, true,
         {{"WorldMap::ZoneNames", "wm_showZoneNames", "0", picture,
           [&] { EXPECT_GT(moved({0, 56, 640, 400}), 50) << "the places' names went from the map, below its box"; }}}},
        {"CovenantRelations", [this] { Tap(SDL_SCANCODE_R); }, [this] { Tap(SDL_SCANCODE_R); }, true,
         {{"RelationsMain::Simplify", "rel_simplify", "0",
           [&] {
               EXPECT_FALSE(treatyLegend->IsVisible()) << "no treaty is drawn, and the short legend leaves it out";
               picture();
           },
           [&] {
               EXPECT_TRUE(treatyLegend->IsVisible()) << "the full legend names the treaty";
               EXPECT_GT(moved({80, 226, 160, 237}), 20) << "the treaty's line in the legend";
               EXPECT_GT(moved({80, 322, 160, 331}), 10) << "the trade route's line in the legend";
           }},
          {"RelationsMain::ShowRelations", "rel_showRelations", "0", picture,
           [&] {
               EXPECT_GT(moved(chord(own->index, raider->index)), 20) << "the relation's line went";
           }},
          {"RelationsMain::ShowTreatiesBox", "rel_showTreaties", "0",
           [&] {
               gGame->AnnounceDiplomacy(raider->index, ally, CovenantTreaty::Alliance, true);
               Frames(4);
               picture();
           },
           [&] { EXPECT_GT(moved(chord(raider->index, ally)), 10) << "the alliance's line went"; }},
          {"RelationsMain::ShowTradeRoutesBox", "rel_showTradeRoutes", "0",
           [&] {
               gGame->SetTradeRoute(own, raider, 1, true);
               Frames(4);
               picture();
           },
           [&] { EXPECT_GT(moved(chord(own->index, raider->index)), 5) << "the trade route's line went"; }}}},
        // The brightness slider clicked at its middle, half way from 0.5 to 2.
        {"OptionsVideo", [&] { openOptions("Options::Video"); }, [&] { closeOptions(2); }, false,
         {{"OptionsVideo::Brightness", "r_gamma", "1.25",
           [&] {
               EXPECT_EQ(middleOfTheRamp(), (std::array<double, 3>{128.0, 128.0, 128.0})) << "as the display had it";
           },
           [&] {
               double brighter = std::pow(128.0 / 255.0, 1.0 / 1.25) * 255.0;
               for (double level : middleOfTheRamp())
                   EXPECT_NEAR(level, brighter, 1.0) << "the middle grey handed to the display";
           }},
          // Complex: the hero's model laid on the ground away from its light, to the right of his
          // feet, where the simple blob never reaches; the game paused on the console meanwhile.
          {"OptionsVideo::Shadows", "r_shadows", "2",
           [&] {
               TypeOnConsole("setUserVar paused 1");
               picture();
           },
           [&] {
               TargaImage now = Screenshot();
               Vector2 feet = Client::WorldToScreen(Local()->GetPosition(), true);
               int darkened = 0;
               for (int y = static_cast<int>(feet.y) - 12; y < static_cast<int>(feet.y) + 12; ++y)
                   for (int x = static_cast<int>(feet.x) + 30; x < static_cast<int>(feet.x) + 80; ++x) {
                       std::array<int, 3> p = PixelAt(now, x, y);
                       std::array<int, 3> q = PixelAt(was, x, y);
                       darkened += (q[0] + q[1] + q[2]) - (p[0] + p[1] + p[2]) > 30 ? 1 : 0;
                   }
               EXPECT_GT(darkened, 100) << "the model's shade right of the feet";
               TypeOnConsole("setUserVar paused 0");
           }},
          {"OptionsVideo::Bloom", "r_bloom", "1", picture,
           [&] { EXPECT_GT(moved(world), 10000) << "the bright parts glow"; }},
          // Read by its own test.
          {"OptionsVideo::BetterLighting", "r_betterLighting", "1", {}, {}},
          {"OptionsVideo::GroundDetail", "r_groundDetail", "0",
           [&] {
               EXPECT_GT(GrassVariantsRoundThePlayer(), 0);
               picture();
           },
           [&] {
               EXPECT_EQ(GrassVariantsRoundThePlayer(), 0);
               EXPECT_GT(moved({40, 200, 200, 380}), 300) << "the grass variants show as the first grass";
           }},
          {"OptionsVideo::FullScreen", "r_fullscreen", "1", {},
           [&] {
               EXPECT_TRUE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN) << "the window fills the display";
               EXPECT_GT(gGraphicsSystem->GetViewWidth(), 640) << "the frame is the display's size";
               ASSERT_NO_FATAL_FAILURE(PushAltEnter());
               Frames(2);
               ASSERT_FALSE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN) << "Alt+Enter gives the window back";
           }},
          // A rate is the display's, taken only by a full screen: turned on first by its box at
          // the desktop's size, where the display lists 60 and 75 Hz. Read: the rate the display
          // then runs at.
          {"OptionsVideo::RefreshRate", "r_freq", "75",
           [&] {
               ASSERT_NO_FATAL_FAILURE(openOptions("Options::Video"));
               ClickOn(*gUISystem->FindWidgetByPath("OptionsVideo::FullScreen"));
               closeOptions(2);
               ASSERT_TRUE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN) << "the box filled the display";
               EXPECT_EQ(DisplayRate(), 60) << "the display's rate before: the first it lists at its size";
           },
           [&] {
               EXPECT_TRUE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN) << "still full screen";
               EXPECT_EQ(DisplayRate(), 75) << "the display's rate";
               ASSERT_NO_FATAL_FAILURE(PushAltEnter());
               Frames(2);
               ASSERT_FALSE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN) << "Alt+Enter gives the window back";
           }},
          // Last, as no choice of the list goes back below 800 x 600.
          {"OptionsVideo::Resolution", "r_mode", nullptr, {},
           [&] {
               int width = 0;
               int height = 0;
               SDL_GetWindowSize(Window(), &width, &height);
               EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), "800x600") << "the window's size";
               EXPECT_EQ(gGraphicsSystem->GetViewWidth(), 800) << "the frame's";
           }}}},
    };
    for (const Screen& screen : screens) {
        if (screen.readOver) {
            ASSERT_NO_FATAL_FAILURE(screen.open());
            Frames(2);
            ASSERT_TRUE(Shown(screen.menu)) << screen.menu;
        }
        for (const Control& control : screen.controls) {
            SCOPED_TRACE(control.path);
            if (!screen.readOver) {
                if (control.before)
                    control.before();
                ASSERT_NO_FATAL_FAILURE(screen.open());
                Frames(2);
                ASSERT_TRUE(Shown(screen.menu)) << screen.menu;
            } else if (control.before) {
                control.before();
            }
            UIWidget* widget = gUISystem->FindWidgetByPath(control.path);
            ASSERT_NE(widget, nullptr);
            std::string value = control.value ? control.value : "";
            if (auto* list = dynamic_cast<UIDropDownBox*>(widget)) {
                for (const ListEntry& row : list->choices)
                    value = value.empty() && row.name != list->GetShownText() ? row.value : value;
                ASSERT_NO_FATAL_FAILURE(ChooseInBox(control.path, value));
            } else {
                ClickOn(*widget);
            }
            std::string now = gUserVarSystem->GetStringByName(control.var);
            EXPECT_FLOAT_EQ(ParseFloat(now), ParseFloat(value));
            EXPECT_NE(folder.Read("User/user.cfg").find(std::string(control.var) + " " + now), std::string::npos);
            if (!screen.readOver) {
                screen.close();
                EXPECT_FALSE(Shown(screen.menu)) << screen.menu;
            }
            if (control.after)
                control.after();
        }
        if (screen.readOver) {
            screen.close();
            Frames(2);
            EXPECT_FALSE(Shown(screen.menu)) << screen.menu;
        }
    }
}

namespace {

// The game in a window of 1024 x 768, as a switch of size leaves it.
class VideoSettingsAfterASwitch : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGameAt(1024, 768);
    }
    void TearDown() override { KeepFailedFrame("VideoSettingsAfterASwitch"); }
};

} // namespace

// The title's Options, opened by its key, and its display page: the resolution box names the size the window has, and
// its list offers that size once, first, then the other sizes a window can take.
TEST_F(VideoSettingsAfterASwitch, TheResolutionBoxNamesTheWindowsSizeAndListsItOnce)
{
    // What the restart that took the chosen mode leaves in "r_mode".
    gUserVarSystem->SetStringByName("r_mode", "-1");
    Tap(SDL_SCANCODE_O);
    Frames(2);
    ASSERT_TRUE(Shown("Options"));
    UIWidget* video = gUISystem->FindWidgetByPath("Options::Video");
    ASSERT_NE(video, nullptr);
    ClickOn(*video);
    Frames(2);
    ASSERT_TRUE(Shown("OptionsVideo"));
    auto* box = dynamic_cast<UIDropDownBox*>(gUISystem->FindWidgetByPath("OptionsVideo::Resolution"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetShownText(), "1024x768");
    ASSERT_FALSE(box->choices.empty());
    EXPECT_EQ(box->choices.front().name, "1024x768");
    for (size_t i = 1; i < box->choices.size(); ++i)
        EXPECT_NE(box->choices[i].name, "1024x768") << "the window's size offered again as choice " << i;
    // The offscreen display, like a virtual X server, lists no size of its own but its desktop.
    EXPECT_TRUE(std::any_of(box->choices.begin(), box->choices.end(),
                            [](const ListEntry& row) { return row.name == "800x600"; }))
        << "a window can go back to 800x600";
    TargaImage shot = Screenshot();
    int sx = shot.GetWidth();
    int sy = shot.GetHeight();
    auto scaled = [&](float v, int side, float unit) { return static_cast<int>(v * static_cast<float>(side) / unit); };
    EXPECT_GT(BrightPixels(shot, scaled(box->GetScreenPosition().x, sx, 640.0f), scaled(box->GetScreenPosition().y, sy, 480.0f),
                           scaled(box->GetScreenPosition().x + box->size[0], sx, 640.0f),
                           scaled(box->GetScreenPosition().y + box->size[1], sy, 480.0f), 150),
              20)
        << "the box is blank";
    std::array<int, 2> around = RowsAroundTheValue(*box, [&shot](int x, int y) { return ScreenPixelAt(shot, x, y); });
    ASSERT_GE(around[0], 0) << "no value drawn";
    EXPECT_LE(std::abs(around[0] - around[1]), 1) << "rows above the value " << around[0] << ", below " << around[1];
    // Level with its label's words to the pixel's rounding. Mended: a unit and a half below them.
    const UIWidget* label = gUISystem->FindWidgetByPath("OptionsVideo::ResolutionLabel");
    ASSERT_NE(label, nullptr);
    std::array<int, 2> below = ValueBelowItsLabel(*box, *label, [&shot](int x, int y) { return ScreenPixelAt(shot, x, y); });
    EXPECT_LE(std::max(std::abs(below[0]), std::abs(below[1])), 1)
        << "the value's top and foot stand " << below[0] << " and " << below[1] << " rows below its label's";
    // The page's Back keeps the house margin of two units from the window's metal under it: read
    // down its middle, the rows after Back's drawn bottom row up to the first of the metal (Back's
    // outline, the window's dark face and its inner line) are at least two units'. Mended: Back lay
    // on the metal.
    const UIWidget* back = gUISystem->FindWidgetByPath("OptionsVideo::Back");
    ASSERT_NE(back, nullptr);
    float down = static_cast<float>(sy) / 480.0f;
    int x = scaled(back->GetScreenPosition().x + back->size[0] / 2.0f, sx, 640.0f);
    auto under = static_cast<int>(std::lround((back->GetScreenPosition().y + back->size[1]) * down));
    auto dark = [&shot, x](int row) {
        std::array<int, 3> p = ScreenPixelAt(shot, x, row);
        return std::max({p[0], p[1], p[2]}) < 40;
    };
    int gap = 0;
    while (under + 1 + gap < sy && dark(under + 1 + gap))
        ++gap;
    ASSERT_LT(under + 1 + gap, sy) << "no metal under Back";
    EXPECT_GE(static_cast<float>(gap), 2.0f * down) << "rows between Back and the window's metal under it";
}



// The new-character screen's class box, like the display page's, shows its value level with its
// label's words on their row. Mended: a unit below them.
TEST_F(VideoSettingsEndToEnd, TheNewCharacterClassBoxsValueStandsLevelWithItsLabel)
{
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    Frames(2);
    auto* box = dynamic_cast<UIDropDownBox*>(gUISystem->FindWidgetByPath("NewCharacter::Classes"));
    const UIWidget* label = gUISystem->FindWidgetByPath("NewCharacter::ClassLabel");
    ASSERT_TRUE(box && label);
    TargaImage shot = Screenshot();
    std::array<int, 2> below = ValueBelowItsLabel(*box, *label, [&shot](int x, int y) { return ScreenPixelAt(shot, x, y); });
    ASSERT_NE(below[0], -99) << "the value or its label is not drawn";
    EXPECT_EQ(below, (std::array<int, 2>{0, 0})) << "the value's top and foot stand " << below[0] << " and " << below[1] << " rows below its label's";
}
