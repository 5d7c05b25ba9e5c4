// RegisteredRoads -- the roads the running program registers for the content check: its console commands, list providers and the menus' conditions.
#include "rules/RegisteredRoads.h"

#include "core/CommandSystem.h"
#include "core/EnumTable.h"
#include "core/NoCaseLess.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "core/VirtualKeys.h"

#include <set>

namespace {

// A shipped line takes a setting only where it ships it on: one at its off value (0 or empty)
// leaves the step the setting turns on as untaken as no line would.
bool RegisteredRoadsShipsOn(const UserVar& var)
{
    const std::string& value = var.GetDefault();
    // A default such as "0" or "0.00" is number text that parses to zero and reads off, as does an
    // empty one. "0.5", or any text that is not a number such as "low", reads on.
    return var.IsShipped() && !value.empty() && !(IsNumberText(value) && ParseFloat(value) == 0.0f);
}

} // namespace

std::set<std::string, NoCaseLess> GetBoundCommands()
{
    std::set<std::string, NoCaseLess> bound;
    // Each binding line adds its first word. The inner loop goes on only past a "serverCommand",
    // so "serverCommand kick all" adds "serverCommand" and "kick", then stops at "kick".
    for (const std::string& line : gVirtualKeys->GetCommandLines())
        for (const std::string& word : CommandSystem::ParseLine(line)) {
            bound.insert(word);
            if (!StringEqualsNoCase(word, "serverCommand"))
                break;
        }
    return bound;
}

std::set<std::string, NoCaseLess> GetBoundSettings()
{
    std::set<std::string, NoCaseLess> set;
    for (const std::string& line : gVirtualKeys->GetCommandLines()) {
        std::vector<std::string> words = CommandSystem::ParseLine(line);
        // Otherwise only the first word is tested as a var name, so "volume 3" adds "volume" when
        // the user var system holds it. A bare "setUserVar" with no second word falls to that
        // test.
        if (words.size() > 1 && StringEqualsNoCase(words[0], "setUserVar"))
            set.insert(words[1]);
        else if (!words.empty() && gUserVarSystem->FindVar(words[0]))
            set.insert(words[0]);
    }
    return set;
}

std::vector<ContentRoad> GetRegisteredRoads(const RoadNamedElsewhere& namedElsewhere)
{
    std::vector<ContentRoad> roads;
    std::set<std::string, NoCaseLess> bound = GetBoundCommands();
    for (const std::string& name : gCommandSystem->GetCommandNames())
        roads.push_back({ContentRoadKind::Command, name, {}, "",
                         bound.count(name) || namedElsewhere(ContentRoadKind::Command, name), {}});
    for (const std::string& name : gCommandSystem->GetInfoProcNames())
        roads.push_back({ContentRoadKind::List, name, {}, "", namedElsewhere(ContentRoadKind::List, name), {}});
    const EnumTable* conditions = EnumTable::Find("UICondition");
    // Starting at 1 skips the table's first entry. A table that cannot be found adds no
    // conditions, since the loop test fails at once.
    for (int32_t value = 1; conditions && value < conditions->GetCount(); ++value) {
        const std::string& name = conditions->GetName(value);
        roads.push_back(
            {ContentRoadKind::Condition, name, {}, "", namedElsewhere(ContentRoadKind::Condition, name), {}});
    }
    std::set<std::string, NoCaseLess> boundSettings = GetBoundSettings();
    // Vars are walked by index until GetVar returns null.
    for (int32_t index = 0; const UserVar* var = gUserVarSystem->GetVar(index); ++index)
        roads.push_back({ContentRoadKind::Setting, var->GetName(), {}, "",
                         RegisteredRoadsShipsOn(*var) || boundSettings.count(var->GetName()) ||
                             namedElsewhere(ContentRoadKind::Setting, var->GetName()),
                         {}});
    return roads;
}
