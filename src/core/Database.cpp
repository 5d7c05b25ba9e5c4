// Database -- the game database: records read from the sub-database files that "Database/database.dbl" lists.
#include "core/Database.h"

#include "core/DebugSystem.h"
#include "core/FileSystem.h"
#include "core/StringUtil.h"
#include "core/TextParser.h"
#include "core/system/PlatformSystem.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

Database* gDatabase = nullptr;

namespace {

constexpr const char* kListPath = "Database/database.dbl";
constexpr const char* kFolder = "Database/";
// Ids keep the sub-database in the high word and must never read as -1 ("none").
constexpr uint32_t kMaxFiles = 0x7FFF;
// With 16 bits for the entry index, 0x10000 records fill a file, indices 0 to 0xFFFF.
constexpr uint32_t kMaxEntriesPerFile = 0x10000;
// Far beyond any real hierarchy; bounds the chain store when a file chains thousands of entries.
constexpr uint32_t kMaxChainLength = 64;
// Past this many syntax faults a file is taken to be no record file at all.
constexpr int kMaxErrorsPerFile = 20;
// Size of each text store chunk; a longer text gets a chunk of exactly its own size.
constexpr size_t kTextChunkBytes = 64 * 1024;

enum ResolveState : uint8_t { kUnvisited, kVisiting, kDone };

// Ends the process with status 1 after passing the message to the platform layer, the debug log
// and stderr.
[[noreturn]] void Fatal(const std::string& message)
{
    if (gPlatformSystem)
        gPlatformSystem->CriticalError(message);
    // Without a platform layer (tools, tests) the message still reaches the user.
    DebugSystem::PrintText(kPrintError, message);
    std::fputs(message.c_str(), stderr);
    std::exit(1);
}

} // namespace

// Reads one sub-database's records into the database.
class Database::Parser {
public:
    // The TextParser reads the buffer's memory, so the buffer must outlive the Parser, as the
    // local in LoadSubDatabase does.
    Parser(Database& database, const FileBuffer& buffer, std::string fileName, uint32_t fileIndex)
        : database(database), parser(buffer.Data(), buffer.Size()), fileName(std::move(fileName)),
          fileIndex(fileIndex)
    {
    }

    void Run()
    {
        // token holds the next record's name when pending: a word that came where a { should.
        bool pending = false;
        // Example "A B { x 1 }": A draws "expected {", then B is kept as pending and read as the
        // record's name.
        while (errors < kMaxErrorsPerFile && (pending || parser.NextToken(token, true))) {
            pending = false;
            if (IsBrace(token, "{") || IsBrace(token, "}")) {
                Error("unexpected %.*s", static_cast<int>(token.text.size()), token.text.data());
                // An unexpected { skips up to the next unquoted }, so what it holds is not read as
                // records.
                if (IsBrace(token, "{"))
                    SkipBlock();
                continue;
            }
            name.assign(token.text);
            if (!parser.NextToken(token, true)) {
                Error("%s has no {", name.c_str());
                // At the end of the file a lone name ends the loop.
                break;
            }
            if (!IsBrace(token, "{")) {
                // The word may be the next record's name: a name without a block is dropped.
                Error("expected { after %s", name.c_str());
                pending = true;
                continue;
            }
            ReadRecord();
        }
        if (errors >= kMaxErrorsPerFile)
            DebugSystem::Print(kPrintError, "Database file %s: too many errors, the rest is skipped\n", fileName.c_str());
    }

    uint32_t GetEntryCount() const { return entryCount; }

private:
    // A quoted "{" or "}" is a value like any other, never a brace.
    static bool IsBrace(const ParsedToken& read, std::string_view brace)
    {
        return !read.quoted && read.text == brace;
    }

    [[gnu::format(printf, 2, 3)]] void Error(const char* format, ...)
    {
        // Each error counts toward the file's limit, which Run checks before every record.
        ++errors;
        char text[512];
        va_list args;
        va_start(args, format);
        // A message longer than the buffer is cut short by vsnprintf.
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        DebugSystem::Print(kPrintError, "Database file %s: %s\n", fileName.c_str(), text);
    }

