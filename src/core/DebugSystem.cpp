// DebugSystem -- the log: print levels and prefixes, the console line ring and the log file sink.
#include "core/DebugSystem.h"

#include "core/CommandSystem.h"
#include "core/StringUtil.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <unistd.h>

// Every printed line takes one path. Print formats into a fixed buffer. PrintText hands the text
// to the live debug system or, before one exists, to an early queue that the constructor replays.
// Add holds lines while holding is set, drops developer lines while developer output is off, gives
// warnings and errors a colour prefix, counts them and translates the text. StoreLine shows it in
// the console ring and optionally on stdout, keeps it for a log file not yet decided, and writes
// it to the open file as the file mode says. One recursive mutex guards the instance state, so
// setters that re-enter Add or Print while holding it do not block.
DebugSystem* gDebugSystem = nullptr;

namespace {

constexpr int kWarningColor = 5;
constexpr int kErrorColor = 1;
// A run that never decides on its log file must not grow without bound.
constexpr size_t kMaxPendingLogLines = 20000;

// The open log file's descriptor, -1 while none is: all that a signal handler may read of the log.
std::atomic<int> gLogDescriptor{-1};
// WriteInHaste loads the descriptor without taking any lock, which needs the atomic to be
// lock-free.
static_assert(std::atomic<int>::is_always_lock_free);

// Lines printed before the debug system exists, replayed once it does.
std::mutex gEarlyLock;
// Guarded by gEarlyLock; the constructor takes the whole queue in one swap.
std::vector<std::pair<int, std::string>> gEarlyLines;

// The colour marker put before a line: "^c" and the colour as three digits, so kWarningColor 5
// gives "^c005".
std::string ColorPrefix(int color)
{
    return StringFormat("%c%c%03d", '^', 'c', color);
}

} // namespace

DebugSystem::DebugSystem(bool holdUntilDeveloperSet) : holding(holdUntilDeveloperSet)
{
    // The queue is swapped out under gEarlyLock and replayed after the lock is released. A line
    // printed during the replay goes back through PrintText and takes that non-recursive mutex
    // again, which would block if it were still held.
    std::vector<std::pair<int, std::string>> early;
    {
        std::lock_guard<std::mutex> guard(gEarlyLock);
        early.swap(gEarlyLines);
    }
    for (const auto& [level, text] : early)
        Add(level, text);
}

DebugSystem::~DebugSystem()
{
    // Held lines are let out before the file closes, so they still reach the console ring and an
    // open log.
    ReleaseHeldLines();
    CloseLogFile();
    if (gDebugSystem == this)
        gDebugSystem = nullptr;
}

void DebugSystem::Print(int level, const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // A message longer than the buffer is cut to 4095 characters.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    PrintText(level, buffer);
}

void DebugSystem::PrintText(int level, std::string_view text)
{
    // Once gDebugSystem is set, lines go straight to it; before that they wait in gEarlyLines.
    if (gDebugSystem) {
        gDebugSystem->Add(level, text);
        return;
    }
    std::lock_guard<std::mutex> guard(gEarlyLock);
    gEarlyLines.emplace_back(level, std::string(text));
}

void DebugSystem::Add(int level, std::string_view text)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The level is kept with the held text so that the developer filter can be applied on release.
    if (holding) {
        heldLines.emplace_back(level, std::string(text));
        return;
    }
    if (level == kPrintDeveloper && !developer)
        return;
    std::string line;
    if (level == kPrintWarning) {
        line = ColorPrefix(kWarningColor);
        ++warningsLogged;
    } else if (level == kPrintError) {
        line = ColorPrefix(kErrorColor);
        ++errorsLogged;
    }
    // Counted after the developer filter, so dropped developer lines are not counted, and held
    // lines are counted only when they are let out.
    ++linesLogged;
    // A translator that logs would re-enter here: its own lines go out untranslated.
    if (translator && !translating) {
        translating = true;
        line += translator(std::string(text));
        translating = false;
    } else {
        line += text;
    }
    StoreLine(line);
}

void DebugSystem::ReleaseHeldLines()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // holding is cleared before the replay so that Add stores these lines instead of holding them
    // again.
    holding = false;
    std::vector<std::pair<int, std::string>> held;
    held.swap(heldLines);
    for (const auto& [level, text] : held)
        Add(level, text);
}

void DebugSystem::StoreLine(const std::string& line)
{
    ShowLine(line);
    // Opening or dropping the log file sets logDecided and ends the keeping. Past
    // kMaxPendingLogLines newer lines are no longer kept, though they still reach the console and
    // an open file.
    if (!logDecided && pendingLogLines.size() < kMaxPendingLogLines)
        pendingLogLines.push_back(line);
    WriteLogLine(line);
}

void DebugSystem::ShowLine(const std::string& line)
{
    consoleLines.push_back(line);
    // The ring keeps only the newest maxConsoleLines lines, dropping from the front.
    while (static_cast<int>(consoleLines.size()) > maxConsoleLines)
        consoleLines.pop_front();
    if (echoToStdout) {
        fputs(line.c_str(), stdout);
        fflush(stdout);
    }
}

