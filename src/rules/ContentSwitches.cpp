// ContentSwitches -- the roads the program builds (the record keys it reads, its console commands, the menus' lists and conditions, the unlock kinds), each taken by the shipped content or left off for a stated reason.
#include "rules/ContentSwitches.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/NoCaseLess.h"
#include "core/StringUtil.h"
#include "rules/ContentLint.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// Each road of the program that the shipped adventure leaves off, with the reason; a key whose
// off value is not 0 has a row without one. Every other road some record, menu, key binding or
// the program's own code takes.
constexpr ContentSwitch kContentSwitches[] = {
    // ---- The game's tuning ----
    {ContentRoadKind::Key, "WinConditionAllQuestsSolved",
     "The adventure is won by putting down the rival covenants, not by solving every quest."},
    {ContentRoadKind::Key, "EitherButtonToUseItem",
     "The left click picks an item up and moves it; the right click uses it."},
    {ContentRoadKind::Key, "ShowDescriptionHint",
     "No client creature carries a description to read, so a hint sending the player to one would promise nothing."},
    // ---- Classes ----
    {ContentRoadKind::Key, "CanDrainPower",
     "No class's power regeneration runs below nothing, so none drains power with it."},
    {ContentRoadKind::Key, "MaxPowerOnLevelUp",
     "A level gained fills health; no class refills its power with it as well."},
    {ContentRoadKind::Key, "PlayerName",
     "The player classes take the name the player types; no class record gives one of its own."},
    {ContentRoadKind::Key, "PowerGainOnCrushingBlow",
     "The classes gain power on a hit, a critical hit, a block or parry, a kill and damage taken; none for "
     "a crushing blow."},
    {ContentRoadKind::Key, "PowerGainOnDeepWounds",
     "The classes gain power on a hit, a critical hit, a block or parry, a kill and damage taken; none for "
     "deep wounds."},
    {ContentRoadKind::Key, "PowerPerInt",
     "Every class sets its greatest power outright (\"MaxPower\"); none grows it with intelligence."},
    {ContentRoadKind::Key, "PowerPerSpr",
     "Every class sets its greatest power outright (\"MaxPower\"); none grows it with spirit."},
    {ContentRoadKind::Key, "PowerRegen",
     "The classes regenerate power by their \"BasePowerRegen\" rate; none adds a set amount each tick."},
    {ContentRoadKind::Key, "SpecialClass",
     "No class is kept apart as special: every player class is offered on the class screen."},

    // ---- Items and their affixes ----
    {ContentRoadKind::Key, "ForcedItemSlot", nullptr, "-1"},
    {ContentRoadKind::Key, "PowerGainPercent",
     "The power drinks give a set amount of power, none a share of the drinker's most."},
    {ContentRoadKind::Key, "StatusEffectUseLevel",
     "The one item that lays an effect on its user, the trap ward charm, lays it at level 1: the ward has no "
     "\"PerLevel\" record, so the item's level would change nothing in it."},
    {ContentRoadKind::Key, "UseStatChanges", "No item changes its user's stats for good when used."},
    {ContentRoadKind::Key, "Disappear", "No item hides its user when used."},
    {ContentRoadKind::Key, "OnlySpawnFromKills", "Every find may come from a chest as well as from a kill."},
    {ContentRoadKind::Key, "Consumable",
     "The program keeps the flag, but no rule asks it, so an item setting it would change nothing."},
    {ContentRoadKind::Key, "CovenantCurrency",
     "The covenants' crystals and influence are counted by the covenants, not carried as items."},
    {ContentRoadKind::Key, "FadeOnPickup", "No item fades as it is picked up: each goes straight into the pack."},
    {ContentRoadKind::Key, "GambleChance",
     "The program keeps the value, but no rule asks it: a gambler draws the odds of its own stock."},
    {ContentRoadKind::Key, "InstantUse",
     "No item is used the moment it is picked up: the potions and food wait in the pack until used."},
    {ContentRoadKind::Key, "MaxHealthGainPerLevel",
     "Each usable item gives the health its record sets (or a share of the drinker's most); none grows "
     "with the level it is found at."},
    {ContentRoadKind::Key, "MaxPowerGainPerLevel",
     "Each usable item gives the power its record sets; none grows with the level it is found at."},
    {ContentRoadKind::Key, "MinHealthGainPerLevel",
     "Each usable item gives the health its record sets (or a share of the drinker's most); none grows "
     "with the level it is found at."},
    {ContentRoadKind::Key, "MinPowerGainPerLevel",
     "Each usable item gives the power its record sets; none grows with the level it is found at."},
    {ContentRoadKind::Key, "MustStayInInventory", "The items that must stay with their bearer say so with \"NoDrop\"."},
    {ContentRoadKind::Key, "PartialBonusStatusEffect",
     "The one item set gives its ward only when both its pieces are worn; no item gives a bonus for part of a set."},
    {ContentRoadKind::Key, "PickupText",
     "No item sends a message of its own when picked up: the pick-up is told as every other."},
    {ContentRoadKind::Key, "Quality",
     "The items' rarity comes from their affixes, and the set, unique and artifact items say so with their own keys."},
    {ContentRoadKind::Key, "RandomDirection", "Every item lies on the ground facing the way it fell."},
    {ContentRoadKind::Key, "TimeOnGround",
     "Every item lies on the ground for the time the game's tuning gives its rarity; none keeps a time of "
     "its own."},
    {ContentRoadKind::Key, "WeaponSpeed", "No affix quickens its weapon's blows: the affixes add stats and damage."},

    // ---- Skills ----
    {ContentRoadKind::Key, "StatReq", nullptr, "None"},
    {ContentRoadKind::Key, "UpgradeItemType", nullptr, "None"},
    {ContentRoadKind::Key, "WeaponType", "No skill asks for a weapon in hand; the shield bash asks only for a shield.",
     "None"},
    {ContentRoadKind::Key, "RequiredEnemyStatus",
     "No skill asks a status of its target: the hamstring asks its foe be distracted by the state flags "
     "(\"RequiredEntityState-One\").",
     "Normal"},
    {ContentRoadKind::Key, "ApplyStatsOnIncrease",
     "The passive skills lend their stats while known; none adds them to the owner for good."},
    {ContentRoadKind::Key, "AlertHateMult",
     "No skill calls a faction against the user's target, so none weighs the call by its damage."},
    {ContentRoadKind::Key, "AlertFaction",
     "No skill calls a faction down on its user's target: the war cries rally the user's own side."},
    {ContentRoadKind::Key, "AlwaysWorks",
     "Every skill that asks for a foe meets the ordinary refusals and rolls; none is made to work whatever "
     "befalls it."},
    {ContentRoadKind::Key, "AreaEffect", "No skill shows a model over the ground around its user."},
    {ContentRoadKind::Key, "Blink", "No skill hops its user a short way at random."},
    {ContentRoadKind::Key, "CastingAnimation",
     "The rites show their call through the one gesture of \"Animation\"; none loops a pose while it is "
     "called up."},
    {ContentRoadKind::Key, "ComparePointsMult",
     "No creature spends skill points, so no skill weighs its price against another's for one."},
    {ContentRoadKind::Key, "DamagePerExtraRage", "No skill spends resolve or focus beyond its cost for a harder blow."},
    {ContentRoadKind::Key, "Skill.DefendingDynamicStatChange<DynamicStat>",
     "No skill changes how its user's combat values stand when the user is the one struck."},
    {ContentRoadKind::Key, "Skill.DefendingDynamicStatMult<DynamicStat>",
     "No skill scales its user's combat values for the blows the user takes."},
    {ContentRoadKind::Key, "DontLookAtTarget", "Every skill aimed at a creature turns its user to face it."},
    {ContentRoadKind::Key, "Skill.DynamicStatMult<DynamicStat>",
     "The skills change combat values by set amounts; none scales one by a factor."},
    {ContentRoadKind::Key, "EnemyEvent",
     "No skill sends its victim an event of its own: a victim learns of a blow through the hit itself."},
    {ContentRoadKind::Key, "EnhanceStatusEffect", "No skill strengthens the effects that other skills lay."},
    {ContentRoadKind::Key, "ExplosionDamage", "No skill bursts around its user when used."},
    {ContentRoadKind::Key, "ExplosionDamageType",
     "No skill bursts around its user, so none names the kind of such a burst's damage."},
    {ContentRoadKind::Key, "ExplosionRange",
     "No skill bursts around its user, so none sets how far such a burst reaches."},
    {ContentRoadKind::Key, "HardCodedLocation",
     "Every skill's button stands where its tree and tier place it on the skills window."},
    {ContentRoadKind::Key, "MinMonsterRarity",
     "The two summoning skills, the raising of the dead and the restless dead's ambush from a trap, raise plain "
     "skeletons; neither asks for a rarer kind."},
    {ContentRoadKind::Key, "MonsterArchetype",
     "The two summoning skills, the raising of the dead and the restless dead's ambush from a trap, name their "
     "creature by monster type, not by archetype."},
    {ContentRoadKind::Key, "MonstersToSpawn",
     "The two summoning skills, the raising of the dead and the restless dead's ambush from a trap, raise a number "
     "drawn from a range; neither asks for a fixed number."},
    {ContentRoadKind::Key, "NoAttackers",
     "No skill is refused while a foe is near: the healing and warding rites may be used in a fight."},
    {ContentRoadKind::Key, "NoiseRange", "No skill makes a noise that draws the creatures around its target."},
    {ContentRoadKind::Key, "PowerAddedOnKill",
     "The one skill that gives power, the creatures' prayer, is cast on its caster and wounds no one, so it "
     "has no killing blow to wait for."},
    {ContentRoadKind::Key, "ProjAdditionalDir",
     "Every shot flies at what it was loosed at; no skill looses more shots in other directions."},
    {ContentRoadKind::Key, "ProjMagicAttack",
     "The skills' missiles hit with the damage they carry (\"ProjMinDamage\"), the rover's dart as its "
     "thrower's blow (\"ProjNormalAttack\"); none hits with its skill's own damage as a magic attack."},
    {ContentRoadKind::Key, "ProjectileDamage", "No skill hands its own damage table to its missile."},
    {ContentRoadKind::Key, "ProjectileOnKill", "No skill looses its missile only when a blow kills."},
    {ContentRoadKind::Key, "RadiusDamage",
     "No skill hands its missile a burst of the skill's damage around where it lands."},
    {ContentRoadKind::Key, "RandomHateVictim",
     "Every skill that stirs hate aims it at its target, never at a creature drawn at random."},
    {ContentRoadKind::Key, "ReduceAllHate", "No skill calms every creature that hates its user."},
    {ContentRoadKind::Key, "ReverseProjectile", "No skill draws its missile back from the target to the user."},
    {ContentRoadKind::Key, "SaveForToughEnemies",
     "The monsters use their skills on any foe; none keeps one for tough enemies."},
    {ContentRoadKind::Key, "SilentHateChange",
     "The skills that stir hate do it openly with \"HateChange\"; none stirs it unnoticed."},
    {ContentRoadKind::Key, "StartingSkillLevel",
     "A new hero's first skills come from each tree's \"StartingSkills\"; no skill sets a level of its own "
     "to start at."},
    {ContentRoadKind::Key, "StopAttacking", "No skill that is switched on stops its user's attacks."},
    {ContentRoadKind::Key, "Suicide", "No skill kills its own user."},
    {ContentRoadKind::Key, "TargetEffect",
     "No skill shows a model of its own on its target: the hits show the combat effects of their kind."},
    {ContentRoadKind::Key, "Teleport", "No skill carries its user away at once: journeys are made through gates."},
    {ContentRoadKind::Key, "TryToDisappear", "No skill hides its user out of a fight."},
    {ContentRoadKind::Key, "TurnLeft", "No skill turns its user aside: each faces its target or stands as it is."},
    {ContentRoadKind::Key, "TurnRight", "No skill turns its user aside: each faces its target or stands as it is."},
    {ContentRoadKind::Key, "UseAllRage",
     "Every skill costs its set price; none spends all its user's resolve or focus."},
    {ContentRoadKind::Key, "VictimMustMove",
     "No skill needs a moving target: the hamstring needs one thrown off balance instead."},

    // ---- Status effects ----
    {ContentRoadKind::Key, "CantUseSpells", "The stun stops every skill at once; no effect silences spells alone."},
    {ContentRoadKind::Key, "DamageBreaks", "No effect ends at the first blow its bearer takes."},
    {ContentRoadKind::Key, "AlwaysPlayLostEffectSound",
     "The effects that ring as they end, the stone skin and the trap ward (a minute or more) and the ward "
     "(\"PlayLostEffectSound\"), are each held once (\"OnlyOne\", \"OnlyOneExact\") in a group of its own, so one "
     "ends while another of its group holds its bearer only when it is cast again over itself: the new one takes its "
     "place, and a chime then would tell its bearer that what still holds it had gone. The copies of a "
     "\"Combine\" effect that share a group last seconds and end silently."},
    {ContentRoadKind::Key, "VictimShaderOnChild",
     "The burning tint lies on the bearer's body alone; what hangs on it keeps its own look."},
    {ContentRoadKind::Key, "AbsorbAllDamage",
     "The wards soak a set amount of damage (\"AbsorbDamage\"); none takes every blow."},
    {ContentRoadKind::Key, "AbsorbDamageAwayFromPlayer",
     "No effect soaks damage only while its bearer is far from the first player."},
    {ContentRoadKind::Key, "AbsorbDamagePercent", "The wards soak a set amount of damage, never a share of each blow."},
    {ContentRoadKind::Key, "AttackedBreaks",
     "No effect ends when its bearer is attacked: each runs its time or is cured."},
    {ContentRoadKind::Key, "CombinedStatusEffect", "No two effects join into a third when they meet on one bearer."},
    {ContentRoadKind::Key, "DamageOnHitPercent",
     "No effect strikes back at whoever hits its bearer with a share of the bearer's own damage: the retribution "
     "answers a blow with its bolt (\"WhenHitSkill\")."},
    {ContentRoadKind::Key, "ExtraMaxDamagePercent<DamageType>",
     "The one effect that adds damage to blows adds elemental damage with "
     "\"ExtraMaxDamagePercentElemental\"; none names a single kind."},
    {ContentRoadKind::Key, "ExtraMinDamagePercent<DamageType>",
     "The one effect that adds damage to blows adds elemental damage with "
     "\"ExtraMinDamagePercentElemental\"; none names a single kind."},
    {ContentRoadKind::Key, "FreezeAnim",
     "The program keeps the flag, but no rule asks it, so an effect setting it would change nothing."},
    {ContentRoadKind::Key, "HealthChangePercent",
     "The healing and harming effects change health by set amounts (\"HealthChange\"), never by a share of "
     "the bearer's most."},
    {ContentRoadKind::Key, "InformOthers", "No effect's healing is told to the creatures that hate the one healed."},
    {ContentRoadKind::Key, "LifeSteal", "No effect turns a share of the bearer's blows into health for it."},
    {ContentRoadKind::Key, "MustFocus", "No effect ends when its bearer moves or uses a skill."},
    {ContentRoadKind::Key, "MustHaveNoEnemy", "No effect holds only while its bearer has no enemy."},
    {ContentRoadKind::Key, "MustPartiallyFocus", "No effect ends when its bearer uses a skill."},
    {ContentRoadKind::Key, "OnHitEffectModelName",
     "No effect shows a model where its bearer's blows land: the retribution's flash marks whoever strikes "
     "its bearer instead."},
    {ContentRoadKind::Key, "OnHitSkill",
     "No effect fires a skill at what its bearer strikes: the one effect with a skill fires it at whoever "
     "strikes the bearer."},
    {ContentRoadKind::Key, "OnlyWhenBeingRaided",
     "The traits' effects hold at all times; none waits for the covenant to be raided."},
    {ContentRoadKind::Key, "OnlyWhenRaiding",
     "The traits' effects hold at all times; none waits for the covenant to raid."},
    {ContentRoadKind::Key, "PowerBurnPerHitPercent", "No effect burns the power of what its bearer strikes."},
    {ContentRoadKind::Key, "PowerChange",
     "No effect gives or drains power over time: resolve, embers and focus come and go with each class's "
     "own rules."},
    {ContentRoadKind::Key, "PowerChangePercent", "No effect regenerates a share of its bearer's power."},
    {ContentRoadKind::Key, "PowerLeechPerHit", "No effect gives its bearer power for each blow it lands."},
    {ContentRoadKind::Key, "RemoveOnEvent",
     "No effect ends at a named event of its bearer: each runs its time or is cured."},
    {ContentRoadKind::Key, "SkillUseBreaks", "No effect ends when its bearer finishes using a skill."},
    {ContentRoadKind::Key, "Untargetable",
     "No effect keeps its bearer from being clicked: the thief's stealth only fades it."},
    {ContentRoadKind::Key, "WhenKilledSkill", "No effect fires a skill at the killer when its bearer is killed."},
    {ContentRoadKind::Key, "WhenMissedSkill", "No effect fires a skill when a blow at its bearer misses."},
    {ContentRoadKind::Key, "isPowerRegen",
     "No effect regenerates power, so none needs to be held to the classes that may regenerate it."},

    // ---- Creatures ----
    {ContentRoadKind::Key, "HiddenWhenDead", "The creatures leave their corpses in sight until they fade."},
    {ContentRoadKind::Key, "RandomItems",
     "The flag only spares a creature the second reckoning of its stats once its starting items are given; "
     "the goblin warlord, the one creature that sets out with an item, has its maul counted at once."},
    {ContentRoadKind::Key, "UseSkillPoints",
     "A creature's skills come with its type and level; none spends skill points on them."},
    {ContentRoadKind::Key, "Trap",
     "No creature is a trap: traps are the records of chests, doors and plates, and a plate counts as one "
     "by itself."},
    {ContentRoadKind::Key, "AttackMult",
     "The creatures' attack comes from their class, type and level alone; no actor scales it."},
    {ContentRoadKind::Key, "AttackSound",
     "Every blow names its kind and the game tuning gives each kind its sound, so no record needs the bare "
     "stem a blow of no kind would fall back on."},
    {ContentRoadKind::Key, "BaseResistance<DamageType>",
     "The creatures resist damage as their class and level give; no actor or monster type adds a "
     "resistance of its own."},
    {ContentRoadKind::Key, "CombatEffect",
     "Every blow names its kind, so no record needs the bare stem a blow of no kind would fall back on."},
    {ContentRoadKind::Key, "DamagePercent<DamageType>",
     "The creatures' blows deal the physical damage of their class and weapon; none turns a share of it "
     "into another kind."},
    {ContentRoadKind::Key, "DefenseMult",
     "The creatures' defence comes from their class, type and level alone; no actor scales it."},
    {ContentRoadKind::Key, "HateName",
     "No monster type hates whoever sends a named signal: the plates that signal only spring their traps."},
    {ContentRoadKind::Key, "NumRandomSkills",
     "No creature spends skill points, so none draws skills at random to spend them on."},
    {ContentRoadKind::Key, "RandomSkill", "No creature spends skill points, so none has skills to draw them for."},
    {ContentRoadKind::Key, "RequiredSkill", "No creature spends skill points, so none has skills it must raise first."},
    {ContentRoadKind::Key, "SimpleDefenseOnly",
     "Every creature may block, parry or dodge by its stats; none is held to the simple defence roll."},
    {ContentRoadKind::Key, "SpecialKill", "No monster type's death is counted as a special kill."},
    {ContentRoadKind::Key, "StartingSkillPoints", "No creature spends skill points, so none starts with any."},
    {ContentRoadKind::Key, "HideKills",
     "No creature keeps its kills unnamed: the news of a covenant member slain by a creature names the "
     "creature."},
    {ContentRoadKind::Key, "GivesExperience",
     "No chest a covenant's adventurers open gives them experience: the level chests hold loot."},
    {ContentRoadKind::Key, "DontAnimate",
     "The program keeps the flag, but no rule asks it, so a record setting it would change nothing."},
    {ContentRoadKind::Key, "DontDrawIcons", "Every creature may show the quest and state marks over its head."},
    {ContentRoadKind::Key, "NoBlip", "Every creature and object shows its mark on the maps."},
    {ContentRoadKind::Key, "NoShadow",
     "Every creature and object casts a shadow when the video options ask for shadows."},
    {ContentRoadKind::Key, "Talks",
     "The program keeps the flag, but no rule asks it, so a record setting it would change nothing."},
    {ContentRoadKind::Key, "UseDefaultMapShader",
     "No object marks the maps with its area's own colour: the props' models name their map marks."},
    {ContentRoadKind::Key, "UseMapShaderWhenSolid",
     "No object marks the maps only while it is solid: the doors mark the maps the same open or shut."},

    // ---- Objects of the levels and what the client shows of them ----
    {ContentRoadKind::Key, "SimpleName", "Every gate is named by the level it leads to or by its kind."},
    {ContentRoadKind::Key, "FakeAttach", "Every attachment hangs on its owner and moves with it."},
    {ContentRoadKind::Key, "HideFromMiniMap",
     "No record keeps its creature or object off the mini-map and out of the name labels by itself: the secret "
     "doors and walls are kept off both as secrets (\"Secret\")."},
    {ContentRoadKind::Key, "ShowAltHelp",
     "Nothing hides from the mini-map, so nothing needs its name shown in spite of that."},
    {ContentRoadKind::Key, "UseOnlyWhenSolid",
     "The doors answer a click open or shut; no usable object stops answering once open."},
    {ContentRoadKind::Key, "DirectionChangeChance",
     "The missiles fly straight at what they were loosed at; none wanders off its line."},
    {ContentRoadKind::Key, "Beam",
     "No projectile spawns a second beam record when it strikes: the one beam, the ember arc, is a beam itself."},
    {ContentRoadKind::Key, "BeamAttack",
     "No missile strikes by spawning a beam: the one beam, the ember arc, is loosed as a beam."},
    {ContentRoadKind::Key, "CanHitTorches", "No missile puts out the torches it flies past."},
    {ContentRoadKind::Key, "ConeDegrees", "No projectile sweeps a cone: the missiles strike what they reach."},
    {ContentRoadKind::Key, "ConstantDamage", "No projectile hurts again and again as it lasts: each strikes once."},
    {ContentRoadKind::Key, "DamageTime",
     "No projectile hurts again and again as it lasts, so none needs a time between its hurts."},
    {ContentRoadKind::Key, "DestTag",
     "The one beam, the ember arc, ends where each foe stands (its default tag), so it names no tag to end at."},
    {ContentRoadKind::Key, "HitsEverything", "The bursts of the missiles spare their shooter's friends."},
    {ContentRoadKind::Key, "StartsAtTarget", "Every missile flies from its shooter to its target."},
    {ContentRoadKind::Key, "UseOriginalPositions",
     "Every missile flies at where its target is, not at where it was when loosed."},
    {ContentRoadKind::Key, "NpcList",
     "No object opens the recruits' list: the \"P\" key and the in-game screen's recruits "
     "button open it (\"VirtualRecruitsWindow\")."},

    // ---- Quests, factions and the profile ----
    {ContentRoadKind::Key, "QuestSolvedBit", nullptr, "-1"},
    {ContentRoadKind::Key, "DuplicatesAllowed",
     "No quest may run twice alike at once: a second one ends as it starts."},
    {ContentRoadKind::Key, "AlwaysAdd", "Every quest keeps the checks for a like quest and for unique creatures."},
    {ContentRoadKind::Key, "AlwaysHigherLevel", "No quest asks to stand above the first player's level."},
    {ContentRoadKind::Key, "DefaultLevel",
     "Every quest takes the level it is made at, its giver's or its level's; none is fixed to a level of "
     "its own over the difficulty's least level."},
    {ContentRoadKind::Key, "EntitiesAlreadySpawned", "The monster-spotting and rescue quests spawn their own targets."},
    {ContentRoadKind::Key, "UnlockClass", "Every class is open to a new profile, so no rescue unlocks one."},
    {ContentRoadKind::Key, "Unlocks", "Every class and adventure is open to a new profile: none waits to be unlocked."},
    {ContentRoadKind::Key, "AutoSolveQuest",
     "The program keeps the flag, but no rule asks it, so a quest setting it would change nothing."},
    {ContentRoadKind::Key, "CanPickupExtra",
     "Every quest stops counting its items once it has as many as it asks for."},
    {ContentRoadKind::Key, "CanSolveFromClient",
     "The program keeps the flag, but no rule asks it, so a quest setting it would change nothing."},
    {ContentRoadKind::Key, "EndOnSuccess",
     "No world event ends everywhere at its first success: each runs to its end or its time."},
    {ContentRoadKind::Key, "ItemReward",
     "The quests that reward with an item draw one by kind (\"ArmorReward\", \"WeaponReward\"); none names a "
     "fixed item."},
    {ContentRoadKind::Key, "LegendChance", "The unique-monster quest always draws a unique creature, never a legend."},
    {ContentRoadKind::Key, "LevelBonus", "No quest sends the player deeper than its own level."},
    {ContentRoadKind::Key, "MaxSyncTries",
     "No quest tries again for a level in step with another's: each takes the first level it draws."},
    {ContentRoadKind::Key, "MinGameTime", "Every quest may be drawn from a world's first minute."},
    {ContentRoadKind::Key, "MonsterRarityMultiplier", "No quest makes rarer creatures more common on its level."},
    {ContentRoadKind::Key, "NoEventsNearPlayer",
     "The world events act whether or not a player stands near their target."},
    {ContentRoadKind::Key, "Optional",
     "No quest is marked optional in the quest window: the story's steps and the town's quests read alike."},
    {ContentRoadKind::Key, "OverthrowAttemptChance",
     "The program keeps the chance, but no world event rolls it, so a quest setting it would change "
     "nothing."},
    {ContentRoadKind::Key, "OverthrowFailureWarChance",
     "The program keeps the chance, but no world event rolls it, so a quest setting it would change "
     "nothing."},
    {ContentRoadKind::Key, "QuestItemNamePlural",
     "Every quest that gathers a level's items names its item with \"DefaultItem\", whose record gives the "
     "plural (\"NamePlural\"); an area's plural is asked only for such a quest that names none."},
    {ContentRoadKind::Key, "StartSuccess", "Every world event starts with no successes counted."},
    {ContentRoadKind::Key, "SuccessMult",
     "The program keeps the value, but no rule asks it, so a quest setting it would change nothing."},

    // ---- The world, its areas and its spawning ----
    {ContentRoadKind::Key, "AreaNorth",
     "The world layout places every area by its section's lists; no area names one to lie beside it."},
    {ContentRoadKind::Key, "AreaSouth",
     "The world layout places every area by its section's lists; no area names one to lie beside it."},
    {ContentRoadKind::Key, "AreaWest",
     "The world layout places every area by its section's lists; no area names one to lie beside it."},
    {ContentRoadKind::Key, "AreaEast",
     "The world layout places every area by its section's lists; no area names one to lie beside it."},
    {ContentRoadKind::Key, "BaseSize",
     "The program keeps a section's base size, but no step of the layout reads it, so a section setting it "
     "would change nothing."},
    {ContentRoadKind::Key, "LockedSize",
     "The program keeps a section's locked size, but no step of the layout reads it, so a section setting "
     "it would change nothing."},
    {ContentRoadKind::Key, "DefaultMapShader",
     "The props mark the maps through their models' own map marks; no area sets a mark for the models that "
     "ask for their area's."},
    {ContentRoadKind::Key, "MaxQuestItemsPerBlock",
     "No area scatters quest items of its own: the item quests lay theirs where they send the player."},
    {ContentRoadKind::Key, "QuestItemChancePerBlock",
     "No area scatters quest items of its own: the item quests lay theirs where they send the player."},
    {ContentRoadKind::Key, "MinDesiredMonsterLevelOffset",
     "No area wants creatures below the level's own: the desired creatures come at the level's monster "
     "level."},
    {ContentRoadKind::Key, "NpcSpawnChance",
     "No area spawns townspeople in the wilds: the town's people live in the town."},
    {ContentRoadKind::Key, "StartPosition<@Object.GateName>",
     "No area sets a start for a gate's name: only a way down that an area piece places asks the level below "
     "for one, and no shipped piece places such a gate; the ways between levels are linked pairs of gates."},
    {ContentRoadKind::Key, "PlayerStatusEffect",
     "The adventure lays no effect on its players for the whole of the game."},
    {ContentRoadKind::Key, "ItemNormalChance", nullptr, ""},
    {ContentRoadKind::Key, "MonsterNormalIncreasedMagicChance", nullptr, ""},
    {ContentRoadKind::Key, "MonsterNormalLevelIncrease", nullptr, ""},
    {ContentRoadKind::Key, "MonsterCommonLevelIncrease", nullptr, ""},
    {ContentRoadKind::Key, "MonsterNormalEffectModel",
     "The plain creatures show no model that marks them out: only the rarer ones do."},
    {ContentRoadKind::Key, "MonsterCommonEffectModel",
     "The common creatures show no model that marks them out: only the rarer ones do."},
    {ContentRoadKind::Key, "MonsterUncommonEffectModel",
     "The uncommon creatures show no model that marks them out: only the rarer ones do."},
    {ContentRoadKind::Key, "KilledIntensity", nullptr, ""},
    {ContentRoadKind::Key, "PlayerGetsCreditForAllKills",
     "The first player hears only of its own and its party's kills, not of every kill in the world."},

    // ---- Entities, behaviours, covenants and the client's tuning ----
    {ContentRoadKind::Key, "Hidden",
     "No record starts its entity hidden outright: the lurking beasts hide by chance as they come "
     "(\"HideChance\"), Ashfang by its stalk (\"Hide\"), and the thief by its quest's set-up."},
    {ContentRoadKind::Key, "HideModel", "Every entity that has a model shows it."},
    {ContentRoadKind::Key, "InvisibleDistance",
     "No creature record sets a distance beyond which it fades from the foe it hunts: the creatures that "
     "go unseen (the lurking beasts, Ashfang) hide by their stalk (\"Hide\", \"HideChance\") instead."},
    {ContentRoadKind::Key, "InitDirection", "Every entity faces the way its area piece or its spawner sets it."},
    {ContentRoadKind::Key, "UseStatusEffect", "No object lays an effect on whoever uses it."},
    {ContentRoadKind::Key, "Enhancement",
     "The creatures' enhancements come from the spawn system's rolls; no actor or monster type names one "
     "of its own."},
    {ContentRoadKind::Key, "HideSurface",
     "No creature switches off a surface of its model: each shows its whole body."},
    {ContentRoadKind::Key, "QuestItemAmount", "Every monster quest item drops one at a time."},
    {ContentRoadKind::Key, "TraitS",
     "The program keeps the flag, but no rule asks it, so a monster type setting it would change nothing.", "1"},
    {ContentRoadKind::Key, "RecruitEffectSuffix",
     "Every kind of recruit takes the one basic or hero recruit effect; none has an effect of its own."},
    {ContentRoadKind::Key, "MinSize", "No archetype sizes its creatures at random: each is drawn at its model's size.",
     "1"},
    {ContentRoadKind::Key, "MaxSize", "No archetype sizes its creatures at random: each is drawn at its model's size."},
    {ContentRoadKind::Key, "RandomSize",
     "No archetype sizes its creatures at random: each is drawn at its model's size."},
    {ContentRoadKind::Key, "SkinSurface",
     "No archetype lays a skin picture on its creatures' bodies: each creature wears its model's own skin.", "-1"},
    {ContentRoadKind::Key, "SkinTexture",
     "No archetype lays a skin picture on its creatures' bodies: each creature wears its model's own skin."},
    {ContentRoadKind::Key, "BaseMonsterType",
     "Every monster type counts under its own archetype in the bestiary; none counts under another type's."},
    {ContentRoadKind::Key, "UseVendorLevel", "Every vendor stocks goods of the player's level, not its own."},
    {ContentRoadKind::Key, "Creature.ClassSkewChance",
     "The shipped classes hold no gear skills, so the class test finds no armour or weapon that suits any class, "
     "and a trader's goods have no class to be steered toward: a chance set would only turn gear away for every "
     "class alike."},
    {ContentRoadKind::Key, "DontInterruptPatrol", "Every wandering creature breaks off its round when a foe comes."},
    {ContentRoadKind::Key, "DontMove", "Every idle creature may wander and turn to face its foes."},
    {ContentRoadKind::Key, "DontRunWhenHateEnemy", "The creatures that retreat run from any foe, hated or not."},
    {ContentRoadKind::Key, "DontRunWhenTargeted",
     "The creatures that retreat or wander run whether or not they are the one targeted."},
    {ContentRoadKind::Key, "EatEffect", "The corpse-eaters show no model while they feed."},
    {ContentRoadKind::Key, "IdleSoundAnimation", "No idle creature plays an animation with its call."},
    {ContentRoadKind::Key, "MinOptimalRange",
     "The creatures that keep their distance retreat by their least range alone."},
    {ContentRoadKind::Key, "ProjAnim", "No ranged creature names an animation of its own for its shots."},
    {ContentRoadKind::Key, "RaiseEntity",
     "The creatures that raise the dead raise the fallen about them; none names a record to raise."},
    {ContentRoadKind::Key, "ShowSurface", "No corpse-eater shows a hidden surface of its model while it feeds."},
    {ContentRoadKind::Key, "VictimEffect", "The corpse-eaters show no model on the corpse they feed on."},
    {ContentRoadKind::Key, "WhenHidden", "No creature retreats because it is hidden."},
    {ContentRoadKind::Key, "AdventureData",
     "The adventurers' journeys take the shared default tuning; no archetype needs its own."},
    {ContentRoadKind::Key, "AvoidLeaderData",
     "Every archetype's keeping clear of its leader takes the shared default tuning."},
    {ContentRoadKind::Key, "DestroyCorpseData",
     "Every archetype's destroying of corpses takes the shared default tuning."},
    {ContentRoadKind::Key, "EatCorpseData", "Every archetype's eating of corpses takes the shared default tuning."},
    {ContentRoadKind::Key, "FollowLeaderData",
     "Every archetype's following of its leader takes the shared default tuning."},
    {ContentRoadKind::Key, "IdleData", "Every archetype's idling takes the shared default tuning."},
    {ContentRoadKind::Key, "JumpData", "Every archetype's jumping takes the shared default tuning."},
    {ContentRoadKind::Key, "LifestoneRegenData",
     "Every archetype's tending of a lifestone takes the shared default tuning."},
    {ContentRoadKind::Key, "MeleeData",
     "Melee reads no data record, only the archetype's own keys, and no default one is shipped: a record "
     "named here would change nothing."},
    {ContentRoadKind::Key, "PrayData", "Every archetype's praying takes the shared default tuning."},
    {ContentRoadKind::Key, "RaiseDeadData", "Every archetype's raising of the dead takes the shared default tuning."},
    {ContentRoadKind::Key, "RangedData",
     "Fighting at range reads no data record, only the archetype's own keys, and no default one is shipped: "
     "a record named here would change nothing."},
    {ContentRoadKind::Key, "ReturnHomeData",
     "Going home has no tuning to read, and no default record is shipped: a record named here would change "
     "nothing."},
    {ContentRoadKind::Key, "SleepData",
     "Resting has no tuning to read, and no default record is shipped: a record named here would change "
     "nothing."},
    {ContentRoadKind::Key, "SpawnerData", "Every archetype's spawning takes the shared default tuning."},
    {ContentRoadKind::Key, "SuicideData",
     "Dying by its own hand reads no data record, only the archetype's own range, and no default one is "
     "shipped: a record named here would change nothing."},
    {ContentRoadKind::Key, "TeleportData",
     "Teleporting reads no data record, only the archetype's own keys, and no default one is shipped: a "
     "record named here would change nothing."},
    {ContentRoadKind::Key, "TeleportRaidData",
     "Every archetype's teleporting to a raid takes the shared default tuning."},
    {ContentRoadKind::Key, "UseSkillData",
     "Using a skill has no tuning to read, and no default record is shipped: a record named here would change "
     "nothing."},
    {ContentRoadKind::Key, "SecondName", "No covenant takes a display name other than its own."},
    {ContentRoadKind::Key, "RelationChangeMinNonAggression", nullptr, ""},
    {ContentRoadKind::Key, "DemandChanceStartX", nullptr, ""},
    {ContentRoadKind::Key, "GiftChanceStartX", nullptr, ""},
    {ContentRoadKind::Key, "GiftChanceStartY", nullptr, ""},
    {ContentRoadKind::Key, "RumorChanceEndY", nullptr, ""},
    {ContentRoadKind::Key, "RumorChanceStartX", nullptr, ""},
    {ContentRoadKind::Key, "TradeChanceStartX", nullptr, ""},
    {ContentRoadKind::Key, "SpaceBetweenTextLines", nullptr, ""},
    {ContentRoadKind::Key, "TextureNameMinus",
     "Nothing the program draws takes the stock minus picture, so the game tuning names none."},
    {ContentRoadKind::Key, "TextureNameMissingTile",
     "Nothing the program draws takes the stock missing-tile picture, so the game tuning names none."},
    {ContentRoadKind::Key, "TextureNameEmptyTile",
     "Nothing the program draws takes the stock empty-tile picture, so the game tuning names none."},
    {ContentRoadKind::Key, "TextureNameGradiantWhite",
     "Nothing the program draws takes the stock gradient picture, so the game tuning names none."},
    {ContentRoadKind::Key, "StartGameCommand", "No command line is run as a game starts beyond those the menus run."},
    {ContentRoadKind::Key, "WorldMapKeyFontName", "The world map's key is written in the default font."},
    {ContentRoadKind::Key, "precache",
     "The client loads what it shows when first shown; the game tuning lists nothing to load before."},
    {ContentRoadKind::Key, "TrophyMinScore",
     "Asked only when the trophies of a band with no name are counted (\"NumTrophies\" naming no band); no shipped "
     "screen counts trophies by band: the profiles screen names the best trophy won."},

    // ---- Keys that readers of different kinds of record ask, held to each kind ("Kind.Key"): a record of
    // one kind that sets such a key takes only its own kind's road ----
    {ContentRoadKind::Key, "Skill.EffectTime",
     "No skill shows a model of its own (\"TargetEffect\", \"AreaEffect\"), so none sets how long one lasts."},
    {ContentRoadKind::Key, "Skill.ItemRequirement",
     "The program keeps a skill's item requirement, but no rule asks it: the shield bash asks for its shield "
     "with \"RequiresShield\"."},
    {ContentRoadKind::Key, "Skill.DamageMult<DamageType>",
     "The skills that strengthen blows strengthen every kind of damage alike (\"DamageMultAll\"); none one "
     "kind alone."},
    {ContentRoadKind::Key, "StatusEffect.DynamicStatMult<DynamicStat>",
     "The effects change combat values by set amounts; none scales one by a factor."},
    {ContentRoadKind::Key, "StatusEffect.DefendingDynamicStatChange<DynamicStat>",
     "No effect changes how its bearer's combat values stand when the bearer is the one struck."},
    {ContentRoadKind::Key, "StatusEffect.DefendingDynamicStatMult<DynamicStat>",
     "No effect scales its bearer's combat values for the blows the bearer takes."},
    {ContentRoadKind::Key, "Creature.Armor",
     "No class gives armour bare-handed, at any level: armour comes from what is worn."},
    {ContentRoadKind::Key, "Creature.LightIntensity",
     "No creature carries a light of its own: the torches and the lit missiles are the levels' lights."},
    {ContentRoadKind::Key, "MonsterArchetype.IntelligencePerLevel",
     "The one archetype that grows its creatures by level, the would-be recruits', grows their strength, "
     "dexterity and vitality; their intelligence stays as it starts."},
    {ContentRoadKind::Key, "MonsterArchetype.SpiritPerLevel",
     "The one archetype that grows its creatures by level, the would-be recruits', grows their strength, "
     "dexterity and vitality; their spirit stays as it starts."},
    {ContentRoadKind::Key, "MonsterArchetype.MinDamagePerLevel",
     "The one archetype that grows its creatures by level, the would-be recruits', grows their greatest damage; "
     "their least stays as it starts."},
    {ContentRoadKind::Key, "MonsterArchetype.Skill",
     "The creatures' skills come with their actor records; no archetype gives a skill to all its kind."},
    {ContentRoadKind::Key, "Behavior.EffectName",
     "The program keeps the raising's model, but no rule shows it, so a tuning record setting it would change "
     "nothing."},
    {ContentRoadKind::Key, "Behavior.EffectTime",
     "The program keeps the raising's model time, but no rule shows a model, so a tuning record setting it "
     "would change nothing."},
    {ContentRoadKind::Key, "Area.QuestItem",
     "No area scatters quest items of its own: the item quests lay theirs where they send the player."},
    {ContentRoadKind::Key, "Quest.TriggerName",
     "No quest is won by springing a trigger: the levers, stones and plates open their doors, secrets and "
     "awards themselves."},
    {ContentRoadKind::Key, "Quest.ClassSkewChance",
     "The shipped classes hold no gear skills, so the class test judges every piece of gear alike for every class, "
     "and a quest's reward has no class to be steered toward."},
    {ContentRoadKind::Key, "Quest.MagicChance",
     "The program keeps the value, but no rule asks it, so a quest setting it would change nothing."},
    {ContentRoadKind::Key, "Quest.AboveLevelSpread",
     "The program keeps the value, but no rule asks it, so a quest setting it would change nothing."},

    // ---- Keys a reader of any record asks too, held to the kind their other readers ask them of: a record
    // of another kind that sets one takes only the any-record reader's part ----
    {ContentRoadKind::Key, "Creature.Alpha",
     "Every creature is drawn whole: none is seen through and none fades out of sight at a distance "
     "(\"InvisibleDistance\"); the revenge quest's ghost takes its see-through from its quest's \"Alpha\"."},
    {ContentRoadKind::Key, "Creature.AttackSound<AttackSoundType>",
     "The creatures' blows ring with the sound the game tuning gives each kind of blow (\"AttackSoundCriticalHit\"); "
     "no creature, nor any weapon in its hand, has a sound of its own for one."},
    {ContentRoadKind::Key, "Creature.CombatEffect<AttackSoundType>",
     "A struck creature or player shows the mark the game tuning gives each kind of blow "
     "(\"CombatEffectCriticalHit\"); no creature or class has a mark of its own for one."},
    {ContentRoadKind::Key, "Creature.LightColor",
     "No creature carries a light of its own (\"LightIntensity\"), so none colours one: the torches and the lit "
     "missiles are the levels' lights."},
    {ContentRoadKind::Key, "Skill.Explosion",
     "No skill bursts around its user; a missile's burst on impact is its own record's (a projectile's "
     "\"Explosion\" names the model)."},
    {ContentRoadKind::Key, "Quest.MinLevel",
     "No quest waits for a least level before it may start: each may be drawn at any level; the boss tiers' "
     "levels are their own records' (\"BossTier1\")."},
    {ContentRoadKind::Key, "Item.DefaultItem",
     "No worn item names another to take its slot when it gives way (to a two-handed weapon, or its slot "
     "emptied); the quests' \"DefaultItem\" names the item a quest asks for."},
    {ContentRoadKind::Key, "MusicName",
     "Every level plays the adventure's music (the world record's \"MusicName\"); no area has music of its own."},
    {ContentRoadKind::Key, "TextFile",
     "The program keeps an area's text, but nothing shows it (the story screens show the world's, a class's and a "
     "tome's), so an area setting one would change nothing."},

    // ---- Unlock kinds: the conditions the unlock judge reads from an unlock record ----
    {ContentRoadKind::UnlockKind, "WonAdventureWithAllChars",
     "There is one adventure, so every class winning it is every class winning one: the \"Three Roads\" "
     "award asks that with \"WonWithAllChars\"."},
    {ContentRoadKind::UnlockKind, "WonAllAdventures",
     "There is one adventure, so the first-victory award asks for one win."},

    // ---- Commands: each registered console command a menu, a key binding or the program's own code runs ----
    {ContentRoadKind::Command, "ClientSkipPlayerQuest",
     "The quest window gives a quest up with \"ClientDeclineQuest\"; the skip lines are offered by no "
     "screen."},
    {ContentRoadKind::Command, "ClientSkipQuest",
     "The quest window gives a quest up with \"ClientDeclineQuest\"; the skip lines are offered by no "
     "screen."},
    {ContentRoadKind::Command, "addHelpTopic",
     "The help topics open in the order the \"HelpTopics\" record gives; no screen adds one by hand."},
    {ContentRoadKind::Command, "bind",
     "The keys screen binds keys through its own fields; binding by typed line is left to the console."},
    {ContentRoadKind::Command, "buildCtxs",
     "A developer's tool that builds every compressed texture cache at once, typed at the console: the game "
     "builds each one as its texture first loads."},
    {ContentRoadKind::Command, "buildRtxs",
     "A developer's tool that builds every raw texture cache at once, typed at the console: the game builds "
     "each one as its texture first loads."},
    {ContentRoadKind::Command, "buildTgas",
     "A developer's tool for writing textures back out, typed at the console; no player needs it."},
    {ContentRoadKind::Command, "calculateSkillLevel",
     "A developer's tool that prints the skill level bought by a cost and a number of points, typed at "
     "the console; no screen needs it."},
    {ContentRoadKind::Command, "cheat_lock",
     "A developer's tool for taking an unlock back, typed at the console; no player is offered it."},
    {ContentRoadKind::Command, "clearMap",
     "A developer's tool for forgetting the explored map, typed at the console; no player is offered it."},
    {ContentRoadKind::Command, "compressTexture",
     "A developer's tool for compressing a texture, typed at the console; no player needs it."},
    {ContentRoadKind::Command, "convertTexture",
     "A developer's tool for converting a texture, typed at the console; no player needs it."},
    {ContentRoadKind::Command, "convertTextureDirectory",
     "A developer's tool for converting a folder of textures, typed at the console; no player needs it."},
    {ContentRoadKind::Command, "deleteUserSaveAdventure",
     "Every world, autosaved or saved on leaving, is saved under its character's name and deleted with that "
     "character (\"deleteCharacter\"); nothing saves one under the profile's name for this line to delete."},
    {ContentRoadKind::Command, "entityInfo",
     "A developer's tool that prints an entity to the log, typed at the console."},
    {ContentRoadKind::Command, "fogOff",
     "A developer's tool that shows every place as in sight and back, typed at the console."},
    {ContentRoadKind::Command, "generateTextures",
     "A developer's tool that writes four grey-scale textures, typed at the console; the shipped effects and "
     "shaders draw with textures of their own, none with these."},
    {ContentRoadKind::Command, "help", "The console's own list of commands, typed at the console."},
    {ContentRoadKind::Command, "moveWidgetY", "No shipped screen moves a widget by a typed line."},
    {ContentRoadKind::Command, "nextTarget", "No key cycles targets: the player picks a foe with the mouse."},
    {ContentRoadKind::Command, "npcDirectKick",
     "A recruit is sent away from the recruit list, which sends \"kickout\" with the recruit chosen there; "
     "the windows of a recruit clicked in the world take it into the party, send it home from the party "
     "(\"removeNpc\") or open its gear, and dismiss none from the house."},
    {ContentRoadKind::Command, "npcRemove",
     "A party member is sent home through \"removeNpc\"; this typed form is offered by no screen."},
    {ContentRoadKind::Command, "openBrowser", "The game links to no web page, so no screen opens a browser."},
    {ContentRoadKind::Command, "orderGame",
     "The game links to no web page, so no screen sends the player to order it."},
    {ContentRoadKind::Command, "printResourceInfo",
     "A developer's tool that prints a resource to the log, typed at the console."},
    {ContentRoadKind::Command, "printmem", "A developer's tool that prints the memory counts, typed at the console."},
    {ContentRoadKind::Command, "randomEnchantment",
     "A developer's tool that rolls an enchantment, typed at the console."},
    {ContentRoadKind::Command, "randomModifier", "A developer's tool that rolls an affix, typed at the console."},
    {ContentRoadKind::Command, "refreshWidget", "No shipped screen refreshes a widget by a typed line."},
    {ContentRoadKind::Command, "reloadCollision",
     "A developer's tool that reloads the models' footprints, typed at the console."},
    {ContentRoadKind::Command, "reloadExtension",
     "A developer's tool that reloads every resource of a kind, typed at the console."},
    {ContentRoadKind::Command, "reloadMenus", "A developer's tool that reloads the menus, typed at the console."},
    {ContentRoadKind::Command, "reloadShaders", "A developer's tool that reloads the shaders, typed at the console."},
    {ContentRoadKind::Command, "resetNpcIntro", "No shipped screen asks a townsperson to introduce itself again."},
    {ContentRoadKind::Command, "selectBestAdventure", "There is one adventure, so no screen chooses the best one."},
    {ContentRoadKind::Command, "selectFirstRecruit", "No key steps through the recruits."},
    {ContentRoadKind::Command, "selectLifestone",
     "No screen selects a covenant's lifestone by number: the lifestones are clicked in the world."},
    {ContentRoadKind::Command, "selectNextRecruit", "No key steps through the recruits."},
    {ContentRoadKind::Command, "selectPartyMember", "No key selects a party member by number."},
    {ContentRoadKind::Command, "selectPlayer", "No key selects the player's own hero."},
    {ContentRoadKind::Command, "selectPrevRecruit", "No key steps through the recruits."},
    {ContentRoadKind::Command, "selectWidget", "No screen selects a widget by typed line: a click selects one."},
    {ContentRoadKind::Command, "sellHighlightedItem",
     "The trade window sells with a click on the item; no key sells the one under the cursor."},
    {ContentRoadKind::Command, "setCovenantDir",
     "Nothing reads the covenant's folder it sets (\"CovenantDir\"): a covenant is saved with its character's "
     "world, so no screen needs the folder set."},
    {ContentRoadKind::Command, "setFocus", "No screen moves the keyboard's focus by typed line: a click gives it."},
    {ContentRoadKind::Command, "setUIMode",
     "The skills window raises a skill with the small raise button beside it (\"increaseSkill\"), so no screen "
     "puts the interface in the mode where a click on the skill itself raises it."},
    {ContentRoadKind::Command, "shiftPowerupsDown",
     "The charms stay in the front slots they were put in; no key shifts them along."},
    {ContentRoadKind::Command, "shiftPowerupsUp",
     "The charms stay in the front slots they were put in; no key shifts them along."},
    {ContentRoadKind::Command, "showHistory",
     "No key or screen sends it: the one item with a history, the Tome of the First Flame, opens it "
     "when used with a right click."},
    {ContentRoadKind::Command, "skipQuest",
     "The quest window's give-up button sends \"declineQuest\" for the chosen slot, which gives the quest "
     "up both in the player's slot and in the world; this request, sent only by the two skip lines, gives "
     "up the slot alone."},
    {ContentRoadKind::Command, "stopNpcChatSound", "The host never sends it: a chat line's voice plays to its end."},
    {ContentRoadKind::Command, "uncompressTexture",
     "A developer's tool for uncompressing a texture, typed at the console; no player needs it."},
    {ContentRoadKind::Command, "useCurrentPowerup",
     "The charms are used from the quick-use bar's keys; none uses a current one."},
    {ContentRoadKind::Command, "useEntity",
     "A click uses an entity through the client's own requests; no screen sends this one."},
    {ContentRoadKind::Command, "visitWebsite", "The game links to no web page, so no screen sends the player to one."},

    // ---- Lists: each list provider a shipped menu names, or the program's own code ----
    {ContentRoadKind::List, "getGateList", "The gates are chosen on the world map, not from a list."},
    {ContentRoadKind::List, "getSoundDevices",
     "The sound options offer no choice of device: the game plays through the default one."},
    {ContentRoadKind::List, "getSpeakerTypes", "The sound options offer no choice of speakers."},
    {ContentRoadKind::List, "getTextureQualityTypes",
     "No user var the program reads holds a texture quality, so a box of these choices would change nothing."},
    {ContentRoadKind::List, "getTradeOtherCrystals",
     "The trade window lists the other covenant's crystals among all its money (\"getTradeOtherAllMoney\")."},
    {ContentRoadKind::List, "getTradeOtherGold",
     "The trade window lists the other covenant's gold among all its money (\"getTradeOtherAllMoney\")."},
    {ContentRoadKind::List, "getTradeOtherInfluence",
     "The trade window lists the other covenant's influence among all its money (\"getTradeOtherAllMoney\")."},
    {ContentRoadKind::List, "getTradeOtherMoneyInfluence",
     "The trade window lists the other covenant's influence and crystals among all its money "
     "(\"getTradeOtherAllMoney\")."},
    {ContentRoadKind::List, "getTradePlayerCrystals",
     "The trade window lists the player's crystals among all its money (\"getTradePlayerAllMoney\")."},
    {ContentRoadKind::List, "getTradePlayerGold",
     "The trade window lists the player's gold among all its money (\"getTradePlayerAllMoney\")."},
    {ContentRoadKind::List, "getTradePlayerInfluence",
     "The trade window lists the player's influence among all its money (\"getTradePlayerAllMoney\")."},
    {ContentRoadKind::List, "getTradePlayerMoneyInfluence",
     "The trade window lists the player's influence and crystals among all its money "
     "(\"getTradePlayerAllMoney\")."},
    {ContentRoadKind::List, "getUserWorldNames",
     "The new-character screen lists every adventure through getWorldNames, the players' own among them, so a "
     "list of only those would name them twice."},

    // ---- Conditions: each condition a shipped menu's widget shows, hides, lights or selects by, or the program's own
    // code sets ----
    {ContentRoadKind::Condition, "AdventureTimed",
     "The game menu's clock shows the time bonus by its colour, green while the great time may still be made and "
     "yellow while the good one may (\"ColoredGameTime\"), with the times to beat in its tooltip "
     "(\"WorldTimes\"); no widget needs to show or hide by it as well."},
    {ContentRoadKind::Condition, "AtWar",
     "No shipped screen lights a mark for a war: the relations screen shows each treaty in its list."},
    {ContentRoadKind::Condition, "BeingRaided",
     "The in-game alarm (\"BeingRaidedOrAttacked\") lights for a raid on the player's house as for an attack on "
     "it; no screen needs a mark for the raid alone."},
    {ContentRoadKind::Condition, "BossMonster",
     "The selected creature's rank shows in its name's colour; no widget shows or hides by it."},
    {ContentRoadKind::Condition, "CanPlayLonerChallenge",
     "The new-character screen offers the loner choice to every profile."},
    {ContentRoadKind::Condition, "CanResumeGame",
     "The main screen always offers the saved characters' screen, where a resume is chosen."},
    {ContentRoadKind::Condition, "CanReturnToGame", "The game menu always offers the way back to the game."},
    {ContentRoadKind::Condition, "CanSkipSelectedPlayerQuest",
     "The quest window declines a quest by its slot (\"ClientDeclineQuest\") with no test of whether it may "
     "be skipped."},
    {ContentRoadKind::Condition, "CanSkipSelectedQuest",
     "The quest window declines a quest by its slot (\"ClientDeclineQuest\") with no test of whether it may "
     "be skipped."},
    {ContentRoadKind::Condition, "ChampionMonster",
     "The selected creature's rank shows in its name's colour; no widget shows or hides by it."},
    {ContentRoadKind::Condition, "CovenantPoints", "The condition never holds, so no shipped screen names it."},
    {ContentRoadKind::Condition, "EliteMonster",
     "The selected creature's rank shows in its name's colour; no widget shows or hides by it."},
    {ContentRoadKind::Condition, "EntityHasHealth",
     "No shipped widget shows or hides by whether the selected creature has health."},
    {ContentRoadKind::Condition, "EntityHasPower",
     "The windows of a creature the player looks over show what he has to do with: a townsperson's name and "
     "level, a companion's health besides; every creature spends its power by itself, and the player neither "
     "fills nor spends another's, so no window shows it or hides by whether there is any."},
    {ContentRoadKind::Condition, "FriendBeingRaided",
     "A raid on any covenant, an ally's as well, is told in the news as it starts (\"XIsRaidingY\"); no widget "
     "lights a mark for the ally's alone."},
    {ContentRoadKind::Condition, "HasQuestAvailable",
     "A townsperson with a quest shows its mark over its head; no widget waits on it."},
    {ContentRoadKind::Condition, "HasStoryVoice",
     "The new-character screen's story button has the chosen adventure's story read aloud in its voice "
     "(\"playStoryVoice WorldName\"), which plays nothing for an adventure without one, so no widget shows or hides "
     "by whether it has one."},
    {ContentRoadKind::Condition, "HaveUserAdventureSave",
     "Every world is saved under its character's name and resumed from the saved characters' screen; nothing "
     "saves one under the profile's name, so no screen waits on such a save."},
    {ContentRoadKind::Condition, "IsMac", "The game runs on one platform; no screen differs by it."},
    {ContentRoadKind::Condition, "IsWindows", "The game runs on one platform; no screen differs by it."},
    {ContentRoadKind::Condition, "LegendMonster",
     "The selected creature's rank shows in its name's colour; no widget shows or hides by it."},
    {ContentRoadKind::Condition, "LonerChallenge",
     "A loner's game tells itself where it matters: a recruit the player would take on, in its talk window or by "
     "its quest, is refused in the loner's own words (\"LonerChallengeWarning\"); no widget marks it besides."},
    {ContentRoadKind::Condition, "LostGame",
     "No shipped widget waits on a lost game: the lost game's window is shown by the game itself."},
    {ContentRoadKind::Condition, "LowMana",
     "A skill's slot says in red when its user lacks the power for it (\"NotEnoughPower\", with the class's "
     "name of its power), and a use without it is refused in the same words; no widget blinks for it besides."},
    {ContentRoadKind::Condition, "MultiLanguageSupport",
     "The game ships one language, so no screen offers a choice of it."},
    {ContentRoadKind::Condition, "NewAwardUnlocked",
     "No shipped screen lights a mark for a new award: the won game's unlocks report tells of it."},
    {ContentRoadKind::Condition, "NewBeastiaryUnlocked",
     "No shipped screen lights a mark for the honour named after a kind of foe: the won game's unlocks report "
     "names it."},
    {ContentRoadKind::Condition, "NewSuperSecretUnlocked",
     "The hidden wonder's unlock is an award (\"AwardHiddenStone\"), told as it is found (\"SuperSecretFound\"); "
     "no unlock is named a super secret, so the condition never holds."},
    {ContentRoadKind::Condition, "NothingEquipped",
     "Every class sets its new hero out in gear (\"AutoStartItem\"), and the tutor's first lesson teaches "
     "taking a weapon in hand, so a hero has nothing on only when the player has taken it all off himself."},
    {ContentRoadKind::Condition, "ParentWidgetSelected",
     "No shipped widget shows or hides with its parent's selection."},
    {ContentRoadKind::Condition, "PlayerMage",
     "The adventure has no mage class; the screens name the classes by their records."},
    {ContentRoadKind::Condition, "PlayerPriest",
     "The adventure has no priest class; the screens name the classes by their records."},
    {ContentRoadKind::Condition, "PlayerRogue",
     "The adventure has no rogue class; the screens name the classes by their records."},
    {ContentRoadKind::Condition, "PlayerWarrior",
     "The adventure has no warrior class; the screens name the classes by their records."},
    {ContentRoadKind::Condition, "PotentialRecruit",
     "No shipped widget waits on the selected townsperson being the one who would join."},
    {ContentRoadKind::Condition, "QuestNotice",
     "No shipped screen lights a mark for a finished quest: the quest window shows it."},
    {ContentRoadKind::Condition, "SpecificUnlockUnlocked",
     "The won game's unlocks report names every new unlock (\"NewUnlocks\"); no widget marks one of them by name."},
    {ContentRoadKind::Condition, "StatMaxed", "The attribute buttons show by the points left to spend, not by a cap."},
    {ContentRoadKind::Condition, "SubmenuSelected",
     "No shipped widget marks the page of a tabbed window it stands on."},
    {ContentRoadKind::Condition, "TimedQuest", "The quest window shows a timed quest's time left in its text."},
    {ContentRoadKind::Condition, "TownBeingAttacked",
     "An attack on the town is told in the news as the attackers come through their gate "
     "(\"QuestTownAttackCenter\", \"QuestTownAttackHouse\") and its end as they fall; no widget lights a mark "
     "while it lasts."},
    {ContentRoadKind::Condition, "TownBeingSieged",
     "A siege of the town is announced in the news with its sound as it begins (\"Announce\"); no widget lights "
     "a mark while it lasts."},
    {ContentRoadKind::Condition, "TutorialQuest", "The tutor's quests show in the quest window as any other."},
    {ContentRoadKind::Condition, "TutorialRecommended",
     "The tutorial is the tutor's lessons, offered in the tutor's talk window whenever the hero is not in one "
     "(\"NpcTutorOffersLessons\"); no unlock marks a profile as having finished it, so a recommendation by it "
     "would stand for ever."},
    {ContentRoadKind::Condition, "UniqueMonster",
     "The selected creature's rank shows in its name's colour; no widget shows or hides by it."},
    {ContentRoadKind::Condition, "Unlocked",
     "The shipped unlocks are honours a won adventure earns (awards, and one named after the goblins), each named "
     "on the win screen as it is earned; every class and adventure is open to a new profile, so no widget waits "
     "on an unlock."},
    {ContentRoadKind::Condition, "UserVarDeleteVerification",
     "The delete questions are answered with their own buttons, not a typed word."},
    {ContentRoadKind::Condition, "UserVarMatchesDefault", "No shipped screen marks a setting left at its default."},
    {ContentRoadKind::Condition, "UserVarNotSet",
     "The shipped screens show by a set user var (\"UserVarSet\") and hide by the same."},
    {ContentRoadKind::Condition, "ValidDatabaseEntry", "No shipped screen waits on a user var naming a record."},
    {ContentRoadKind::Condition, "ValidSelectedQuest",
     "No shipped widget waits on the selected quest slot holding a quest."},
    {ContentRoadKind::Condition, "WonGame",
     "No shipped widget waits on a won game: the win's windows are shown by the game itself."},

    // ---- Settings: each user var the program holds that no shipped configuration line sets on, nor screen or key ----
    {ContentRoadKind::Setting, "fps",
     "A developer's switch, typed at the console, that draws the frame-rate counter; the game plays without "
     "it."},
    {ContentRoadKind::Setting, "smoothFps",
     "How often the developer's frame-rate counter (\"fps\", typed at the console) takes its figure; there is "
     "no counter to smooth without it."},
    {ContentRoadKind::Setting, "r_textureUsage",
     "A developer's switch, typed at the console, that logs the textures' memory each frame; the game plays "
     "without it."},
    {ContentRoadKind::Setting, "r_trisRendered",
     "A developer's switch, typed at the console, that logs the triangles drawn each frame; the game plays "
     "without it."},
    {ContentRoadKind::Setting, "s_cpuUsage",
     "A developer's switch, typed at the console, that logs the sound driver's share of the processor each "
     "frame; the game plays without it."},
    {ContentRoadKind::Setting, "s_soundsPlaying",
     "A developer's switch, typed at the console, that logs how many sounds play each frame; the game plays "
     "without it."},
    {ContentRoadKind::Setting, "ai_numActive",
     "A developer's switch, typed at the console, that logs how many creatures are active after each step; "
     "it limits nothing, and the game plays without it."},
    {ContentRoadKind::Setting, "paused",
     "A hold on the world typed at the console; the player stops the world by opening the game menu, which "
     "sets \"pausedAuto\" while it is shown, and nothing sets this one."},
    {ContentRoadKind::Setting, "pausedAuto",
     "The host's own pause state, which the program sets as it pauses and resumes the world; it is no setting."},
    {ContentRoadKind::Setting, "NpcCanJoin",
     "Set by the program as the player talks to a townsperson, for the talk window's buttons to show by; it is "
     "no setting."},
    {ContentRoadKind::Setting, "NpcTutorOffersLessons",
     "Set by the program as the player talks to a townsperson, for the talk window's buttons to show by; it is "
     "no setting."},
    {ContentRoadKind::Setting, "NpcIsTutor",
     "Set by the program as the player talks to a townsperson, for the talk window's buttons to show by; it is "
     "no setting."},
    {ContentRoadKind::Setting, "StoryCharacterFile",
     "Filled by the new-character screen's \"updateStory\" line with the chosen class's story file, for the "
     "story screen to show; it is no setting."},
    {ContentRoadKind::Setting, "EditorHighlightInfo",
     "The level or model editor's own state, a developer's tool opened at the console; no player meets it."},
    {ContentRoadKind::Setting, "EditorTileLocation",
     "The level or model editor's own state, a developer's tool opened at the console; no player meets it."},
    {ContentRoadKind::Setting, "EditorSaveStatus",
     "The level or model editor's own state, a developer's tool opened at the console; no player meets it."},
    {ContentRoadKind::Setting, "ModelEditorAttachmentScale",
     "The level or model editor's own state, a developer's tool opened at the console; no player meets it."},
    {ContentRoadKind::Setting, "modelEditorAnim",
     "The level or model editor's own state, a developer's tool opened at the console; no player meets it."},
    {ContentRoadKind::Setting, "modelEditorFrame",
     "The level or model editor's own state, a developer's tool opened at the console; no player meets it."},
    {ContentRoadKind::Setting, "d_printFilesWaitingOn",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "developer",
     "A developer's switch, typed at the console, that shows the developer's lines in the log and on the console; "
     "the game plays without it."},
    {ContentRoadKind::Setting, "profile",
     "A developer's switch, typed at the console, that times the frame's sections and reports its spikes; the game "
     "plays without it."},
    {ContentRoadKind::Setting, "showCollisionGrid",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "showSightCollisionGrid",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "showSightGrid",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "showSkel",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "showTags",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "showNormals",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "showTris",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "drawModel",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "i_debug",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "showEntnums",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "showPlayerPosition",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "r_fullbright",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "r_CullModels",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "r_CullTiles",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "r_overheadView",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "drawUI",
     "A developer's switch for inspecting the game, typed at the console; the game plays with its default."},
    {ContentRoadKind::Setting, "autoBuildTextures",
     "On, the loader builds a texture's cache (\"rtx\", \"ctx\") from its Targa file when the texture is first "
     "asked for and the cache is missing or older; the game ships only Targa files, so it keeps the default on."},
    {ContentRoadKind::Setting, "compressedTextures",
     "On, textures load from their compressed caches where the graphics driver takes them, else from the "
     "uncompressed ones; it trades video memory for exact colours, and the program already falls back where the "
     "driver lacks compression, so the game keeps the default on."},
    {ContentRoadKind::Setting, "blendedTiles",
     "On, each ground tile that has a blend in its level is drawn blended into its neighbours, off as its own plain "
     "tile; the shipped levels are made to be seen blended, so the game keeps the default on."},
    {ContentRoadKind::Setting, "m_maxThreshold",
     "The memory, in megabytes (128), past which the loader lets go of the resources nothing holds, to load them "
     "again when asked; it trades memory for loading, and the small adventure plays the same at the default."},
    {ContentRoadKind::Setting, "s_initSound",
     "Off, the sound system is never started and the game runs silent, for a machine whose sound will not start; "
     "the shipped game plays its sounds, so it keeps the default on, and a player wanting quiet has the volumes."},
    {ContentRoadKind::Setting, "r_topWindow",
     "On, a full-screen window is kept above every other window (a windowed game never is); a full-screen game "
     "must not be covered, so the game keeps the default on."},
    {ContentRoadKind::Setting, "r_maxLights",
     "A limit of the renderer and the frame pace, kept at the value the game is tuned for; no player needs another."},
    {ContentRoadKind::Setting, "maxFps",
     "A limit of the renderer and the frame pace, kept at the value the game is tuned for; no player needs another."},
    {ContentRoadKind::Setting, "maxFpsUnsynced",
     "A limit of the renderer and the frame pace, kept at the value the game is tuned for; no player needs another."},
    {ContentRoadKind::Setting, "monitorSync",
     "A limit of the renderer and the frame pace, kept at the value the game is tuned for; no player needs another."},
    {ContentRoadKind::Setting, "r_detailModels",
     "A limit of the renderer and the frame pace, kept at the value the game is tuned for; no player needs another."},
    {ContentRoadKind::Setting, "r_higherResFonts",
     "On, text takes its glyphs from the next larger font, drawn at the asked font's size, so its letters are "
     "sharper at the same size; the game keeps the sharper text, its default."},
    {ContentRoadKind::Setting, "zoom",
     "The mouse wheel sets the camera's zoom through the program's own scroll handlers (\"mouseScrollUp\", "
     "\"mouseScrollDown\"), a step at each turn between its bounds; no file need set it."},
    {ContentRoadKind::Setting, "zoomMin",
     "The wheel's zoom stops at its bounds (0.6 and 1.4), the nearest and farthest the levels are built to be "
     "seen from; the program keeps them within 0.1 to 1 and 1 to 3, and no player needs others."},
    {ContentRoadKind::Setting, "zoomMax",
     "The wheel's zoom stops at its bounds (0.6 and 1.4), the nearest and farthest the levels are built to be "
     "seen from; the program keeps them within 0.1 to 1 and 1 to 3, and no player needs others."},
    {ContentRoadKind::Setting, "ui_maxTextEventsSaved",
     "The message log's and the mini-map's sizes, times and place keep the values the screens are laid out for."},
    {ContentRoadKind::Setting, "ui_textEventsTime",
     "The message log's and the mini-map's sizes, times and place keep the values the screens are laid out for."},
    {ContentRoadKind::Setting, "ui_maxTextEventsShown",
     "The message log's and the mini-map's sizes, times and place keep the values the screens are laid out for."},
    {ContentRoadKind::Setting, "miniMapAlpha",
     "The message log's and the mini-map's sizes, times and place keep the values the screens are laid out for."},
    {ContentRoadKind::Setting, "miniMapSize",
     "The message log's and the mini-map's sizes, times and place keep the values the screens are laid out for."},
    {ContentRoadKind::Setting, "miniMapZoom",
     "The message log's and the mini-map's sizes, times and place keep the values the screens are laid out for."},
    {ContentRoadKind::Setting, "miniMapLocation",
     "The message log's and the mini-map's sizes, times and place keep the values the screens are laid out for."},
    {ContentRoadKind::Setting, "autoSaveTime",
     "The game saves itself every five minutes, the one pace it is tuned for."},
    {ContentRoadKind::Setting, "net_socketMode",
     "The game's two halves talk through the process's own queues, as it is built to; the datagrams go over UDP "
     "to other machines only for players who set it in user.cfg, as the README tells them."},
    {ContentRoadKind::Setting, "build_HomeUrl",
     "The game has no home page of its own to name: an exported character's footer is its words alone."},
    {ContentRoadKind::Setting, "s_soundDevice",
     "The sound options offer no choice of device or speakers: the game plays through the default ones."},
    {ContentRoadKind::Setting, "s_speakerType",
     "The sound options offer no choice of device or speakers: the game plays through the default ones."},
    {ContentRoadKind::Setting, "ui_hardwareCursor",
     "On, the window system shows the cursor made from the game's own cursor pictures, and the game draws the "
     "picture itself only where a shape could not be made; off, the window system shows no cursor and the game "
     "draws the picture: the player sees the same one cursor either way."},
    {ContentRoadKind::Setting, "ui_disablePartyMemberDialog",
     "Registered with its default beside the interface's other settings, but nothing in the program reads it: a "
     "party member clicked in the world always opens its window (\"NpcInPartyMenu\"), the one way to send it home "
     "or look over its gear, so no setting may keep that window shut."},
    {ContentRoadKind::Setting, "ui_useShowItemsToggle",
     "The labels of the things lying nearby show while Alt is held, as the hint over a thing on the ground "
     "teaches (\"Hold Alt to show everything lying nearby\"); the toggle is a second way to the same labels, "
     "which would make that hint wrong."},
    {ContentRoadKind::Setting, "fullUseSlots",
     "The shipped interface's \"FullUseSlotsOffset\" is \"0 0\": the message log stands in the same place "
     "either way."},
    {ContentRoadKind::Setting, "s_moveOffListener",
     "Sounds play from where they happen: one at the listener's own place plays centred in both speakers, as "
     "it should, where the setting would move it two units to a side drawn at random."},
    {ContentRoadKind::Setting, "r_bloomDarkenPasses",
     "The glow's tuning keeps the values it is made for; the display page turns the glow itself on and off "
     "(\"r_bloom\")."},
    {ContentRoadKind::Setting, "r_bloomBlur",
     "The glow's tuning keeps the values it is made for; the display page turns the glow itself on and off "
     "(\"r_bloom\")."},
    {ContentRoadKind::Setting, "r_bloomBlurDistance",
     "The glow's tuning keeps the values it is made for; the display page turns the glow itself on and off "
     "(\"r_bloom\")."},
    {ContentRoadKind::Setting, "r_bloomIntensity",
     "The glow's tuning keeps the values it is made for; the display page turns the glow itself on and off "
     "(\"r_bloom\")."},
    {ContentRoadKind::Setting, "r_bloomTextureSize",
     "The glow's tuning keeps the values it is made for; the display page turns the glow itself on and off "
     "(\"r_bloom\")."},
};

