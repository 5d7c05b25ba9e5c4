// UIItemSlotDraw -- what an item slot shows: the icon kept in step with the item, the overlays drawn over it, the tooltip and the item's ready notice.
#include "ui/widgets/UIItemSlot.h"

#include "client/ClientApp.h"
#include "client/GameClient.h"
#include "client/ItemClient.h"
#include "client/PlayerClient.h"
#include "core/ColorSystem.h"
#include "core/DatabaseEntry.h"
#include "core/EngineEnums.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "render/Renderer.h"
#include "render/TextMeasure.h"
#include "resources/fonts/ScreenText.h"
#include "ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kItemSlotWhite = 0;
constexpr int32_t kItemSlotRed = 1;
constexpr int32_t kItemSlotBlack = 10;
constexpr int32_t kItemSlotPop = 145;

// Starts from full white (1, 1, 1) and hands the three channels to ColorSystem::GetColorByIndex,
// which writes the colour for the given index into them.
Color ItemSlotColor(int32_t index)
{
    Color color{1.0f, 1.0f, 1.0f};
    ColorSystem::GetColorByIndex(color.r, color.g, color.b, index);
    return color;
}

// Yields the linked player only when both client globals exist, the link is a PlayerClient and its
// entity number is non-negative; drawing, cooldown and tooltip code all give up on null, so a
// player without an entity number gets no overlays and no tooltip.
PlayerClient* ItemSlotDrawPlayer()
{
    if (!gClientApp || !gGameClient)
        return nullptr;
    auto* player = dynamic_cast<PlayerClient*>(gClientApp->GetLink());
    return player && player->GetEntityNumber() >= 0 ? player : nullptr;
}

// An item without a database entry reports timer group -1.
int32_t ItemSlotTimerGroup(const ItemClient& item)
{
    return item.GetEntry() ? item.GetEntry()->GetInt("ItemTimer") : -1;
}

// A missing definition counts as a zero-length timer, which every caller treats as an item with no
// cooldown.
float ItemSlotTimerTime(const ItemClient& item)
{
    return item.GetDefinition() ? item.GetDefinition()->itemTimerTime : 0.0f;
}

// Builds a colour code from "^c" and the index padded to three digits, so index 1 gives "^c001".
std::string ItemSlotColorCode(int32_t index)
{
    return StringFormat("%c%c%03d", '^', 'c', index);
}

} // namespace

// ---- Icon ----

void UIItemSlot::Update(float seconds)
{
    UIWidget::Update(seconds);
    // Slots without a cell index (-1) never track an item; the others refresh only when the entry
    // in their cell differs from the one last shown, so an emptied or swapped cell triggers
    // RefreshIcon once.
    if (index == -1)
        return;
    const ItemClient* item = GetItem();
    if ((item ? item->GetEntry() : nullptr) != shownDefinition)
        RefreshIcon();
}

void UIItemSlot::RefreshIcon()
{
    // A refresh ends any drag of this slot.
    if (gUISystem && gUISystem->dragWidget == this)
        gUISystem->dragWidget = nullptr;
    const ItemClient* item = GetItem();
    if (!item) {
        // Empty cell: the configured emptyTexture wins; otherwise hideIfEmpty leaves no texture
        // and every other slot draws the black cell. Resetting shownDefinition to null lets Update
        // match the empty cell and stop refreshing.
        SetTexture(!emptyTexture.empty() ? emptyTexture : hideIfEmpty ? std::string() : "Textures/black.tga");
        color = emptyColor;
        shownDefinition = nullptr;
        return;
    }
    shownDefinition = item->GetEntry();
    SetTexture(IconName(*item));
    color = ItemSlotColor(kItemSlotWhite);
}