void DebugSystem::WriteLogLine(const std::string& line)
{
    // Mode 0 stops file output even with a file open; mode 1 leaves lines in the stdio buffer
    // until a flush.
    if (logFile && logFileMode != 0) {
        fputs(line.c_str(), logFile);
        if (logFileMode == 2)
            fflush(logFile);
    }
}

void DebugSystem::PrintLogHeader(std::string_view text)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Kept so that a log file opened later begins with it. It bypasses Add, so it is neither held,
    // filtered, translated nor kept among the pending lines.
    logHeader = text;
    ++linesLogged;
    ShowLine(logHeader);
    WriteLogLine(logHeader);
}

bool DebugSystem::OpenLogFile(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    CloseLogFile();
    logPath = path;
    // Close-on-exec: a program the game starts (the web link's opener) must not keep the log open.
    logFile = fopen(path.c_str(), "we");
    if (!logFile)
        return false;
    // Published only once the file is open, so WriteInHaste sees either no descriptor or this
    // file's.
    gLogDescriptor.store(fileno(logFile));
    // The header first, then every line kept since the start of the run; the kept lines are then
    // dropped so they are not written twice.
    fputs(logHeader.c_str(), logFile);
    for (const std::string& line : pendingLogLines)
        fputs(line.c_str(), logFile);
    fflush(logFile);
    DropPendingLogLines();
    return true;
}

void DebugSystem::DropPendingLogLines()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    logDecided = true;
    std::vector<std::string>().swap(pendingLogLines);
}

void DebugSystem::CloseLogFile()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (logFile) {
        // Let go before the descriptor is closed and may be handed to another file.
        int descriptor = fileno(logFile);
        // Clears the published descriptor only when it still matches this file's.
        gLogDescriptor.compare_exchange_strong(descriptor, -1);
        fclose(logFile);
        logFile = nullptr;
    }
}

void DebugSystem::WriteInHaste(const char* text)
{
    int descriptor = gLogDescriptor.load();
    if (descriptor < 0)
        return;
    // Syncs only when the write did not fail.
    if (write(descriptor, text, strlen(text)) >= 0)
        fsync(descriptor);
}

void DebugSystem::Flush()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Held lines go out first so that they are part of what is flushed.
    ReleaseHeldLines();
    if (logFile)
        fflush(logFile);
}

void DebugSystem::SetLogFilePath(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    logPath = path;
}

void DebugSystem::SetLogFileMode(int mode)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    logFileMode = mode;
    // Turning output on with no file open opens logPath, which writes the header and kept lines. A
    // failure warns through Print, which re-enters this lock; the recursive mutex allows that.
    if (mode != 0 && !logFile && !logPath.empty() && !OpenLogFile(logPath))
        Print(kPrintWarning, "Couldn't open %s\n", logPath.c_str());
    if (logFile)
        fflush(logFile);
}

void DebugSystem::SetDeveloper(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    developer = on;
    // The first call ends holding; later calls find nothing held.
    ReleaseHeldLines();
}

void DebugSystem::SetMaxConsoleLines(int lines)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // For example, 0 or -5 become 1; the ring is trimmed at once to the new size.
    maxConsoleLines = lines < 1 ? 1 : lines;
    while (static_cast<int>(consoleLines.size()) > maxConsoleLines)
        consoleLines.pop_front();
}

void DebugSystem::SetEchoToStdout(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    echoToStdout = on;
}

void DebugSystem::SetTranslator(std::function<std::string(const std::string&)> newTranslator)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    translator = std::move(newTranslator);
}

std::vector<std::string> DebugSystem::GetConsoleLines() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return std::vector<std::string>(consoleLines.begin(), consoleLines.end());
}

int DebugSystem::GetMaxConsoleLines() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return maxConsoleLines;
}

void DebugSystem::RegisterCommands()
{
    if (!gCommandSystem)
        return;
    gCommandSystem->RegisterCommand(
        "toggleConsole", [this](const std::vector<std::string>&) { console.SetShown(!console.IsShown()); },
        "Shows or hides the console", "", "");
}

bool DebugSystem::ConsoleTakesClick(int button, bool down, int x, int y)
{
    return console.TakesClick(button, down, x, y);
}

void DebugSystem::DrawConsole()
{
    console.Draw();
}

void DebugSystem::SetBeepHook(std::function<void()> hook)
{
    beepHook = std::move(hook);
}

void DebugSystem::PlayBeep()
{
    if (beepHook)
        beepHook();
}

void DebugSystem::PrintStatistics() const
{
    uint32_t lines;
    uint32_t warnings;
    uint32_t errors;
    {
        // The counters are copied under the lock, and Print runs after the guard is released.
        std::lock_guard<std::recursive_mutex> guard(lock);
        lines = linesLogged;
        warnings = warningsLogged;
        errors = errorsLogged;
    }
    Print(kPrintPlain, "Debug: %u lines logged, %u warnings, %u errors\n", lines, warnings, errors);
}
