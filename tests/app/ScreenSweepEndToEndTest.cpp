// ScreenSweepEndToEndTest -- every shipped screen opened in one sweep, at 800 x 600 and at 1024 x 768, with the screen text watched while each is drawn: no text lies on the metal of a frame or a button's border, runs out of a frame's face, is cut by a window drawn over it or lies under another widget's picture (the map's marks and a model list's figures among them) or over one of the map's marks, lies over another text or runs into one on its line, runs off the screen, is broken inside a word or is a list's row cut short with dots (whether or not its own words end with them), no label's words come nearer an end of its box than the house margin nor a button's nearer its metal, no notice stands against a window, no two buttons side by side say the same, and no scrolling text hides lines it has room for, no label's words spill out of its box and no text box that is not meant to scroll hides any of its lines, no line the interface draws crosses a word; the world map is watched with the levels of the town's depth known and dragged under what the interface draws over it; a drop-down's list is seen open, the game menu's questions over it, the interface options over a running game, the trade window's treaty lists read to their last row with every agreement on offer, the win screen of the biggest first win with the win's notice (and its road to a new world without it), the area editor's drop-downs with the longest connection name clear of their arrows, the quest-completed notice whole beside the quest window, a covenant name as long as its field takes on the player's covenant and an offer's maker (the maker's offer and its demand with the trade pages on from each, a button of the same words in one place on each page that has it), the quick-use keys bound to keys of long names and the spare set's, the feeding's and the draughts' keys to the keys of the widest names, and a townsperson's tooltip over the in-game screen's words; and every menu file the game ships is opened on the way.
#include "app/OffscreenShots.h"

#include "core/ColorCode.h"
#include "core/CommandSystem.h"
#include "core/Database.h"
#include "core/LocSystem.h"
#include "core/VirtualKeys.h"
#include "covenants/Covenant.h"
#include "entities/CombatSystem.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/EntityQuest.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "render/TextEvents.h"
#include "render/TextMeasure.h"
#include "render/WorldMap.h"
#include "resources/fonts/ScreenText.h"
#include "resources/shaders/ShaderTextures.h"
#include "resources/textures/TextureResource.h"
#include "client/CovenantClient.h"
#include "client/ItemClient.h"
#include "client/UserProfile.h"
#include "covenants/ActorCovenant.h"
#include "covenants/Recruit.h"
#include "entities/Actor.h"
#include "ui/UiNameTables.h"
#include "ui/widgets/UIHelp.h"
#include "ui/widgets/UIItemSlot.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UIRelationsMenu.h"
#include "ui/widgets/UIScrollBar.h"
#include "ui/widgets/UISkillSlot.h"
#include "ui/widgets/UIText.h"
#include "ui/widgets/UIUseSlot.h"
#include "ui/widgets/UITextureList.h"
#include "server/Game.h"
#include "server/quests/GameQuests.h"
#include "server/quests/Quest.h"
#include "world/World.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Box = ScreenTextWatcher::Box;

// The pictures the screens frame their windows, buttons and fields with, and how many of their
// outer pixel rings are metal (an outline, the bevel, the inner line) across and down: stretched
// over a widget, that share of its width and height is the frame's band. The generator draws them
// so. A drop-down's line of words is as tall as its box, so its ring is judged across only.
struct FramePicture {
    const char* name;
    int32_t ringAcross;
    int32_t ringDown;
};
constexpr FramePicture kFramePictures[] = {
    {"Textures/UI/frame_window", 5, 5},
    {"Textures/UI/frame_button", 4, 4},
    {"Textures/UI/frame_button_pressed", 4, 4},
    {"Textures/UI/frame_slot", 3, 3},
    {"Textures/UI/dropdown_bg", 3, 0},
    {"Textures/UI/dropdown_menu", 3, 0},
};
// The open list of a drop-down lies over whatever it drops over while it is open, by design.
constexpr const char* kDropDownList = "Textures/UI/dropdown_menu";
// The tooltip's frame: eight pieces, each edge's outer half metal.
constexpr const char* kTooltipEdges[] = {"Textures/helpBorderTop", "Textures/helpBorderBottom",
                                         "Textures/helpBorderLeft", "Textures/helpBorderRight"};
// Pictures that hide what lies under them: the frames' faces, the full-screen backdrop, the
// tooltip's ground, and the mini-map's ring (its opaque ring only: from 0.875 of its half side out).
constexpr const char* kBackdrop = "Textures/UI/backdrop";
constexpr const char* kMiniMapRing = "Textures/UI/minimapframe";
constexpr float kRingInside = 0.875f;
// A glyph's edge may touch a frame or another glyph; less than this much overlap is not a crossing.
constexpr float kSlack = 0.5f;
// A picture drawn fainter than this over a text lets it be read (a glow, a hover's tint).
constexpr float kSeeThrough = 0.5f;
// The picture name the sweep gives the open map's marks, which the screen text does not see.
constexpr const char* kMapMark = "(mark)";
// Two words of one line closer than this read as one ("Lantern OrderFenwood lvl 1").
constexpr float kRunTogether = 3.0f;
// The house margin: a label's words stand at least this far inside each end of its box that they
// are not set against, and a button's words this far inside its metal. Nearer, they read as run
// up to what lies past (the metal, a neighbour's words): the glyphs' shadow falls a unit to the
// right, and at 1024 x 768 a pixel's rounding moves a letter by most of another. The shipped
// labels keep two units or more from their boxes but for a few cramped ones.
constexpr float kLabelMargin = 2.0f;
// A notice's box keeps at least this far from a window's frame: set against it, the box read as
// tucked under the window.
constexpr float kNoticeClearance = 2.0f;
// Buttons closer than this across are neighbours in their row.
constexpr float kNeighbourGap = 10.0f;
// The picture name the sweep gives a line the interface draws among its words (a chart's, a
// legend's sample).
constexpr const char* kDrawnLine = "(line)";
// The text boxes whose words are meant to scroll: the stories, the quests' texts and offers, a lost
// traveller's words, the help pages. Every other box shows all its lines.
constexpr const char* kScrollingBoxes[] = {"Story::Body",          "StoryCharacter::Body",   "StoryCharacter::Chosen",
                                           "Quests::Body",         "GetQuest::Offer",        "SolveQuest::Body",
                                           "QuestNpcMenu::Offer",  "NpcPotentialRecruitMenu::Offer",
                                           "helpTopic::Body",      "HelpScreen::Body",       "NpcRescueMenu::Words"};

bool SweepMeet(const Box& a, const Box& b)
{
    return a.x0 + kSlack < b.x1 && b.x0 + kSlack < a.x1 && a.y0 + kSlack < b.y1 && b.y0 + kSlack < a.y1;
}

bool SweepWithin(const Box& inner, const Box& outer)
{
    return inner.x0 + kSlack >= outer.x0 && inner.x1 - kSlack <= outer.x1 && inner.y0 + kSlack >= outer.y0 &&
           inner.y1 - kSlack <= outer.y1;
}

// Whether the box reaches into the ring between the two radii round the centre.
bool MeetsRing(const Box& box, float cx, float cy, float inside, float outside)
{
    float nx = std::clamp(cx, box.x0 + kSlack, box.x1 - kSlack) - cx;
    float ny = std::clamp(cy, box.y0 + kSlack, box.y1 - kSlack) - cy;
    float fx = std::max(std::abs(box.x0 - cx), std::abs(box.x1 - cx));
    float fy = std::max(std::abs(box.y0 - cy), std::abs(box.y1 - cy));
    return nx * nx + ny * ny < outside * outside && fx * fx + fy * fy > inside * inside;
}

std::string SweepDescribe(const Box& box)
{
    char text[80];
    std::snprintf(text, sizeof text, "(%.0f,%.0f)-(%.0f,%.0f)", box.x0, box.y0, box.x1, box.y1);
    return text;
}

// What drew: "menu::widget", the menu alone between its widgets.
std::string DrawerName(const UiDrawing& drawing)
{
    if (!drawing.menu)
        return {};
    std::string name = drawing.menu->name;
    if (drawing.widget)
        name += "::" + (drawing.widget->internalName.empty() ? std::string("(unnamed)") : drawing.widget->internalName);
    return name;
}

// One thing drawn while the sweep watched, in drawing order.
struct Drawn {
    std::string drawer;
    // A text: its words and its lines' boxes; the drawing widget's own words in one line, its
    // width and font.
    std::string words;
    std::string source;
    float room = 0.0f;
    int32_t font = -1;
    std::vector<Box> lines;
    // A picture: its name and rectangle.
    std::string picture;
    int32_t shader = -1;
    Box rect;
    float alpha = 1.0f;
    // The widget that drew (null for the map's own drawing), and whether its menu is a window: a
    // screen of a menu file that the in-game screen does not hold under every other.
    const UIWidget* widget = nullptr;
    bool window = false;
    // A scrolling text box: how many lines its words make, and its height.
    int32_t heldLines = -1;
    float height = 0.0f;
    // The box a notice said over the windows stands on.
    bool notice = false;
    // The drawing widget's own box, which its words keep inside (empty for a tooltip's box, which
    // takes the size of its words).
    Box box;
    // A line: its two ends and half its thickness, in units.
    float ends[4] = {};
    float halfWidth = 0.0f;
    // A list's row drawn shortened with dots to the list's width, the row's own words not so.
    bool cutShort = false;
    // How the label's words are set in its box (a key's name is set at its left).
    int32_t alignment = TextOrientation::CenterLeft;
};

// Whether a drawn line, as thick as it is drawn, crosses into the box or touches it (comes
// within the slack of it): its points a unit apart.
bool LineCrosses(const Drawn& line, const Box& box)
{
    float dx = line.ends[2] - line.ends[0];
    float dy = line.ends[3] - line.ends[1];
    int32_t steps = std::max(1, static_cast<int32_t>(std::sqrt(dx * dx + dy * dy)));
    for (int32_t step = 0; step <= steps; ++step) {
        float t = static_cast<float>(step) / static_cast<float>(steps);
        float px = line.ends[0] + dx * t;
        float py = line.ends[1] + dy * t;
        float nx = std::clamp(px, box.x0, box.x1) - px;
        float ny = std::clamp(py, box.y0, box.y1) - py;
        float reach = line.halfWidth + kSlack;
        if (nx * nx + ny * ny < reach * reach)
            return true;
    }
    return false;
}