// Each message that CheckContentRoads reports begins with one of these names, as in "Command help:
// …". GetContentRoadKindName picks a name by the numeric value of a ContentRoadKind, so the names
// must stay in the order of the enum's values. The array is sized by kContentRoadKindCount, so
// every new kind added to that count needs its name added here at the same place.
constexpr const char* kContentRoadKindNames[kContentRoadKindCount] = {"Record key", "Unlock kind", "Command",
                                                                      "List",       "Condition",   "Setting"};

// A value that differs from the key's off value: numbers compare as numbers, words without regard
// to case.
bool ContentSwitchIsSet(std::string_view value, std::string_view off)
{
    // An empty value never counts as set, whatever the off value is. A record that names the key
    // with nothing after it therefore leaves the road off. This test comes before the number test,
    // so empty text reaches neither ParseFloat nor the word comparison.
    if (value.empty())
        return false;
    // Numbers are compared by value only when IsNumberText accepts both sides, so two spellings of
    // one number count as the same. With the off value "-1" (the ForcedItemSlot and QuestSolvedBit
    // rows), a record giving "-1.0" leaves the key off and one giving "3" sets it. With the
    // default off value "0", a record giving "0.0" is still off and one giving "0.5" takes the
    // road.
    if (IsNumberText(value) && IsNumberText(off))
        return ParseFloat(value) != ParseFloat(off);
    // In every other case the two texts are compared as words, ignoring case. That includes a
    // number compared against a word. For StatReq, whose off value is "None", a record giving
    // "none" leaves the road off and one giving "Strength" takes it. With the off value "0", a
    // word such as "true" differs from "0" and so counts as set.
    return !StringEqualsNoCase(value, off);
}

