// ContentLint -- checks the game content as shipped: broken links, unknown names, records that fail to load, missing texts.
#include "rules/ContentLint.h"

#include "core/ColorCode.h"
#include "core/Database.h"
#include "core/DebugSystem.h"
#include "core/FileSystem.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/TextParser.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/covenants/CovenantLint.h"
#include "rules/monsters/MonsterLint.h"
#include "rules/quests/QuestLint.h"
#include "rules/items/ItemLint.h"
#include "rules/skills/SkillLint.h"

namespace {

// The debug system marks warning lines with colour 5 and error lines with colour 1.
const std::string kWarningPrefix = MakeColorCode(5);
// AddLoggedProblems keeps console lines that start with either prefix, ignoring case, and drops
// their first kColorCodeLength characters.
const std::string kErrorPrefix = MakeColorCode(1);

// ---- Per-kind checks: a record kind adds a function and a line to kKindChecks. ----

// A model path as the entities load it: under "Models" unless it lies there already.
bool ContentLintModelExists(std::string_view name)
{
    std::string path(name);
    FileSystem::PrefixPath(path, PathBase("Models"));
    // With no file system, every named model counts as missing.
    return gFileSystem && gFileSystem->FileExists(path);
}

// Declared ahead so that CheckGameSystem can call it; the combat tuning keys are read from the
// GameSystem record.
void CheckCombatTuning(ContentLint& lint, const DatabaseEntry& entry);

void CheckGameSystem(ContentLint& lint, const DatabaseEntry& entry)
{
    // Each key must be non-empty, and the two are reported separately.
    for (const char* key : {"GameName", "Version"}) {
        if (entry.GetString(key).empty())
            lint.Report(entry, StringFormat("%s is empty", key));
    }
    std::string levelUp = entry.GetString("LevelUpEffect");
    // An empty LevelUpEffect is allowed; only a named model that cannot be found is reported.
    if (!levelUp.empty() && !ContentLintModelExists(levelUp))
        lint.Report(entry, StringFormat("LevelUpEffect names the missing model %s", levelUp.c_str()));
    CheckCombatTuning(lint, entry);
}

// Expands the attack sound list into one string literal per name, in list order, so the array can
// be indexed by code 0 .. AttackSoundType::kCount - 1 below.
#define EMBERLODE_CONTENT_LINT_NAME(name) #name,
constexpr const char* kContentLintAttackSoundNames[] = {EMBERLODE_ATTACK_SOUND_TYPE(EMBERLODE_CONTENT_LINT_NAME)};
#undef EMBERLODE_CONTENT_LINT_NAME

// Every damage type that leaves damage over time names its effect by the type's name, and the
// shown combat effects are models.
void CheckCombatTuning(ContentLint& lint, const DatabaseEntry& entry)
{
    for (int32_t type = 0; type < DamageType::kCount; ++type) {
        std::string typeName = GetDamageTypeName(type);
        // Only types with a positive DamageOverTimePercent<Type> need the effect; a missing key
        // reads as 0 and skips the type.
        if (entry.GetFloat("DamageOverTimePercent" + typeName, 0.0f) <= 0.0f)
            continue;
        const DatabaseEntry* effect = lint.GetDatabase().FindEntryByName("StatusEffectBasic" + typeName);
        // The record must exist and be a status effect; a record of another type with that name is
        // reported as well.
        if (!effect || effect->GetType() != DatabaseEntryType::StatusEffect)
            lint.Report(entry, StringFormat("DamageOverTimePercent%s has no status effect StatusEffectBasic%s",
                                            typeName.c_str(), typeName.c_str()));
    }
    for (int32_t code = 0; code < AttackSoundType::kCount; ++code) {
        // Each key is "CombatEffect" followed by the sound type's name; an empty value means no
        // effect and passes.
        std::string key = std::string("CombatEffect") + kContentLintAttackSoundNames[code];
        std::string model = entry.GetString(key);
        if (!model.empty() && !ContentLintModelExists(model))
            lint.Report(entry, StringFormat("%s names the missing model %s", key.c_str(), model.c_str()));
    }
}

void CheckCombatSystem(ContentLint& lint, const DatabaseEntry& entry)
{
    // A missing key reads as 0 and is reported like a zero or negative time.
    if (entry.GetFloat("CombatEventTime", 0.0f) <= 0.0f)
        lint.Report(entry, "CombatEventTime is not above 0");
}

// Whatever an entity is loaded from may name its model, attachments and the effect it gives its
// users (an actor's attachments are checked with the actor). A model that is not there ends the
// game the first time the thing is drawn.
void CheckEntityLinks(ContentLint& lint, const DatabaseEntry& entry)
{
    const Database& database = lint.GetDatabase();
    // This runs for every entry of every type, so any record with a ModelName is checked, not only
    // entities.
    std::string model = entry.GetString("ModelName");
    if (!model.empty() && !ContentLintModelExists(model))
        lint.Report(entry, StringFormat("ModelName names the missing model %s", model.c_str()));
    std::vector<std::string> names;
    // Actors are left out here, so names stays empty and the loop below does nothing for them.
    if (entry.GetType() != DatabaseEntryType::Actor)
        entry.GetStringList("Attachment", names, true, false);
    for (const std::string& name : names) {
        const DatabaseEntry* attachment = database.FindEntryByName(name);
        if (!attachment || attachment->GetType() != DatabaseEntryType::Attachment)
            lint.Report(entry, StringFormat("Attachment names no attachment record %s", name.c_str()));
    }
    std::string effect = entry.GetString("UseStatusEffect");
    // Unlike CheckRecordOfType, this lets a base-only status effect pass.
    const DatabaseEntry* record = effect.empty() ? nullptr : database.FindEntryByName(effect);
    if (!effect.empty() && (!record || record->GetType() != DatabaseEntryType::StatusEffect))
        lint.Report(entry, StringFormat("UseStatusEffect names no status effect %s", effect.c_str()));
}

// One row of the per-kind table: either every entry of entryType or the single named record goes
// to check.
struct KindCheck {
    // Every entry of this type, "BaseOnly" ones left out...
    int32_t entryType;
    // ...or, when set, the one record of this name, which must exist.
    const char* recordName;
    void (*check)(ContentLint& lint, const DatabaseEntry& entry);
};

// Rows run in table order, so problems come out grouped by row. The three rows with a record name
// use None as their type. Item and QuestItem share one check.
constexpr KindCheck kKindChecks[] = {
    {DatabaseEntryType::None, "GameSystem", CheckGameSystem},
    {DatabaseEntryType::None, "CombatSystem", CheckCombatSystem},
    {DatabaseEntryType::Item, nullptr, CheckItemRecord},
    {DatabaseEntryType::QuestItem, nullptr, CheckItemRecord},
    {DatabaseEntryType::MagicModifier, nullptr, CheckMagicModifierRecord},
    {DatabaseEntryType::Skill, nullptr, CheckSkillRecord},
    {DatabaseEntryType::SkillTree, nullptr, CheckSkillTreeRecord},
    {DatabaseEntryType::Class, nullptr, CheckClassRecord},
    {DatabaseEntryType::StatusEffect, nullptr, CheckStatusEffectRecord},
    {DatabaseEntryType::MonsterType, nullptr, CheckMonsterTypeRecord},
    {DatabaseEntryType::Actor, nullptr, CheckActorRecord},
    {DatabaseEntryType::Attachment, nullptr, CheckAttachmentRecord},
    {DatabaseEntryType::MonsterEnhancement, nullptr, CheckMonsterEnhancementRecord},
    {DatabaseEntryType::NpcChat, nullptr, CheckNpcChatRecord},
    {DatabaseEntryType::Covenant, nullptr, CheckCovenantRecord},
    {DatabaseEntryType::None, "Human", CheckHumanCovenant},
    {DatabaseEntryType::CovenantTrait, nullptr, CheckCovenantTraitRecord},
    {DatabaseEntryType::Quest, nullptr, CheckQuestRecord},
};

// The characters allowed in a text key after "$$": ASCII letters, digits and underscore.
bool IsKeyChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The text without its "//" and "/* */" comments; quoted values keep what they hold.
std::string StripComments(std::string_view text)
{
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Every double quote flips the state; there is no escape character.
        if (text[i] == '"')
            quoted = !quoted;
        if (!quoted && text.compare(i, 2, "//") == 0) {
            // Jumps to just before the newline, so the loop's ++i lands on it and the newline is
            // kept; with no newline, i becomes size - 1 and the loop ends.
            i = std::min(text.find('\n', i), text.size()) - 1;
            continue;
        }
        if (!quoted && text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            // An unclosed block comment removes the rest of the text; otherwise i stops on the
            // closing slash and ++i moves past it.
            i = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        // A newline also ends a quote, so an unbalanced quote cannot hide the comments of later
        // lines; a "//x" // c keeps a "//x" and drops // c.
        if (text[i] == '\n')
            quoted = false;
        out += text[i];
    }
    return out;
}

} // namespace