// Records one frame of the screen text, naming each drawer; the world map's own names (drawn
// before the interface, by no menu) are the map's, and the world's other words are not watched.
class SweepWatcher : public ScreenTextWatcher {
public:
    void OnText(std::u16string_view shown, const std::vector<Box>& lines) override
    {
        Drawn drawn;
        drawn.drawer = Drawer();
        if (drawn.drawer == "WorldMap::(map)")
            drawn.drawer = MapDrawer(shown);
        // A notice said over the windows is drawn by no menu, on the box drawn just before it.
        if (drawn.drawer.empty() && IsNotice(shown)) {
            drawn.drawer = "Notice::(text)";
            if (!unnamedBox.picture.empty()) {
                unnamedBox.drawer = "Notice::(box)";
                unnamedBox.notice = true;
                all.push_back(unnamedBox);
            }
        }
        unnamedBox = {};
        if (drawn.drawer.empty())
            return;
        drawn.words = WideToNarrow(WString(shown));
        Mark(drawn);
        if (const UIWidget* widget = gUISystem->drawing.widget) {
            drawn.source = gLocSystem->Translate(widget->displayText.empty() ? widget->text : WideToNarrow(widget->displayText));
            std::replace(drawn.source.begin(), drawn.source.end(), '\n', ' ');
            drawn.room = widget->size[0];
            drawn.font = widget->font.GetValue();
            // The widget's own words, or its key's name: a slot's count or level beside it is not.
            std::string flat = drawn.words;
            std::replace(flat.begin(), flat.end(), '\n', ' ');
            int32_t labelFont = -1;
            bool keyLabel = widget->hotKey != -1 && widget->showHotKey && drawn.words == widget->HotKeyLabel(labelFont);
            bool own = flat == drawn.source || keyLabel;
            // A skill's level stands beside its slot, by design; its key's name does not.
            if (keyLabel || (own && !dynamic_cast<const UIHelp*>(widget) && !dynamic_cast<const UISkillSlot*>(widget))) {
                Vector2 corner = widget->GetScreenPosition();
                drawn.box = {corner.x, corner.y, corner.x + widget->size[0], corner.y + widget->size[1]};
                drawn.alignment = keyLabel ? TextOrientation::CenterLeft : widget->textAlignment;
            }
            if (const auto* box = dynamic_cast<const UIText*>(widget)) {
                drawn.heldLines = static_cast<int32_t>(box->lines.size());
                drawn.height = widget->size[1];
            }
            // A row whose own words end with dots (an agreement's "Close the trade route with...")
            // ends with them cut short too: the drawn words are none of the rows' whole.
            if (const auto* list = dynamic_cast<const UIList*>(widget); list && drawn.words.ends_with("...")) {
                std::string row = drawn.words;
                StripColorCodes(row);
                drawn.cutShort = std::none_of(list->rows.begin(), list->rows.end(), [&row](const auto& entry) {
                    std::string whole = gLocSystem->Translate(entry->name);
                    StripColorCodes(whole);
                    return whole == row;
                });
            }
        }
        for (const Box& line : lines)
            if (!line.IsEmpty())
                drawn.lines.push_back(line);
        if (!drawn.lines.empty())
            all.push_back(std::move(drawn));
    }

    void OnRect(int32_t shader, float x0, float y0, float x1, float y1, float alpha) override
    {
        Drawn drawn;
        drawn.drawer = Drawer();
        if (drawn.drawer.empty()) {
            unnamedBox = {};
            unnamedBox.picture = PictureName(shader);
            unnamedBox.shader = shader;
            unnamedBox.rect = {x0, y0, x1, y1};
            unnamedBox.alpha = alpha;
            return;
        }
        Mark(drawn);
        drawn.picture = PictureName(shader);
        // The cursor is drawn over all, on purpose.
        if (drawn.picture.rfind("Textures/cursors/", 0) == 0)
            return;
        drawn.shader = shader;
        drawn.rect = {x0, y0, x1, y1};
        drawn.alpha = alpha;
        all.push_back(std::move(drawn));
    }

    // A line drawn among the words, as thick as the pixels it takes.
    void OnLine(float x0, float y0, float x1, float y1, float width) override
    {
        Drawn drawn;
        drawn.drawer = Drawer();
        if (drawn.drawer.empty())
            return;
        Mark(drawn);
        drawn.picture = kDrawnLine;
        drawn.halfWidth = width / 2.0f * 640.0f / static_cast<float>(gGraphicsSystem->GetViewWidth());
        drawn.ends[0] = x0;
        drawn.ends[1] = y0;
        drawn.ends[2] = x1;
        drawn.ends[3] = y1;
        drawn.rect = {std::min(x0, x1) - drawn.halfWidth, std::min(y0, y1) - drawn.halfWidth,
                      std::max(x0, x1) + drawn.halfWidth, std::max(y0, y1) + drawn.halfWidth};
        all.push_back(std::move(drawn));
    }

    std::vector<Drawn> all;
    bool mapOpen = false;

private:
    static void Mark(Drawn& drawn)
    {
        const UIMenu* menu = gUISystem->drawing.menu;
        drawn.widget = gUISystem->drawing.widget;
        drawn.window = menu && !menu->filePath.empty() && !menu->alwaysOnBottom;
    }

    std::string Drawer() const
    {
        std::string name = DrawerName(gUISystem->drawing);
        return name.empty() && mapOpen ? "WorldMap::(map)" : name;
    }

    // The map's own words by what they are: the levels' names, the legend's covenants (drawn over
    // the marks), or a notice over the map.
    static std::string MapDrawer(std::u16string_view shown)
    {
        if (IsNotice(shown, true))
            return "WorldMap::(notice)";
        std::string words = WideToNarrow(WString(shown));
        for (int32_t index = 0; gGameClient && index < gGameClient->GetCovenantCount(); ++index)
            if (const CovenantClient* covenant = gGameClient->GetCovenant(index, false);
                covenant && gLocSystem->Translate(covenant->GetShownName()) == words)
                return "WorldMap::(legend)";
        return "WorldMap::(map)";
    }

    // The words of a notice said over the windows (not the log's, nor the world's own notices,
    // which go behind whatever stands in front of the world, unless asked for).
    static bool IsNotice(std::u16string_view shown, bool world = false)
    {
        if (!gTextEvents)
            return false;
        for (const TextEvents::Record& record : gTextEvents->GetRecords())
            if (record.kind != TextEvents::kLogKind && (world || !record.world) && record.displayText == shown)
                return true;
        return false;
    }

    Drawn unnamedBox;

    // A picture is drawn through the shader made for it, named as the picture but for the ending.
    static std::string Stem(const std::string& name) { return name.substr(0, name.rfind('.')); }

    std::string PictureName(int32_t shader)
    {
        auto found = names.find(shader);
        if (found == names.end())
            found = names.emplace(shader, Stem(gResourceManager->GetName(shader))).first;
        return found->second;
    }

    std::map<int32_t, std::string> names;
};

// A frame as drawn: its outer rectangle and its face inside the band.
struct SweepFrame {
    std::string drawer;
    Box outer;
    Box face;
    size_t order = 0;
    bool button = false;
    bool window = false;
};

bool FrameOf(const Drawn& drawn, SweepFrame& frame)
{
    for (const FramePicture& picture : kFramePictures) {
        if (drawn.picture != picture.name)
            continue;
        const TextureResource* texture = ShaderTextures::GetShaderTexture(drawn.shader);
        if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0)
            return false;
        float bandX = (drawn.rect.x1 - drawn.rect.x0) * static_cast<float>(picture.ringAcross) / texture->GetWidth();
        float bandY = (drawn.rect.y1 - drawn.rect.y0) * static_cast<float>(picture.ringDown) / texture->GetHeight();
        frame.outer = drawn.rect;
        frame.face = {drawn.rect.x0 + bandX, drawn.rect.y0 + bandY, drawn.rect.x1 - bandX, drawn.rect.y1 - bandY};
        frame.button = drawn.picture.rfind("Textures/UI/frame_button", 0) == 0;
        return true;
    }
    for (size_t side = 0; side < std::size(kTooltipEdges); ++side) {
        if (drawn.picture != kTooltipEdges[side])
            continue;
        // The band is the edge's outer half; the face is the rest of the box, far beyond it.
        Box r = drawn.rect;
        float halfX = (r.x1 - r.x0) / 2.0f;
        float halfY = (r.y1 - r.y0) / 2.0f;
        frame.outer = r;
        frame.face = side == 0   ? Box{r.x0, r.y0 + halfY, r.x1, r.y1 + 1000.0f}
                     : side == 1 ? Box{r.x0, r.y0 - 1000.0f, r.x1, r.y1 - halfY}
                     : side == 2 ? Box{r.x0 + halfX, r.y0, r.x1 + 1000.0f, r.y1}
                                 : Box{r.x0 - 1000.0f, r.y0, r.x1 - halfX, r.y1};
        return true;
    }
    return false;
}

// The faults of one watched frame: each text against the frames drawn under it, the faces drawn
// over it and the texts beside it.
class SweepJudge {
public:
    // With the map dragged, a mark brought under the legend lies under it as under the bars.
    SweepJudge(const std::vector<Drawn>& all, bool mapDragged) : all(all), mapDragged(mapDragged) {}

    std::vector<std::string> Faults()
    {
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].lines.empty())
                Picture(i);
            else
                Text(i);
        }
        SameWordsSideBySide();
        return faults;
    }

