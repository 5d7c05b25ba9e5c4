// RecordKeyScan -- the record keys the program's sources can ask a database record for, each reading call followed to the literals, constants, parameters and declared families its key is made of; and the command lines the sources run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// A key is asked for through a reading call: DatabaseEntry's getters ("GetInt", "GetFloat",
// "GetString", "GetStringList", "GetStringViews", "GetIntList", "GetFloatList", "FindField"),
// the database's "GetEntryFieldString", and every function or lambda that hands one of its own
// parameters on to a reading call (a wrapper, found by the scan, as is a wrapper handed to a
// function and called there through its parameter, a lambda written where it is handed too). A call
// without arguments, with true or false first, or with a number or a pointer where a wrapper takes
// its key, is another function of a reader's name. A call may leave out an argument whose default
// stands only where the function is declared. A key's reader is the function whose call makes it,
// or a wrapper that chooses the record itself (the record it reads names none of its parameters):
// the key is asked of that record.
//
// A key argument resolves when it is a literal, a constant or array of literals (an X-macro list
// of names too), a local initialised from such and never changed, a parameter of the enclosing
// function, a call of a function whose every return resolves, a choice "c ? a : b" of these, or
// "+" of them. Any other key (a table's names joined to a prefix) is declared where it is made,
// by a comment just before the statement that reads it:
//
//   // Keys asked for: "DamageMult" + DamageType.
//   for (int32_t t = 0; t < DamageType::kCount; ++t)
//       damageMult[t] = e.GetFloat("DamageMult" + GetDamageTypeName(t), 0.0f);
//
// or, for a function that makes keys, before its definition ("// Keys made: key + DifficultyLevel.").
// A declaration lists every key the statement's unresolved reading calls ask for (or the function
// returns): patterns parted by ";", each the terms joined by "+". A term is a literal ("Chance"), a
// choice of literals ({"Start", "End"}), an enum name table (DamageType: its every name), a run of
// one (CharacterStat[Strength..Spirit], by names), numbers (2..100), an array of literals (kNames),
// a parameter of the enclosing function (key: the caller's argument), names(table) for a parameter
// that names an enum table, @Source for the names a source of the shipped data gives (the values
// of a record key, "@HelpTopic", of records of one type, "@Class.Name", or the words of a model
// event, "@playDatabaseSound"), or * for a name the data gives that no source lists. A reading call
// the scan can neither resolve nor find declared is a problem, as is a declaration that covers no
// unresolved call: nothing is skipped.
class RecordKeyScan {
public:
    // One family of keys: its name as the content check shows it, the keys it holds, and, for a
    // family with a name the data gives, the pattern ("NextHelpTopic*") a record's key matches.
    struct Family {
        std::vector<std::string> keys;
        std::string pattern;
        // The "file#function" of each reading call that asks for it.
        std::set<std::string> readers;
    };

    // The names a source of the shipped data gives, for a "@Source" term: the values of a record
    // key, or the words a model event names.
    using DataValues = std::function<std::vector<std::string>(const std::string& source)>;

    // Reads every ".cpp" and ".h" under the folders (the content check's own files, named
    // "*Lint.cpp" and "ContentSwitches.cpp", read to check, not to play, and are left out). The
    // enum name tables the declarations name must be registered.
    RecordKeyScan(const std::vector<std::filesystem::path>& folders, const DataValues& dataValues);

    // The keys asked for by name, each with the first place that asks.
    const std::map<std::string, std::string>& GetKeys() const { return keys; }
    // The families, by the name the content check shows ("DamageMult<DamageType>").
    const std::map<std::string, Family>& GetFamilies() const { return families; }
    // The keys read by name in the function of the file (a path ending): the roads of one reader;
    // with only, those no other function reads.
    std::set<std::string> KeysReadIn(const std::string& fileEnding, const std::string& function,
                                     bool only = false) const;
    // The keys each reader asks for by name, by "file#function" of the reading call.
    const std::map<std::string, std::set<std::string>>& GetKeysByReader() const { return keysByReader; }
    // Each "file:line: what" the scan could not account for.
    const std::vector<std::string>& GetProblems() const { return problems; }

    // Whether a command is reached: run by the shipped content, or by a place the program reaches.
    using Reached = std::function<bool(const std::string& command)>;

    // Whether the sources run a command line of the command themselves: a literal that is the
    // name (case kept), or the name in any case and a blank, its arguments following, outside the
    // name's registration (a table row, a Register or Attach call), a comparison and a log line,
    // handed to a sender (the command system's and the network's line senders, and every function
    // that hands a parameter on to one or makes a list's row of it) or kept outside every call (a
    // value listed or stored); one kept in a local or returned goes where the local's uses or the
    // function's calls take it. A text handed to any other call (a refusal, a log line), as it is or
    // made into a longer text, sends nothing.
    // A literal inside a command's handler (a lambda written where the command is registered, or a
    // function that only a registration names) runs it only when that command is reached.
    bool RunsCommand(const std::string& name, const Reached& reached) const;
    // Whether the sources name a list provider outside its registration, gated as a command line is.
    bool NamesListProvider(const std::string& name, const Reached& reached) const;
    // Whether the sources assign the value of an enum ("... = UICondition::UserVarSet").
    bool AssignsEnumValue(const std::string& table, const std::string& name) const;
    // The settings each setting acts only while they are on: a read of its value (through the handle
    // "RegisterVar" gave, or "Get...ByName") that a test of theirs guards in the same function, an
    // early return while one is off or an "if" that reads it on. By name as registered.
    const std::map<std::string, std::set<std::string>>& GetSettingsNeeded() const { return settingsNeeded; }

private:
    struct Impl;

    std::map<std::string, std::string> keys;
    std::map<std::string, Family> families;
    // By "file#function" of the reading call.
    std::map<std::string, std::set<std::string>> keysByReader;
    std::vector<std::string> problems;
    // The literals the sources hand on as they are, and the first words of the others, each with
    // the commands whose handlers hold it ("" for a place outside every handler).
    std::map<std::string, std::set<std::string>> exactLiterals;
    std::map<std::string, std::set<std::string>> lineWords;
    std::set<std::string> assignedValues;
    std::map<std::string, std::set<std::string>> settingsNeeded;
};
