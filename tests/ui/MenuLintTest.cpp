// MenuLintTest -- the layout lint over the shipped game's "UI", and faults planted in a layout file of a copy of it, each found on its own line; and every text key the code and the shipped menus name, in English.
#include "app/OffscreenGame.h"
#include "core/EnumTable.h"
#include "core/LocSystem.h"
#include "rules/covenants/DiplomacyText.h"
#include "ui/MenuLint.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIStatBar.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One fault a line, the line number each is expected on in the comment before it.
const char kMenuLintFaulty[] =
    "MenuType Menu\n"                                                                   // 1
    "name Faulty\n"                                                                     // 2
    "Widget { internalName A addCommand \"noSuchCommand 1\" }\n"                      // 3
    "Widget { internalName B text \"$$NoSuchTextKey$$\" }\n"                           // 4
    "Widget { internalName C texture \"Textures/UI/no_such_picture.tga\" }\n"          // 5
    "Widget { internalName D addCommand \"showMenu NoSuchMenu\" }\n"                  // 6
    "Widget { internalName E showCondition NoSuchCondition }\n"                       // 7
    "Widget { internalName F wobble 3 }\n"                                             // 8
    "Widget { internalName G verifyProc noSuchCheck canClick 1 }\n"                   // 9
    "Widget { internalName H addCommand \"showMenu Main\" text \"$$TitleQuit$$\" }\n" // 10
    "sideways 1\n"                                                                      // 11
    "FilePicker { internalName I successCommand \"noSuchPickedCommand\" }\n";          // 12

bool MenuLintHas(const std::vector<std::string>& problems, const std::string& start, const std::string& part)
{
    for (const std::string& problem : problems)
        if (problem.rfind(start, 0) == 0 && problem.find(part) != std::string::npos)
            return true;
    return false;
}

std::string MenuLintJoin(const std::vector<std::string>& problems)
{
    std::string all;
    for (const std::string& problem : problems)
        all += problem + "\n";
    return all;
}

// A "$$Key$$" or "$$Key~<" token.
const std::regex kMenuLintToken(R"(\$\$(\w+)(?:\$\$|~<))");

void MenuLintTakeKeys(const std::string& text, const std::regex& pattern, std::set<std::string>& keys)
{
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        for (size_t group = 1; group < it->size(); ++group)
            if ((*it)[group].matched)
                keys.insert((*it)[group]);
}

// The sources, one file a list of lines, each without its "//" comment.
std::vector<std::vector<std::string>> MenuLintSources()
{
    std::vector<std::vector<std::string>> files;
    for (const auto& file : std::filesystem::recursive_directory_iterator(EMBERLODE_SOURCE_DIR)) {
        std::ifstream in(file.path());
        std::vector<std::string>& lines = files.emplace_back();
        for (std::string line; std::getline(in, line);) {
            line.resize(std::min(line.size(), line.find("//")));
            lines.push_back(std::move(line));
        }
    }
    return files;
}

// The text of the call's argument at the place given, the call's "(" at open: empty when the line
// ends first. Literals are stepped over whole, so a comma or bracket in one counts for nothing;
// those nested in a further call are left out.
std::string MenuLintArgument(const std::string& line, size_t open, size_t place)
{
    int depth = 0;
    size_t argument = 0;
    std::string text;
    for (size_t i = open + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return text;
            if (argument == place && depth == 0)
                text += line.substr(i, end - i + 1);
            i = end;
            continue;
        }
        if (depth == 0 && (c == ')' || c == ',')) {
            if (argument++ == place || c == ')')
                return text;
            continue;
        }
        depth += (c == '(' || c == '[' || c == '{') ? 1 : (c == ')' || c == ']' || c == '}') ? -1 : 0;
        if (argument == place)
            text += c;
    }
    return text;
}

// A key helper: a function that makes a token of one of its text arguments, at that place.
struct MenuLintHelper {
    std::string name;
    size_t place;
};