private:
    struct Shown {
        size_t index;
        Box line;
    };

    static std::string Named(const Drawn& drawn) { return drawn.drawer + " \"" + Flat(drawn.words) + "\""; }

    static std::string Flat(std::string words)
    {
        std::replace(words.begin(), words.end(), '\n', '|');
        return words;
    }

    void Fault(const std::string& line)
    {
        if (std::find(faults.begin(), faults.end(), line) == faults.end())
            faults.push_back(line);
    }

    // A face hides the texts wholly under it; a window's face over part of a text cuts it. The
    // tooltip's ground lies over whatever it lies over, and the windows over the world's labels,
    // by design; the in-game screen's pictures are no window, and cut them.
    void Picture(size_t i)
    {
        const Drawn& drawn = all[i];
        SweepFrame frame;
        bool framed = FrameOf(drawn, frame);
        if (framed) {
            frame.drawer = drawn.drawer;
            frame.order = i;
            frame.window = drawn.window;
            frames.push_back(frame);
        }
        if (drawn.notice)
            NoticeBox(drawn);
        bool ring = drawn.picture == kMiniMapRing;
        // The tooltip's ground and a drop-down's open list lie over whatever they lie over.
        bool tooltip = drawn.drawer.rfind("HelpTop::", 0) == 0 || drawn.picture == kDropDownList;
        bool face = ring || drawn.picture == kBackdrop || (framed && drawn.alpha > 0.5f) || tooltip;
        if (!face) {
            if (drawn.picture == kMapMark)
                marks.push_back(i);
            if (drawn.picture == kDrawnLine)
                drawnLines.push_back(i);
            Covering(i);
            return;
        }
        faces.push_back(i);
        for (auto it = shown.begin(); it != shown.end();) {
            const Box& line = it->line;
            bool meets = ring ? RingMeets(drawn.rect, line) : SweepMeet(line, drawn.rect);
            if (!meets || (!ring && SweepWithin(line, drawn.rect)) || tooltip || WorldUnderWindow(all[it->index], drawn)) {
                it = meets ? shown.erase(it) : it + 1;
                continue;
            }
            Fault("cut by " + drawn.drawer + ": " + Named(all[it->index]) + " " + SweepDescribe(line));
            it = shown.erase(it);
        }
    }

    // A notice over the windows is placed clear of them; set edge to edge against a window's
    // frame it reads as tucked under it.
    void NoticeBox(const Drawn& drawn)
    {
        const Box& r = drawn.rect;
        Box around{r.x0 - kNoticeClearance, r.y0 - kNoticeClearance, r.x1 + kNoticeClearance, r.y1 + kNoticeClearance};
        for (const SweepFrame& frame : frames)
            if (frame.window && SweepMeet(around, frame.outer))
                Fault("against the frame of " + frame.drawer + ": " + drawn.drawer + " " + SweepDescribe(r));
    }

    // The labels of the world's things are drawn with the world, under the windows.
    static bool WorldUnderWindow(const Drawn& text, const Drawn& picture)
    {
        return text.drawer.rfind("HelpBottom::", 0) == 0 && picture.window;
    }

    // Any other picture (an icon, a scroll bar, a text's backdrop, a help topic's button) drawn
    // over letters of another widget's words hides them: the words lie under it.
    void Covering(size_t i)
    {
        const Drawn& drawn = all[i];
        if (drawn.alpha <= kSeeThrough || drawn.drawer.rfind("HelpTop::", 0) == 0)
            return;
        for (auto it = shown.begin(); it != shown.end();) {
            const Drawn& text = all[it->index];
            bool meets = drawn.picture == kDrawnLine ? LineCrosses(drawn, it->line) : SweepMeet(it->line, drawn.rect);
            if ((text.widget && text.widget == drawn.widget) || !meets || WorldUnderWindow(text, drawn)) {
                ++it;
                continue;
            }
            Fault("under the picture of " + drawn.drawer + " (" + drawn.picture + "): " + Named(text) + " " +
                  SweepDescribe(it->line));
            it = shown.erase(it);
        }
    }

    static bool RingMeets(const Box& ring, const Box& line)
    {
        float half = (ring.x1 - ring.x0) / 2.0f;
        return MeetsRing(line, ring.x0 + half, ring.y0 + half, half * kRingInside, half);
    }

    // A face drawn after the frame and under the whole line: the line lies on that face.
    bool OnLaterFace(const SweepFrame& frame, const Box& line, size_t text) const
    {
        return OnLaterFace(frame.order, line, text);
    }

    bool OnLaterFace(size_t drawnAt, const Box& line, size_t text) const
    {
        for (size_t face : faces)
            if (face > drawnAt && face < text && SweepWithin(line, all[face].rect))
                return true;
        return false;
    }

    void Text(size_t i)
    {
        const Drawn& drawn = all[i];
        const std::string name = Named(drawn);
        BrokenWord(drawn);
        if (drawn.cutShort)
            Fault("cut short to its list's width: " + name);
        for (const Box& line : drawn.lines) {
            if (line.x0 < -kSlack || line.y0 < -kSlack || line.x1 > 640.0f + kSlack || line.y1 > 480.0f + kSlack)
                Fault("off the screen: " + name + " " + SweepDescribe(line));
            for (const SweepFrame& frame : frames) {
                if (!SweepMeet(line, frame.outer) || OnLaterFace(frame, line, i))
                    continue;
                if (!SweepWithin(line, frame.face))
                    Fault("on the frame of " + frame.drawer + ": " + name + " " + SweepDescribe(line));
                else if (frame.button && (line.x0 - kLabelMargin < frame.face.x0 ||
                                          line.x1 + kLabelMargin > frame.face.x1))
                    Fault("on the border of the button " + frame.drawer + ": " + name + " " + SweepDescribe(line));
                else if (frame.button)
                    buttonWords[frame.order] += Flat(drawn.words);
            }
            // A word the map draws or says over it (a name, the legend, a notice) over one of its
            // marks hides where a covenant or a gate is. The interface's own bars stand over the
            // map as a window does, whatever is scrolled under them, and so does the legend once
            // the map is dragged. The map's hint, a widget in the heading band, is proven clear this
            // way: the band is of the interface, over the map as the bars are.
            bool overTheMap = !drawn.widget && !(mapDragged && drawn.drawer == "WorldMap::(legend)");
            // A line drawn before the words (a legend's sample, a chart's) crosses them unless a face
            // drawn since lies under the whole line of words.
            // The relations screen's cards stand over its graph's lines, which run between their
            // middles, by design.
            bool onACard = drawn.drawer.rfind("CovenantCard", 0) == 0;
            for (size_t drawnLine : drawnLines)
                if (!onACard && LineCrosses(all[drawnLine], line) && !OnLaterFace(drawnLine, line, i))
                    Fault("crossed by a line of " + all[drawnLine].drawer + ": " + name + " " + SweepDescribe(line));
            for (size_t mark : marks)
                if (overTheMap && SweepMeet(line, all[mark].rect))
                    Fault("over a mark of the map: " + name + " " + SweepDescribe(line) + " on the mark " +
                          SweepDescribe(all[mark].rect));
            for (const Shown& other : shown) {
                if (other.index != i && SweepMeet(line, other.line))
                    Fault("over " + Named(all[other.index]) + ": " + name + " " + SweepDescribe(line));
                else if (other.index != i && RunTogether(line, other.line))
                    Fault("runs into " + Named(all[other.index]) + ": " + name + " " + SweepDescribe(line));
            }
        }
        for (const Box& line : drawn.lines)
            shown.push_back({i, line});
        HiddenLines(drawn);
        OutOfItsBox(drawn);
    }

    // A label's words stand inside its box: a line running past either end, or one whose middle
    // lies above or below the box, spills out of it (a key's name out of its button, a notice's
    // second line under its box). A text box's lines all show unless it is one meant to scroll.
    void OutOfItsBox(const Drawn& drawn)
    {
        if (drawn.box.IsEmpty())
            return;
        for (const Box& line : drawn.lines) {
            float middle = (line.y0 + line.y1) / 2.0f;
            float past = std::max({drawn.box.x0 - line.x0, line.x1 - drawn.box.x1, drawn.box.y0 - middle,
                                   middle - drawn.box.y1});
            if (past > kSlack)
                Fault("out of its box " + SweepDescribe(drawn.box) + ": " + Named(drawn) + " " + SweepDescribe(line) +
                      StringFormat(" by %.0f", past));
            else if (drawn.lines.size() == 1)
                AgainstItsBox(drawn, line);
        }
        if (drawn.heldLines < 0)
            return;
        std::string words = drawn.words;
        if (!words.empty() && words.back() == '\n')
            words.pop_back();
        auto showing = static_cast<int32_t>(std::count(words.begin(), words.end(), '\n')) + 1;
        bool scrolls = std::any_of(std::begin(kScrollingBoxes), std::end(kScrollingBoxes),
                                   [&drawn](const char* box) { return drawn.drawer == box; });
        if (drawn.heldLines > showing && !scrolls)
            Fault("its lines outrun its box: " + Named(drawn) +
                  StringFormat(" shows %d of %d lines in %.0f", showing, drawn.heldLines, drawn.height));
    }

    // A label of one line nearer an end of its box than the house margin, at an end its words are
    // not set against (both ends of centred words).
    void AgainstItsBox(const Drawn& drawn, const Box& line)
    {
        bool left = drawn.alignment == TextOrientation::Center || drawn.alignment == TextOrientation::CenterRight;
        bool right = drawn.alignment != TextOrientation::CenterRight;
        float room = std::min(left ? line.x0 - drawn.box.x0 : kLabelMargin, right ? drawn.box.x1 - line.x1 : kLabelMargin);
        if (room < kLabelMargin)
            Fault("against the end of its box " + SweepDescribe(drawn.box) + ": " + Named(drawn) + " " +
                  SweepDescribe(line) + StringFormat(" %.1f from it", room));
    }

    // Two buttons of one window side by side in a row that say the same words: which does what?
    // (The model viewer's two folder buttons both said "Obj dir".)
    void SameWordsSideBySide()
    {
        for (const SweepFrame& a : frames)
            for (const SweepFrame& b : frames) {
                if (!a.button || !b.button || a.order >= b.order || buttonWords[a.order].empty() ||
                    buttonWords[a.order] != buttonWords[b.order] ||
                    a.drawer.substr(0, a.drawer.find("::")) != b.drawer.substr(0, b.drawer.find("::")))
                    continue;
                float across = std::max(a.outer.x0 - b.outer.x1, b.outer.x0 - a.outer.x1);
                float shared = std::min(a.outer.y1, b.outer.y1) - std::max(a.outer.y0, b.outer.y0);
                if (across < kNeighbourGap && shared > 0.0f)
                    Fault("says the same as the button beside it, " + b.drawer + ": " + a.drawer + " \"" +
                          buttonWords[a.order] + "\"");
            }
    }

    // Two lines side by side on one row with no room between: read as one.
    static bool RunTogether(const Box& a, const Box& b)
    {
        float across = std::max(a.x0 - b.x1, b.x0 - a.x1);
        float shared = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
        return across > -kSlack && across < kRunTogether && shared > std::min(a.y1 - a.y0, b.y1 - b.y0) / 2.0f;
    }

    // A scrolling text box that shows fewer of its lines than its height holds, measured by the
    // drawn lines' own pitch: the reader scrolls for lines the box had room for.
    void HiddenLines(const Drawn& drawn)
    {
        if (drawn.heldLines < 0)
            return;
        std::string words = drawn.words;
        if (!words.empty() && words.back() == '\n')
            words.pop_back();
        auto showing = static_cast<int32_t>(std::count(words.begin(), words.end(), '\n')) + 1;
        float pitch = MeasureTextA("A\nA", drawn.font).height - MeasureTextA("A", drawn.font).height;
        if (drawn.heldLines > showing && pitch > 0.0f && static_cast<float>(showing + 1) * pitch <= drawn.height)
            Fault("hides lines it has room for: " + Named(drawn) + StringFormat(" shows %d of %d lines of %.0f units in %.0f",
                                                                                  showing, drawn.heldLines, pitch, drawn.height));
    }

    // A line break between two letters where the widget's own words have one word, which a line
    // of the widget's width would hold whole: a word broken in two for no need.
    void BrokenWord(const Drawn& drawn)
    {
        const std::string& w = drawn.words;
        auto letter = [&w](size_t at) { return std::isalnum(static_cast<unsigned char>(w[at])) != 0; };
        for (size_t at = w.find('\n'); at != std::string::npos; at = w.find('\n', at + 1)) {
            if (at == 0 || at + 1 >= w.size() || !letter(at - 1) || !letter(at + 1))
                continue;
            size_t start = at;
            while (start > 0 && letter(start - 1))
                --start;
            size_t end = at + 1;
            while (end < w.size() && letter(end))
                ++end;
            std::string joined = w.substr(start, at - start) + w.substr(at + 1, end - at - 1);
            if (drawn.source.find(joined) != std::string::npos &&
                MeasureTextA(joined, drawn.font).width <= drawn.room)
                Fault("broken inside a word that fits its line: " + Named(drawn));
        }
    }

    const std::vector<Drawn>& all;
    bool mapDragged = false;
    std::vector<SweepFrame> frames;
    std::vector<size_t> faces;
    std::vector<size_t> marks;
    std::vector<size_t> drawnLines;
    std::vector<Shown> shown;
    std::vector<std::string> faults;
    // The words on each button's face, by the frame's drawing order.
    std::map<size_t, std::string> buttonWords;
};

struct SweepSize {
    int width;
    int height;
};