// Whether the key is the pattern with a name of at least one letter for each "*".
bool ContentKeyMatches(std::string_view key, std::string_view pattern)
{
    // Only the first star is found here. Any later star stays in the rest of the pattern and is
    // handled by the recursive call, so the stars are matched one at a time from left to right,
    // each against a part of the key that follows the previous one.
    size_t star = pattern.find('*');
    // With no star in the pattern, the whole key must equal it, ignoring case. In the recursive
    // calls this means the text after the last star must end the key exactly, not just appear
    // somewhere in it.
    if (star == std::string_view::npos)
        return StringEqualsNoCase(key, pattern);
    // The head is the literal text before the first star. The key must begin with it, ignoring
    // case, before the star can stand for anything.
    std::string_view head = pattern.substr(0, star);
    // The key must be strictly longer than the head, so a star always takes at least one
    // character. With the pattern "ExtraMaxDamagePercent*" (a head of 21 characters), the bare key
    // "ExtraMaxDamagePercent" is refused here, while "ExtraMaxDamagePercentFire" (25 characters)
    // passes. The prefix comparison ignores case, like every other comparison in these helpers.
    if (key.size() <= head.size() || !StringEqualsNoCase(key.substr(0, head.size()), head))
        return false;
    // The rest is everything after the star. It may be empty, as for a pattern that ends in a
    // star, or it may hold further stars for the recursive call to take apart.
    std::string_view rest = pattern.substr(star + 1);
    // Each place after the head is tried in turn as the start of the rest. The first try is one
    // character past the head, so the star never takes nothing; the last is the key's end, where
    // the tail is empty. Tracing "ExtraMaxDamagePercentFire" against "ExtraMaxDamagePercent*": the
    // tails "ire", "re" and "e" fail against the empty rest, and the empty tail at 25 matches. The
    // first start that fits ends the search with true.
    for (size_t from = head.size() + 1; from <= key.size(); ++from)
        if (ContentKeyMatches(key.substr(from), rest))
            return true;
    // No split of the key after the head lets the rest match, so the key does not fit the pattern.
    return false;
}