    void SkipBlock()
    {
        // Stops at the first unquoted } or at the file's end; a nested { inside is not counted.
        while (parser.NextToken(token, true) && !IsBrace(token, "}")) {
        }
    }

    void ReadRecord()
    {
        // A record's fields sit together from this index; AddRecord trims them off again when the
        // record is refused.
        uint32_t firstField = static_cast<uint32_t>(database.fields.size());
        bool closed = false;
        while (parser.NextToken(token, true)) {
            if (IsBrace(token, "}")) {
                closed = true;
                break;
            }
            if (IsBrace(token, "{")) {
                Error("%s holds an unexpected {; a } may be missing", name.c_str());
                // The stray { is reported and the record goes on reading keys.
                continue;
            }
            // Taken before the value is read: the key's text holds only until the next read.
            uint32_t key = database.InternKey(token.text);
            closed = ReadValue();
            // The field is stored even when its value is empty.
            database.fields.push_back(DatabaseField{database.StoreText(value), key});
            if (closed)
                break;
        }
        if (!closed)
            Error("%s is missing its }", name.c_str());
        AddRecord(firstField);
    }

    // The rest of the line with its blanks as written between its words (a quoted word
    // exactly as quoted); true when a "}" word ends the record on the same line
    // ("Torch { Lit 1 }").
    bool ReadValue()
    {
        value.clear();
        bool first = true;
        while (parser.NextToken(token, false)) {
            // A "}" ends the record but takes no place in the value.
            if (IsBrace(token, "}"))
                return true;
            if (!first)
                value += parser.BlanksBefore(token);
            value += token.text;
            first = false;
        }
        return false;
    }

    void AddRecord(uint32_t firstField)
    {
        if (name.empty()) {
            Error("a record has no name");
        } else if (entryCount >= kMaxEntriesPerFile) {
            Error("more than %u records; %s is dropped", kMaxEntriesPerFile, name.c_str());
        } else {
            // Example: file 2, entry 5 gives 0x20005; kMaxFiles keeps the file index below 0x8000,
            // so the sign bit is never set.
            int32_t id = static_cast<int32_t>((fileIndex << 16) | entryCount);
            if (database.AddEntry(name, id, firstField, fileName)) {
                ++entryCount;
                return;
            }
        }
        // A refused record's fields are removed, so no entry's field range covers them.
        database.fields.resize(firstField);
    }

    Database& database;
    TextParser parser;
    std::string fileName;
    uint32_t fileIndex;
    std::string name;
    ParsedToken token;
    std::string value;
    int errors = 0;
    uint32_t entryCount = 0;
};

Database::Database()
{
    // Clear also interns the three special keys, so a new database already knows them.
    Clear();
}

Database::~Database()
{
    if (gDatabase == this)
        gDatabase = nullptr;
}

void Database::Clear()
{
    entries.clear();
    fields.clear();
    chains.clear();
    fileFirstEntry.clear();
    fileEntryCount.clear();
    entriesByName.clear();
    keys.clear();
    for (auto& list : entriesByType)
        list.clear();
    textChunks.clear();
    chunkUsed = chunkSize = 0;
    // With the key map just emptied, these get ids 0, 1 and 2 in that order.
    baseKey = InternKey("Base");
    typeKey = InternKey("Type");
    baseOnlyKey = InternKey("BaseOnly");
}

void Database::Load()
{
    // A reload starts from nothing; earlier entries and the text chunks they point into are
    // released.
    Clear();
    FileBuffer list = gFileSystem ? gFileSystem->LoadWholeFile(kListPath) : FileBuffer();
    // Fatal does not return, so the parser below always has a list.
    if (!list.IsValid())
        Fatal("Couldn't find Database/database.dbl!\n");
    TextParser parser(list.Data(), list.Size());
    std::string listedName;
    // Each token of the list is a file name, taken in order; that order fixes the file indices and
    // so the ids.
    while (parser.NextToken(listedName, true))
        LoadSubDatabase(listedName);
    // Runs once every file is in, so a base or type may name an entry from any file.
    ResolveInheritance();
}