class ScreenSweep : public OffscreenShotGame, public ::testing::WithParamInterface<SweepSize> {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        ASSERT_NO_FATAL_FAILURE(StartShippedGameAt(GetParam().width, GetParam().height));
    }

    void TearDown() override
    {
        if (gScreenText)
            gScreenText->SetWatcher(nullptr);
        KeepFailedFrame("ScreenSweep");
    }

    // Frames until the screen settles with the cursor at the point of the 640 x 480 screen given,
    // then one frame watched.
    // The passing messages are cleared first, unless the screen's own message is to be seen.
    const std::vector<Drawn>& WatchFrame(int32_t cursorX, int32_t cursorY, bool keepMessages = false)
    {
        PushMotion(cursorX * gGraphicsSystem->GetViewWidth() / 640, cursorY * gGraphicsSystem->GetViewHeight() / 480);
        Frames(3);
        SettleLoads();
        if (gTextEvents && !keepMessages)
            gTextEvents->RemoveAll();
        watcher.all.clear();
        watcher.mapOpen = gWorldMap && gWorldMap->IsOpen();
        gScreenText->SetWatcher(&watcher);
        Frame();
        gScreenText->SetWatcher(nullptr);
        AddMapMarks();
        AddListFigures();
        return watcher.all;
    }

    // The open map's marks, which it draws after the levels' names and the screen text does not
    // see: the player's framed square and the pins of the gates and covenants, each as the box it
    // covers, put after the map's own words.
    void AddMapMarks()
    {
        if (!watcher.mapOpen)
            return;
        // The player's square is drawn 14 map units wide, a half more while hovered; a level's
        // square is 256 map units.
        constexpr float kPlayerMark = 14.0f;
        constexpr float kLevelSquare = 256.0f;
        auto after = std::find_if(watcher.all.rbegin(), watcher.all.rend(),
                                  [](const Drawn& drawn) { return drawn.drawer == "WorldMap::(map)"; });
        std::vector<Drawn> marks;
        float toUnitsX = 640.0f / static_cast<float>(gGraphicsSystem->GetViewWidth());
        float toUnitsY = 480.0f / static_cast<float>(gGraphicsSystem->GetViewHeight());
        for (const MapPin& pin : gWorldMap->GetPins()) {
            bool mark = pin.player || pin.kind == 1 || pin.kind == 2 || pin.kind == 4;
            if (!mark || !gWorldMap->IsLevelShown(pin.position.level))
                continue;
            float side = pin.player ? kPlayerMark * (pin.size > 4.0f ? 1.5f : 1.0f) : pin.size;
            float halfX = side / 2.0f * gWorld->GetLevelWidth() / kLevelSquare;
            float halfY = side / 2.0f * gWorld->GetLevelHeight() / kLevelSquare;
            Drawn drawn;
            drawn.drawer = "WorldMap::(mark)";
            drawn.picture = kMapMark;
            drawn.rect = {640.0f, 480.0f, 0.0f, 0.0f};
            for (float dx : {-halfX, halfX})
                for (float dy : {-halfY, halfY}) {
                    Vector2 at = gWorldMap->MapPosition(pin.position.level,
                                                        Vector2{pin.position.x + dx, pin.position.y + dy}, false, true);
                    drawn.rect = {std::min(drawn.rect.x0, at.x * toUnitsX), std::min(drawn.rect.y0, at.y * toUnitsY),
                                  std::max(drawn.rect.x1, at.x * toUnitsX), std::max(drawn.rect.y1, at.y * toUnitsY)};
                }
            marks.push_back(drawn);
        }
        watcher.all.insert(after.base(), marks.begin(), marks.end());
    }

    // The figures a model list draws through the renderer, which the screen text does not see, put
    // after the list's names: a name over a figure, or a figure over a name, hides one of them.
    void AddListFigures()
    {
        for (const UIMenu* menu : gUISystem->GetMenus()) {
            if (!menu->IsShown())
                continue;
            for (const UIWidget* widget : menu->GetWidgets()) {
                const auto* list = dynamic_cast<const UITextureList*>(widget);
                if (!list || !list->useModels || !list->IsVisible())
                    continue;
                auto after = std::find_if(watcher.all.rbegin(), watcher.all.rend(),
                                          [list](const Drawn& drawn) { return drawn.widget == list; });
                std::vector<Drawn> figures;
                Vector2 corner = list->GetScreenPosition();
                for (int32_t entry = list->GetFirstShown(); entry >= 0 && entry <= list->GetLastShown(); ++entry) {
                    Drawn drawn;
                    drawn.drawer = DrawerName(UiDrawing{menu, list}) + " (figure)";
                    drawn.picture = "(figure)";
                    float y = corner.y + static_cast<float>(entry - list->GetFirstShown()) *
                                             (list->elementSize[1] + UITextureList::kEntryGap);
                    drawn.rect = {corner.x, y, corner.x + list->elementSize[0], y + list->elementSize[1]};
                    drawn.window = !menu->filePath.empty() && !menu->alwaysOnBottom;
                    figures.push_back(drawn);
                }
                watcher.all.insert(after.base(), figures.begin(), figures.end());
            }
        }
    }

    // One watched frame with the cursor off every window (or at the point given, to show its
    // tooltip). Each fault is kept once, under the first screen it was seen on; every menu shown
    // or drawing counts as opened.
    void Measure(const std::string& screen, int32_t cursorX = 639, int32_t cursorY = 479, bool keepMessages = false)
    {
        WatchFrame(cursorX, cursorY, keepMessages);
        Judge(screen);
    }

    // The last watched frame judged: each fault kept once, under the first screen it was seen on.
    void Judge(const std::string& screen)
    {
        const std::vector<Drawn>& drawn = watcher.all;
        for (const std::string& fault : SweepJudge(drawn, mapDragged).Faults())
            if (seen.insert(fault).second)
                faults.push_back(screen + ": " + fault);
        for (const UIMenu* menu : gUISystem->GetMenus())
            if (menu->IsShown())
                opened.insert(menu->name);
        for (const Drawn& one : drawn)
            opened.insert(one.drawer.substr(0, one.drawer.find("::")));
    }

    // Each quick-use slot of the last watched frame names its key (whole, or its leading letters
    // when the whole name cannot fit); that the name stands inside the slot is judged with the rest.
    void KeyLabelsDrawn(const std::string& screen)
    {
        for (int32_t index = 0; index < 8; ++index) {
            const UIWidget* slot = gUISystem->FindWidgetByPath("InGame::UseSlot" + std::to_string(index));
            ASSERT_NE(slot, nullptr);
            std::string name = UIWidget::GetKeyDisplayName(slot->hotKey);
            bool named = std::any_of(watcher.all.begin(), watcher.all.end(), [&](const Drawn& drawn) {
                return drawn.widget == slot && !drawn.words.empty() && name.rfind(drawn.words, 0) == 0 &&
                       !drawn.box.IsEmpty();
            });
            if (!named)
                faults.push_back(screen + ": " + slot->internalName + " does not name its key \"" + name + "\"");
        }
    }

    // The words the drawer drew in the last watched frame.
    std::string DrawnWords(const std::string& drawer) const
    {
        std::string words;
        for (const Drawn& drawn : watcher.all)
            if (drawn.drawer == drawer)
                words += drawn.words;
        return words;
    }

    // Whether a tooltip box drawn in the last watched frame lies over the rectangle.
    bool TooltipMeets(const Box& rectangle, const std::string& box = "HelpTop::") const
    {
        for (const Drawn& drawn : watcher.all)
            if (drawn.drawer.rfind(box, 0) == 0 && drawn.lines.empty() && SweepMeet(drawn.rect, rectangle))
                return true;
        return false;
    }

    // The words the tooltip box drew in the last watched frame; empty when it drew none.
    std::string TooltipWords() const
    {
        std::string words;
        for (const Drawn& drawn : watcher.all)
            if (drawn.drawer.rfind("HelpTop::", 0) == 0 && !drawn.lines.empty())
                words += drawn.words;
        return words;
    }

    static void Run(const std::string& line) { ExecuteCommandLine(line); }

    // The menu shown by its name, measured, and hidden again.
    void ShowAndMeasure(const std::string& menu)
    {
        gUISystem->ShowMenu(menu);
        Measure(menu);
        gUISystem->HideMenu(menu);
    }

    // Every shipped menu file's menu not yet opened.
    std::vector<std::string> NeverOpened() const
    {
        std::vector<std::string> left;
        for (const UIMenu* menu : gUISystem->GetMenus())
            if (!menu->filePath.empty() && !opened.count(menu->name))
                left.push_back(menu->name + " (" + menu->filePath + ")");
        return left;
    }

    // Every window but the in-game screen closed.
    static void CloseWindows()
    {
        for (UIMenu* menu : gUISystem->GetMenus())
            if (menu->IsShown() && !menu->subMenu && !menu->alwaysOnBottom)
                menu->Close();
    }

    // The menus of the files not opened yet, each alone, in the game or out of it.
    void SweepTheRest(bool inGame)
    {
        for (const UIMenu* menu : std::vector<UIMenu*>(gUISystem->GetMenus())) {
            if (menu->filePath.empty() || menu->inGameOnly != inGame || menu->subMenu || opened.count(menu->name) ||
                menu == gUISystem->helpTopMenu || menu == gUISystem->helpBottomMenu)
                continue;
            CloseWindows();
            ShowAndMeasure(menu->name);
        }
        CloseWindows();
    }

    // A key's window, as the player opens it.
    void ByKey(SDL_Scancode key, const std::string& screen)
    {
        CloseWindows();
        Tap(key);
        Measure(screen);
        CloseWindows();
    }

    // A left click on the town's trader of that kind, once it stands beside the player, repeated
    // until the player has walked up and its window is open; then the trader's window measured,
    // and the trader sent back where it stood. With goodsTooltips, each of its goods is hovered
    // too, and a good whose tooltip the screen does not draw is told.
    void SweepTrader(int32_t npcType, bool goodsTooltips = false)
    {
        CloseWindows();
        auto* trader = dynamic_cast<Actor*>(gGame->GetTownNpc(npcType));
        ASSERT_NE(trader, nullptr) << npcType;
        WorldPos stood = trader->position;
        EXPECT_TRUE(OpenTrader(*trader)) << "trader " << npcType;
        Measure("trader " + std::to_string(npcType));
        if (goodsTooltips)
            HoverEveryGood(npcType);
        CloseWindows();
        trader->SetPosition(stood);
        Frames(4);
    }

    void HoverEveryGood(int32_t npcType)
    {
        const char* menu = Shown("VendorMenu") ? "VendorMenu" : "VendorMenuWithQuests";
        for (int32_t cell = 0; cell < 22; ++cell) {
            auto* good = dynamic_cast<UIItemSlot*>(gUISystem->FindWidgetByPath(StringFormat("%s::Goods%d", menu, cell)));
            if (!good || !good->GetItem())
                continue;
            ++goodsHovered;
            auto [x, y] = CentreOf(*good);
            WatchFrame(x, y);
            std::string name = StringFormat("trader %d's good %d, ", npcType, cell) +
                               gLocSystem->Translate(good->GetItem()->GetDisplayName());
            if (TooltipWords().empty())
                untold.push_back(name);
            Vector2 corner = good->GetScreenPosition();
            if (TooltipMeets(Box{corner.x, corner.y, corner.x + good->size[0], corner.y + good->size[1]}))
                untold.push_back(name + ", its tooltip over it");
        }
    }

    bool OpenTrader(Actor& trader)
    {
        auto open = [] { return Shown("VendorMenu") || Shown("VendorMenuWithQuests"); };
        EntityClient* shown = BesideThePlayer(trader);
        for (int click = 0; shown && click < 6 && !open(); ++click) {
            int32_t x = 0;
            int32_t y = 0;
            if (!FindPickPoint(*shown, x, y))
                return false;
            ClickAt(x * gGraphicsSystem->GetViewWidth() / 640, y * gGraphicsSystem->GetViewHeight() / 480);
            FramesUntil(open, 40);
        }
        return open();
    }

    // The title's screens that show what the player has: the stories, the trophy upgrades of the
    // profile's stand-in, and (once a character is saved) the saved characters.
    void SweepTheTitle()
    {
        CloseWindows();
        Run("toggleWorldHistory");
        Measure("the world's story");
        CloseWindows();
        Run("updateStory PlayerClass StoryCharacterFile");
        Run("pushMenu StoryCharacter");
        Measure("the class's story");
        CloseWindows();
        Run("buildFakePlayer");
        Run("updateFakePlayer");
        gUISystem->ShowMenu("TrophySkills");
        Measure("TrophySkills");
        CloseWindows();
        gUISystem->ShowMenu("Main");
        // The window sizes' list open on the options, as a click opens it.
        ClickOnWidget("Main::Options");
        ClickOnWidget("Options::Keyboard");
        Measure("Options, the keyboards' list open");
        ClickOnWidget("Options::Keyboard");
        ClickOnWidget("Options::Video");
        ClickOnWidget("OptionsVideo::Resolution");
        Measure("Options, the window sizes' list open");
        ClickOnWidget("OptionsVideo::Resolution");
        for (const char* box : {"OptionsVideo::RefreshRate", "OptionsVideo::GroundDetail", "OptionsVideo::Shadows",
                                "OptionsVideo::Filtering", "OptionsVideo::Smoothing", "OptionsVideo::Screenshots"}) {
            ClickOnWidget(box);
            Measure(std::string("the display's options, the list of ") + box + " open");
            ClickOnWidget(box);
        }
        CloseWindows();
        gUISystem->ShowMenu("Main");
    }

    void ClickOnWidget(const char* path)
    {
        UIWidget* widget = gUISystem->FindWidgetByPath(path);
        ASSERT_NE(widget, nullptr) << path;
        ClickOn(*widget);
        Frames(2);
    }

    // The world won as the host sees it (every rival fallen), the player's word given on the
    // question, and the win screen measured with the notice the win says. The win is as big as a
    // first win can be, for the most lines of awards: a gold trophy's score at level 30 with a
    // hundred foes earns the first victory, the hundred foes, the goblins' page, the silver and
    // gold standards, the veteran's and renown; the three roads ask every class a winner, which
    // no first win has.
    void SweepTheWin()
    {
        CloseWindows();
        constexpr size_t kMostAwardLines = 7;
        HostPlayer()->stats.Set(CharacterStat::Score, 12000);
        HostPlayer()->stats.Set(CharacterStat::Level, 30);
        HostPlayer()->statistics.Set(CharacterFunStat::Kills, 100);
        for (int32_t index = 0; index < gGame->GetCovenantCount(); ++index)
            if (Covenant* rival = gGame->GetCovenant(index); rival && !rival->IsPlayerCovenant()) {
                rival->Eliminate(nullptr, false, false);
                rival->eliminated = true;
            }
        FramesUntil([] { return Shown("ConfirmWin"); }, 60);
        ASSERT_NO_FATAL_FAILURE(ClickOnWidget("ConfirmWin::Yes"));
        FramesUntil([] { return Shown("WinGame"); }, 60);
        ASSERT_TRUE(Shown("WinGame"));
        Measure("WinGame, the win's notice said", 639, 479, true);
        ASSERT_TRUE(gUISystem->FindWidgetByPath("WinGame::TrophyGold")->IsVisible()) << "the win's trophy";
        const UserProfile* profile = gGameClient->GetProfiles().GetCurrent();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->GetNewUnlocks().size(), kMostAwardLines) << "the awards of the biggest first win";
        std::string scores = DrawnWords("WinGame::TrophyScores");
        EXPECT_NE(scores, "") << "the played adventure's trophy scores";
        // With another adventure chosen for the next game on the new-character screen, the
        // trophy and the scores beside it are still the played one's.
        std::string chosen = gUserVarSystem->GetStringByName("WorldName");
        Run("setUserVar WorldName MyOwnRoad");
        EXPECT_TRUE(gUISystem->FindWidgetByPath("WinGame::TrophyGold")->IsVisible())
            << "the win's trophy, another adventure chosen for the next game";
        Measure("WinGame, another adventure chosen", 639, 479, true);
        EXPECT_EQ(DrawnWords("WinGame::TrophyScores"), scores) << "another adventure chosen for the next game";
        Run("setUserVar WorldName \"" + chosen + "\"");
        // Its road to a new world: the win's notice, said in the game, stays off the screen that
        // fills the window (it lay over the rivals' box until it faded).
        ASSERT_NO_FATAL_FAILURE(ClickOnWidget("WinGame::NewWorld"));
        ASSERT_TRUE(Shown("NewWorld"));
        Measure("NewWorld from the win screen", 639, 479, true);
        for (const Drawn& drawn : watcher.all)
            if (drawn.drawer == "Notice::(text)" && seen.insert("NewWorld: " + drawn.words).second)
                faults.push_back("NewWorld from the win screen: the notice \"" + drawn.words + "\" over it");
        ASSERT_NO_FATAL_FAILURE(ClickOnWidget("NewWorld::BackToWin"));
        ASSERT_TRUE(Shown("WinGame"));
        ASSERT_NO_FATAL_FAILURE(ClickOnWidget("WinGame::PlayOn"));
    }

    // A townsperson at the right edge of the view, under the in-game screen's map buttons, with
    // the cursor on it: its tooltip.
    void SweepAWorldTooltip()
    {
        CloseWindows();
        auto* person = dynamic_cast<Actor*>(gGame->GetTownNpc(NpcType::Apothecary));
        ASSERT_NE(person, nullptr);
        WorldPos stood = person->position;
        // The ground point that the screen shows under the map's buttons, a townsperson's height
        // below the recruits' button.
        WorldPos spot = GroundUnder(590.0f, 250.0f);
        person->SetPosition(spot);
        Frames(4);
        const EntityClient* shown = gGameClient->GetEntity(person->entityNumber);
        int32_t px = 0;
        int32_t py = 0;
        bool placed = shown && FindPickPoint(*shown, px, py);
        if (placed)
            Measure("a townsperson's tooltip at the right edge", px, py);
        EXPECT_TRUE(placed) << "a townsperson stood at the right edge";
        person->SetPosition(stood);
        Frames(3);
        // A knife on the ground beside the player, its label framed while Alt is held: the world's
        // labels are drawn under every window.
        auto knife = std::make_unique<Item>();
        knife->Load(gDatabase->FindEntryByName("EmberKnife"));
        ItemGround* ground = ItemGround::Drop(HostPlayer()->position, knife, true, false, false);
        ASSERT_NE(ground, nullptr);
        int32_t number = ground->entityNumber;
        FramesUntil([number] { return gGameClient->GetEntity(number) != nullptr; }, 20);
        Push(SDL_SCANCODE_LALT, true);
        Measure("a knife's label, Alt held");
        Push(SDL_SCANCODE_LALT, false);
        Frames(2);
    }

    // The ground point that the screen shows nearest the point of the 640 x 480 screen given.
    static WorldPos GroundUnder(float x, float y)
    {
        WorldPos spot = HostPlayer()->position;
        float best = 1e9f;
        for (float dx = -900.0f; dx <= 900.0f; dx += 10.0f)
            for (float dy = -900.0f; dy <= 900.0f; dy += 10.0f) {
                WorldPos at = HostPlayer()->position.Offset(Vector2{dx, dy});
                Vector2 screen = Client::WorldToScreen(at, true);
                float miss = std::abs(screen.x - x) + std::abs(screen.y - y);
                if (miss < best) {
                    best = miss;
                    spot = at;
                }
            }
        return spot;
    }

    // A help topic's button shown, and a townsperson set down below it, lower step by step until
    // the tooltip of the person under the cursor lies over the button, the button drawn in that
    // frame (it blinks): the tooltip stands over the button.
    void SweepATooltipOverAHelpButton()
    {
        CloseWindows();
        Run("addHelpTopic Welcome");
        UIMenu* buttonMenu = gUISystem->FindMenu("WelcomeButton");
        ASSERT_TRUE(buttonMenu && buttonMenu->IsShown() && !buttonMenu->GetWidgets().empty());
        const UIWidget& button = *buttonMenu->GetWidgets().front();
        Vector2 corner = button.GetScreenPosition();
        Box place{corner.x, corner.y, corner.x + button.size[0], corner.y + button.size[1]};
        ASSERT_NO_FATAL_FAILURE(SweepATooltipOver(place, buttonMenu->name, "a help topic's button"));
    }

    // A townsperson set down below the place, lower step by step until the tooltip of the person
    // under the cursor lies over it, the menu that draws there drawn in that frame (a help topic's
    // button blinks): the frame judged, the tooltip over all.
    void SweepATooltipOver(const Box& place, const std::string& menu, const std::string& what)
    {
        auto* person = dynamic_cast<Actor*>(gGame->GetTownNpc(NpcType::Apothecary));
        ASSERT_NE(person, nullptr);
        WorldPos stood = person->position;
        bool over = false;
        for (float y = place.y0 + 40.0f; y < 440.0f && !over; y += 20.0f) {
            person->SetPosition(GroundUnder((place.x0 + place.x1) / 2.0f, y));
            Frames(4);
            const EntityClient* shown = gGameClient->GetEntity(person->entityNumber);
            int32_t px = 0;
            int32_t py = 0;
            if (!shown || !FindPickPoint(*shown, px, py))
                continue;
            for (int tries = 0; tries < 8 && !over; ++tries) {
                WatchFrame(px, py);
                over = TooltipMeets(place) && Drew(menu);
            }
        }
        EXPECT_TRUE(over) << "a townsperson's tooltip lay over " << what;
        if (over)
            Judge("a townsperson's tooltip over " + what);
        person->SetPosition(stood);
        Frames(3);
    }

    // Whether the menu drew anything in the last watched frame.
    bool Drew(const std::string& menu) const
    {
        return std::any_of(watcher.all.begin(), watcher.all.end(),
                           [&menu](const Drawn& drawn) { return drawn.drawer.rfind(menu + "::", 0) == 0; });
    }

    // The middle of the level's square on the open map, in the 640 x 480 units of the screen.
    static Vector2 SquareMiddle(int32_t level)
    {
        Vector2 at = gWorldMap->MapPosition(level, Vector2{0.0f, 0.0f}, true, true);
        return {at.x * 640.0f / static_cast<float>(gGraphicsSystem->GetViewWidth()),
                at.y * 480.0f / static_cast<float>(gGraphicsSystem->GetViewHeight())};
    }

    // The open map dragged with the mouse until the middle of one of the levels it knows lies at
    // the point of the 640 x 480 screen given: a small drag along each axis measures how the map
    // follows (it moves only as far as its scroll bars go), each further drag is aimed by that.
    // The level brought there; -1 when no known level can be.
    int32_t DragALevelTo(const Vector2& target)
    {
        std::vector<int32_t> known;
        for (int32_t level = 0; level < gWorld->GetLevelCount(); ++level)
            if (gWorldMap->FindLevel(level) && gWorldMap->IsLevelShown(level))
                known.push_back(level);
        // Measured once: the map follows a drag alike each time it opens.
        constexpr float kProbe = 8.0f;
        std::array<Vector2, 2>& follows = mapFollows;
        for (int axis = 0; axis < 2; ++axis)
            for (float sign : {1.0f, -1.0f}) {
                if (std::abs(follows[static_cast<size_t>(axis)].x) + std::abs(follows[static_cast<size_t>(axis)].y) > 0.0f)
                    break;
                Vector2 before = SquareMiddle(0);
                DragMap(axis == 0 ? sign * kProbe : 0.0f, axis == 1 ? sign * kProbe : 0.0f);
                Vector2 moved = SquareMiddle(0) - before;
                if (std::abs(moved.x) + std::abs(moved.y) > 0.5f) {
                    follows[static_cast<size_t>(axis)] = {moved.x * sign / kProbe, moved.y * sign / kProbe};
                    break;
                }
            }
        float det = follows[0].x * follows[1].y - follows[0].y * follows[1].x;
        if (std::abs(det) < 1e-3f)
            return -1;
        // The map scrolls by whole steps of several units.
        auto near = [&target](int32_t level) {
            Vector2 miss = target - SquareMiddle(level);
            return std::max(std::abs(miss.x), std::abs(miss.y)) < 8.0f;
        };
        for (int32_t level : known) {
            for (int step = 0; step < 6; ++step) {
                if (near(level))
                    return level;
                Vector2 miss = target - SquareMiddle(level);
                float dx = (miss.x * follows[1].y - miss.y * follows[1].x) / det;
                float dy = (follows[0].x * miss.y - follows[0].y * miss.x) / det;
                DragMap(std::clamp(dx, -250.0f, 250.0f), std::clamp(dy, -180.0f, 180.0f));
            }
            if (near(level))
                return level;
        }
        return -1;
    }

    // A left press on the open map at its middle, the cursor moved by the distance given while
    // held, and let go.
    void DragMap(float dx, float dy)
    {
        int32_t x0 = 320 * gGraphicsSystem->GetViewWidth() / 640;
        int32_t y0 = 260 * gGraphicsSystem->GetViewHeight() / 480;
        int32_t x1 = static_cast<int32_t>((320.0f + dx) * static_cast<float>(gGraphicsSystem->GetViewWidth()) / 640.0f);
        int32_t y1 = static_cast<int32_t>((260.0f + dy) * static_cast<float>(gGraphicsSystem->GetViewHeight()) / 480.0f);
        PushMotion(x0, y0);
        Frame();
        PushButton(true, x0, y0);
        Frame();
        PushMotion(x1, y1);
        Frames(2);
        PushButton(false, x1, y1);
        Frames(2);
    }

    // The world map as the M key opens it with the levels of the town's depth known, and with a
    // level dragged under each thing of the interface that stays over the map (its scroll bars,
    // heading and Close button, the in-game screen's bar); then the map the covenant gate opens for
    // travel, with a level dragged under its hint.
    void SweepTheWorldMap()
    {
        CloseWindows();
        // The levels of the town's depth known, as after a journey through them: each is named on
        // the map, and the map scrolls over all of them.
        int32_t middle = gWorldMap->GetMapSide() / 2;
        for (int32_t level = 1; level < gWorld->GetLevelCount(); ++level)
            if (gWorldMap->IsLevelShown(level))
                gWorldMap->SetExploredPixel(level, middle, middle, 255);
        Tap(SDL_SCANCODE_M);
        ASSERT_TRUE(gWorldMap->IsOpen());
        Measure("the world map, the levels of the town's depth known");
        const std::pair<Vector2, const char*> spots[] = {
            {{628.0f, 290.0f}, "under the map's scroll bar"},
            {{586.0f, 457.0f}, "under the map's Close button"},
            {{320.0f, 40.0f}, "under the map's heading"},
            // Right of the legend, which stands on the bar's left half.
            {{480.0f, 452.0f}, "on the in-game screen's bar"},
            {{120.0f, 340.0f}, "under the legend's rows"},
            // Its name, a little wider than the room right of the legend's long row, is moved
            // the short way: off the row's end, beside it.
            {{450.0f, 382.0f}, "beside the legend's rows"}};
        mapDragged = true;
        for (const auto& [spot, where] : spots) {
            int32_t level = DragALevelTo(spot);
            EXPECT_GE(level, 0) << "a level dragged " << where;
            if (level < 0)
                continue;
            Measure(std::string("the world map, a level's name ") + where);
            // Moved clear, not dropped.
            std::string name = gLocSystem->Translate(gWorld->GetLevelName(level));
            EXPECT_TRUE(std::any_of(watcher.all.begin(), watcher.all.end(), [&name](const Drawn& drawn) {
                return drawn.drawer == "WorldMap::(map)" && drawn.words == name;
            })) << name << " named with its middle " << where;
        }
        CloseWindows();
        Frames(2);
        // The travel map as the covenant gate opens it, centred on the player with its hint
        // showing; then a level's middle dragged under the hint.
        bool hinted = false;
        for (int attempt = 0; attempt < 2 && !hinted; ++attempt) {
            ASSERT_NO_FATAL_FAILURE(OpenTheMapAtTheGate());
            Frames(1);
            const Drawn* hint = WatchedHint(WatchFrame(639, 479, true));
            if (hint) {
                mapDragged = false;
                Judge("the world map at the covenant gate as it opens");
                Box line = hint->lines.front();
                mapDragged = true;
                DragALevelTo({(line.x0 + line.x1) / 2.0f, (line.y0 + line.y1) / 2.0f});
                hinted = WatchedHint(WatchFrame(639, 479, true)) != nullptr;
                if (hinted)
                    Judge("the world map at the covenant gate, a level under its hint");
            }
            CloseWindows();
            Frames(2);
        }
        EXPECT_TRUE(hinted) << "the travel map's hint seen with a level under it";
        mapDragged = false;
    }

    // The travel map's hint as the watched frame drew it, by its first words however its lines
    // break; null when it was not drawn.
    static const Drawn* WatchedHint(const std::vector<Drawn>& all)
    {
        std::string words = gLocSystem->Translate("$$WorldMapChooseGate$$").substr(0, 10);
        auto found = std::find_if(all.begin(), all.end(), [&words](const Drawn& drawn) {
            return !drawn.lines.empty() && drawn.words.rfind(words, 0) == 0;
        });
        return found == all.end() ? nullptr : &*found;
    }

    // The waiting offer's page as R opens it, then the trade pages on from it with their answer
    // from each; a button of the same words stands in the same place on each page that has it,
    // so that the mouse does not hunt for it.
    void SweepTradePages(UIRelationsMenu& relations, const std::string& named)
    {
        ASSERT_EQ(relations.GetCurrentPage(), gUISystem->FindMenu("RelationsTradeRequest"));
        Measure("CovenantRelations, " + named + "its page");
        std::map<std::string, std::pair<Vector2, std::string>> buttons;
        for (const char* page : {"TradeMenu", "TradeItemsMenu"}) {
            relations.HandleMenuCommand(page);
            Measure("CovenantRelations, " + named + page);
            const UIMenu* shown = relations.GetCurrentPage();
            ASSERT_NE(shown, nullptr);
            for (const UIWidget* button : shown->GetWidgets()) {
                if (!button->canClick || button->size[0] <= 0.0f)
                    continue;
                for (const UIWidget* label : shown->GetWidgets())
                    if (label != button && !label->text.empty() && label->position[0] == button->position[0] &&
                        label->position[1] == button->position[1]) {
                        Vector2 at{button->position[0], button->position[1]};
                        auto [first, added] = buttons.emplace(label->text, std::make_pair(at, shown->name));
                        EXPECT_TRUE(added || (first->second.first.x == at.x && first->second.first.y == at.y))
                            << label->text << " stands at " << at.x << "," << at.y << " on " << shown->name
                            << " but at " << first->second.first.x << "," << first->second.first.y << " on "
                            << first->second.second;
                    }
            }
            relations.HandleMenuCommand("ShowTradeResponse");
            Measure("CovenantRelations, " + named + page + ", their answer");
            relations.HandleMenuCommand("DoneWithTradeResponse");
        }
    }

    // The relations screen's pages, each by the command its buttons run; a rival of great
    // influence, whose tax runs to three figures.
    void SweepRelations()
    {
        CloseWindows();
        gGame->GetCovenant(1)->statistics.Set(CovenantStat::InfluenceWorld, 1000000);
        Frames(4);
        Tap(SDL_SCANCODE_R);
        auto* relations = dynamic_cast<UIRelationsMenu*>(gUISystem->FindMenu("CovenantRelations"));
        ASSERT_TRUE(relations && relations->IsShown());
        Measure("CovenantRelations");
        for (const char* page : {"ShowPowerCompare", "ShowInfluenceCompare", "ShowWinProgress", "ShowTradeResponse"}) {
            relations->HandleMenuCommand(page);
            Measure(std::string("CovenantRelations ") + page);
        }
        relations->HandleMenuCommand("ShowRelations");
        relations->TalkTo(gGameClient->GetCovenantCount() - 1);
        Measure("CovenantRelations TalkTo");
        for (const char* page : {"TradeMenu", "TradeItemsMenu", "TreatiesMenu", "RaidMenu"}) {
            relations->HandleMenuCommand(page);
            Measure(std::string("CovenantRelations ") + page);
        }
        relations->SwitchTo(UIRelationsMenu::kTradeRequestPage);
        Measure("CovenantRelations trade request");
        // The first page's control that ends a raid the player leads, and the one that ends an
        // adventure beside a rival's leader, each while it holds.
        Covenant* mine = gGame->GetCovenant(HostPlayer()->covenantIndex);
        ASSERT_NE(mine, nullptr);
        int32_t rival = mine->index == 1 ? 2 : 1;
        relations->HandleMenuCommand("ShowRelations");
        mine->targetCovenant = rival;
        Frames(4);
        Measure("CovenantRelations, a raid under way");
        EXPECT_TRUE(gUISystem->FindWidgetByPath("RelationsMain::StopRaidLabel")->IsVisible());
        mine->targetCovenant = -1;
        mine->StartAdventuringWith(*gGame->GetCovenant(rival));
        Frames(4);
        Measure("CovenantRelations, an adventure together");
        EXPECT_TRUE(gUISystem->FindWidgetByPath("RelationsMain::StopAdventureLabel")->IsVisible());
        mine->StopAdventuringWith(*mine);
        Frames(4);
        CloseWindows();

        // The player's covenant named with words and lines as long as the new-character screen
        // lets them be, and a rival named as long as the field takes whose offer of several terms
        // waits on it: the cards, the names at the charts' lines' ends and in their legend, the
        // offer's own page, the trade pages it leads to and the trade window with its terms.
        Covenant* own = gGame->GetCovenant(HostPlayer()->covenantIndex);
        ASSERT_NE(own, nullptr);
        std::string named = own->name;
        own->name = "Cinderfold Lodge of Ash";
        Covenant* maker = gGame->GetCovenant(1);
        std::string makerNamed = maker->name;
        Offer offer;
        offer.type = ActorCovenant::kTradeOffer;
        offer.entries = {{1, TradeOfferKind::Influence, 290},
                         {0, TradeOfferKind::LeaderMoney, 12345},
                         {2, TradeOfferKind::TradeRoute, TradeRouteType::Medium},
                         {2, TradeOfferKind::NonAggressionPact, 0}};
        maker->SendOffer(*own, offer);
        Frames(4);
        Tap(SDL_SCANCODE_R);
        ASSERT_TRUE(relations->IsShown());
        Measure("CovenantRelations, a long covenant name, an offer waiting");
        for (const char* page : {"ShowRelations", "ShowPowerCompare", "ShowInfluenceCompare"}) {
            relations->HandleMenuCommand(page);
            Measure(std::string("CovenantRelations, a long covenant name, ") + page);
        }
        maker->name = "Swiftfeather Lanternguard";
        Frames(4);
        // The charts' legend, whose names stand in a row with a colour's sample before each.
        for (const char* page : {"ShowPowerCompare", "ShowInfluenceCompare"}) {
            relations->HandleMenuCommand(page);
            Measure(std::string("CovenantRelations, a long rival name, ") + page);
        }
        relations->HandleMenuCommand("ShowDefaultRelations");
        ASSERT_NO_FATAL_FAILURE(SweepTradePages(*relations, "a long rival name, an offer waiting, "));
        CloseWindows();
        // The in-game screen's notice names the offer's maker.
        Frames(4);
        Measure("InGame, an offer waiting");
        // A townsperson's tooltip over the offer's notice stands over its words.
        const UIWidget* notice = gUISystem->FindWidgetByPath("InGame::OfferWaiting");
        ASSERT_NE(notice, nullptr);
        Vector2 corner = notice->GetScreenPosition();
        ASSERT_NO_FATAL_FAILURE(SweepATooltipOver(
            Box{corner.x, corner.y, corner.x + notice->size[0], corner.y + notice->size[1]}, "InGame", "the offer's notice"));
        ByKey(SDL_SCANCODE_T, "Trade, an offer waiting");
        maker->ClearOfferTo(own->index, true);
        // The same rival's demand for tribute, which its page calls a demand, and the trade pages
        // on from it.
        Offer demand;
        demand.type = ActorCovenant::kDemandOffer;
        demand.entries = {{1, TradeOfferKind::Influence, 290}};
        maker->SendOffer(*own, demand);
        Frames(4);
        Tap(SDL_SCANCODE_R);
        ASSERT_TRUE(relations->IsShown());
        ASSERT_NO_FATAL_FAILURE(SweepTradePages(*relations, "a long rival name, a demand waiting, "));
        CloseWindows();
        Frames(4);
        Measure("InGame, a demand waiting");
        maker->ClearOfferTo(own->index, true);
        maker->name = makerNamed;
        own->name = named;
        Frames(4);
    }

    // The rival house's window shown as it stands, with no house selected (its name line empty),
    // while another rival raids the player's home: the alarm stands beside the window. The raid is
    // the raider's aim and its flag under way, with the player's side told of it; the raider's own
    // end of it brings home any party it sent and clears their hate, and the treaty gets back its
    // state and its time.
    void SweepARivalHouseWhileRaided()
    {
        CloseWindows();
        PlayerCovenant* own = HostCovenant();
        ASSERT_NE(own, nullptr);
        int32_t raider = own->index == 1 ? 2 : 1;
        auto* rival = dynamic_cast<ActorCovenant*>(gGame->GetCovenant(raider));
        ASSERT_TRUE(rival && rival->targetCovenant == -1 && !rival->raidUnderWay);
        int32_t treaty = own->GetTreatyState(raider);
        TimeStamp stamp = own->GetTreatyTimeStamp(raider);
        rival->targetCovenant = own->index;
        rival->raidUnderWay = true;
        own->SetTreatyState(raider, CovenantTreaty::Raid);
        Frames(4);
        ASSERT_TRUE(gUISystem->FindWidgetByPath("InGame::CovenantAlarm")->IsVisible());
        ShowAndMeasure("HouseEnemy");
        rival->EndRaid();
        own->SetTreaty(raider, treaty, stamp);
        const Entity* stone = own->GetHomeEntity();
        for (int32_t slot = 0; slot < rival->GetRecruitSlots(); ++slot) {
            const Recruit* recruit = rival->GetRecruitRecord(slot);
            EXPECT_FALSE(recruit && recruit->outWithParty) << "member " << slot << " still out with a party";
            const Actor* actor = rival->GetRecruitActor(slot);
            for (const HateEntry& hate : actor ? actor->GetHateList() : std::vector<HateEntry>{})
                EXPECT_NE(hate.entity.Get(), stone) << "member " << slot << " still hates the player's lifestone";
        }
        EXPECT_EQ(rival->targetCovenant, -1);
        EXPECT_FALSE(rival->raidUnderWay);
        Frames(4);
        CloseWindows();
    }

    // The trade window with the covenant talked to, each side's treaty list offering every
    // agreement about a third covenant (the peace to make with a foe, the pact to break, the trade
    // route to close), each list read to its last row by its scroll bar's lower arrow as a player
    // reads it; then the relations as they were.
    void SweepTheTreatyLists()
    {
        CloseWindows();
        Covenant* own = HostCovenant();
        Covenant* partner = gGame->GetCovenant(gGameClient->selectedCovenant);
        ASSERT_TRUE(own && partner && own != partner);
        std::vector<Covenant*> thirds;
        for (int32_t index = 0; index < gGame->GetCovenantCount(); ++index)
            if (Covenant* third = gGame->GetCovenant(index); third && third != own && third != partner && !third->eliminated)
                thirds.push_back(third);
        ASSERT_GE(thirds.size(), 2u);
        for (Covenant* side : {own, partner}) {
            gGame->AnnounceDiplomacy(side->index, thirds[0]->index, CovenantTreaty::NonAggressionPact, true);
            gGame->SetTradeRoute(side, thirds[0], TradeRouteType::Small, true);
            gGame->AnnounceDiplomacy(side->index, thirds[1]->index, CovenantTreaty::War, true);
        }
        Frames(4);
        Tap(SDL_SCANCODE_T);
        ASSERT_TRUE(Shown("Trade"));
        Measure("Trade, every agreement on offer");
        for (const char* path : {"Trade::PlayerTreaties", "Trade::OtherTreaties"}) {
            auto* list = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath(path));
            ASSERT_TRUE(list && list->GetScrollBar());
            const UIScrollBar& bar = *list->GetScrollBar();
            Vector2 corner = bar.GetScreenPosition();
            auto x = static_cast<int32_t>(corner.x + bar.size[0] / 2.0f);
            auto y = static_cast<int32_t>(corner.y + bar.size[1] - bar.size[0] / 2.0f);
            for (int32_t shown = list->GetVisibleRows(); shown < static_cast<int32_t>(list->rows.size()); ++shown) {
                ClickAtUi(x, y);
                Measure(std::string("Trade, every agreement on offer, ") + path + " read on");
            }
            EXPECT_GE(list->GetFirstVisibleRow() + list->GetVisibleRows(), static_cast<int32_t>(list->rows.size()))
                << path << " read to its last row";
        }
        CloseWindows();
        for (Covenant* side : {own, partner}) {
            gGame->SetTradeRoute(side, thirds[0], TradeRouteType::None, true);
            gGame->AnnounceDiplomacy(side->index, thirds[0]->index, CovenantTreaty::Peace, true);
            gGame->AnnounceDiplomacy(side->index, thirds[1]->index, CovenantTreaty::Peace, true);
        }
        Frames(4);
    }

    // The screens of a game: the in-game screen, the windows of its keys, the traders, the
    // relations pages, the death screen, the editors, and every other window of the game.
    // A new game started as the new character's Start starts it, a covenant named with one long
    // word; then frames until the world has settled.
    void EnterTheGame()
    {
        CloseWindows();
        gUISystem->ShowMenu("NewCharacter");
        Run("setUserVar CovenantName Swiftfeather");
        Run("start both");
        FramesUntil([] { return HostPlayer() && gClientApp->IsActive() && Local() && Shown("InGame"); }, 120);
        ASSERT_TRUE(gClientApp->IsActive());
        Frames(100);
    }

    void SweepTheGame()
    {
        ASSERT_NO_FATAL_FAILURE(EnterTheGame());
        // A skill on a quick-use slot bound to a key of a long name draws its key's name as the
        // empty slots do.
        auto* skillSlot = dynamic_cast<UIUseSlot*>(gUISystem->FindWidgetByPath("InGame::UseSlot1"));
        ASSERT_NE(skillSlot, nullptr);
        skillSlot->SetContent(UIUseSlot::kKindSkill, 0, 0, -1, false);
        ASSERT_NE(skillSlot->GetContent(), nullptr);
        Measure("InGame");
        KeyLabelsDrawn("InGame");
        skillSlot->ClearContent();
        const std::pair<SDL_Scancode, const char*> keys[] = {
            {SDL_SCANCODE_I, "Inventory"}, {SDL_SCANCODE_C, "Character"}, {SDL_SCANCODE_S, "Skills"},
            {SDL_SCANCODE_Q, "Quests"},    {SDL_SCANCODE_P, "NpcList"},   {SDL_SCANCODE_M, "WorldMap"},
            {SDL_SCANCODE_T, "Trade"},     {SDL_SCANCODE_ESCAPE, "GameMenu"}};
        for (const auto& [key, screen] : keys)
            ByKey(key, screen);
        // The game menu's questions, each over the menu as its button brings it: the save's hid
        // half of the word on Quit.
        for (const char* button : {"GameMenu::SaveAndExit", "GameMenu::ExitWithoutSave", "GameMenu::Quit"}) {
            CloseWindows();
            Tap(SDL_SCANCODE_ESCAPE);
            ASSERT_NO_FATAL_FAILURE(ClickOnWidget(button));
            Measure(std::string("the question of ") + button);
        }
        // The interface's options over a running game, as its menu's button brings them: the
        // button that shows the tips again stands only there.
        CloseWindows();
        Tap(SDL_SCANCODE_ESCAPE);
        ASSERT_NO_FATAL_FAILURE(ClickOnWidget("GameMenu::Options"));
        ASSERT_NO_FATAL_FAILURE(ClickOnWidget("Options::Interface"));
        ASSERT_TRUE(gUISystem->FindWidgetByPath("OptionsInterface::ShowTips")->IsVisible());
        Measure("OptionsInterface over a running game");
        CloseWindows();
        ASSERT_NO_FATAL_FAILURE(SweepRelations());
        ASSERT_NO_FATAL_FAILURE(SweepTheTreatyLists());
        // From here the player's covenant bears a name of two long words, as long as the new
        // character's field takes: the map's legend, the win screen and the rest show it.
        HostCovenant()->name = "Swiftfeather Lanternguard";
        Frames(4);
        gGame->GetQuests().StartQuest(gGameData->GetQuestDefinitions().FindIndex("QuestWeaponsmithLevelQuestItem"),
                                      nullptr, -1);
        for (int32_t trader : {NpcType::VendorBasic, NpcType::Gambler, NpcType::VendorWeapon, NpcType::VendorArmor})
            ASSERT_NO_FATAL_FAILURE(SweepTrader(trader));
        Run("editor 1");
        Measure("area editor");
        // A new area's block: each edge's drop-down shows a connection name, the longest among them.
        Run("EditorNewBlock");
        for (const char* edge : {"Top", "Left", "Right", "Bottom"})
            Run(std::string("setUserVar Editor") + edge + "Connection levelBottleneck");
        Measure("area editor, a block's connections named");
        // Each name stands clear of its box's arrow, drawn after it by the box itself.
        for (const char* edge : {"Top", "Left", "Right", "Bottom"}) {
            const std::string box = std::string("Editor::") + edge;
            std::vector<Box> words;
            for (const Drawn& drawn : watcher.all) {
                if (drawn.drawer != box)
                    continue;
                words.insert(words.end(), drawn.lines.begin(), drawn.lines.end());
                if (drawn.lines.empty() && drawn.picture.find("dropdown") == std::string::npos)
                    for (const Box& line : words)
                        if (SweepMeet(line, drawn.rect) && seen.insert(box + " arrow").second)
                            faults.push_back("area editor: " + box + "'s name under its arrow " + SweepDescribe(line));
            }
        }
        // The block made is let go unsaved, as the leave's question offers.
        Run("editor 0");
        Run("hideMenu EditorExitConfirm");
        Run("editorExit");
        ASSERT_FALSE(Shown("Editor"));
        Run("modelEditor 1");
        Measure("model viewer");
        Run("modelEditor 0");
        ASSERT_NO_FATAL_FAILURE(SweepAWorldTooltip());
        ASSERT_NO_FATAL_FAILURE(SweepTheWorldMap());
        ASSERT_NO_FATAL_FAILURE(SweepATooltipOverAHelpButton());
        ASSERT_NO_FATAL_FAILURE(SweepARivalHouseWhileRaided());
        SweepTheRest(true);
        CloseWindows();
        // A quest done while its window is open: the notice that says so, beside the window.
        {
            Quest* quest = gGame->GetQuests().StartQuestFromDefinition(
                gGameData->FindQuestDefinition(gDatabase->FindEntryByName("QuestLevelQuestItem")));
            ASSERT_NE(quest, nullptr);
            auto* held = HostPlayer()->AcceptQuest(quest->questId);
            ASSERT_NE(held, nullptr);
            Frames(6);
            Tap(SDL_SCANCODE_Q);
            ASSERT_TRUE(Shown("Quests"));
            held->SetComplete();
            FramesUntil([] {
                for (const TextEvents::Record& record : gTextEvents->GetRecords())
                    if (record.text == "$$AnnounceQuestCompleted$$")
                        return true;
                return false;
            }, 100);
            // Its lines break only where its words do ("Quest completed!" stood on three lines,
            // its "!" alone on the last); with no room for it whole beside the window it stands
            // whole over the least of it, so the frame it crosses is no fault here.
            WatchFrame(639, 479, true);
            const std::string said = gLocSystem->Translate("$$AnnounceQuestCompleted$$");
            bool drawn = false;
            for (const Drawn& one : watcher.all) {
                std::string joined = one.words;
                std::replace(joined.begin(), joined.end(), '\n', ' ');
                if (one.drawer != "Notice::(text)" || joined.find("Quest") == std::string::npos)
                    continue;
                drawn = true;
                if (joined != said)
                    faults.push_back("the quest-completed notice broken inside its words: " + one.words);
            }
            for (const TextEvents::Record& record : gTextEvents->GetRecords())
                drawn = drawn || (record.kind == TextEvents::kLogKind && record.text == "$$AnnounceQuestCompleted$$");
            EXPECT_TRUE(drawn) << "the quest-completed notice is neither drawn nor logged";
            CloseWindows();
        }
        Run("addHelpTopic Welcome");
        ASSERT_NE(gUISystem->FindMenu("WelcomeButton"), nullptr);
        Run("setUserVar helpTopic Welcome");
        Run("pushMenu helpTopic");
        Measure("helpTopic Welcome");
        // The game played on from the win as its Play on leaves it, the death window's menu among
        // the game's own (closing every window would close it, and nothing opens it again), and
        // the hero felled by a blow.
        ASSERT_NO_FATAL_FAILURE(SweepTheWin());
        ApplyHit(HostPlayer(), nullptr, HostPlayer()->health + 100, Direction::North, false, false, false, false, false,
                 false);
        UIWidget* rise = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
        UIWidget* leave = gUISystem->FindWidgetByPath("PlayerDead::Leave");
        ASSERT_TRUE(rise && leave);
        FramesUntil([rise, leave] { return Shown("PlayerDead") && rise->IsVisible() && leave->IsVisible(); }, 40);
        ASSERT_TRUE(Shown("PlayerDead")) << "the death window, the hero's health " << HostPlayer()->health;
        ASSERT_TRUE(rise->IsVisible() && leave->IsVisible()) << "the death window's Resurrect and Leave";
        Measure("PlayerDead");
        Run("saveAndExit");
        FramesUntil([] { return Shown("Main"); }, 60);
        CloseWindows();
        gUISystem->ShowMenu("LoadCharacter");
        Measure("LoadCharacter, a character saved");
        CloseWindows();
        gUISystem->ShowMenu("Profiles");
        Measure("Profiles, the won adventure's trophy");
        EXPECT_TRUE(gUISystem->FindWidgetByPath("Profiles::BestTrophyGold")->IsVisible());
        CloseWindows();
    }

    SweepWatcher watcher;
    // How far the open map's middle moves for a unit's drag across and down.
    std::array<Vector2, 2> mapFollows{};
    // Whether the open map has been dragged from where it opened.
    bool mapDragged = false;
    std::vector<std::string> faults;
    int32_t goodsHovered = 0;
    std::vector<std::string> untold;
    std::set<std::string> seen;
    std::set<std::string> opened;
};