std::string UIItemSlot::IconName(const ItemClient& item) const
{
    const DatabaseEntry* entry = item.GetEntry();
    if (!entry)
        return {};
    int32_t rarity = item.GetQuality();
    // A gamble offer in the loot group of a vendor counterpart with Set, Unique or Artifact rarity
    // is drawn with a base entry's texture instead of its own.
    bool hidden = group == InventoryGroupIndex::Loot && IsGambleCase() && CounterpartFlag("Vendor") &&
                  (rarity == ItemRarity::Set || rarity == ItemRarity::Unique || rarity == ItemRarity::Artifact);
    auto chain = entry->GetBaseChain();
    // Artifacts take the texture from the second link of the base chain, every other hidden rarity
    // from the first; a chain that is too short, a null link or an empty name falls back to the
    // item's own texture.
    size_t depth = rarity == ItemRarity::Artifact ? 1 : 0;
    if (hidden && chain.size() > depth && chain[depth]) {
        std::string baseName = chain[depth]->GetString("TextureName");
        if (!baseName.empty())
            return baseName;
    }
    return entry->GetString("TextureName");
}

// ---- Drawing ----

void UIItemSlot::Draw()
{
    UIWidget::Draw();
    PlayerClient* player = ItemSlotDrawPlayer();
    // The base widget draws first, so the overlays land on top of the icon; hidden slots and
    // frames without a player or screen text draw no overlays.
    if (!player || !gScreenText || !IsVisible())
        return;
    DrawOverlays(*player, GetItem());
}

void UIItemSlot::DrawOverlays(const PlayerClient& player, const ItemClient* item)
{
    float x = GetScreenPosition().x;
    float y = GetScreenPosition().y;
    // Share of the item timer still to run, e.g. 3 s left of a 12 s timer gives 0.25 of the pie
    // darkened.
    float share = item ? CooldownLeft(*item) : 0.0f;
    if (share > 0.0f) {
        Color black = ItemSlotColor(kItemSlotBlack);
        Renderer::DrawPieQuad(cooldownTexture, black, x, y, size[0], size[1], 0.5f, share);
    }
    // A red tint at 0.25 marks an item whose requirements the player's stats do not meet.
    if (item && player.GetStats() && !item->MeetsRequirements(*player.GetStats()))
        gScreenText->DrawShaderRect(tintTexture, ItemSlotColor(kItemSlotRed), x, y, x + size[0], y + size[1], 0.25f,
                                    false, false, 0);
    if (item)
        DrawCounts(*item);
    bool gambleLoot = group == InventoryGroupIndex::Loot && IsGambleCase() && CounterpartFlag("Vendor");
    bool outlines = gUISystem && gUISystem->settings.showItemRarityOutlines;
    // DrawDropHighlight runs first and returns true whenever any item is being dragged, so during
    // a drag no slot shows its rarity outline, even one that gets no highlight; gamble loot from a
    // vendor is never outlined.
    if (!DrawDropHighlight() && item && outlines && !gambleLoot)
        gScreenText->DrawShaderRect(outlineTexture, ItemSlotColor(kItemSlotWhite), x, y, x + size[0], y + size[1],
                                    1.0f, false, false, 0);
    // The unidentified overlay is left off gamble offers.
    if (item && item->IsUnidentified() && !IsGambleCase())
        gScreenText->DrawShaderRect(unidentifiedTexture, ItemSlotColor(kItemSlotWhite), x, y, x + size[0],
                                    y + size[1], 1.0f, false, false, 0);
}

