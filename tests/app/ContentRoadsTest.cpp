// ContentRoadsTest -- every road the program builds, as the program lists it (the record keys its sources read, the commands, list providers and conditions it registers, the unlock kinds), is taken by the shipped game or left off for a stated reason; a road planted without either fails the check, and so does a request that only such a road's handler sends.
#include "app/OffscreenGame.h"
#include "core/CommandSystem.h"
#include "core/Database.h"
#include "core/EnumTable.h"
#include "core/LocSystem.h"
#include "core/NoCaseLess.h"
#include "core/StringUtil.h"
#include "core/TextParser.h"
#include "core/UserVarSystem.h"
#include "core/VirtualKeys.h"
#include "resources/ResourceManager.h"
#include "resources/models/ModelResource.h"
#include "rules/ContentLint.h"
#include "rules/ContentSwitches.h"
#include "rules/RegisteredRoads.h"
#include "support/RecordKeyScan.h"
#include "support/RecordReaderKinds.h"
#include "ui/MenuLint.h"
#include "ui/UiNameTables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The names a "@Source" of a key declaration stands for in the shipped game: the words the
// loaded models' events of that command name ("@playDatabaseSound"), or the values of the record
// key, of records of one type when it comes first ("@Class.Name").
std::vector<std::string> ShippedDataValues(const std::string& source)
{
    std::vector<std::string> values;
    if (std::islower(static_cast<unsigned char>(source.front()))) {
        for (int32_t row = 0; row < gResourceManager->GetResourceCount(); ++row) {
            if (!gResourceManager->IsOfExtension(row, "mdl") || !gResourceManager->IsLoaded(row))
                continue;
            const auto* model = dynamic_cast<const ModelResource*>(gResourceManager->Get(row));
            for (int32_t i = 0; model && i < model->GetAnimationCount(); ++i)
                for (const auto* events :
                     {&model->GetAnimation(i)->clientEvents, &model->GetAnimation(i)->serverEvents})
                    for (const AnimationEvent& event : *events)
                        if (StringEqualsNoCase(event.command, source) && !event.arguments.empty())
                            values.push_back(event.arguments.front());
        }
        return values;
    }
    size_t dot = source.find('.');
    int32_t onlyType = dot == std::string::npos ? -1 : EnumTable::LookupIn("DatabaseEntryType", source.substr(0, dot));
    std::string key = dot == std::string::npos ? source : source.substr(dot + 1);
    // Every record, those read only by name ("BaseOnly") too.
    std::vector<std::string> given;
    for (int32_t file = 0; file < gDatabase->GetSubDatabaseCount(); ++file)
        for (int32_t index = 0; const DatabaseEntry* entry = gDatabase->GetEntryByIndex(file << 16 | index); ++index)
            if (onlyType < 0 || entry->GetType() == onlyType) {
                entry->GetStringList(key, given, true, false);
                values.insert(values.end(), given.begin(), given.end());
            }
    return values;
}

// The roads of the running program: the keys and families its sources read, the keys the unlock
// judge reads from an unlock record, and the commands, list providers and conditions it has registered,
// each marked named when a shipped menu, a key binding or the program's own code names it.
// A key's roads, by the groups of its readers that ask it of kinds of record: one road when one
// group does or none does (every reader asks it of any record), else one for each such group
// ("StatusEffect.EffectModelName"), as a record of one kind takes no other kind's road.
void AddKeyRoads(std::vector<ContentRoad>& roads, const std::string& name, const std::vector<std::string>& keys,
                 const std::string& pattern, const std::set<std::string>& readers,
                 const std::vector<RecordReaderGroup>& groups, std::vector<std::string>& problems)
{
    std::map<std::string, const RecordReaderGroup*> asking;
    for (const std::string& reader : readers) {
        const RecordReaderGroup* group = FindRecordReaderGroup(groups, reader);
        if (!group)
            problems.push_back(reader + " asks for " + name + ", but no reader group says which records it reads");
        else if (!group->kinds.empty())
            asking[group->name] = group;
    }
    // A reader of any record asks the key of whatever record takes a kind's road too, so only a key
    // no kind's reader asks is a road every record may take.
    if (asking.size() <= 1) {
        std::vector<int32_t> kinds = asking.empty() ? std::vector<int32_t>{} : asking.begin()->second->kinds;
        roads.push_back({ContentRoadKind::Key, name, keys, pattern, false, kinds});
        return;
    }
    for (const auto& [groupName, group] : asking)
        roads.push_back({ContentRoadKind::Key, groupName + "." + name, keys, pattern, false, group->kinds});
}