// The keyboard's keys (each key code the language names), their shown names widest first in the
// font given.
std::vector<std::string> WidestKeys(int32_t font)
{
    std::vector<std::pair<float, std::string>> keys;
    for (int32_t code = 0; code < VirtualKeys::kKeyCount; ++code)
        if (const std::string& name = gLocSystem->GetKeyName(code); !name.empty())
            keys.emplace_back(MeasureTextA(gVirtualKeys->GetBoundKeyName(code), font).width, name);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> names;
    for (const auto& key : keys)
        names.push_back(key.second);
    return names;
}

std::string SweepJoined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += "\n  " + line;
    return all;
}

} // namespace

TEST_P(ScreenSweep, NoTextCrossesAFrameOrAnotherTextOnAnyShippedScreen)
{
    // The quick-use bar's keys bound to keys of long names, as a player binds them: the keys'
    // screen and the bar show them.
    for (const char* binding : {"Tab VirtualQuickUse1", "Space VirtualQuickUse2", "Home VirtualQuickUse3",
                                "End VirtualQuickUse4", "Tab VirtualQuickUse5", "Space VirtualQuickUse6"})
        Run(std::string("bind ") + binding);
    // The spare weapon set, the party's food and its draughts bound to the keys of the widest
    // names: the keys' screen's buttons and the help screen show them. The names are weighed in the
    // screen's own font, not the buttons', so the same keys are bound whatever font a button takes.
    const UIWidget* label = gUISystem->FindWidgetByPath("KeyBindings::WeaponSetLabel");
    ASSERT_NE(label, nullptr);
    std::vector<std::string> widest = WidestKeys(label->font.GetValue());
    const char* partyActions[] = {"VirtualSwitchItemSet", "VirtualForceFood1",   "VirtualForceFood2",
                                  "VirtualForceFood3",    "VirtualForceFood4",   "VirtualForcePotion1",
                                  "VirtualForcePotion2",  "VirtualForcePotion3", "VirtualForcePotion4"};
    ASSERT_GE(widest.size(), std::size(partyActions));
    for (size_t index = 0; index < std::size(partyActions); ++index)
        Run("bind " + widest[index] + " " + partyActions[index]);
    // A profile in use, whose win the win screen and the profiles' screen mark with its trophy.
    Run("setUserVar NewUserName Sweeper");
    Run("newUser");
    Measure("Main");
    gUISystem->HideMenu("Main");
    gUISystem->ShowMenu("NewCharacter");
    UIWidget* classes = gUISystem->FindWidgetByPath("NewCharacter::Classes");
    ASSERT_NE(classes, nullptr);
    auto [x, y] = CentreOf(*classes);
    Measure("NewCharacter, a class's tooltip", x, y);
    ASSERT_NO_FATAL_FAILURE(SweepTheTitle());
    SweepTheRest(false);
    gUISystem->ShowMenu("Main");
    ASSERT_NO_FATAL_FAILURE(SweepTheGame());
    EXPECT_EQ(SweepJoined(faults), "") << faults.size() << " crossings";
    EXPECT_EQ(SweepJoined(NeverOpened()), "");
}

