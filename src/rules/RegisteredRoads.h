// RegisteredRoads -- the roads the running program registers for the content check: its console commands, list providers and the menus' conditions.
#pragma once

#include "core/NoCaseLess.h"
#include "rules/ContentSwitches.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// Whether a shipped menu or the program's own code names the command, list provider or condition.
using RoadNamedElsewhere = std::function<bool(ContentRoadKind kind, const std::string& name)>;

// The commands the key bindings run: each action's first word, and the host's command a
// "serverCommand" hands on.
std::set<std::string, NoCaseLess> GetBoundCommands();

// The user vars the key bindings set: a "setUserVar" line's var, or a line that names a var.
std::set<std::string, NoCaseLess> GetBoundSettings();

// Every command the command system holds (named too when a key binding runs it), every list
// provider, every condition of the "UICondition" table but its first, "None", which is a
// widget's want of one, and every user var the program holds (named when a shipped ".cfg" line
// sets it on or a key binding sets it). Only the whole program, started, registers them all: the command
// system, the user vars and the key bindings must be up.
std::vector<ContentRoad> GetRegisteredRoads(const RoadNamedElsewhere& namedElsewhere);