std::vector<ContentRoad> ProgramRoads(const RecordKeyScan& scan, const MenuLint::Named& menus,
                                      const std::vector<RecordReaderGroup>& groups, std::vector<std::string>& problems)
{
    std::vector<ContentRoad> roads;
    // A key only the unlock judge reads is its road alone; an unlock record must take it.
    std::set<std::string> unlockOnly = scan.KeysReadIn("client/UnlockClient.cpp", "Load", true);
    std::map<std::string, std::set<std::string>> readersOf;
    for (const auto& [reader, keys] : scan.GetKeysByReader())
        for (const std::string& key : keys)
            readersOf[key].insert(reader);
    for (const auto& [key, where] : scan.GetKeys())
        if (!unlockOnly.count(key))
            AddKeyRoads(roads, key, {key}, "", readersOf[key], groups, problems);
    for (const auto& [name, family] : scan.GetFamilies())
        AddKeyRoads(roads, name, family.keys, family.pattern, family.readers, groups, problems);
    for (const std::string& key : scan.KeysReadIn("client/UnlockClient.cpp", "Load"))
        roads.push_back({ContentRoadKind::UnlockKind, key, {key}, "", false, {}});
    // A command is reached from what the shipped content runs: a menu, a key binding, or a place
    // of the program reached of itself or through a command already reached.
    std::set<std::string, NoCaseLess> reached = GetBoundCommands();
    reached.insert(menus.commands.begin(), menus.commands.end());
    auto isReached = [&](const std::string& command) { return reached.count(command) != 0; };
    for (size_t before = SIZE_MAX; before != reached.size();) {
        before = reached.size();
        GetRegisteredRoads([&](ContentRoadKind kind, const std::string& name) {
            if (kind == ContentRoadKind::Command && scan.RunsCommand(name, isReached))
                reached.insert(name);
            return false;
        });
    }
    std::vector<ContentRoad> registered = GetRegisteredRoads([&](ContentRoadKind kind, const std::string& name) {
        switch (kind) {
        case ContentRoadKind::Command:
            return isReached(name);
        case ContentRoadKind::List:
            return menus.lists.count(name) != 0 || scan.NamesListProvider(name, isReached);
        case ContentRoadKind::Condition:
            return menus.conditions.count(name) != 0 || scan.AssignsEnumValue("UICondition", name);
        case ContentRoadKind::Setting:
            return menus.settings.count(name) != 0;
        default:
            return false;
        }
    });
    // A setting acts only while the settings it needs are on: set by a control while nothing turns
    // one of those on, it changes nothing, and is no road taken.
    std::map<std::string, ContentRoad*, NoCaseLess> settings;
    for (ContentRoad& road : registered)
        if (road.kind == ContentRoadKind::Setting)
            settings[road.name] = &road;
    for (bool held = true; held;) {
        held = false;
        for (const auto& [name, needed] : scan.GetSettingsNeeded())
            for (const std::string& gate : needed) {
                auto setting = settings.find(name);
                auto off = settings.find(gate);
                if (setting != settings.end() && off != settings.end() && setting->second->named &&
                    !off->second->named) {
                    setting->second->named = false;
                    held = true;
                }
            }
    }
    roads.insert(roads.end(), registered.begin(), registered.end());
    return roads;
}

// The scan's faults, then the check's.
std::vector<std::string> CheckRoads(const std::vector<std::filesystem::path>& sources, ContentRoadCounts& counts,
                                    std::vector<ContentRoad>& roads,
                                    const std::vector<RecordReaderGroup>& groups = GetRecordReaderGroups())
{
    RecordKeyScan scan(sources, ShippedDataValues);
    MenuLint::Named menus;
    std::vector<std::string> problems = MenuLint::CheckShippedMenus(&menus);
    roads = ProgramRoads(scan, menus, groups, problems);
    ContentLint lint(*gDatabase, *gLocSystem);
    counts = CheckContentRoads(lint, roads);
    problems.insert(problems.end(), scan.GetProblems().begin(), scan.GetProblems().end());
    problems.insert(problems.end(), lint.GetProblems().begin(), lint.GetProblems().end());
    return problems;
}