// The first record (of one of the types, when any are given) that sets one of the keys, any of a
// list's values counting, following its bases; null when none does. "BaseOnly" records count: the
// tuning records the game finds by name are such.
const DatabaseEntry* ContentRoadSetter(const Database& database, const std::vector<std::string>& keys,
                                       std::string_view off, const std::vector<int32_t>& types)
{
    // One vector serves every GetStringViews call, for every entry and every key, rather than a
    // new one for each call. Its elements are views, so they are read at once, inside the loop
    // that filled them.
    std::vector<std::string_view> values;
    // The sub-databases are scanned in order, and the entries within each one by index. The setter
    // returned is therefore the first by file and then by index. When two records set a key, the
    // one in the earlier file, or earlier in the same file, is the one named in the report.
    for (int32_t file = 0; file < database.GetSubDatabaseCount(); ++file)
        for (int32_t index = 0;; ++index) {
            // The index packs the sub-database number above the low sixteen bits and the entry's
            // place in that file below them. The shift binds tighter than the bitwise or, so the
            // expression reads as (file << 16) | index. For example, file 2, entry 5 gives 131072
            // + 5 = 131077.
            const DatabaseEntry* entry = database.GetEntryByIndex(file << 16 | index);
            // A null entry marks the end of the current sub-database. The inner loop has no bound
            // of its own: it stops at the first index with no entry, and the scan moves on to the
            // next file.
            if (!entry)
                break;
            // An empty type list lets every entry through. Otherwise an entry is skipped unless
            // its type is one of those given; this is how CheckContentRoads holds the unlock kinds
            // to Unlock records and a road's keys to its recordTypes.
            if (!types.empty() && std::find(types.begin(), types.end(), entry->GetType()) == types.end())
                continue;
            // Every key is tried on one entry before the scan moves on to the next entry. The
            // order of the keys therefore never changes which record is found, only which of its
            // keys is noticed first.
            for (const std::string& key : keys) {
                entry->GetStringViews(key, values, true, true);
                // One value that differs from the off value is enough. The remaining values and
                // keys of that entry are not looked at, and the entry itself is returned, not the
                // value that set it.
                for (std::string_view value : values)
                    if (ContentSwitchIsSet(value, off))
                        return entry;
            }
        }
    // Null tells the caller that no record, of any type allowed, gives any of the keys a value
    // away from the off value. CheckContentRoads then leaves the road untaken by records.
    return nullptr;
}

} // namespace