ContentLint::ContentLint(const Database& database, const LocSystem& loc) : database(database), loc(loc)
{
}

std::vector<std::string> ContentLint::CheckGameContent(DebugSystem& debug, std::string_view language,
                                                       const std::vector<ExtraKindCheck>& extraChecks)
{
    // The check loads its own copies of the three systems and swaps them into the singletons while
    // it runs.
    LocSystem loc;
    Database database;
    GameData gameData;
    // Record loaders reach the systems through their singletons.
    LocSystem* oldLoc = gLocSystem;
    Database* oldDatabase = gDatabase;
    GameData* oldGameData = gGameData;
    gLocSystem = &loc;
    gDatabase = &database;
    gGameData = &gameData;
    // Order matters: the text table first, then the database, then GameData, which is built from
    // the database.
    loc.Load(language);
    database.Load();
    gameData.Load(database);

    ContentLint lint(database, loc);
    lint.Run(extraChecks);
    // Lines the checks themselves logged count as well.
    lint.AddLoggedProblems(debug.GetConsoleLines());
    // The locals die at return, so the old pointers must be put back first, or the singletons
    // would point at destroyed objects.
    gLocSystem = oldLoc;
    gDatabase = oldDatabase;
    gGameData = oldGameData;
    return lint.GetProblems();
}

