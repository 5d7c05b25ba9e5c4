// ClientProfiles -- the game client's current user profile and the unlock definitions judged against it: choosing, creating and deleting users, counting kills and deaths, recording wins and granting unlocks.
#include "client/ClientProfiles.h"

#include "client/ClientApp.h"
#include "client/ClientCommandTable.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "core/CommandSystem.h"
#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/FileSystem.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "world/World.h"

namespace {

// Caps the official class list that GetClassNames builds. The cap is checked before each record is
// looked at, so it counts rows the caller passed in as well; once the list holds six rows, the
// walk stops.
constexpr size_t kClientProfilesMaxClassRows = 6;

// Null while no game client exists. The command lambdas below call this when they run, not when
// they are registered, so they act on whichever profiles object is live at that moment.
ClientProfiles* ClientProfilesCurrent()
{
    return gGameClient ? &gGameClient->GetProfiles() : nullptr;
}

UserProfile* ClientProfilesUser()
{
    ClientProfiles* profiles = ClientProfilesCurrent();
    return profiles ? profiles->GetCurrent() : nullptr;
}

// A record whose "Unlocks" is 0 is open to everyone, even with no profile loaded. Any other record
// needs the current profile to hold an unlock filed under the record's own name, not under its
// "Name" key; with no profile it stays locked.
bool ClientProfilesUnlocked(const DatabaseEntry& record)
{
    const UserProfile* profile = ClientProfilesUser();
    return record.GetInt("Unlocks") == 0 || (profile && profile->HasUnlock(record.GetName()));
}

// The row shows the record's "Name" key and carries the record's own name as its value.
ListEntry ClientProfilesRow(const DatabaseEntry& record)
{
    ListEntry row;
    row.name = record.GetString("Name");
    row.value = std::string(record.GetName());
    return row;
}

// The file lives in the "chars" folder, named by the name and extension; with no file system
// nothing is deleted.
void ClientProfilesDeleteFile(std::string_view name, std::string_view extension)
{
    if (gFileSystem)
        gFileSystem->DeleteUserFile(MakeFilePath("chars", name, extension));
}

} // namespace

// Unlike GetClassNames with official set, this class list has no six-row cap and leaves out
// special classes.
UnlockMenuLists ClientProfiles::GetMenuLists()
{
    UnlockMenuLists lists;
    if (!gDatabase)
        return lists;
    for (const DatabaseEntry* e = gDatabase->GetNextEntryOfType(DatabaseEntryType::Adventure); e;
         e = gDatabase->GetNextEntryOfType(DatabaseEntryType::Adventure, e))
        lists.officialAdventures += e->GetInt("OfficialAdventure") != 0 ? 1 : 0;
    for (const DatabaseEntry* e = gDatabase->GetNextEntryOfType(DatabaseEntryType::Class); e;
         e = gDatabase->GetNextEntryOfType(DatabaseEntryType::Class, e))
        if (e->GetInt("OfficialClass") != 0 && e->GetInt("PlayerClass") != 0 && e->GetInt("SpecialClass") == 0)
            lists.officialClasses.emplace_back(e->GetName());
    return lists;
}

std::string ClientProfiles::GetUserName() const
{
    return current ? current->GetName() : std::string();
}

// ---- Unlocks ----------------------------------------------------------------------------------------

void ClientProfiles::BuildUnlockList()
{
    // Cleared first, so a rebuild never duplicates entries; each Unlock-type record gets one
    // UnlockClient, which the list owns.
    unlocks.clear();
    if (!gDatabase)
        return;
    for (const DatabaseEntry* e = gDatabase->GetNextEntryOfType(DatabaseEntryType::Unlock); e;
         e = gDatabase->GetNextEntryOfType(DatabaseEntryType::Unlock, e)) {
        auto unlock = std::make_unique<UnlockClient>();
        unlock->SetEntry(e);
        unlocks.push_back(std::move(unlock));
    }
}

