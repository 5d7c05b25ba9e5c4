// EntityOverlays -- what the client draws over each entity it sees: rising damage and experience texts, the health bar and the timer bar.
#pragma once

#include "core/StringUtil.h"
#include "core/TimeStamp.h"
#include "core/UserVarRef.h"
#include "core/Vector.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EntityClient;

// Where the overlays land: the screen, or a recording in tests. Units are the 640 x 480
// user-interface space; colours are colour-table indices.
class OverlayCanvas {
public:
    virtual ~OverlayCanvas() = default;
    // The screen point straight above the entity's top, and the zoom that scales fixed sizes.
    virtual Vector2 GetEntityTop(const EntityClient& entity) const = 0;
    virtual float GetScale() const = 0;
    virtual float MeasureTextHeight(const std::string& text) const = 0;
    // EntityOverlays::IsExperienceText of the text in the words it is shown in: the host's gain
    // comes as a token, and only its translation ends in "xp".
    virtual bool IsExperienceText(const std::string& text) const;
    virtual void FillRect(float left, float top, float right, float bottom, int32_t colour, float alpha) = 0;
    // Centred on x, its bottom at y: a text hung from y would cover the bar just below it.
    virtual void DrawText(const std::string& text, float x, float y, int32_t colour, float alpha) = 0;
    // The bottom, y or higher, at which the text centred on x stands clear of every text drawn
    // before it in this frame (closer than the gap counts as clear).
    virtual float KeepClear(const std::string& text, float x, float y, float gap) const = 0;
    // The same, clear of every bar filled before it in this frame too.
    virtual float KeepClearOfBars(const std::string& text, float x, float y, float gap) const
    {
        return KeepClear(text, x, y, gap);
    }
};

// Which of an entity's overlays a pass draws: the bars of every entity go first, so that the words
// after them (a struck stone's figures, then the rising texts) keep clear of them.
enum class OverlayLayer { Bars, Texts, Both };

// The player's facts the overlays need, gathered once a frame rather than per entity.
struct OverlayFrame {
    int32_t playerNumber = -1;
    int32_t playerCovenant = -1;
    TimeStamp now;
    bool showDamage = true;
    bool showExperience = true;
    bool bars = true;
    bool playerBar = false;
    float riseSpeed = 0.0f;
    float lifeSeconds = 0.0f;
    float fadeSeconds = 0.0f;
};

class EntityOverlays {
public:
    // Bar sizes before the zoom, and how far above the entity's top the texts start.
    static constexpr float kBarWidth = 30.0f;
    static constexpr float kBarHeight = 4.0f;
    static constexpr float kTextLift = 32.0f;
    static constexpr float kBarLift = 22.0f;
    static constexpr float kTimerGap = 5.0f;
    static constexpr float kTextGap = 2.0f;
    static constexpr float kMinBarAlpha = 0.4f;
    static constexpr int32_t kBarBackgroundColour = 10;
    static constexpr int32_t kTimerColour = 8;
    static constexpr int32_t kHealthNumberColour = 0;
    static constexpr uint32_t kFlagNoBar = 0x2;
    static constexpr uint32_t kFlagQuestTarget = 0x200;

    // Creates the user vars it reads when missing, with the interface's defaults.
    void RegisterVars();
    // The frame's facts: the local player, the clock, the tuning and the switches (the
    // numbers' from the interface).
    OverlayFrame GatherFrame() const;

    // The bars, then a rival's lifestone's health in figures under its bar, then the texts, of one entity.
    static void Draw(const EntityClient& entity, const OverlayFrame& frame, OverlayCanvas& canvas,
                     OverlayLayer layer = OverlayLayer::Both);
    static void DrawTexts(const EntityClient& entity, const OverlayFrame& frame, OverlayCanvas& canvas);
    static void DrawBars(const EntityClient& entity, const OverlayFrame& frame, OverlayCanvas& canvas);
    // Under its bar, or above every bar it would meet there.
    static void DrawFigures(const EntityClient& entity, const OverlayFrame& frame, OverlayCanvas& canvas);

    // Longer than two characters and ending in "xp".
    static bool IsExperienceText(std::string_view text);
    // "+" and more, or a colour code followed by "+".
    static bool IsGainText(std::string_view text);
    static bool ShowsHealthBar(const EntityClient& entity, const OverlayFrame& frame);
    static int32_t GetHealthBarColour(const EntityClient& entity, const OverlayFrame& frame);
    // 0..1 whatever health and maximum say; full when the maximum is below 1.
    static float GetHealthFill(const EntityClient& entity);
    // The share of the timer already run, 0..1.
    static float GetTimerFill(const EntityClient& entity);
    // 0 until the fade starts, 1 at the end of the life.
    static float GetFade(float age, const OverlayFrame& frame);

private:
    UserVarRef barsVar;
    UserVarRef playerBarVar;
};

// The overlays on the real screen: the renderer's immediate quads and the screen text.
class ScreenOverlayCanvas : public OverlayCanvas {
public:
    Vector2 GetEntityTop(const EntityClient& entity) const override;
    float GetScale() const override;
    float MeasureTextHeight(const std::string& text) const override;
    bool IsExperienceText(const std::string& text) const override;
    void FillRect(float left, float top, float right, float bottom, int32_t colour, float alpha) override;
    void DrawText(const std::string& text, float x, float y, int32_t colour, float alpha) override;
    float KeepClear(const std::string& text, float x, float y, float gap) const override;
    float KeepClearOfBars(const std::string& text, float x, float y, float gap) const override;
    // Forgets the texts not asked about since the last call: called once a frame, before the drawing.
    void BeginFrame();

private:
    // A text as the screen shows it, translated and widened.
    struct ShownText {
        std::string source;
        WString shown;
        bool experience = false;
        bool drawn = false;
    };
    const WString& Shown(const std::string& text) const;
    float KeepClearOf(const std::string& text, float x, float y, float gap, bool ofBars) const;
    // The text's entry, made at its first use: a rising text is drawn for seconds, and translating
    // it anew for each measure and draw of each frame would allocate every time.
    ShownText& Find(const std::string& text) const;

    mutable std::vector<ShownText> shownTexts;
    // The boxes (left, top, right, bottom) of the texts drawn this frame, and of the bars filled.
    std::vector<std::array<float, 4>> drawnBoxes;
    std::vector<std::array<float, 4>> barBoxes;
};