void ContentLint::AddLoggedProblems(const std::vector<std::string>& consoleLines)
{
    for (const std::string& line : consoleLines) {
        // Lines of any other colour are ignored.
        if (StringStartsWithNoCase(line, kWarningPrefix) || StringStartsWithNoCase(line, kErrorPrefix))
            problems.push_back(line.substr(kColorCodeLength));
    }
}

void ContentLint::Run(const std::vector<ExtraKindCheck>& extraChecks)
{
    // The files the database lists, read as the database reads the list; a file it could not
    // read has been reported by the load.
    FileBuffer list = gFileSystem->LoadWholeFile("Database/database.dbl");
    TextParser parser(list.Data(), list.Size());
    std::string file;
    std::string normal;
    // If the list is invalid, this loop does not run at all, and the kind checks still run after
    // it.
    while (list.IsValid() && parser.NextToken(file, true)) {
        if (NormalizeGamePath(file, normal))
            CheckTokens(file, gFileSystem->LoadWholeFile("Database/" + normal).Text());
    }
    RunKindChecks(extraChecks);
}

void ContentLint::Report(const DatabaseEntry& entry, std::string_view problem)
{
    // Problems read "<entry name>: <problem>"; the %.* form prints the views, which need not end
    // in a null.
    problems.push_back(StringFormat("%.*s: %.*s", static_cast<int>(entry.GetName().size()), entry.GetName().data(),
                                    static_cast<int>(problem.size()), problem.data()));
}

void ContentLint::ReportText(std::string_view problem)
{
    // Added as given, with no entry name in front, for problems that belong to no record.
    problems.emplace_back(problem);
}

void ContentLint::CheckLocKey(const DatabaseEntry& entry, std::string_view key)
{
    std::string text = entry.GetString(key);
    // The value itself is the text key looked up; an empty value is not passed over but still goes
    // to HasText.
    if (!loc.HasText(text))
        Report(entry, StringFormat("%.*s names the missing text %s", static_cast<int>(key.size()), key.data(),
                                   text.c_str()));
}