// Names are matched without regard to case, and the first match wins; null when none matches.
const UnlockClient* ClientProfiles::FindUnlock(std::string_view name) const
{
    for (const auto& unlock : unlocks)
        if (StringEqualsNoCase(unlock->GetName(), name))
            return unlock.get();
    return nullptr;
}

void ClientProfiles::RecordWin()
{
    // A win is recorded only when a profile, a local player and a world all exist; the adventure
    // is the one the world currently names.
    PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    if (current && player && gWorld)
        current->RecordAdventureWin(*player, gWorld->GetAdventureName());
}

// A death and a kill are both filed against the monster id; nothing is counted while no profile is
// loaded.
void ClientProfiles::Count(int32_t monsterId, bool death)
{
    if (!current)
        return;
    if (death)
        current->RecordDeath(monsterId);
    else
        current->RecordKill(monsterId);
}

// ---- Choosing the user ------------------------------------------------------------------------------

void ClientProfiles::SetCurrent(std::unique_ptr<UserProfile> profile)
{
    // The order matters: the "UserName" variable then follows the new profile (it becomes empty
    // for null), and the character set-up takes the new profile's upgrades.
    current = std::move(profile);
    PublishUserName();
    if (gGameClient)
        ApplyUpgrades(gGameClient->characterSetUp);
}

void ClientProfiles::ApplyUpgrades(IntArray& setUp) const
{
    // The loop walks every stat value from Skill1 to Skill60 inclusive; without a profile each is
    // set to 0, as are the skill points left.
    for (int32_t stat = CharacterStat::Skill1; stat <= CharacterStat::Skill60; ++stat)
        setUp.Set(stat, current ? current->GetUpgrade(stat) : 0);
    setUp.Set(CharacterStat::SkillPointsLeft, current ? current->GetUpgrade(CharacterStat::SkillPointsLeft) : 0);
}

void ClientProfiles::PublishUserName() const
{
    // What loads the profile again: a copy kept under another file name is that file's.
    if (gUserVarSystem)
        gUserVarSystem->SetStringByName("UserName", current ? current->GetFileName() : std::string());
}

void ClientProfiles::DropCurrent(bool save)
{
    // The profile is saved only when asked. SetCurrent(nullptr) then clears the upgrades and
    // empties "UserName".
    if (current && save)
        current->Save();
    SetCurrent(nullptr);
}

void ClientProfiles::SaveCurrent() const
{
    if (current)
        current->Save();
}

void ClientProfiles::LoadRemembered()
{
    // A profile is loaded only when "UserName" is non-empty; LoadUser reads the same variable
    // again.
    std::string remembered = gUserVarSystem ? gUserVarSystem->GetStringByName("UserName") : std::string();
    if (!remembered.empty())
        LoadUser();
}

void ClientProfiles::Close()
{
    // The profile is saved and its name published, but it stays current.
    SaveCurrent();
    PublishUserName();
}

void ClientProfiles::NewUser()
{
    auto profile = std::make_unique<UserProfile>();
    profile->InitFromUserVars();
    // A damaged file that could not be moved aside is the only copy: no new profile takes its place,
    // and the profile in use stays.
    if (!UserProfile::KeepDamagedFileAside(profile->GetFileBase()))
        return;
    // The old profile is saved and dropped before the new one is first saved and made current, so
    // "UserName" ends up as the new profile's file name.
    DropCurrent(true);
    profile->Save();
    SetCurrent(std::move(profile));
}

void ClientProfiles::LoadUser()
{
    // This must be read before DropCurrent, which goes through SetCurrent(nullptr) and empties
    // "UserName".
    std::string wanted = gUserVarSystem ? gUserVarSystem->GetStringByName("UserName") : std::string();
    DropCurrent(true);
    auto profile = std::make_unique<UserProfile>();
    bool loaded = profile->Load(wanted);
    // If the load fails, no profile is current: the old one was already saved and dropped. The
    // profile's unlocks are applied in either case.
    SetCurrent(loaded ? std::move(profile) : nullptr);
    if (gGameClient)
        gGameClient->ApplyProfileUnlocks();
}