// The argument at the helper's place of each call of it on the line.
std::vector<std::string> MenuLintHelperArguments(const std::string& line, const MenuLintHelper& helper)
{
    std::vector<std::string> arguments;
    for (size_t at = line.find(helper.name + "("); at != std::string::npos; at = line.find(helper.name + "(", at + 1))
        if (at == 0 || !(std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_'))
            arguments.push_back(MenuLintArgument(line, at + helper.name.size(), helper.place));
    return arguments;
}

// Whether a line makes a token of a name (a parameter, or a table indexed): "$$" + it, a "$$%s$$"
// format with it among the arguments after, MakeLocToken or WriteLocToken of it, or a key helper
// handed it (alone, or as either side of a choice).
class MenuLintWrap {
public:
    MenuLintWrap(const std::string& name, const std::string& after)
        : name(name),
          direct(R"re("\$\$"\s*\+\s*(?:std::string\(\s*)?\b)re" + name + after + R"re(|\$\$%s\$\$.*,\s*)re" + name + after +
                 R"re(|(?:MakeLocToken\(|WriteLocToken\([^,]+,[^,]+,)\s*)re" + name + after),
          handed(R"(^\s*(?:[^?:]*\?)?\s*)" + name + after)
    {
    }

    bool On(const std::string& line, const std::vector<MenuLintHelper>& helpers) const
    {
        if (line.find(name) == std::string::npos)
            return false;
        if (std::regex_search(line, direct))
            return true;
        for (const MenuLintHelper& helper : helpers)
            for (const std::string& argument : MenuLintHelperArguments(line, helper))
                if (std::regex_search(argument, handed))
                    return true;
        return false;
    }

private:
    std::string name;
    std::regex direct;
    std::regex handed;
};

// The functions that make a token of a text parameter (or hand it to such a function), found by
// their definitions: a line naming the function and its parameters, its body up to the first
// closing brace at the start of a line.
std::vector<MenuLintHelper> MenuLintHelpers(const std::vector<std::vector<std::string>>& files)
{
    const std::regex definition(R"(^(?:static |inline )?[\w:<>]+[\s*&]+(?:\w+::)?(\w+)\(([^()]*)\)\s*(?:const)?\s*$)");
    const std::regex textParameter(R"((?:char|string|string_view)\s*[*&]?\s*(\w+)\s*$)");
    struct Candidate {
        MenuLintHelper helper;
        MenuLintWrap wrap;
        std::vector<std::string> body;
    };
    std::vector<Candidate> candidates;
    for (const std::vector<std::string>& lines : files)
        for (size_t i = 0; i < lines.size(); ++i) {
            std::smatch head;
            if (!std::regex_match(lines[i], head, definition))
                continue;
            size_t end = i + 1;
            while (end < lines.size() && lines[end].rfind('}', 0) != 0)
                ++end;
            std::stringstream parameters(head[2]);
            size_t place = 0;
            for (std::string parameter; std::getline(parameters, parameter, ','); ++place) {
                std::smatch text;
                if (std::regex_search(parameter, text, textParameter))
                    candidates.push_back({{head[1], place}, MenuLintWrap(text[1], "\\b"),
                                          std::vector<std::string>(lines.begin() + std::ptrdiff_t(i + 1),
                                                                   lines.begin() + std::ptrdiff_t(end))});
            }
        }
    std::vector<MenuLintHelper> helpers;
    for (bool grew = true; grew;) {
        grew = false;
        for (Candidate& candidate : candidates) {
            if (candidate.body.empty())
                continue;
            if (std::any_of(candidate.body.begin(), candidate.body.end(),
                            [&](const std::string& line) { return candidate.wrap.On(line, helpers); })) {
                helpers.push_back(candidate.helper);
                candidate.body.clear();
                grew = true;
            }
        }
    }
    return helpers;
}

// Whether a line makes a token of what the function returns: its call made one directly, or the
// name its result is given to made one within the next lines.
bool MenuLintResultMadeToken(const std::vector<std::vector<std::string>>& files, const std::string& function,
                             const std::vector<MenuLintHelper>& helpers)
{
    const MenuLintWrap call(function, "\\(");
    const std::regex given(R"((\w+)\s*=\s*)" + function + R"(\()");
    constexpr size_t kMenuLintGivenReach = 12;
    for (const std::vector<std::string>& lines : files)
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(function + "(") == std::string::npos)
                continue;
            if (call.On(lines[i], helpers))
                return true;
            std::smatch held;
            if (!std::regex_search(lines[i], held, given))
                continue;
            const MenuLintWrap name(held[1], "\\b");
            for (size_t j = i + 1; j < lines.size() && j <= i + kMenuLintGivenReach; ++j)
                if (name.On(lines[j], helpers))
                    return true;
        }
    return false;
}

