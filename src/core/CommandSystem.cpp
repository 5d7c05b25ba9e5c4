// CommandSystem -- the console command registry: parses text lines, checks their arguments and runs the handlers.
#include "core/CommandSystem.h"

#include "core/DebugSystem.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"

#include <cctype>
#include <cmath>

// Null until an owner points it at a registry; ExecuteCommandLine checks for null, and the
// destructor resets it only while it still points at the object being destroyed.
CommandSystem* gCommandSystem = nullptr;

namespace {

bool IsSeparator(char c)
{
    // Carriage return and line feed count as blanks too, so a line read with its line ending gets
    // no trailing empty word.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Command lines arrive from other processes' datagrams too: "nan", "inf" and hex forms,
// which the C library would read, are no numbers here.
bool IsPlainNumber(const std::string& text)
{
    // The character check turns away the letters of "inf", "nan" and "0x" forms; isfinite then
    // turns away any text that still reads as an infinite value.
    return IsNumberText(text) && text.find_first_not_of(" \t0123456789+-.eE") == std::string::npos &&
           std::isfinite(ParseFloat(text));
}

bool ArgumentFits(char letter, const std::string& arg)
{
    switch (letter) {
    case 'i':
    case 'I':
    case 'b':
    // Booleans are checked as integers, so any integer text fits a "b" or "B".
    case 'B': return IsIntegerText(arg);
    case 'f':
    case 'F': return IsPlainNumber(arg);
    // The letters "s", "S", "d" and any letter not listed above take any text.
    default: return true;
    }
}

bool ArgumentsFit(const std::string& types, const std::vector<std::string>& args)
{
    // More words than letters never fit: "sI" takes one or two arguments, never three.
    if (args.size() > types.size())
        return false;
    for (size_t i = 0; i < types.size(); ++i) {
        if (i >= args.size()) {
            // Example with "sI": ["x"] fits because the missing second letter is upper case, []
            // fails at the lower-case "s", and ["x", "y"] fails because "y" is no integer.
            if (std::islower(static_cast<unsigned char>(types[i])))
                return false;
        } else if (!ArgumentFits(types[i], args[i])) {
            return false;
        }
    }
    return true;
}

// "##name##" is replaced by the user var's value; true when any argument was.
bool SubstituteUserVars(std::vector<std::string>& args)
{
    bool any = false;
    for (std::string& arg : args) {
        // The size test needs at least one name character between the marks, so "####" stays as
        // written.
        if (arg.size() > 4 && arg.starts_with("##") && arg.ends_with("##")) {
            std::string name = arg.substr(2, arg.size() - 4);
            // Without a user var system the word becomes empty rather than staying as typed.
            arg = gUserVarSystem ? gUserVarSystem->GetStringByName(name) : std::string();
            any = true;
        }
    }
    return any;
}

std::string QuoteWord(const std::string& word)
{
    // An empty word must be quoted, since ParseLine reads "" back as an empty word but would skip
    // a bare nothing between blanks.
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos)
        return word;
    std::string quoted = "\"";
    for (char c : word) {
        // The backslash before a quote is the escape ParseLine undoes, so the quoted word parses
        // back to the same text.
        if (c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string JoinWords(const std::string& name, const std::vector<std::string>& args)
{
    // Builds a line that ParseLine splits back into the same name and arguments, used to forward a
    // line after substitution.
    std::string line = name;
    for (const std::string& arg : args) {
        line += ' ';
        line += QuoteWord(arg);
    }
    return line;
}

} // namespace

CommandSystem::CommandSystem() = default;

CommandSystem::~CommandSystem()
{
    // Only clears the global while it points here, so destroying another instance leaves the live
    // registration alone.
    if (gCommandSystem == this)
        gCommandSystem = nullptr;
}

void CommandSystem::Add(Command command)
{
    auto found = commands.find(command.name);
    if (found != commands.end()) {
        DebugSystem::Print(kPrintDeveloper, "Command %s registered again\n", command.name.c_str());
        // emplace does not overwrite an existing key, so the old record is removed first to let
        // the new one take its place.
        commands.erase(found);
    }
    // The key is copied out first, so it is never read from command after command has been moved.
    std::string name = command.name;
    commands.emplace(std::move(name), std::move(command));
}

void CommandSystem::RegisterCommand(std::string_view name, Handler handler, std::string_view help,
                                    std::string_view argNames, std::string_view argTypes, uint32_t flags)
{
    Command command{std::string(name), std::string(help), std::string(argNames), std::string(argTypes), flags,
                    std::move(handler), nullptr};
    Add(std::move(command));
}

void CommandSystem::RegisterContextCommand(std::string_view name, ContextHandler handler, std::string_view help,
                                           std::string_view argNames, std::string_view argTypes, uint32_t flags)
{
    Command command{std::string(name), std::string(help), std::string(argNames), std::string(argTypes), flags,
                    nullptr, std::move(handler)};
    Add(std::move(command));
}

void CommandSystem::RegisterCommands()
{
    // The lambda captures this, so the command must not outlive the registry; "S" makes its one
    // argument optional.
    RegisterCommand(
        "help", [this](const std::vector<std::string>& args) { PrintHelp(args); },
        "Lists the console commands, or shows one", "command", "S");
}

void CommandSystem::PrintHelp(const std::vector<std::string>& args) const
{
    // A named command that does not exist gets one message and no listing.
    if (!args.empty() && !IsCommand(args[0])) {
        DebugSystem::Print(kPrintPlain, "%s command not found\n", args[0].c_str());
        return;
    }
    // The map keeps name order, so the listing comes sorted; with an argument only the name equal
    // to it without regard to case prints.
    for (const auto& [name, command] : commands) {
        if (!args.empty() && !StringEqualsNoCase(name, args[0]))
            continue;
        DebugSystem::Print(kPrintPlain, "%s %s - %s\n", name.c_str(), command.argNames.c_str(),
                           command.help.c_str());
    }
}

std::vector<std::string> CommandSystem::ParseLine(std::string_view line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (true) {
        while (i < line.size() && IsSeparator(line[i]))
            ++i;
        if (i >= line.size())
            return words;
        // Room for a usual line's words at once, made with the first word (a blank line takes
        // none): the host's notices of a fight come several a frame, and a list grown word by
        // word is an allocation for each doubling.
        if (words.empty())
            words.reserve(8);
        std::string word;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // Only a backslash directly before a quote is an escape; any other backslash is
                // kept. Example: "a\"b" reads as a"b.
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"')
                    ++i;
                word += line[i];
            }
            ++i; // the closing quote; an unclosed one ends with the line
        } else {
            for (; i < line.size() && !IsSeparator(line[i]); ++i)
                word += line[i];
        }
        words.push_back(std::move(word));
    }
}

CommandSystem::Outcome CommandSystem::Run(std::string_view line, BaseClass* context)
{
    std::vector<std::string> args = ParseLine(line);
    if (args.empty())
        return Outcome::kNotFound;
    // The map compares names without regard to case, so "HELP" finds "help".
    auto found = commands.find(args[0]);
    if (found == commands.end())
        return Outcome::kNotFound;
    // Handlers see only the arguments, with the command name removed.
    args.erase(args.begin());
    // Substitution comes before the type check, so a ##name## argument is checked by the value it
    // stands for.
    bool substituted = substituteUserVars && SubstituteUserVars(args);
    const Command& command = found->second;
    if (!(command.flags & kCommandNoArgumentCheck) && !ArgumentsFit(command.argTypes, args)) {
        DebugSystem::Print(kPrintPlain, "Incorrect format\n");
        return Outcome::kBadFormat;
    }
    // Copies: a handler may register its own name again, which replaces this record.
    if (command.handler) {
        Handler handler = command.handler;
        handler(args);
    } else if (command.contextHandler) {
        ContextHandler handler = command.contextHandler;
        handler(args, context);
    } else if (forwardHook) {
        ForwardHook hook = forwardHook;
        // An unchanged line is forwarded exactly as typed; a substituted one is rebuilt from the
        // words, with the registered spelling of the name in front.
        hook(substituted ? JoinWords(command.name, args) : std::string(line));
    } else {
        // A handler-less command with no hook counts as not run and prints nothing.
        return Outcome::kDropped;
    }
    // Reached only after a handler or the hook ran; command is not read again, since the call may
    // have replaced it.
    return Outcome::kRan;
}

bool CommandSystem::Execute(std::string_view line, BaseClass* context)
{
    // kNotFound, kBadFormat and kDropped all come back as false; only ExecuteCommandLine tells
    // them apart.
    return Run(line, context) == Outcome::kRan;
}

bool CommandSystem::IsCommand(std::string_view name) const
{
    return commands.find(name) != commands.end();
}

std::vector<std::string> CommandSystem::GetCommandNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, command] : commands)
        names.push_back(name);
    return names;
}