void Database::LoadSubDatabase(std::string_view listedName)
{
    std::string normal;
    // A listed name is data: it must not reach outside the database folder.
    if (!NormalizeGamePath(listedName, normal)) {
        DebugSystem::Print(kPrintError, "Refused database file name %s\n", std::string(listedName).c_str());
        return;
    }
    std::string path = kFolder + normal;
    // Refused or missing files take no index, so file indices stay dense.
    if (fileFirstEntry.size() >= kMaxFiles) {
        DebugSystem::Print(kPrintError, "Too many database files; %s is skipped\n", path.c_str());
        return;
    }
    FileBuffer buffer = gFileSystem->LoadWholeFile(path);
    if (!buffer.IsValid()) {
        DebugSystem::Print(kPrintError, "Couldn't find %s\n", path.c_str());
        return;
    }
    uint32_t fileIndex = static_cast<uint32_t>(fileFirstEntry.size());
    // fileFirstEntry and fileEntryCount grow together, one slot per loaded file; GetEntryByIndex
    // reads both.
    fileFirstEntry.push_back(static_cast<uint32_t>(entries.size()));
    Parser parser(*this, buffer, path, fileIndex);
    parser.Run();
    fileEntryCount.push_back(parser.GetEntryCount());
}

bool Database::AddEntry(std::string_view name, int32_t id, uint32_t firstField, const std::string& fileName)
{
    // Names are unique across all files: the one loaded first stays, and false makes the Parser
    // drop the new record's fields.
    if (entriesByName.find(name) != entriesByName.end()) {
        DebugSystem::Print(kPrintWarning, "Duplicate database entry %s in %s; the first is kept\n",
                           std::string(name).c_str(), fileName.c_str());
        return false;
    }
    DatabaseEntry& entry = entries.emplace_back();
    entry.database = this;
    // The name is copied into the text store, so the view used as the map key stays valid.
    entry.name = StoreText(name);
    entry.id = id;
    // position is the entry's index in entries, which indexes parents, chainStamp and the resolve
    // state.
    entry.position = static_cast<uint32_t>(entries.size() - 1);
    entry.firstField = firstField;
    entry.fieldCount = static_cast<uint32_t>(fields.size()) - firstField;
    ReadSpecialFields(entry);
    entriesByName.emplace(entry.name, &entry);
    return true;
}

// "Base", "Type" and "BaseOnly" are read from the entry's own fields, the first of each.
void Database::ReadSpecialFields(DatabaseEntry& entry)
{
    bool seenBase = false, seenType = false, seenBaseOnly = false;
    for (uint32_t i = entry.firstField; i < entry.firstField + entry.fieldCount; ++i) {
        const DatabaseField& field = fields[i];
        if (field.key == baseKey && !seenBase) {
            seenBase = true;
            entry.baseName = field.value;
        } else if (field.key == typeKey && !seenType) {
            seenType = true;
            // Looked up once for the life of the process.
            static const EnumTable* types = EnumTable::Find("DatabaseEntryType");
            // A name the enum does not know is taken as the name of another entry, which
            // ResolveInheritance links as the type parent.
            int32_t type = types->IndexOf(field.value);
            if (type >= 0)
                entry.ownType = static_cast<DatabaseEntryType::Value>(type);
            else
                entry.typeEntryName = field.value;
        } else if (field.key == baseOnlyKey && !seenBaseOnly) {
            seenBaseOnly = true;
            entry.baseOnly = ParseInt(field.value) != 0;
        }
    }
}