void ClientProfiles::DeleteUser()
{
    // The name comes from "UserName", not from the current profile; an invalid name deletes
    // nothing.
    std::string name = gUserVarSystem ? gUserVarSystem->GetStringByName("UserName") : std::string();
    if (UserProfile::IsValidUserName(name)) {
        ClientProfilesDeleteFile(name, "usr");
        // The current profile goes unsaved when its own file went, whatever name it holds.
        if (current && CharacterFileBase(name) == current->GetFileBase())
            SetCurrent(nullptr);
    }
    // "UserName" is rewritten from whatever is current. It is empty if the current profile was
    // just cleared, or else the current profile's file name.
    PublishUserName();
}

void ClientProfiles::DeleteUserSaveAdventure()
{
    // This uses the current profile's file name rather than "UserName". Only the map, chr and wld
    // files go; the usr file is kept.
    std::string name = current ? current->GetFileName() : std::string();
    if (!UserProfile::IsValidUserName(name))
        return;
    for (const char* extension : {"map", "chr", "wld"})
        ClientProfilesDeleteFile(name, extension);
}

// ---- Commands and lists -----------------------------------------------------------------------------

void ClientProfiles::GetAvailableUsers(std::vector<ListEntry>& rows)
{
    if (!gFileSystem)
        return;
    std::vector<std::string> files;
    // Each file is a .usr file in "chars" at the user location.
    gFileSystem->ListFiles("chars", "usr", files, kLocationUser, false, false, true);
    for (std::string base : files) {
        // The bare file name, with no folders and no extension, is the row's value.
        StripDirectories(base);
        RemoveExtension(base);
        // Each file is fully loaded into a temporary profile just to read its shown name.
        UserProfile profile;
        ListEntry row;
        // A damaged file is listed by its file name, so that it can be deleted (its load has said
        // why it is damaged).
        row.name = profile.Load(base) ? profile.GetName() : base + " $$ProfileDamaged$$";
        row.value = base;
        rows.push_back(std::move(row));
    }
}

void ClientProfiles::GetWorldNames(std::vector<ListEntry>& rows, bool official, bool other, bool unlockTest)
{
    if (!gDatabase)
        return;
    for (const DatabaseEntry* e = gDatabase->GetNextEntryOfType(DatabaseEntryType::Adventure); e;
         e = gDatabase->GetNextEntryOfType(DatabaseEntryType::Adventure, e)) {
        bool isOfficial = e->GetInt("OfficialAdventure") != 0;
        // The flags pick groups. For example, official=false with other=true keeps only
        // non-official adventures.
        if (!(isOfficial ? official : other))
            continue;
        // The unlock check runs only when it is asked for.
        if (unlockTest && !ClientProfilesUnlocked(*e))
            continue;
        rows.push_back(ClientProfilesRow(*e));
    }
}

void ClientProfiles::GetClassNames(std::vector<ListEntry>& rows, bool official)
{
    if (!gDatabase)
        return;
    for (const DatabaseEntry* e = gDatabase->GetNextEntryOfType(DatabaseEntryType::Class); e;
         e = gDatabase->GetNextEntryOfType(DatabaseEntryType::Class, e)) {
        if (official && rows.size() >= kClientProfilesMaxClassRows)
            return;
        // The record must be a player class, and its official flag must equal the one asked for.
        if (e->GetInt("PlayerClass") == 0 || (e->GetInt("OfficialClass") != 0) != official)
            continue;
        // The players' own classes: special ones left out, locked ones only once unlocked.
        if (!official && (e->GetInt("SpecialClass") != 0 || !ClientProfilesUnlocked(*e)))
            continue;
        rows.push_back(ClientProfilesRow(*e));
    }
}