// The literals a function returns, a key chooser such as the special hit's, when its result is
// made a token.
void MenuLintTakeReturnedKeys(const std::vector<std::vector<std::string>>& files,
                              const std::vector<MenuLintHelper>& helpers, std::set<std::string>& keys)
{
    const std::regex definition(
        R"(^(?:static |inline )?(?:const char\*|std::string|std::string_view)\s+(?:\w+::)?(\w+)\([^()]*\)\s*(?:const)?\s*$)");
    const std::regex literal(R"re("(\w+)")re");
    for (const std::vector<std::string>& lines : files)
        for (size_t i = 0; i < lines.size(); ++i) {
            std::smatch head;
            if (!std::regex_match(lines[i], head, definition))
                continue;
            std::set<std::string> returned;
            for (size_t j = i + 1; j < lines.size() && lines[j].rfind('}', 0) != 0; ++j)
                if (size_t at = lines[j].find("return "); at != std::string::npos)
                    MenuLintTakeKeys(lines[j].substr(at), literal, returned);
            if (!returned.empty() && MenuLintResultMadeToken(files, head[1], helpers))
                keys.merge(returned);
        }
}

// The keys the code names: its tokens; the key MakeLocToken, WriteLocToken or a key helper is
// handed as a literal (both literals of a choice between two), or as the result of a function
// that returns literals; and every literal of a table of texts whose entries are made tokens.
// Comments are left out. A key joined from parts other than the families below is not seen.
std::set<std::string> MenuLintCodeKeys()
{
    const std::vector<std::vector<std::string>> files = MenuLintSources();
    const std::vector<MenuLintHelper> helpers = MenuLintHelpers(files);
    const std::regex literal(R"re("(\w+)")re");
    // An argument that is a literal, or a choice of literals (its second one on the line).
    const std::regex handedLiteral(R"re(^\s*(?:[^?"]*\?\s*)?"(\w+)"\s*(?::\s*"(\w+)"\s*)?$)re");
    const std::regex table(R"(const char\*.*\b(k\w+)\s*(?:\[[^\]]*\])?\s*=\s*\{)");
    const std::regex call(
        R"re((?:MakeLocToken\(|WriteLocToken\([^,]+,[^,]+,)\s*(?:[^?;",]*\?\s*"(\w+)"\s*:\s*)?"(\w+)")re");
    std::set<std::string> keys;
    for (const std::vector<std::string>& lines : files)
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            MenuLintTakeKeys(line, kMenuLintToken, keys);
            MenuLintTakeKeys(line, call, keys);
            for (const MenuLintHelper& helper : helpers)
                for (const std::string& argument : MenuLintHelperArguments(line, helper))
                    MenuLintTakeKeys(argument, handedLiteral, keys);
            std::smatch head;
            if (!std::regex_search(line, head, table))
                continue;
            const MenuLintWrap indexed(head[1], "\\[");
            if (std::none_of(lines.begin(), lines.end(), [&](const std::string& use) { return indexed.On(use, helpers); }))
                continue;
            for (size_t j = i; j < lines.size(); ++j) {
                MenuLintTakeKeys(lines[j].substr(j == i ? line.find('{') : 0), literal, keys);
                if (lines[j].find("};") != std::string::npos)
                    break;
            }
        }
    MenuLintTakeReturnedKeys(files, helpers, keys);
    return keys;
}

// The keys the code builds from each name of a value list, and those the shipped menus name
// without a token: a stat widget's tooltip heads its lines with its stat's name.
std::set<std::string> MenuLintComposedKeys()
{
    struct Family {
        const char* prefix;
        const char* table;
        const char* suffix;
    };
    constexpr Family kFamilies[] = {{"NpcType", "NpcType", ""},          {"ItemType", "ItemType", ""},
                                    {"", "DamageType", ""},              {"", "WorldDifficultyLevel", "Diff"},
                                    {"", "ItemSlotType", "ItemSlot"},    {"", "ItemSlotType", "OnlyHold"}};
    std::set<std::string> keys;
    for (const Family& family : kFamilies) {
        const EnumTable* table = EnumTable::Find(family.table);
        EXPECT_NE(table, nullptr) << family.table;
        for (int32_t value = 0; table && value < table->GetCount(); ++value)
            keys.insert(family.prefix + table->GetName(value) + family.suffix);
    }
    std::string built;
    const EnumTable* treaties = EnumTable::Find("CovenantTreaty");
    const EnumTable* routes = EnumTable::Find("TradeRouteType");
    EXPECT_TRUE(treaties && routes);
    for (int32_t value = 0; treaties && value < treaties->GetCount(); ++value)
        built += DiplomacyText::Treaty(value);
    for (int32_t value = 0; routes && value < routes->GetCount(); ++value)
        built += DiplomacyText::TradeRoute(value);
    for (float relation = 0.0f; relation <= 100.0f; relation += DiplomacyText::kRelationBandWidth)
        built += DiplomacyText::MoodDescription(relation);
    MenuLintTakeKeys(built, kMenuLintToken, keys);
    for (const UIMenu* menu : gUISystem->GetMenus())
        for (const UIWidget* widget : menu->GetWidgets())
            if (auto* stat = dynamic_cast<const UIStatValue*>(widget); stat && !dynamic_cast<const UIStatBar*>(stat))
                keys.insert(stat->statName);
    return keys;
}