void Database::ResolveInheritance()
{
    size_t count = entries.size();
    // Slot 0 holds the base entry, slot 1 the type entry; unresolved names stay null.
    parents.assign(count, {nullptr, nullptr});
    for (DatabaseEntry& entry : entries) {
        std::string_view names[2] = {entry.baseName, entry.typeEntryName};
        const char* roles[2] = {"base", "type"};
        for (int i = 0; i < 2; ++i) {
            if (names[i].empty())
                continue;
            parents[entry.position][i] = FindEntryByName(names[i]);
            if (!parents[entry.position][i])
                DebugSystem::Print(kPrintError, "Database entry %s: %s %s not found\n", std::string(entry.name).c_str(),
                                   roles[i], std::string(names[i]).c_str());
        }
    }

    // Depth-first, parents before children, with an explicit stack: a file may chain
    // thousands of entries, deeper than the call stack should go.
    std::vector<uint8_t> state(count, kUnvisited);
    chainStamp.assign(count, 0);
    std::vector<std::pair<uint32_t, bool>> stack;
    for (uint32_t root = 0; root < count; ++root) {
        // Roots finished while resolving earlier roots are pushed but skipped at once by the state
        // check.
        stack.emplace_back(root, false);
        while (!stack.empty()) {
            auto [position, expanded] = stack.back();
            stack.pop_back();
            if (expanded) {
                BuildChain(position, state);
                state[position] = kDone;
                continue;
            }
            // A position pushed twice, by two children, is expanded only the first time.
            if (state[position] != kUnvisited)
                continue;
            state[position] = kVisiting;
            // The marker goes under the parents, so BuildChain runs only after both parents are
            // done.
            stack.emplace_back(position, true);
            // The type entry is pushed first, so the base is popped and resolved first.
            for (int i = 1; i >= 0; --i) {
                const DatabaseEntry* parent = parents[position][i];
                if (parent && state[parent->position] == kUnvisited)
                    stack.emplace_back(parent->position, false);
            }
        }
    }

    for (const DatabaseEntry& entry : entries) {
        // Entries are walked in load order, so each type list is sorted by id, which
        // GetNextEntryOfType relies on.
        if (!entry.baseOnly)
            entriesByType[entry.type].push_back(&entry);
    }
    // Both tables serve only while resolving and are freed afterwards.
    parents.clear();
    parents.shrink_to_fit();
    chainStamp.clear();
    chainStamp.shrink_to_fit();
}

// The entry, then its base's chain, then its type entry's chain, each entry once. A parent
// still being resolved is an ancestor: inheriting from it would loop, so that link is cut.
void Database::BuildChain(uint32_t position, const std::vector<uint8_t>& state)
{
    DatabaseEntry& entry = entries[position];
    // Position plus one, so the zero each slot starts with matches no entry, and since every
    // entry's stamp differs, chainStamp needs no clearing between entries.
    uint32_t stamp = position + 1;
    entry.firstChain = static_cast<uint32_t>(chains.size());
    chains.push_back(&entry);
    chainStamp[position] = stamp;
    bool truncated = false;
    for (const DatabaseEntry* parent : parents[position]) {
        if (!parent)
            continue;
        // A parent still marked visiting is an ancestor of this entry, reached again through it.
        if (state[parent->position] == kVisiting) {
            DebugSystem::Print(kPrintError, "Database entry %s: inheriting from %s would loop; that link is cut\n",
                               std::string(entry.name).c_str(), std::string(parent->name).c_str());
            continue;
        }
        // Example: C with base B, B with base A, D with base C and type A: B gives [B, A], C gives
        // [C, B, A], D gives [D, C, B, A], the type's A skipped by its stamp.
        for (uint32_t i = parent->firstChain; i < parent->firstChain + parent->chainCount; ++i) {
            const DatabaseEntry* inherited = chains[i];
            if (chainStamp[inherited->position] == stamp)
                continue;
            // The limit counts the entry itself, so at most 63 inherited entries join, the number
            // the message prints.
            if (chains.size() - entry.firstChain >= kMaxChainLength) {
                truncated = true;
                break;
            }
            chainStamp[inherited->position] = stamp;
            chains.push_back(inherited);
        }
    }
    if (truncated)
        DebugSystem::Print(kPrintError, "Database entry %s inherits from more than %u entries; the rest are cut\n",
                           std::string(entry.name).c_str(), kMaxChainLength - 1);
    entry.chainCount = static_cast<uint32_t>(chains.size()) - entry.firstChain;
    entry.type = entry.ownType;
    // The first type set along the chain wins: the entry's own Type before its base's, and the
    // base's before the type entry's.
    for (uint32_t i = entry.firstChain; i < entry.firstChain + entry.chainCount && entry.type == DatabaseEntryType::None; ++i)
        entry.type = chains[i]->ownType;
}