// Tooltips stand clear of what they tell of and of their window's neighbours, say what the hovered
// thing's name does not, and a press puts them away until the cursor moves: a table of the
// screens where they lay wrong, each hovered where it is drawn.
TEST_P(ScreenSweep, TooltipsStandClearOfWhatTheyTellOf)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* hovered;
        std::vector<const char*> clearOf;
        const char* says;
        bool pressed;
        // Whether the tooltip is looked at again once the cursor has moved on the hovered thing: a
        // help topic's button then tells of itself again, whatever page it opened.
        bool toldAfter;
    };
    const std::vector<Case> cases = {
        {"a class of the new character", [] { gUISystem->ShowMenu("NewCharacter"); }, "NewCharacter::Classes",
         {"NewCharacter::Classes", "NewCharacter::NameField", "NewCharacter::CovenantField"}, "$$ClassWardenDesc$$",
         false, true},
        // A new hero holds no quest until the steward gives one: one is taken first.
        {"a quest's row",
         [this] {
             Quest* quest = gGame->GetQuests().StartQuestFromDefinition(
                 gGameData->FindQuestDefinition(gDatabase->FindEntryByName("QuestLevelQuestItem")));
             ASSERT_TRUE(quest && HostPlayer()->AcceptQuest(quest->questId));
             Frames(6);
             Tap(SDL_SCANCODE_Q);
         },
         "Quests::Quest0",
         {"Quests::Quest0", "Quests::Quest1", "Quests::Quest2", "Quests::Quest3", "Quests::Quest4", "Quests::Quest5"},
         "", false, true},
        {"the export button, pressed", [this] { Tap(SDL_SCANCODE_C); }, "Character::Export",
         {"Character::Export", "CharacterExport::Sheet", "CharacterExport::Forum", "CharacterExport::Mail"}, "", true, true},
        {"a help topic's button, pressed", [] { Run("addHelpTopic Welcome"); }, "WelcomeButton",
         {"helpTopic::Title", "helpTopic::Panel"}, "", true, false},
        {"a part of the power chart",
         [this] {
             Tap(SDL_SCANCODE_R);
             dynamic_cast<UIRelationsMenu*>(gUISystem->FindMenu("CovenantRelations"))->HandleMenuCommand("ShowPowerCompare");
         },
         "RelationsPowerCompare::Power4", {"RelationsPowerCompare::Power4", "RelationsPowerCompare::Power3"},
         "$$PowerPartHelp$$", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name == cases[1].name) {
            ASSERT_NO_FATAL_FAILURE(EnterTheGame());
        }
        CloseWindows();
        c.open();
        // A help topic's button is a menu of one widget, made when the topic comes.
        UIMenu* buttonMenu = std::string(c.hovered).find("::") == std::string::npos ? gUISystem->FindMenu(c.hovered) : nullptr;
        UIWidget* hovered = buttonMenu ? buttonMenu->GetWidgets().front() : gUISystem->FindWidgetByPath(c.hovered);
        ASSERT_NE(hovered, nullptr) << c.hovered;
        auto [x, y] = CentreOf(*hovered);
        WatchFrame(x, y);
        if (c.pressed) {
            ClickAt(x * gGraphicsSystem->GetViewWidth() / 640, y * gGraphicsSystem->GetViewHeight() / 480);
            WatchFrame(x, y);
            EXPECT_EQ(TooltipWords(), "") << "the press put the tooltip away while the cursor stays";
            if (!c.toldAfter)
                continue;
            WatchFrame(x + 2, y + 2);
        }
        std::string words = TooltipWords();
        EXPECT_NE(words, "") << "moved over " << c.hovered << ", its tooltip";
        // The words as one line, however the box wrapped them.
        std::replace(words.begin(), words.end(), '\n', ' ');
        if (*c.says) {
            EXPECT_NE(words.find(gLocSystem->Translate(c.says)), std::string::npos) << words;
        }
        for (const char* path : c.clearOf) {
            const UIWidget* widget = gUISystem->FindWidgetByPath(path);
            if (!widget || !widget->IsVisible() || (widget->menu && !widget->menu->IsShown()))
                continue;
            Vector2 corner = widget->GetScreenPosition();
            EXPECT_FALSE(TooltipMeets(Box{corner.x, corner.y, corner.x + widget->size[0], corner.y + widget->size[1]}))
                << "the tooltip of " << c.hovered << " over " << path;
        }
    }
}

// Each good of the town's traders (the general trader, the gambler, the weaponsmith with work on
// offer, the armourer), hovered where it is drawn: the screen draws its tooltip.
TEST_P(ScreenSweep, EveryGoodOfTheTownsTradersShowsItsTooltip)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheGame());
    gGame->GetQuests().StartQuest(gGameData->GetQuestDefinitions().FindIndex("QuestWeaponsmithLevelQuestItem"),
                                  nullptr, -1);
    for (int32_t trader : {NpcType::VendorBasic, NpcType::Gambler, NpcType::VendorWeapon, NpcType::VendorArmor})
        ASSERT_NO_FATAL_FAILURE(SweepTrader(trader, true));
    EXPECT_GT(goodsHovered, 30);
    EXPECT_EQ(SweepJoined(untold), "") << untold.size() << " of " << goodsHovered << " goods without a tooltip";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenSweep, ::testing::Values(SweepSize{800, 600}, SweepSize{1024, 768}),
                         [](const ::testing::TestParamInfo<SweepSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
