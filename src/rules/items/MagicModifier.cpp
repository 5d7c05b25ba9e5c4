// MagicModifier -- an affix record: a prefix or suffix that adds rolled stat values to an item and renames it.
#include "rules/items/MagicModifier.h"

#include "core/DatabaseEntry.h"
#include "core/EnumTable.h"
#include "core/RandomSystem.h"
#include "core/StringUtil.h"

#include <algorithm>
#include <cmath>

namespace {

// This builds a table of names in the order of EMBERLODE_MAGIC_REQUIREMENT, so entry i names
// MagicRequirement value i.
#define EMBERLODE_ENUM_TEXT(name) #name,
constexpr const char* kMagicRequirementNames[] = {EMBERLODE_MAGIC_REQUIREMENT(EMBERLODE_ENUM_TEXT)};
#undef EMBERLODE_ENUM_TEXT

const EnumTable* MagicRequirementTable()
{
    // The static local registers the table once, on first use, and every later call reuses it.
    static const EnumTable* table =
        EnumTable::RegisterNames({"MagicRequirement", MagicRequirement::kDefault, kMagicRequirementNames});
    return table;
}

} // namespace

int32_t GetMagicRequirementByName(std::string_view name)
{
    return MagicRequirementTable()->Lookup(name);
}

// A value of "a b" gives a range of min a and max b, so "3 7" becomes {stat, 3, 7}. A single
// number such as "5" gives {stat, 5, 5}. Stats without a key are skipped. Entries are appended,
// never cleared, so callers start from an empty vector.
void ReadStatRanges(const DatabaseEntry& entry, std::vector<StatRange>& out)
{
    // Keys asked for: "StatChange" + CharacterStat[BaseStrength..Lives].
    for (int32_t stat = 0; stat < CharacterStat::Num; ++stat) {
        const DatabaseField* field = entry.FindField("StatChange" + GetCharacterStatName(stat, false));
        if (!field)
            continue;
        std::string_view text = field->value;
        size_t blank = text.find(' ');
        int32_t first = ParseInt(text);
        int32_t second = blank == std::string_view::npos ? first : ParseInt(text.substr(blank));
        out.push_back({stat, first, second});
    }
}

void MagicModifier::Load(const DatabaseEntry* newEntry)
{
    *this = MagicModifier();
    entry = newEntry;
    if (!entry)
        return;
    displayName = entry->GetString("Name");
    prefix = entry->GetInt("Prefix") != 0;
    minLevel = entry->GetInt("MinLevel");
    itemLevel = entry->GetInt("ItemLevel");
    magicRequirement = GetMagicRequirementByName(entry->GetString("MagicRequirement"));
    valueBonus = entry->GetFloat("ValueBonus", 0.0f);
    ReadStatRanges(*entry, statRanges);
}

float MagicModifier::RollStrength()
{
    return DrawRandomFloat();
}

// Strength is clamped to 0..1, and NaN or infinity counts as 0. The value is interpolated in
// double, so max - min cannot overflow int, then rounded to nearest. For min 3, max 7 and strength
// 0.6: 3 + 2.4 = 5.4, which rounds to 5.
int32_t MagicModifier::ValueAt(const StatRange& range, float strength)
{
    float s = std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
    double value = range.min + static_cast<double>(s) * (static_cast<double>(range.max) - range.min);
    return static_cast<int32_t>(std::lround(value));
}