void UIItemSlot::DrawCounts(const ItemClient& item)
{
    float x = GetScreenPosition().x;
    float y = GetScreenPosition().y;
    Color white = ItemSlotColor(kItemSlotWhite);
    // Endless stacks show no count.
    if (item.IsStackable() && !item.IsEndlessStack()) {
        // The corner's place suits the small font; a count in a larger one (a quick-use slot's copy
        // takes the default font) is moved up and left by what it is larger, or it ran down out of
        // the slot over the bar below.
        std::string count = StringFormat("%d", item.GetStackCount());
        TextSize measured = MeasureTextA(count, font);
        // The count keeps at least 10 pixels from the right and 10.9 from the bottom: a 6-wide
        // text still sits 10 in, a 14-wide one sits 14 in.
        gScreenText->DrawTextNarrow(font, count, static_cast<int32_t>(x + size[0] - std::max(10.0f, measured.width)),
                                    static_cast<int32_t>(y + size[1] - std::max(10.9f, measured.height)), white,
                                    false, 1.0f);
    }
    int32_t contents = -1;
    const InventoryBase* inventory = GetBagContents(contents);
    // Only Bag-type slots whose bag has contents show a "used/total" fill, centred along the
    // bottom edge.
    if (itemSlotType != ItemSlotType::Bag || !inventory)
        return;
    std::string fill = StringFormat("%d/%d", inventory->CountItems(contents), inventory->GetSlotCount(contents));
    TextSize measured = MeasureTextA(fill, font);
    gScreenText->DrawTextNarrow(font, fill, static_cast<int32_t>(x + size[0] * 0.5f - measured.width * 0.5f),
                                static_cast<int32_t>(y + size[1] - measured.height), white, false, 1.0f);
}

bool UIItemSlot::DrawDropHighlight()
{
    // False only when nothing holding an item is being dragged; any other path returns true, drawn
    // or not.
    UIItemSlot* dragged = gUISystem ? dynamic_cast<UIItemSlot*>(gUISystem->dragWidget) : nullptr;
    const ItemClient* carried = dragged ? dragged->GetItem() : nullptr;
    if (!carried)
        return false;
    // Highlights appear only on the player's own groups and on the Bag, Chest and hand cells of
    // the loot group, when the slot type takes the item and any forced slot equals this slot's
    // index.
    bool ownGroup = group == InventoryGroupIndex::Main || group == InventoryGroupIndex::Equipment ||
                    group == InventoryGroupIndex::House || group == InventoryGroupIndex::Bookshelf;
    bool lootGroup = group == InventoryGroupIndex::Loot &&
                     (itemSlotType == ItemSlotType::Bag || itemSlotType == ItemSlotType::Chest ||
                      itemSlotType == ItemSlotType::HandPrimary || itemSlotType == ItemSlotType::HandSecondary);
    int32_t forced = carried->GetDefinition() ? carried->GetDefinition()->forcedItemSlot : -1;
    if (!(ownGroup || lootGroup) || !TypeTakes(*carried, itemSlotType) || (forced != -1 && forced != index))
        return true;
    float x = GetScreenPosition().x;
    float y = GetScreenPosition().y;
    // MayHold picks between the good and the bad highlight.
    gScreenText->DrawShaderRect(MayHold(carried) ? highlightTexture : highlightBadTexture, ItemSlotColor(kItemSlotWhite),
                                x, y, x + size[0], y + size[1], 1.0f, false, false, 0);
    return true;
}

bool UIItemSlot::IsCoolingDown() const
{
    const ItemClient* item = GetItem();
    return item && CooldownLeft(*item) > 0.0f;
}

float UIItemSlot::CooldownLeft(const ItemClient& item) const
{
    float total = ItemSlotTimerTime(item);
    PlayerClient* player = ItemSlotDrawPlayer();
    RandomTimer* timer = player ? player->GetItemTimer(ItemSlotTimerGroup(item)) : nullptr;
    // Zero when the item has no timer length, the player has no timer for its group, or the timer
    // is not running.
    if (!(total > 0.0f) || !timer || !timer->running)
        return 0.0f;
    return timer->remaining / total;
}

// ---- Tooltip ----