std::vector<std::string> CommandSystem::GetInfoProcNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, proc] : infoProcs)
        names.push_back(name);
    return names;
}

void CommandSystem::RegisterInfoProc(std::string_view name, InfoProc proc, InfoProc openedProc)
{
    infoProcs[std::string(name)] = std::move(proc);
    // Removing first means that registering again without a second filler drops the earlier second
    // filler instead of keeping it.
    openedInfoProcs.erase(std::string(name));
    if (openedProc)
        openedInfoProcs[std::string(name)] = std::move(openedProc);
}

void CommandSystem::CallInfoProc(std::string_view name, std::vector<ListEntry>& rows, bool opened) const
{
    // Rows are cleared even when no provider answers, so callers never keep a stale list.
    rows.clear();
    auto found = infoProcs.find(name);
    // When the list is being opened, the second filler takes the first one's place if it was
    // registered.
    if (opened) {
        auto full = openedInfoProcs.find(name);
        if (full != openedInfoProcs.end())
            found = full;
    }
    if (found != infoProcs.end() && found->second)
        found->second(rows);
}

void CommandSystem::RegisterVerifyProc(std::string_view name, VerifyProc proc)
{
    verifyProcs[std::string(name)] = std::move(proc);
}

bool CommandSystem::CallVerifyProc(std::string_view name) const
{
    auto found = verifyProcs.find(name);
    // An empty std::function counts as missing, so it is never called.
    return found != verifyProcs.end() && found->second && found->second();
}

bool ExecuteCommandLine(std::string_view line)
{
    if (!gCommandSystem)
        return false;
    CommandSystem::Outcome outcome = gCommandSystem->Run(line, nullptr);
    // Only an unknown name is reported here; a bad format was already printed by Run, and a
    // dropped line prints nothing.
    if (outcome == CommandSystem::Outcome::kNotFound) {
        // Parses the line a second time just to name its first word; an all-blank line gets no
        // message.
        std::vector<std::string> words = CommandSystem::ParseLine(line);
        if (!words.empty())
            DebugSystem::Print(kPrintPlain, "%s command not found\n", words[0].c_str());
    }
    return outcome == CommandSystem::Outcome::kRan;
}