// The span covers the whole constexpr table, which has static storage, so the span stays valid for
// the life of the program and callers may keep it. The rows come in table order. CheckContentRoads
// relies on that order only in one way: a later row with the same kind and name, ignoring case,
// replaces an earlier one in its lookup map.
std::span<const ContentSwitch> GetContentSwitches()
{
    // The array converts to a span that holds its size, so callers see every row with no separate
    // count.
    return kContentSwitches;
}

// The kind must have a numeric value below kContentRoadKindCount. The name array is read without
// any bound check.
const char* GetContentRoadKindName(ContentRoadKind kind)
{
    // The returned pointer refers to a string literal, so it stays valid for good and can be
    // passed straight to StringFormat as a "%s" argument.
    return kContentRoadKindNames[static_cast<int32_t>(kind)];
}

// Judges each road the program builds against the table. A road must either be taken by shipped
// content or have a row giving a reason for leaving it off, never both and never neither. For
// record keys and unlock kinds, "taken" means a record sets the key away from its off value; for
// the other kinds it means the caller marked the road named. A last pass reports every row that
// matches no road. Problems go to the lint as text tied to no record, and the returned counts
// give, per kind, how many roads were taken and how many were left off with a reason.
ContentRoadCounts CheckContentRoads(ContentLint& lint, std::span<const ContentRoad> roads)
{
    // The database is the one the lint checks, so the key names and records read here are the same
    // ones its other checks see.
    const Database& database = lint.GetDatabase();
    // Only keys some record gives can be set: the rest are known off without a look at any record.
    std::set<std::string, NoCaseLess> given;
    // The key names are moved into the set. Its NoCaseLess ordering makes every later lookup
    // ignore case, and merges names that differ only in case into one entry.
    for (std::string& key : database.GetKeyNames())
        given.insert(std::move(key));
    // The table rows are keyed by their kind's number and their lowercased name. A road therefore
    // finds its row however either side spells the name, and one name can have separate rows under
    // different kinds, such as a Key and a Command. If two rows share both kind and name, the
    // later one overwrites the earlier.
    std::map<std::pair<int32_t, std::string>, const ContentSwitch*, std::less<>> rows;
    // The lowercasing here must match the form used in the lookup and in built below, or a road
    // and its row would never meet.
    for (const ContentSwitch& row : GetContentSwitches())
        rows[{static_cast<int32_t>(row.kind), StringToLower(row.name)}] = &row;
    // Built collects every road handed in, keyed the same way as the rows (kind number and
    // lowercased name), for the final pass that looks for rows naming no road.
    std::set<std::pair<int32_t, std::string>> built;
    // The counts start at their type's defaults. Only the branches at the end of the loop add to
    // them, and each road adds at most one.
    ContentRoadCounts counts;
    // The roads are judged one at a time and in the order given. A road given twice is judged,
    // reported and counted twice, though the built set holds it once.
    for (const ContentRoad& road : roads) {
        // The kind's number indexes the counts and forms the first half of each lookup pair. The
        // kind's name opens each message reported for this road.
        auto kind = static_cast<int32_t>(road.kind);
        const char* kindName = GetContentRoadKindName(road.kind);
        // The road is recorded as built before anything else is decided. Even a road that is then
        // reported still keeps its row from being called unused in the final pass.
        built.insert({kind, StringToLower(road.name)});
        // The lookup uses the same key form as the row map, so a row matches only a road of the
        // same kind.
        auto found = rows.find(std::make_pair(kind, StringToLower(road.name)));
        // A null row means the table says nothing of this road. It then has no reason and no off
        // value of its own, so "0" stands as the off value below.
        const ContentSwitch* row = found == rows.end() ? nullptr : found->second;
        // The taker stays empty unless something shipped takes the road. When it is set, it
        // describes that taker and goes into the message if the road is also reasoned off.
        std::string taker;
        // Record keys and unlock kinds are the only roads judged by reading the records
        // themselves. For them road.named is not consulted at all.
        if (road.kind == ContentRoadKind::Key || road.kind == ContentRoadKind::UnlockKind) {
            // Keys holds only the keys worth scanning for this road: the listed keys some record
            // gives, plus the given keys that fit the road's pattern.
            std::vector<std::string> keys;
            // Listed keys are kept only when some record gives them, looked up ignoring case
            // through the set. A listed key that no record gives can never be set, so it is
            // dropped without scanning a single record.
            for (const std::string& key : road.keys)
                if (given.count(key))
                    keys.push_back(key);
            // A pattern adds every given key that fits it. For example, "ExtraMaxDamagePercent*"
            // would add "ExtraMaxDamagePercentFire" if a record gives it, but never the bare
            // "ExtraMaxDamagePercent". A key that is both listed and matched is tried twice, which
            // finds the same first setter and changes no result.
            if (!road.pattern.empty())
                for (const std::string& key : given)
                    if (ContentKeyMatches(key, road.pattern))
                        keys.push_back(key);
            // The road's own record types are copied, so the unlock case can replace them without
            // changing the road passed in.
            std::vector<int32_t> types = road.recordTypes;
            // An unlock kind is sought only in Unlock records, whatever types the road itself
            // lists. A key of the same name set in a record of another type therefore does not
            // take the road.
            if (road.kind == ContentRoadKind::UnlockKind)
                types = {DatabaseEntryType::Unlock};
            // With no keys left, nothing is scanned and the road is not taken by records. The off
            // value comes from the road's row, or is "0" when no row names the road. For
            // ForcedItemSlot the row's "-1" means a record giving -1 is no setter; for a key
            // without a row, a record giving 0 is none.
            const DatabaseEntry* setter =
                keys.empty() ? nullptr : ContentRoadSetter(database, keys, row ? row->off : "0", types);
            // The message names the first setter found in file and index order. In a contradiction
            // report it reads as "<kind> <road>: <record> sets it, but its reason says it is left
            // off".
            if (setter)
                taker = std::string(setter->GetName()) + " sets it";
        } else if (road.kind == ContentRoadKind::Setting && road.named) {
            // A setting counts as taken only when the caller marks it named. An unnamed setting
            // has no record to read, so it stays untaken and needs a reason row to pass.
            taker = "a shipped configuration line, screen or key binding sets it";
        } else if (road.named) {
            // Commands, lists and conditions are likewise taken only when the caller marks them
            // named. A record key or unlock kind is never taken this way, because the first branch
            // has already caught those.
            taker = "a shipped menu, key binding or the program's own code names it";
        }
        // A row with a null reason only supplies an off value, as ForcedItemSlot's "-1" and
        // StatReq's "None" do. It does not excuse the road, which must then be taken by content or
        // be reported as unexplained.
        bool reasoned = row && row->reason;
        // Two cases are reported. One is a road that is taken although its row gives a reason for
        // leaving it off; the other is a road that is neither taken nor given a reason. A road
        // taken with no reason, or untaken with one, passes silently. For example, a menu naming
        // "help" would yield "Command help: a shipped menu, key binding or the program's own code
        // names it, but its reason says it is left off".
        if (!taker.empty() && reasoned)
            lint.ReportText(StringFormat("%s %s: %s, but its reason says it is left off", kindName, road.name.c_str(),
                                         taker.c_str()));
        else if (taker.empty() && !reasoned)
            lint.ReportText(StringFormat("%s %s: nothing shipped takes it, and no reason says why it is left off",
                                         kindName, road.name.c_str()));
        // A taken road counts as taken even when it was also reported for having a reason. An
        // untaken road without a reason goes into neither count, so a kind's two counts can add up
        // to fewer than the roads of that kind.
        if (!taker.empty())
            ++counts.taken[kind];
        else if (reasoned)
            ++counts.leftOff[kind];
    }
    // This runs only after every road is in built. A row whose kind and lowercased name match no
    // road is reported, whether or not it carries a reason. That includes a row that spells a real
    // road's name under the wrong kind.
    for (const ContentSwitch& row : GetContentSwitches())
        if (!built.count({static_cast<int32_t>(row.kind), StringToLower(row.name)}))
            lint.ReportText(StringFormat("%s %s: the program has no such road, but a row names it",
                                         GetContentRoadKindName(row.kind), row.name));
    // Only the counts come back. Every problem found is already in the lint, where callers read it
    // through GetProblems.
    return counts;
}