bool Reported(const std::vector<std::string>& problems, const std::string& part)
{
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& problem) { return problem.find(part) != std::string::npos; });
}

class ContentRoads : public OffscreenGame {};

TEST_F(ContentRoads, TheShippedGameTakesEveryRoadTheProgramBuildsOrSaysWhyItIsLeftOff)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    ASSERT_TRUE(app.StartUp());
    ContentRoadCounts counts;
    std::vector<ContentRoad> roads;
    std::vector<std::string> problems = CheckRoads({EMBERLODE_SOURCE_DIR}, counts, roads);
    for (const std::string& problem : problems)
        ADD_FAILURE() << problem;
    // The program reads keys by the thousand, and by families of them.
    EXPECT_GT(counts.taken[0] + counts.leftOff[0], 1000);
    // A family's name shows where its names go ("DamageMult<DamageType>"); no key holds a "<".
    auto families = std::count_if(roads.begin(), roads.end(), [](const ContentRoad& road) {
        return road.kind == ContentRoadKind::Key && road.name.find('<') != std::string::npos;
    });
    EXPECT_GT(families, 50);
    for (int32_t kind = 0; kind < kContentRoadKindCount; ++kind)
        std::printf("%s roads: %d taken, %d left off with a reason\n",
                    GetContentRoadKindName(static_cast<ContentRoadKind>(kind)), counts.taken[kind],
                    counts.leftOff[kind]);
    std::printf("(record key roads include %d families of keys)\n", static_cast<int>(families));
}