void ClientProfiles::RegisterCommands(ClientApp& app)
{
    using Args = std::vector<std::string>;
    // This binds a member-function command. Each run finds the live profiles object through
    // gGameClient, so nothing registered keeps this instance, and with no game client the command
    // does nothing.
    auto attach = [&app](const char* name, void (ClientProfiles::*action)()) {
        ClientCommandTable::Attach(app, name, [action](const Args&) {
            if (ClientProfiles* profiles = ClientProfilesCurrent())
                (profiles->*action)();
        });
    };
    attach("newUser", &ClientProfiles::NewUser);
    attach("loadUser", &ClientProfiles::LoadUser);
    attach("deleteUser", &ClientProfiles::DeleteUser);
    attach("deleteUserSaveAdventure", &ClientProfiles::DeleteUserSaveAdventure);
    // Adds the unlock named by the first argument to the current profile; does nothing without a
    // profile.
    ClientCommandTable::Attach(app, "unlock", [](const Args& args) {
        if (UserProfile* profile = ClientProfilesUser())
            profile->AddUnlock(args[0]);
    });
    // Removes the unlock named by the first argument; does nothing without a profile.
    ClientCommandTable::Attach(app, "cheat_lock", [](const Args& args) {
        if (UserProfile* profile = ClientProfilesUser())
            profile->RemoveUnlock(args[0]);
    });
    // Won with or without a profile (only the win's record needs one): the win screen is every
    // winner's.
    ClientCommandTable::Attach(app, "adventureWon", [](const Args&) {
        if (gGameClient) {
            gGameClient->victoryPending = true;
            gGameClient->victoryHeld = true;
        }
    });
    // Arguments are the target variable, a prefix and a fallback. The variable named by args[0]
    // gets the profile's unlock matching args[1]; it gets args[2] when there is no match or no
    // profile.
    ClientCommandTable::Attach(app, "selectBestAdventure", [](const Args& args) {
        const UserProfile* profile = ClientProfilesUser();
        std::string best = profile ? profile->FindUnlockByPrefix(args[1]) : std::string();
        if (gUserVarSystem)
            gUserVarSystem->SetStringByName(args[0], best.empty() ? args[2] : best);
    });
    // args[0] names a variable that holds a record name. That record's "TextFile" goes into the
    // variable named by args[1]; nothing changes if no record has that name.
    ClientCommandTable::Attach(app, "updateStory", [](const Args& args) {
        if (!gUserVarSystem || !gDatabase)
            return;
        if (const DatabaseEntry* record = gDatabase->FindEntryByName(gUserVarSystem->GetStringByName(args[0])))
            gUserVarSystem->SetStringByName(args[1], record->GetString("TextFile"));
    });
    // The commands attached above do not need the command system; only the verify and info procs
    // below do.
    if (!gCommandSystem)
        return;
    gCommandSystem->RegisterVerifyProc("verifyUserName", &UserProfile::ValidateNewUserName);
    gCommandSystem->RegisterInfoProc("getAvailableUsers", &ClientProfiles::GetAvailableUsers);
    // "getWorldNames" lists every adventure, official and other, with no unlock check.
    // "getUserWorldNames" lists only non-official ones that are unlocked.
    gCommandSystem->RegisterInfoProc("getWorldNames",
                                     [](std::vector<ListEntry>& rows) { GetWorldNames(rows, true, true, false); });
    gCommandSystem->RegisterInfoProc("getUserWorldNames",
                                     [](std::vector<ListEntry>& rows) { GetWorldNames(rows, false, true, true); });
    // "getClassNames" gives official player classes up to six. "getUserClassNames" gives
    // non-official, non-special, unlocked ones.
    gCommandSystem->RegisterInfoProc("getClassNames", [](std::vector<ListEntry>& rows) { GetClassNames(rows, true); });
    gCommandSystem->RegisterInfoProc("getUserClassNames",
                                     [](std::vector<ListEntry>& rows) { GetClassNames(rows, false); });
}