// Named as the suite is; the lint itself is ::MenuLint.
class MenuLint : public OffscreenGame {};

TEST_F(MenuLint, TheShippedMenusParseWithoutAFaultAndNameOnlyWhatExists)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    ASSERT_TRUE(app.StartUp());
    ASSERT_GE(gUISystem->GetMenus().size(), 8u) << "the game ships its screens";
    std::vector<std::string> problems = ::MenuLint::CheckShippedMenus();
    EXPECT_TRUE(problems.empty()) << MenuLintJoin(problems);
}

TEST_F(MenuLint, PlantedFaultsAreEachFoundWithTheirFileAndLine)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    folder.Write("Assets/UI/zzfaulty.mnu", kMenuLintFaulty);
    ASSERT_TRUE(app.StartUp());
    std::vector<std::string> problems = ::MenuLint::CheckShippedMenus();
    std::string all = MenuLintJoin(problems);
    const std::string file = "UI/zzfaulty.mnu line ";
    EXPECT_TRUE(MenuLintHas(problems, file + "3:", "noSuchCommand")) << all;
    EXPECT_TRUE(MenuLintHas(problems, file + "4:", "NoSuchTextKey")) << all;
    EXPECT_TRUE(MenuLintHas(problems, file + "5:", "no_such_picture")) << all;
    EXPECT_TRUE(MenuLintHas(problems, file + "6:", "NoSuchMenu")) << all;
    EXPECT_TRUE(MenuLintHas(problems, file + "7:", "NoSuchCondition")) << all;
    EXPECT_TRUE(MenuLintHas(problems, file + "8:", "wobble")) << all;
    EXPECT_TRUE(MenuLintHas(problems, file + "9:", "noSuchCheck")) << all;
    EXPECT_TRUE(MenuLintHas(problems, file + "11:", "sideways")) << all;
    EXPECT_TRUE(MenuLintHas(problems, file + "12:", "noSuchPickedCommand")) << all;
    // Line 10 names only what exists, and the shipped files add nothing.
    EXPECT_FALSE(MenuLintHas(problems, file + "10:", "")) << all;
    for (const std::string& problem : problems)
        EXPECT_EQ(problem.rfind(file, 0), 0u) << problem;
}

TEST_F(MenuLint, AMenusOwnCommandsAreKnownAndAnyOtherNameIsFound)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    folder.Write("Assets/UI/zzowncommands.mnu", "MenuType Menu\nname OwnCommands\n"
                                               "addShowEndCommand \"menuCommand saveUserVars\"\n"
                                               "addHideCommand \"menuCommand applyUserVars\"\n"
                                               "addHideCommand \"menuCommand forgetUserVars\"\n");
    ASSERT_TRUE(app.StartUp());
    std::vector<std::string> problems = ::MenuLint::CheckShippedMenus();
    EXPECT_EQ(problems, std::vector<std::string>{"UI/zzowncommands.mnu line 5: menuCommand forgetUserVars is no menu command"});
}

TEST_F(MenuLint, EveryTextKeyTheCodeAndTheMenusNameHasAnEnglishText)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    ASSERT_TRUE(app.StartUp());
    std::set<std::string> keys = MenuLintCodeKeys();
    ASSERT_GT(keys.size(), 500u) << "the sources are read";
    // Keys handed to a function that makes them tokens, those of tables made tokens entry by
    // entry, and those a function returns to be made one: with the English lines of these gone,
    // the check saw each.
    for (const char* seen : {"QuestEventAssassinScout", "QuestTitleBemmel", "QuestTextHouseGate", "PowerSourceOnHit", "Evade",
                             "CritHitPrint", "CrushHitPrint", "StunHitPrint", "DeepHitPrint"})
        EXPECT_EQ(keys.count(seen), 1u) << seen;
    keys.merge(MenuLintComposedKeys());
    std::string missing;
    for (const std::string& key : keys)
        if (!gLocSystem->HasText(key))
            missing += key + "\n";
    EXPECT_EQ(missing, "");
}

} // namespace