void ContentLint::CheckEntryName(const DatabaseEntry& entry, std::string_view key)
{
    std::string text = entry.GetString(key);
    // A record of any type satisfies this check; CheckRecordOfType is the one that also checks the
    // type.
    if (!database.FindEntryByName(text))
        Report(entry, StringFormat("%.*s names the missing entry %s", static_cast<int>(key.size()), key.data(),
                                   text.c_str()));
}

void ContentLint::CheckRecordOfType(const DatabaseEntry& entry, std::string_view key, int32_t entryType,
                                    const char* what)
{
    std::string text = entry.GetString(key);
    const DatabaseEntry* found = text.empty() ? nullptr : database.FindEntryByName(text);
    // An empty value passes; a found record of the wrong type, or one marked base-only, counts as
    // missing.
    if (!text.empty() && (!found || found->GetType() != entryType || found->IsBaseOnly()))
        Report(entry, StringFormat("%.*s names no %s %s", static_cast<int>(key.size()), key.data(), what,
                                   text.c_str()));
}

void ContentLint::CheckTexture(const DatabaseEntry& entry, std::string_view key)
{
    std::string text = entry.GetString(key);
    // Unlike the link checks, an empty texture key is a problem in itself; the path is looked up
    // as given, with no folder prefix.
    if (text.empty())
        Report(entry, StringFormat("%.*s is empty", static_cast<int>(key.size()), key.data()));
    else if (!gFileSystem || !gFileSystem->FileExists(text))
        Report(entry, StringFormat("%.*s names the missing file %s", static_cast<int>(key.size()), key.data(),
                                   text.c_str()));
}

// A token is "$$", a key, then "$$" or the "~<" of an argument list; tokens nested in an
// argument list are found the same way.
void ContentLint::CheckTokens(std::string_view fileName, std::string_view text)
{
    std::string content = StripComments(text);
    std::string_view rest = content;
    // In "$$Gold~<$$Coin$$>" the first token has the key Gold and an argument list, so the search
    // resumes at "~<" and then finds $$Coin$$; a closed token resumes after its closing "$$".
    for (size_t start = rest.find("$$"); start != std::string_view::npos; start = rest.find("$$", start)) {
        size_t end = start + 2;
        while (end < rest.size() && IsKeyChar(rest[end]))
            ++end;
        std::string_view key = rest.substr(start + 2, end - start - 2);
        std::string_view after = rest.substr(end);
        bool closed = after.starts_with("$$");
        // Not a token: only the opening "$$" is skipped, so a "$$" that closes nothing can still
        // open the next token, as in "$$ $$Key$$".
        if (key.empty() || !(closed || after.starts_with("~<"))) {
            start += 2;
            continue;
        }
        // These problems name the file, not an entry.
        if (!loc.HasText(key))
            problems.push_back(StringFormat("%.*s: $$%.*s$$ has no text", static_cast<int>(fileName.size()),
                                            fileName.data(), static_cast<int>(key.size()), key.data()));
        start = closed ? end + 2 : end;
    }
}

void ContentLint::RunKindChecks(const std::vector<ExtraKindCheck>& extraChecks)
{
    // Three passes run in order: the table above, then the entity links for every entry of every
    // type, then the caller's extra checks.
    for (const KindCheck& kind : kKindChecks) {
        if (kind.recordName) {
            if (const DatabaseEntry* entry = database.FindEntryByName(kind.recordName))
                kind.check(*this, *entry);
            else
                problems.push_back(StringFormat("The record %s is missing", kind.recordName));
            continue;
        }
        for (const DatabaseEntry* entry = database.GetNextEntryOfType(kind.entryType); entry;
             entry = database.GetNextEntryOfType(kind.entryType, entry))
            kind.check(*this, *entry);
    }
    for (int32_t type = 0; type < DatabaseEntryType::kCount; ++type) {
        for (const DatabaseEntry* entry = database.GetNextEntryOfType(type); entry;
             entry = database.GetNextEntryOfType(type, entry))
            CheckEntityLinks(*this, *entry);
    }
    // Extra checks cover whole types only; they have no record-name form.
    for (const ExtraKindCheck& kind : extraChecks) {
        for (const DatabaseEntry* entry = database.GetNextEntryOfType(kind.entryType); entry;
             entry = database.GetNextEntryOfType(kind.entryType, entry))
            kind.check(*this, *entry);
    }
}