// A key read, a command, a list provider and a condition added with neither a shipped taker nor a
// reason each fail the check, as does a key the scan cannot follow, and a request that only the
// handler of such a command sends.
TEST_F(ContentRoads, ARoadAddedWithoutATakerOrAReasonFails)
{
    if (!std::getenv("EMBERLODE_GAME_DIR"))
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    folder.Write("PlantedSource/Planted.cpp", "void PlantedRead(const DatabaseEntry& entry)\n"
                                              "{\n"
                                              "    entry.GetInt(\"PlantedUnreasonedKey\");\n"
                                              "    std::string made = MakeSomeKey();\n"
                                              "    entry.GetFloat(made, 0.0f);\n"
                                              "}\n"
                                              "void PlantedEach(const PlantedReader& read)\n"
                                              "{\n"
                                              "    read(\"PlantedHandedKey\");\n"
                                              "}\n"
                                              "void PlantedLambdaRead(const DatabaseEntry& entry)\n"
                                              "{\n"
                                              "    PlantedEach([&](const char* key) { return entry.GetInt(key, 0); });\n"
                                              "}\n"
                                              "void PlantedRegister(CommandSystem& commands)\n"
                                              "{\n"
                                              "    commands.RegisterCommand(\"plantedCommand\", [](const CommandArgs&) {\n"
                                              "        Queue(\"plantedRequest 1\"); }, \"\", \"\", \"\");\n"
                                              "    commands.RegisterCommand(\"showMenu\", [](const CommandArgs&) {\n"
                                              "        Queue(\"plantedThroughRequest\"); }, \"\", \"\", \"\");\n"
                                              "    commands.RegisterCommand(\"plantedBoundCommand\", [](const CommandArgs&) {\n"
                                              "        Queue(\"plantedBoundRequest\"); }, \"\", \"\", \"\");\n"
                                              "}\n"
                                              "constexpr PlantedRow kPlantedRows[] = {{\"plantedCommand\", &Planted::PlantedFeed}};\n"
                                              "void Planted::PlantedFeed(const Args& args)\n"
                                              "{\n"
                                              "    Queue(\"plantedFeedRequest %d\");\n"
                                              "}\n"
                                              "void PlantedEffectRead(const DatabaseEntry& entry)\n"
                                              "{\n"
                                              "    entry.GetInt(\"PlantedKindKey\");\n"
                                              "}\n"
                                              "void PlantedTuningRead(const DatabaseEntry& entry)\n"
                                              "{\n"
                                              "    entry.GetInt(\"PlantedKindKey\");\n"
                                              "}\n"
                                              "void PlantedEffectOnlyRead(const DatabaseEntry& entry)\n"
                                              "{\n"
                                              "    entry.GetInt(\"PlantedCoReadKey\");\n"
                                              "}\n"
                                              "void PlantedAnyRead(const DatabaseEntry& entry)\n"
                                              "{\n"
                                              "    entry.GetInt(\"PlantedCoReadKey\");\n"
                                              "}\n"
                                              "bool PlantedRefuse(const char* reason)\n"
                                              "{\n"
                                              "    Print(\"refused: %s\", reason);\n"
                                              "    return false;\n"
                                              "}\n"
                                              "void PlantedSendLine(const std::string& what)\n"
                                              "{\n"
                                              "    std::string line = what;\n"
                                              "    ExecuteCommandLine(line);\n"
                                              "}\n"
                                              "bool PlantedSettings(int32_t index)\n"
                                              "{\n"
                                              "    PlantedSendLine(\"plantedSentCommand 1\");\n"
                                              "    return index >= 0 || PlantedRefuse(\"plantedRefusedCommand index\");\n"
                                              "}\n"
                                              "float PlantedActor::PlantedDef(std::string_view key, float alt) const\n"
                                              "{\n"
                                              "    return definition->GetFloat(key, alt);\n"
                                              "}\n"
                                              "void PlantedActor::PlantedThink()\n"
                                              "{\n"
                                              "    PlantedDef(\"PlantedDefaultedKey\");\n"
                                              "}\n"
                                              "void PlantedGate::PlantedUse()\n"
                                              "{\n"
                                              "    // Keys asked for: \"PlantedStart\" + {\"North\", \"South\"}.\n"
                                              "    area->PlantedStart(gateName);\n"
                                              "}\n"
                                              "std::string PlantedReturnedLine()\n"
                                              "{\n"
                                              "    return \"plantedReturnedCommand 1\";\n"
                                              "}\n"
                                              "std::string PlantedReturnedSentLine()\n"
                                              "{\n"
                                              "    return \"plantedReturnedSentCommand 1\";\n"
                                              "}\n"
                                              "bool PlantedKeptLines(int32_t index)\n"
                                              "{\n"
                                              "    std::string line = \"plantedKeptCommand \" + Text(index);\n"
                                              "    PlantedRefuse(line.c_str());\n"
                                              "    Print(\"%s\", (std::string(\"plantedBuiltCommand \") + "
                                              "PlantedReturnedLine()).c_str());\n"
                                              "    ExecuteCommandLine(PlantedReturnedSentLine());\n"
                                              "    return false;\n"
                                              "}\n"
                                              "void PlantedRegisterSettings()\n"
                                              "{\n"
                                              "    counterVar = vars->RegisterVar(\"plantedCounterSetting\", \"0\");\n"
                                              "    paceVar = vars->RegisterVar(\"plantedPaceSetting\", \"0\");\n"
                                              "    litVar = vars->RegisterVar(\"plantedLitSetting\", \"0\");\n"
                                              "    litPaceVar = vars->RegisterVar(\"plantedLitPaceSetting\", \"0\");\n"
                                              "}\n"
                                              "void PlantedDrawCounter()\n"
                                              "{\n"
                                              "    if (!counterVar.GetBool() || !gTimerSystem)\n"
                                              "        return;\n"
                                              "    Draw(paceVar.GetFloat());\n"
                                              "}\n"
                                              "void PlantedDrawLit()\n"
                                              "{\n"
                                              "    if (litVar.GetInt() != 0)\n"
                                              "        Draw(litPaceVar.GetFloat());\n"
                                              "}\n");
    // A default given only where a function is declared; a wrapper that reads a record of its own.
    folder.Write("PlantedSource/Planted.h", "class PlantedActor {\n"
                                            "public:\n"
                                            "    float PlantedDef(std::string_view key, float fallback = 0.0f) const;\n"
                                            "};\n");
    folder.Write("PlantedSource/PlantedArea.cpp", "std::string PlantedArea::PlantedStart(std::string_view name) const\n"
                                                  "{\n"
                                                  "    return record->GetString(\"PlantedStart\" + "
                                                  "std::string(name));\n"
                                                  "}\n");
    // A tuning record sets the keys that a status effect's reader asks too, and the starts a gate of
    // the tuning's readers names but the area's own reader asks.
    folder.Write("Assets/Database/planted.dbr", "PlantedKindRecord\n{\n    Type Info\n    BaseOnly 1\n"
                                                "    PlantedKindKey 1\n    PlantedCoReadKey 1\n"
                                                "    PlantedStartNorth 1\n    PlantedStartSouth 1\n}\n");
    {
        std::ofstream list(folder.Path() / "Assets/Database/database.dbl", std::ios::app);
        list << "planted.dbr\n";
    }
    std::vector<RecordReaderGroup> groups = GetRecordReaderGroups();
    groups.push_back({"PlantedEffect", {DatabaseEntryType::StatusEffect}, {"Planted.cpp#PlantedEffectRead"}});
    groups.push_back({"PlantedTuning", {DatabaseEntryType::Info}, {"Planted.cpp#PlantedTuningRead"}});
    groups.push_back({"PlantedEffectOnly", {DatabaseEntryType::StatusEffect}, {"Planted.cpp#PlantedEffectOnlyRead"}});
    groups.push_back({"PlantedAny", {}, {"Planted.cpp#PlantedAnyRead"}});
    groups.push_back({"PlantedAreaStart", {DatabaseEntryType::StatusEffect}, {"PlantedArea.cpp"}});
    groups.push_back({"PlantedGateUse", {DatabaseEntryType::Info}, {"Planted.cpp#PlantedUse"}});
    ASSERT_TRUE(app.StartUp());
    gCommandSystem->RegisterCommand(
        "plantedCommand", [](const std::vector<std::string>&) {}, "", "", "");
    for (const char* request : {"plantedRequest", "plantedFeedRequest", "plantedThroughRequest", "plantedBoundCommand",
                                "plantedBoundRequest", "plantedSentCommand", "plantedRefusedCommand",
                                "plantedReturnedCommand", "plantedReturnedSentCommand", "plantedKeptCommand",
                                "plantedBuiltCommand"})
        gCommandSystem->RegisterCommand(
            request, [](const std::vector<std::string>&) {}, "", "", "");
    // A setting that gates a step: the program holds it, and nothing shipped sets it; and one a key sets.
    gUserVarSystem->RegisterVar("plantedGateSetting", "0");
    gUserVarSystem->RegisterVar("plantedBoundSetting", "0");
    // A counter shipped off, and one shipped on, each with a pace a key sets that acts only while its
    // counter is on.
    for (auto [name, shipped] : {std::pair{"plantedCounterSetting", "0"}, std::pair{"plantedLitSetting", "1"}}) {
        gUserVarSystem->RegisterVar(name, shipped);
        gUserVarSystem->FindVar(name)->AddFlags(kUserVarShipped);
    }
    gUserVarSystem->RegisterVar("plantedPaceSetting", "0");
    gUserVarSystem->RegisterVar("plantedLitPaceSetting", "0");
    for (std::string binding :
         {"PlantedKey F12 plantedBoundCommand\n", "PlantedSettingKey F11 \"setUserVar plantedBoundSetting 1\"\n",
          "PlantedPaceKey F10 \"setUserVar plantedPaceSetting 2\"\n",
          "PlantedLitPaceKey F9 \"setUserVar plantedLitPaceSetting 2\"\n"}) {
        TextParser parser(binding.data(), binding.size());
        gVirtualKeys->ReadBinding(parser, "planted.cfg");
    }
    gCommandSystem->RegisterInfoProc("getPlantedList", [](std::vector<ListEntry>&) {});
    EnumTable* conditions = EnumTable::Find("UICondition");
    ASSERT_NE(conditions, nullptr);
    std::vector<std::string> names;
    for (int32_t value = 0; value < conditions->GetCount(); ++value)
        names.push_back(conditions->GetName(value));
    conditions->Reset(static_cast<int32_t>(names.size()) + 1, conditions->GetDefault());
    for (size_t value = 0; value < names.size(); ++value)
        conditions->SetName(static_cast<int32_t>(value), names[value]);
    conditions->SetName(static_cast<int32_t>(names.size()), "PlantedCondition");

    ContentRoadCounts counts;
    std::vector<ContentRoad> roads;
    std::vector<std::string> problems =
        CheckRoads({EMBERLODE_SOURCE_DIR, folder.Path() / "PlantedSource"}, counts, roads, groups);
    UiNameTables::Register();
    const std::string unreasoned = ": nothing shipped takes it, and no reason says why it is left off";
    EXPECT_TRUE(Reported(problems, "Record key PlantedUnreasonedKey" + unreasoned));
    EXPECT_TRUE(Reported(problems, "Planted.cpp:5: GetFloat(...) asks for a key the scan cannot follow"));
    // Asked for by a lambda written where it is handed on, of the key the function gives it.
    EXPECT_TRUE(Reported(problems, "Record key PlantedHandedKey" + unreasoned));
    EXPECT_TRUE(Reported(problems, "Command plantedCommand" + unreasoned));
    // A line only a road nothing takes runs is not taken either: the handler's own, written where
    // the command is registered or named by its table's row; a reached command's handler takes it.
    EXPECT_TRUE(Reported(problems, "Command plantedRequest" + unreasoned));
    EXPECT_TRUE(Reported(problems, "Command plantedFeedRequest" + unreasoned));
    EXPECT_FALSE(Reported(problems, "plantedThroughRequest"));
    // A key binding reaches its command, so the command's handler takes what it sends.
    EXPECT_FALSE(Reported(problems, "plantedBound"));
    // A key is held to the kinds of record its readers ask it of: the tuning record takes the tuning
    // reader's road, not the status effect's; a reader no group names is a problem of its own.
    EXPECT_TRUE(Reported(problems, "Record key PlantedEffect.PlantedKindKey" + unreasoned));
    EXPECT_FALSE(Reported(problems, "PlantedTuning.PlantedKindKey"));
    // A reader of any record beside it does not let a record of another kind take the effect's road.
    EXPECT_TRUE(Reported(problems, "Record key PlantedCoReadKey" + unreasoned));
    EXPECT_TRUE(Reported(problems, "Planted.cpp#PlantedRead asks for PlantedUnreasonedKey, but no reader group says "
                                   "which records it reads"));
    // A text that begins with a command's name runs it only where a sender (or a function handing its
    // line on to one) gets it, not where a refusal names it.
    EXPECT_TRUE(Reported(problems, "Command plantedRefusedCommand" + unreasoned));
    EXPECT_FALSE(Reported(problems, "plantedSentCommand"));
    EXPECT_TRUE(Reported(problems, "Setting plantedGateSetting" + unreasoned));
    EXPECT_FALSE(Reported(problems, "plantedBoundSetting"));
    // Nor is a road taken through a shape the scan once missed: a command whose text is kept in a
    // local, returned or made into a longer text that only a refusal or a log line gets; a key asked
    // through a call that leaves out an argument only its declaration gives a default; a key a
    // wrapper asks of a record it chooses itself, that record's kind's road though its names are
    // declared beside a caller of another kind; a setting shipped at its off value, and a control
    // that acts only while such a setting is on.
    for (const std::string road :
         {"Command plantedKeptCommand", "Command plantedReturnedCommand", "Command plantedBuiltCommand",
          "Record key PlantedDefaultedKey", "Record key PlantedStartNorth", "Setting plantedCounterSetting",
          "Setting plantedPaceSetting"})
        EXPECT_TRUE(Reported(problems, road + unreasoned)) << road;
    // A text returned to a sender runs its command; a control whose needed setting ships on is taken.
    EXPECT_FALSE(Reported(problems, "plantedReturnedSentCommand"));
    EXPECT_FALSE(Reported(problems, "plantedLit"));
    EXPECT_TRUE(Reported(problems, "List getPlantedList" + unreasoned));
    EXPECT_TRUE(Reported(problems, "Condition PlantedCondition" + unreasoned));
    for (const std::string& problem : problems)
        EXPECT_NE(StringToLower(problem).find("planted"), std::string::npos) << problem;
}

} // namespace