const DatabaseEntry* Database::FindEntryByName(std::string_view name, std::string_view prefix) const
{
    if (name.empty())
        return nullptr;
    // The prefix goes in front of the name before the lookup; an empty name finds nothing even
    // with a prefix.
    auto found = prefix.empty() ? entriesByName.find(name) : entriesByName.find(std::string(prefix) + std::string(name));
    return found == entriesByName.end() ? nullptr : found->second;
}

const DatabaseEntry* Database::GetEntryByIndex(int32_t id) const
{
    if (id < 0)
        return nullptr;
    uint32_t file = static_cast<uint32_t>(id) >> 16;
    uint32_t index = static_cast<uint32_t>(id) & 0xFFFF;
    // Decodes the id AddRecord built: 0x20005 is file 2, index 5, the entry at fileFirstEntry[2] +
    // 5.
    if (file >= fileFirstEntry.size() || index >= fileEntryCount[file])
        return nullptr;
    return &entries[fileFirstEntry[file] + index];
}

const DatabaseEntry* Database::GetNextEntryOfType(int32_t type, const DatabaseEntry* after) const
{
    // An out-of-range type finds nothing rather than indexing past the lists.
    if (type < 0 || type >= DatabaseEntryType::kCount)
        return nullptr;
    const auto& list = entriesByType[type];
    auto next = list.begin();
    if (after) {
        // Ids grow in database order, so the walk may go on from an entry of any type.
        next = std::upper_bound(list.begin(), list.end(), after->id,
                                [](int32_t id, const DatabaseEntry* entry) { return id < entry->id; });
    }
    // Null after the list's last entry ends a walk; a null after starts it at the first entry.
    return next == list.end() ? nullptr : *next;
}

std::string Database::GetEntryFieldString(std::string_view entryName, std::string_view key) const
{
    const DatabaseEntry* entry = FindEntryByName(entryName);
    return entry ? entry->GetString(key) : std::string();
}

std::vector<std::string> Database::GetKeyNames() const
{
    std::vector<std::string> names;
    names.reserve(keys.size());
    for (const auto& [name, id] : keys)
        names.push_back(name);
    return names;
}

uint32_t Database::InternKey(std::string_view key)
{
    auto found = keys.find(key);
    if (found != keys.end())
        return found->second;
    // Ids are dense and given in order of first sight.
    uint32_t id = static_cast<uint32_t>(keys.size());
    keys.emplace(std::string(key), id);
    return id;
}

int64_t Database::FindKey(std::string_view key) const
{
    auto found = keys.find(key);
    // The wider return type lets -1 mean not found while every uint32_t id still fits.
    return found == keys.end() ? -1 : found->second;
}

std::string_view Database::StoreText(std::string_view text)
{
    // Empty text takes no storage.
    if (text.empty())
        return {};
    // A text that does not fit starts a new chunk and the rest of the old one is left unused;
    // chunks never move, so earlier views stay valid until Clear.
    if (chunkSize - chunkUsed < text.size()) {
        chunkSize = std::max(kTextChunkBytes, text.size());
        textChunks.push_back(std::make_unique<char[]>(chunkSize));
        chunkUsed = 0;
    }
    char* place = textChunks.back().get() + chunkUsed;
    std::memcpy(place, text.data(), text.size());
    chunkUsed += text.size();
    return {place, text.size()};
}