bool UIItemSlot::GetHelpText(int32_t x, int32_t y, std::string& text, std::string& title)
{
    PlayerClient* player = ItemSlotDrawPlayer();
    if (!player)
        return false;
    const ItemClient* item = GetItem();
    // An empty slot with hideIfEmpty keeps the base widget's help; any other empty slot names its
    // type, e.g. "$$NoneItemSlot$$" for a type outside the table, and only slot types other than
    // General and None add the line about what they hold.
    if (!item) {
        if (hideIfEmpty)
            return UIWidget::GetHelpText(x, y, text, title);
        // A place for one kind of thing (armour, a ring, a relic) says what it waits for; a cell
        // that takes anything is only empty.
        const char* type = SlotTypeName(itemSlotType);
        text = StringFormat("$$%sItemSlot$$", type);
        if (itemSlotType != ItemSlotType::General && itemSlotType != ItemSlotType::None)
            text += StringFormat("\n$$EmptySlotHolds$$ $$%sOnlyHold$$", type);
        return true;
    }
    // The tooltip options carry the vendor factor (1, or the buy-back share), the gamble case,
    // whether the tome is already shelved and what an open trader would pay (-1 when none).
    ItemTooltipOptions options;
    options.viewerStats = player->GetStats();
    options.vendorGoods = vendorSlot;
    options.vendorFactor = VendorPriceFactor(*item);
    options.gamble = IsGambleCase();
    options.tomeShelved = IsShelvedTome(*player, *item);
    options.traderPays = TraderPays(*item);
    text.clear();
    item->BuildTooltip(options, text);
    // Identified items with an items-chance or magic-chance stat also raise the
    // "FindCombatPercents" help topic.
    bool offersPercents = item->IsIdentified() &&
                          (item->GetIntAt(CharacterStat::ItemsChance) > 0 || item->GetIntAt(CharacterStat::MagicChance) > 0);
    if (offersPercents && gUISystem)
        gUISystem->AddHelpTopic("FindCombatPercents");
    AppendCooldownLine(*item, text);
    // What the player (or the chosen recruit, or the chosen house post) has in its place, in the
    // box beside; an item already worn or standing in the house is its own comparison.
    if (group != InventoryGroupIndex::Equipment && group != InventoryGroupIndex::House) {
        // The worn item beside a trader's goods, a buy-back cell or a wager is the player's own:
        // it shows its own value, never the trader's price or the gamble.
        ItemTooltipOptions worn{options.viewerStats};
        // The comparison is written into title, while the item's own tooltip fills text.
        player->BuildEquippedComparison(item, worn, title);
    }
    return true;
}

bool UIItemSlot::IsShelvedTome(const PlayerClient& player, const ItemClient& item)
{
    int32_t forced = item.GetDefinition() ? item.GetDefinition()->forcedItemSlot : -1;
    // A tome counts as shelved when its forced slot is set and the bookshelf cell at that index is
    // occupied.
    return item.GetItemType() == ItemType::Tome && forced >= 0 &&
           player.GetInventory().GetItem(InventoryGroupIndex::Bookshelf, forced) != nullptr;
}

std::string UIItemSlot::CooldownText(const ItemClient& item) const
{
    if (!(ItemSlotTimerTime(item) > 0.0f))
        return {};
    PlayerClient* player = ItemSlotDrawPlayer();
    RandomTimer* timer = player ? player->GetItemTimer(ItemSlotTimerGroup(item)) : nullptr;
    float left = timer && timer->running ? timer->remaining : 0.0f;
    // Rounding up keeps a short wait visible: 0.2 s left gives the singular token, 4.1 s gives 5
    // seconds, and a stopped timer gives an empty text.
    int32_t seconds = static_cast<int32_t>(std::ceil(left));
    if (seconds == 1)
        return "$$CantUseForAnotherSecond$$";
    return seconds > 1 ? MakeLocToken("CantUseForAnotherXSeconds", "%d", seconds) : std::string();
}

void UIItemSlot::AppendCooldownLine(const ItemClient& item, std::string& out) const
{
    if (!(ItemSlotTimerTime(item) > 0.0f))
        return;
    std::string wait = CooldownText(item);
    // For any item with a timer the kItemSlotRed and kItemSlotPop codes are appended as a pair,
    // even when there is no wait line between them.
    out += ItemSlotColorCode(kItemSlotRed);
    if (!wait.empty())
        out += "\n" + wait;
    out += ItemSlotColorCode(kItemSlotPop);
}
