// ItemIconGen -- the items' icons in their cells: each kind of thing its own picture (a sword, a helm, a loaf, a flask, a sack...), drawn in the thing's own colour with a dark outline on a clear ground, so that no item looks like another kind or like a skill's coloured tile.
#include "gen/ArchiveWriter.h"
#include "gen/ContentFamilies.h"
#include "gen/Image.h"

#include <algorithm>
#include <cmath>

namespace {

// Width and height in pixels of every icon. DrawItemIcon maps this square onto [-1, 1] on each
// axis, so one pixel spans 2 / 32 = 0.0625 of that range.
constexpr int kItemIconSide = 32;

// One picture per kind. Several recipes share a glyph and differ only in colour: Flask serves both
// potion and charm, and Amulet, Gem and Scroll each serve two paths.
enum class ItemGlyph {
    Sword, Hammer, Staff, Sling, Bow, Helm, Tunic, Gauntlet, Greaves, Boot, Buckler, Cape, Band, Amulet, Loaf, Ham, Cup,
    Flask, Sack, Book, Gem, Scroll
};

// Inside when the result is above 0, with a soft edge of about a pixel.
float ItemEdge(float inside)
{
    // The factor 16 matches a pixel's width of 1 / 16 in glyph units, so coverage ramps from 0 to
    // 1 across one pixel. For example, an inside value of 0.03 gives 0.48, and any negative value
    // gives 0.
    return std::clamp(inside * 16.0f, 0.0f, 1.0f);
}

float ItemBox(float x, float y, float left, float top, float right, float bottom)
{
    // The minimum of the four side distances is how far the point lies inside the nearest side. It
    // requires left < right and top < bottom (y runs down); otherwise the value is never positive
    // and nothing is covered.
    return ItemEdge(std::min({x - left, right - x, y - top, bottom - y}));
}

float ItemDisc(float x, float y, float cx, float cy, float radius)
{
    // Radius minus the distance from the centre, so the value is positive inside the disc and
    // passes zero on its rim.
    return ItemEdge(radius - std::hypot(x - cx, y - cy));
}

float ItemLine(float x, float y, float ax, float ay, float bx, float by, float halfWidth)
{
    float dx = bx - ax;
    float dy = by - ay;
    // Projects the point onto segment a-b and clamps t to [0, 1], which gives the stroke rounded
    // caps at both ends. The points a and b must differ, since the divisor is the segment's
    // squared length.
    float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    // Subtracts the distance to the nearest point of the segment from halfWidth. For example, a
    // point 0.1 from a segment of halfWidth 0.09 gives -0.01, which is uncovered.
    return ItemEdge(halfWidth - std::hypot(x - ax - t * dx, y - ay - t * dy));
}

float ItemRing(float x, float y, float cx, float cy, float radius, float halfWidth)
{
    // Subtracts from halfWidth the distance to the circle of the given radius, giving a band 2 *
    // halfWidth wide centred on that circle.
    return ItemEdge(halfWidth - std::fabs(std::hypot(x - cx, y - cy) - radius));
}

// How much of the point (in [-1, 1] squared, y down) the thing covers.
float ItemCoverage(ItemGlyph glyph, float x, float y)
{
    // Parts combine by rule: max joins them, min with 1 - x carves a hole, and multiplying by a
    // 0-or-1 test keeps only part of a ring or disc. Multiplying by 1 - k * x dims a stroke to
    // partial coverage.
    switch (glyph) {
    case ItemGlyph::Sword:
        return std::max({ItemLine(x, y, -0.45f, 0.45f, 0.55f, -0.55f, 0.09f), ItemLine(x, y, -0.55f, 0.15f, -0.15f, 0.55f, 0.07f),
                         ItemDisc(x, y, -0.58f, 0.58f, 0.1f)});
    case ItemGlyph::Hammer:
        return std::max(ItemLine(x, y, -0.5f, 0.6f, 0.2f, -0.1f, 0.07f), ItemLine(x, y, -0.05f, -0.55f, 0.55f, 0.05f, 0.2f));
    case ItemGlyph::Staff:
        return std::max(ItemLine(x, y, -0.55f, 0.65f, 0.4f, -0.3f, 0.07f), ItemDisc(x, y, 0.45f, -0.42f, 0.2f));
    case ItemGlyph::Sling:
        // With y running down, the test y > -0.1 keeps only the lower half of the ring. The two
        // cords rise from the ring's ends at x ±0.5, and the disc at y 0.4 sits in the cradle.
        return std::max({ItemRing(x, y, 0.0f, -0.1f, 0.5f, 0.06f) * (y > -0.1f ? 1.0f : 0.0f),
                         ItemLine(x, y, -0.5f, -0.1f, -0.3f, -0.6f, 0.05f), ItemLine(x, y, 0.5f, -0.1f, 0.3f, -0.6f, 0.05f),
                         ItemDisc(x, y, 0.0f, 0.4f, 0.17f)});
    case ItemGlyph::Bow:
        // A stave bent about a point off its left, strung across its tips.
        return std::max(ItemRing(x, y, -0.9f, 0.0f, 1.05f, 0.09f) * (std::fabs(y) < 0.74f && x > -0.45f ? 1.0f : 0.0f),
                        ItemLine(x, y, -0.14f, -0.72f, -0.14f, 0.72f, 0.045f));
    case ItemGlyph::Helm:
        // The test y < 0.1 keeps the disc's upper half as the dome. Two boxes hang below it as
        // cheek guards, and a vertical stroke forms the nose guard.
        return std::max({ItemDisc(x, y, 0.0f, 0.1f, 0.58f) * (y < 0.1f ? 1.0f : 0.0f), ItemBox(x, y, -0.58f, 0.05f, -0.3f, 0.55f),
                         ItemBox(x, y, 0.3f, 0.05f, 0.58f, 0.55f), ItemLine(x, y, 0.0f, 0.05f, 0.0f, 0.45f, 0.07f)});
    case ItemGlyph::Tunic:
        // Takes the union of the body and both sleeves, then the min with 1 - disc removes a round
        // neck at the top centre.
        return std::min(std::max({ItemBox(x, y, -0.35f, -0.45f, 0.35f, 0.6f), ItemBox(x, y, -0.68f, -0.45f, -0.3f, 0.05f),
                                  ItemBox(x, y, 0.3f, -0.45f, 0.68f, 0.05f)}),
                        1.0f - ItemDisc(x, y, 0.0f, -0.5f, 0.17f));
    case ItemGlyph::Gauntlet:
        return std::max({ItemBox(x, y, -0.32f, -0.05f, 0.28f, 0.62f), ItemLine(x, y, -0.25f, -0.05f, -0.25f, -0.55f, 0.07f),
                         ItemLine(x, y, -0.08f, -0.05f, -0.08f, -0.62f, 0.07f), ItemLine(x, y, 0.09f, -0.05f, 0.09f, -0.58f, 0.07f),
                         ItemLine(x, y, 0.24f, 0.0f, 0.26f, -0.45f, 0.06f), ItemLine(x, y, 0.28f, 0.3f, 0.55f, 0.0f, 0.08f)});
    case ItemGlyph::Greaves:
        // Multiplying by 1 - line clears a thin horizontal gap across both boxes at y -0.05.
        return std::max(ItemBox(x, y, -0.5f, -0.6f, -0.1f, 0.6f), ItemBox(x, y, 0.1f, -0.6f, 0.5f, 0.6f)) *
               (1.0f - ItemLine(x, y, -0.6f, -0.05f, 0.6f, -0.05f, 0.04f));
    case ItemGlyph::Boot:
        return std::max({ItemBox(x, y, -0.4f, -0.62f, 0.08f, 0.3f), ItemBox(x, y, -0.4f, 0.2f, 0.45f, 0.55f),
                         ItemDisc(x, y, 0.45f, 0.375f, 0.175f)});
    case ItemGlyph::Buckler:
        return std::max(ItemRing(x, y, 0.0f, 0.0f, 0.52f, 0.1f),
                        std::max(ItemDisc(x, y, 0.0f, 0.0f, 0.17f), ItemDisc(x, y, 0.0f, 0.0f, 0.62f) * 0.6f));
    case ItemGlyph::Cape: {
        // The half width grows linearly with y, from 0.18 at the top (y -0.55) to 0.60 at the
        // bottom (y 0.65), which makes a trapezoid. The small disc at the top is its clasp.
        float half = 0.18f + 0.42f * (y + 0.55f) / 1.2f;
        return std::max(ItemEdge(std::min({half - std::fabs(x), y + 0.55f, 0.65f - y})), ItemDisc(x, y, 0.0f, -0.58f, 0.13f));
    }
    case ItemGlyph::Band:
        return std::max(ItemRing(x, y, 0.0f, 0.15f, 0.38f, 0.09f), ItemDisc(x, y, 0.0f, -0.3f, 0.17f));
    case ItemGlyph::Amulet:
        return std::max({ItemLine(x, y, -0.45f, -0.62f, 0.0f, 0.05f, 0.04f), ItemLine(x, y, 0.45f, -0.62f, 0.0f, 0.05f, 0.04f),
                         ItemDisc(x, y, 0.0f, 0.32f, 0.26f)});
    case ItemGlyph::Loaf: {
        // The scaled hypot equals 1 on an ellipse with semi-axes 0.68 and 0.42, centred at y 0.05.
        // The value is not a true distance, so the edge's softness varies around the rim.
        float loaf = ItemEdge(1.0f - std::hypot(x / 0.68f, (y - 0.05f) / 0.42f));
        float scores = std::max({ItemLine(x, y, -0.38f, 0.1f, -0.22f, -0.15f, 0.035f),
                                 ItemLine(x, y, -0.08f, 0.1f, 0.08f, -0.15f, 0.035f),
                                 ItemLine(x, y, 0.22f, 0.1f, 0.38f, -0.15f, 0.035f)});
        // The scores cut coverage by at most 60%, so the slashes show as darker lines rather than
        // holes.
        return loaf * (1.0f - 0.6f * scores);
    }
    case ItemGlyph::Ham:
        return std::max({ItemEdge(1.0f - std::hypot((x - 0.12f) / 0.5f, (y + 0.08f) / 0.42f)),
                         ItemLine(x, y, -0.3f, 0.25f, -0.6f, 0.55f, 0.07f), ItemDisc(x, y, -0.62f, 0.6f, 0.11f)});
    case ItemGlyph::Cup:
        // The bowl's half width is 0.42 at its top (y -0.45) and narrows by 0.1 per unit down,
        // reaching 0.345 at y 0.3. The ring to the right is the handle, and the box and stroke
        // below are the foot and stem.
        return std::max({ItemEdge(std::min({0.42f - 0.1f * (y + 0.45f) - std::fabs(x), y + 0.45f, 0.3f - y})),
                         ItemRing(x, y, 0.45f, -0.1f, 0.17f, 0.06f), ItemBox(x, y, -0.3f, 0.42f, 0.3f, 0.55f),
                         ItemLine(x, y, 0.0f, 0.25f, 0.0f, 0.45f, 0.07f)});
    case ItemGlyph::Flask:
        return std::max({ItemDisc(x, y, 0.0f, 0.22f, 0.43f), ItemBox(x, y, -0.13f, -0.55f, 0.13f, -0.1f),
                         ItemBox(x, y, -0.2f, -0.65f, 0.2f, -0.52f)});
    case ItemGlyph::Sack:
        // A disc forms the body. Above it, from y -0.35, a neck widens downward, crossed by a tie
        // stroke and topped by two small discs.
        return std::max({ItemDisc(x, y, 0.0f, 0.22f, 0.48f), ItemEdge(std::min(0.18f + 0.3f * (y + 0.35f) - std::fabs(x), y + 0.35f)),
                         ItemLine(x, y, -0.25f, -0.35f, 0.25f, -0.35f, 0.06f), ItemDisc(x, y, -0.2f, -0.5f, 0.1f),
                         ItemDisc(x, y, 0.2f, -0.5f, 0.1f)});
    case ItemGlyph::Book:
        // The spine stroke at x -0.3 leaves 30% coverage, so it shows as a dark line.
        return ItemBox(x, y, -0.48f, -0.58f, 0.5f, 0.58f) * (1.0f - 0.7f * ItemLine(x, y, -0.3f, -0.6f, -0.3f, 0.6f, 0.04f));
    case ItemGlyph::Gem:
        // The sum of scaled absolute values draws a diamond with half-diagonals 0.52 and 0.62. The
        // stroke across y 0 dims the girdle to 60% coverage.
        return ItemEdge(1.0f - (std::fabs(x) / 0.52f + std::fabs(y) / 0.62f)) *
               (1.0f - 0.4f * ItemLine(x, y, -0.52f, 0.0f, 0.52f, 0.0f, 0.03f));
    case ItemGlyph::Scroll:
        return std::max({ItemBox(x, y, -0.45f, -0.38f, 0.45f, 0.38f), ItemDisc(x, y, -0.5f, 0.0f, 0.17f),
                         ItemDisc(x, y, 0.5f, 0.0f, 0.17f)}) *
               (1.0f - 0.6f * std::max(ItemLine(x, y, -0.28f, -0.12f, 0.28f, -0.12f, 0.03f),
                                       ItemLine(x, y, -0.28f, 0.1f, 0.2f, 0.1f, 0.03f)));
    }
    // Reached only for an enumerator that has no case above; the result is empty coverage.
    return 0.0f;
}

// The thing in its colour, lit from above, inside an outline a pixel and a half wide that the
// cell's dark ground shows round.
Image DrawItemIcon(ItemGlyph glyph, const Color& colour)
{
    Image image(kItemIconSide, kItemIconSide, true);
    const Color outline = {0.06f, 0.05f, 0.04f, 1.0f};
    float half = static_cast<float>(kItemIconSide) / 2.0f;
    // The outline's reach: 1.5 pixels in glyph units, 1.5 / 16 = 0.09375.
    float reach = 1.5f / half;
    for (int py = 0; py < kItemIconSide; ++py) {
        for (int px = 0; px < kItemIconSide; ++px) {
            // Samples each pixel's centre. For example, px 0 gives (0.5 - 16) / 16 = -0.96875 and
            // px 31 gives 0.96875.
            float x = (static_cast<float>(px) + 0.5f - half) / half;
            float y = (static_cast<float>(py) + 0.5f - half) / half;
            float cover = std::clamp(ItemCoverage(glyph, x, y), 0.0f, 1.0f);
            float around = 0.0f;
            // Takes the highest coverage among nine samples offset by up to 1.5 pixels. Just
            // outside the shape, around stays above cover, and that is where the outline appears.
            for (float dy : {-reach, 0.0f, reach})
                for (float dx : {-reach, 0.0f, reach})
                    around = std::max(around, ItemCoverage(glyph, x + dx, y + dy));
            // The brightness factor falls from 1.2 at the top (y -1) to 0.7 at the bottom (y 1);
            // for example, y 0 gives 0.95.
            Color lit = Scale(colour, 1.2f - 0.5f * (y + 1.0f) / 2.0f);
            lit.a = 1.0f;
            // Cover weights the pixel between the outline colour and the lit colour, so soft edges
            // and partial-coverage parts shade toward the dark outline.
            Color shown = Mix(outline, lit, cover);
            // Alpha takes the larger of the two values. A pixel that is uncovered itself but lies
            // within reach of the shape is therefore opaque outline, and anything farther away
            // stays clear.
            shown.a = std::clamp(std::max(cover, around), 0.0f, 1.0f);
            image.Set(px, py, shown);
        }
    }
    return image;
}

struct ItemIconRecipe {
    const char* path;
    ItemGlyph glyph;
    Color colour;
};

// Material colours shared by several recipes.
constexpr Color kSteel = {0.78f, 0.80f, 0.86f, 1.0f};
constexpr Color kIron = {0.58f, 0.60f, 0.64f, 1.0f};
constexpr Color kWood = {0.62f, 0.42f, 0.22f, 1.0f};
constexpr Color kLeather = {0.55f, 0.34f, 0.18f, 1.0f};

// The names the item records give as their "TextureName".
constexpr ItemIconRecipe kItemIconRecipes[] = {
    {"textures/icons/items/sword.tga", ItemGlyph::Sword, kSteel},
    {"textures/icons/items/hammer.tga", ItemGlyph::Hammer, kIron},
    {"textures/icons/items/staff.tga", ItemGlyph::Staff, kWood},
    {"textures/icons/items/sling.tga", ItemGlyph::Sling, kLeather},
    {"textures/icons/items/bow.tga", ItemGlyph::Bow, kWood},
    {"textures/icons/items/helm.tga", ItemGlyph::Helm, kIron},
    {"textures/icons/items/tunic.tga", ItemGlyph::Tunic, {0.66f, 0.52f, 0.34f, 1.0f}},
    {"textures/icons/items/gauntlets.tga", ItemGlyph::Gauntlet, kIron},
    {"textures/icons/items/greaves.tga", ItemGlyph::Greaves, kSteel},
    {"textures/icons/items/boots.tga", ItemGlyph::Boot, kLeather},
    {"textures/icons/items/shield.tga", ItemGlyph::Buckler, kWood},
    {"textures/icons/items/cape.tga", ItemGlyph::Cape, {0.70f, 0.18f, 0.16f, 1.0f}},
    {"textures/icons/items/ring.tga", ItemGlyph::Band, {0.86f, 0.55f, 0.30f, 1.0f}},
    {"textures/icons/items/amulet.tga", ItemGlyph::Amulet, {0.95f, 0.78f, 0.25f, 1.0f}},
    {"textures/icons/items/bread.tga", ItemGlyph::Loaf, {0.85f, 0.62f, 0.32f, 1.0f}},
    {"textures/icons/items/ham.tga", ItemGlyph::Ham, {0.86f, 0.45f, 0.42f, 1.0f}},
    {"textures/icons/items/drink.tga", ItemGlyph::Cup, {0.45f, 0.70f, 0.90f, 1.0f}},
    {"textures/icons/items/potion.tga", ItemGlyph::Flask, {0.90f, 0.25f, 0.30f, 1.0f}},
    {"textures/icons/items/charm.tga", ItemGlyph::Flask, {0.95f, 0.62f, 0.20f, 1.0f}},
    {"textures/icons/items/wardcharm.tga", ItemGlyph::Amulet, {0.55f, 0.78f, 0.95f, 1.0f}},
    {"textures/icons/items/bag.tga", ItemGlyph::Sack, {0.72f, 0.60f, 0.40f, 1.0f}},
    {"textures/icons/items/tome.tga", ItemGlyph::Book, {0.60f, 0.20f, 0.22f, 1.0f}},
    {"textures/icons/items/relic.tga", ItemGlyph::Gem, {0.35f, 0.85f, 0.70f, 1.0f}},
    {"textures/icons/items/goods.tga", ItemGlyph::Gem, {0.85f, 0.80f, 0.55f, 1.0f}},
    {"textures/icons/items/writ.tga", ItemGlyph::Scroll, {0.90f, 0.84f, 0.66f, 1.0f}},
    {"textures/icons/items/scroll.tga", ItemGlyph::Scroll, {0.55f, 0.70f, 0.95f, 1.0f}},
};

} // namespace

bool GenerateItemIcons(ArchiveWriter& archive)
{
    // Draws and writes the icons in table order and stops at the first Add that fails. Icons
    // already added before that failure are not removed here.
    for (const ItemIconRecipe& recipe : kItemIconRecipes) {
        if (!archive.Add(recipe.path, DrawItemIcon(recipe.glyph, recipe.colour).ToTarga()))
            return false;
    }
    return true;
}
