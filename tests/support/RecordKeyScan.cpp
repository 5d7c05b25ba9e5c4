// RecordKeyScan -- the record keys the program's sources can ask a database record for, each reading call followed to the literals, constants, parameters and declared families its key is made of; and the command lines the sources run.
#include "support/RecordKeyScan.h"

#include "core/EnumTable.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <tuple>

namespace {

// ---- Tokens ------------------------------------------------------------------------------------

enum class TokenKind { Ident, Number, String, Char, Punct };

// Each token keeps the line it starts on, which Where() and the marker search use to place it. A
// string or char token holds only its inner text.
struct Token {
    TokenKind kind;
    std::string text; // a string literal's text without its quotes, escapes as written
    int32_t line;
};

// The cast to unsigned char keeps a byte above 127 from reaching std::isalpha as a negative value,
// which the C library leaves undefined; every ctype call below casts the same way.
bool ScanIsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool ScanIsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Multi-character operators the tokenizer joins, the longest match winning. Everything else
// becomes one character, so ">>" stays two ">" tokens and a nested template's closers can be
// counted one by one, as ReadParams does.
constexpr const char* kScanPunctuation[] = {"::", "->", "++", "--", "&&", "||", "==", "!=", "<=",  ">=",
                                            "+=", "-=", "*=", "/=", "%=", "|=", "&=", "^=", "<<=", "..."};

// One file as tokens. Preprocessor lines are left out, but one naming a reader is kept aside:
// a key read in a macro would be out of the scan's sight.
struct SourceFile {
    // The file's path relative to the folder it was found under, with forward slashes. Problems,
    // the readers' "file#function" names and KeysReadIn's file endings all use it.
    std::string path;
    std::vector<Token> tokens;
    // The bracket matching each "(", "[", "{" and the other way round; -1 for other tokens.
    std::vector<int32_t> match;
    // The innermost open bracket around each token; -1 at the top.
    std::vector<int32_t> inside;
    // The text of each line that holds only a "//" comment.
    std::map<int32_t, std::string> commentLines;
    // Each preprocessor line, with its backslash continuations joined, tagged with the line it
    // ends on. MacroElements reads X-macro definitions from these, and FollowReads reports a
    // directive that names a global reader.
    std::vector<std::pair<int32_t, std::string>> directives;
};

// Scans the text once, left to right, splitting off directives, comments, literals, names, numbers
// and punctuation. lineHasCode records whether a token has been pushed on the current line, so a
// "#" opens a directive only at a line's start and a "//" comment is kept in commentLines only
// when nothing precedes it. A second pass pairs the brackets into match and records each token's
// enclosing bracket in inside.
void ScanTokenize(const std::string& text, SourceFile& file)
{
    int32_t line = 1;
    bool lineHasCode = false;
    size_t i = 0;
    const size_t n = text.size();
    auto push = [&](TokenKind kind, std::string value) {
        file.tokens.push_back({kind, std::move(value), line});
        lineHasCode = true;
    };
    while (i < n) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            lineHasCode = false;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // A "#" after code on the same line falls through to punctuation. One case is the
        // stringifying "#" in a macro body, which MacroElements tokenizes again from the macro's
        // name onward and then finds as a token.
        if (c == '#' && !lineHasCode) {
            // A directive runs to the end of the line, or further after a backslash.
            size_t end = i;
            std::string directive;
            while (end < n && text[end] != '\n') {
                // A backslash right before the newline joins the next line. The counter still
                // advances, so later tokens keep their true line, and the newline that finally
                // ends the directive is left for the main loop to count.
                if (text[end] == '\\' && end + 1 < n && text[end + 1] == '\n') {
                    ++line;
                    end += 2;
                    continue;
                }
                directive += text[end++];
            }
            file.directives.emplace_back(line, directive);
            i = end;
            continue;
        }
        // The text after "//" is kept with its leading space. FindMarkers searches it for the
        // declaration phrases, so a phrase written after code on the same line is never seen.
        if (text.compare(i, 2, "//") == 0) {
            size_t end = text.find('\n', i);
            end = end == std::string::npos ? n : end;
            if (!lineHasCode)
                file.commentLines[line] = text.substr(i + 2, end - i - 2);
            i = end;
            continue;
        }
        // Newlines inside the comment are counted so that later tokens keep their right line; an
        // unclosed comment runs to the end of the text.
        if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            end = end == std::string::npos ? n : end + 2;
            line += static_cast<int32_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                    text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            i = end;
            continue;
        }
        // A raw literal's delimiter is whatever stands between R" and the first "(", and the
        // literal ends at ")delimiter" followed by a quote. R"x(a)b)x" gives the text a)b, because
        // only the second ")x" is followed by the quote.
        if (c == 'R' && i + 1 < n && text[i + 1] == '"') {
            size_t open = text.find('(', i + 2);
            std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            size_t end = text.find(close, open);
            end = end == std::string::npos ? n : end;
            push(TokenKind::String, text.substr(open + 1, end - open - 1));
            i = std::min(n, end + close.size());
            continue;
        }
        // The backslash of an escape skips the character after it, so an escaped quote does not
        // end the literal. An unclosed literal stops at the end of its line. Escapes stay as
        // written in the token's text.
        if (c == '"' || c == '\'') {
            size_t end = i + 1;
            while (end < n && text[end] != c && text[end] != '\n')
                end += text[end] == '\\' ? 2 : 1;
            push(c == '"' ? TokenKind::String : TokenKind::Char, text.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // Identifiers and keywords alike become Ident tokens; ScanIsKeyword tells them apart
        // later.
        if (ScanIsIdentStart(c)) {
            size_t end = i;
            while (end < n && ScanIsIdentChar(text[end]))
                ++end;
            // A literal's prefix (u8"", L"") belongs to the literal.
            if (end < n && text[end] == '"' &&
                (text.compare(i, end - i, "u8") == 0 || text.compare(i, end - i, "L") == 0)) {
                // Dropping the prefix word lets the next step read u8"Speed" or L"Speed" as the
                // plain string Speed.
                i = end;
                continue;
            }
            push(TokenKind::Ident, text.substr(i, end - i));
            i = end;
            continue;
        }
        // A number runs over letters, digits, dots, digit separators and an exponent's sign. So
        // 1'000, 0x1F, .5f and 1.5e-3 each make one token, and a separator's quote is never read
        // as a char literal.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            size_t end = i;
            while (end < n &&
                   (ScanIsIdentChar(text[end]) || text[end] == '.' || text[end] == '\'' ||
                    ((text[end] == '+' || text[end] == '-') && (text[end - 1] == 'e' || text[end - 1] == 'E'))))
                ++end;
            push(TokenKind::Number, text.substr(i, end - i));
            i = end;
            continue;
        }
        // The longest listed operator starting here wins, else the single character. At "<<=" the
        // three-character entry replaces "<", and "->" is taken whole, so a member arrow is never
        // read as a minus.
        std::string punct(1, c);
        for (const char* multi : kScanPunctuation)
            if (text.compare(i, std::char_traits<char>::length(multi), multi) == 0 &&
                std::char_traits<char>::length(multi) > punct.size())
                punct = multi;
        push(TokenKind::Punct, punct);
        i += punct.size();
    }
    // inside is recorded before a bracket is pushed or popped: an opening bracket gets its
    // enclosing bracket, and a closing one gets its own opener. A closer pairs with the innermost
    // open bracket of any kind. A closer with nothing open stays -1, and so does a bracket that is
    // never closed.
    file.match.assign(file.tokens.size(), -1);
    file.inside.assign(file.tokens.size(), -1);
    std::vector<int32_t> open;
    for (int32_t t = 0; t < static_cast<int32_t>(file.tokens.size()); ++t) {
        const Token& token = file.tokens[static_cast<size_t>(t)];
        file.inside[static_cast<size_t>(t)] = open.empty() ? -1 : open.back();
        if (token.kind != TokenKind::Punct)
            continue;
        if (token.text == "(" || token.text == "[" || token.text == "{") {
            open.push_back(t);
        } else if ((token.text == ")" || token.text == "]" || token.text == "}") && !open.empty()) {
            file.match[static_cast<size_t>(t)] = open.back();
            file.match[static_cast<size_t>(open.back())] = t;
            open.pop_back();
        }
    }
}

// Words that can stand before a name without being its type, so that FindLocals, ReadParams and
// Declaration do not read "return x" or "case X" as a declaration. Type words such as const, int
// and auto are not in the set and count as names of types.
bool ScanIsKeyword(const std::string& word)
{
    static const std::set<std::string> kKeywords = {
        "return",   "case",   "else",          "delete",   "new",      "throw",     "goto",  "co_return", "co_await",
        "co_yield", "sizeof", "alignof",       "decltype", "typeid",   "operator",  "do",    "if",        "while",
        "for",      "switch", "default",       "public",   "private",  "protected", "using", "namespace", "typedef",
        "template", "friend", "static_assert", "break",    "continue", "true",      "false", "nullptr",   "this"};
    return kKeywords.count(word) != 0;
}

// ---- Key patterns ------------------------------------------------------------------------------

struct Term {
    // Literal is fixed text. Table stands for every name of an enum table, or for a run of it.
    // Numbers stands for each decimal from low to high, and Data for the values a named data
    // source gives at expansion. Any is text the scan does not expand. Param is a callable's
    // parameter, replaced by the argument at each call. Reader tags a key with the function whose
    // record it is asked of, and renders as nothing.
    enum Kind { Literal, Table, Numbers, Data, Any, Param, Reader } kind = Literal;
    // Literal: the text; Table: the table's name; Data: the source; Reader: the "file#function"
    // that chose the record a wrapper asks the key of.
    std::string text;
    std::string from, to; // Table: the run's first and last names; empty for the whole table
    // low and high bound a Numbers run, both inclusive. callable and index name the parameter a
    // Param term stands for, by callable id and by position.
    int64_t low = 0, high = 0;
    int32_t callable = -1, index = -1;
    bool namesTable = false; // Param: the caller's argument names an enum table

    // Ordering on every field lets patterns, which are vectors of terms, sit in std::set
    // (Callable::keys). Two patterns compare equal only when every term matches, and operator== is
    // derived from this ordering.
    bool operator<(const Term& other) const
    {
        return std::tie(kind, text, from, to, low, high, callable, index, namesTable) <
               std::tie(other.kind, other.text, other.from, other.to, other.low, other.high, other.callable,
                        other.index, other.namesTable);
    }
    bool operator==(const Term& other) const { return !(*this < other) && !(other < *this); }
};

Term ScanTerm(Term::Kind kind)
{
    Term term;
    term.kind = kind;
    return term;
}

// The default kind is Literal, so only the text needs setting.
Term ScanLiteral(std::string text)
{
    Term term;
    term.text = std::move(text);
    return term;
}

using Pattern = std::vector<Term>;
using Patterns = std::vector<Pattern>;

// Adjacent literals become one, so that equal keys compare equal.
Pattern ScanNormalise(const Pattern& pattern)
{
    // Empty literals are dropped and neighbouring literals merged: ["Max", "", "Health", param]
    // becomes ["MaxHealth", param]. Keys built from different splits of the same text therefore
    // land on one set entry.
    Pattern out;
    for (const Term& term : pattern) {
        if (term.kind == Term::Literal && term.text.empty())
            continue;
        if (term.kind == Term::Literal && !out.empty() && out.back().kind == Term::Literal)
            out.back().text += term.text;
        else
            out.push_back(term);
    }
    return out;
}

// Builds every combination, taking one pattern from each part in order: parts {"Fire", "Ice"} and
// {"Resist"} give FireResist and IceResist. Because it starts from one empty pattern, no parts
// give one empty pattern, while a part with no patterns empties the result.
Patterns ScanJoin(const std::vector<Patterns>& parts)
{
    Patterns result{Pattern{}};
    for (const Patterns& part : parts) {
        Patterns next;
        for (const Pattern& head : result)
            for (const Pattern& tail : part) {
                Pattern joined = head;
                joined.insert(joined.end(), tail.begin(), tail.end());
                next.push_back(ScanNormalise(joined));
            }
        result = std::move(next);
    }
    return result;
}

// TakeKeys uses this to tell a finished key from one still waiting on a caller's argument.
bool ScanHasParam(const Pattern& pattern)
{
    return std::any_of(pattern.begin(), pattern.end(), [](const Term& term) { return term.kind == Term::Param; });
}

// ---- Scopes and callables ----------------------------------------------------------------------

enum class ScopeKind { Namespace, AnonymousNamespace, Class, Function, Lambda, Block, Init };

// open and close are the brace tokens; close is the token count for an unmatched brace. parent
// indexes the same file's list and is -1 at file level. callable is set only for a function's or a
// lambda's body.
struct Scope {
    ScopeKind kind;
    int32_t open;
    int32_t close;
    int32_t parent;
    int32_t callable = -1;
};

// A function, a lambda, or a function's parameter that is called: anything a key can be handed
// to by its name.
struct Callable {
    std::string name; // empty for a lambda that is handed on unnamed
    // -1 for the database getters AddBaseReaders adds, which have no source.
    int32_t file = -1;
    std::vector<std::string> params;
    // Each parameter's type as written, and how many parameters have no default value.
    std::vector<std::string> paramTypes;
    // required counts the parameters up to the last one without a default, so (key, fallback = 0)
    // gives 1. ReadersOf and Resolve turn away a call with fewer arguments than this, or with more
    // than params holds.
    size_t required = 0;
    // The database's getters and a parameter called as a reader: their calls' argument counts
    // are not held to a list.
    bool anyArity = false;
    // Calls of it are seen in its file only, between these tokens (-1: the whole file) ...
    int32_t visibleFrom = -1, visibleTo = -1;
    // ... unless it is seen from every file.
    bool global = false;
    // The brace that opens the body. It is -1 for the getters and for parameters called as
    // readers, and RecordFromCaller treats either as a getter.
    int32_t bodyOpen = -1;
    // A function's name where it is defined ("DefFloat" of "Actor::DefFloat").
    int32_t nameAt = -1;
    // The keys it asks for, in terms of its parameters; set once a reading call inside it hands
    // a parameter on.
    std::set<Pattern> keys;
    // The keys it returns, for a function a "Keys made:" comment declares.
    std::optional<Patterns> made;
};

// A local declared with a value the scan can follow.
struct Local {
    // A local is found by the token of its name. scope bounds where ResolveName looks it up and
    // where Changed searches for writes, and type collects every word back to the declaration's
    // start.
    std::string name;
    int32_t at = -1;         // the name's token
    int32_t scope = -1;      // where it lives
    int32_t valueBegin = -1; // the initialiser's tokens; -1 for none
    int32_t valueEnd = -1;
    bool element = false; // a range-for's variable: one element of the value
    bool isConst = false;
    std::string type;
};

// at is the name token, and args holds each argument's half-open token range, brackets stepped
// over. A call with nothing between its parentheses has no arguments. Definitions and declarations
// are recorded as calls too, and Declaration tells them apart.
struct Call {
    int32_t file;
    int32_t at; // the name's token
    std::vector<std::pair<int32_t, int32_t>> args;
};

// A declaration comment and the statement it covers: the keys the statement asks for, or the
// keys the function it defines makes.
struct Marker {
    // line is the comment's first line, and text is the rest of the phrase with continuation
    // comment lines appended. begin and end are the first and last tokens of the covered
    // statement. used is set when a call falls back on the marker, and a made marker always counts
    // as used.
    int32_t line;
    std::string text;
    int32_t begin;
    int32_t end;
    bool made = false;
    bool used = false;
};

} // namespace

// Build tokenizes every file and indexes its scopes, locals, calls and markers. AddBaseReaders
// seeds the database getters as readers, and FollowReads then repeats until no reader gains a key,
// leaving finals and problems for the constructor. Things refer to each other by token position or
// callable position. parsedMarkers keys on Marker addresses, which stay fixed because the marker
// lists are filled only in Build.
struct RecordKeyScan::Impl {
    std::vector<SourceFile> files;
    std::vector<std::vector<Scope>> scopes;    // per file
    std::vector<std::vector<int32_t>> scopeOf; // per file, per token: the innermost scope
    std::vector<std::vector<Local>> locals;    // per file
    std::vector<std::vector<Marker>> markers;  // per file
    // Every function, lambda, getter and called parameter, addressed by position. Entries are only
    // appended, so ids stay valid.
    std::vector<Callable> callables;
    // Several ids may share a name: overloads, same-named functions in different files, and
    // parameters called as readers. Visible and the arity checks choose among them.
    std::map<std::string, std::vector<int32_t>> callablesByName;
    // Every identifier followed by "(" in any file, which takes in definitions, declarations,
    // casts and control words.
    std::map<std::string, std::vector<Call>> callsByName;
    // Namespace-scope constants of every file: name -> (file, token of the name).
    std::multimap<std::string, std::pair<int32_t, int32_t>> constants;
    // Problems found while building and while parsing markers, plus, after FollowReads, those of
    // its final round.
    std::vector<std::string> problems;

    void Build(const std::vector<std::filesystem::path>& folders);
    void BuildScopes(int32_t fileIndex);
    int32_t ClassifyBrace(int32_t fileIndex, int32_t brace, int32_t parentScope, ScopeKind& kind);
    void ReadParams(const SourceFile& file, int32_t open, int32_t close, Callable& out) const;
    bool NotText(int32_t fileIndex, const std::pair<int32_t, int32_t>& arg) const;
    void FindLocals(int32_t fileIndex);
    void FindCalls(int32_t fileIndex);
    void FindMarkers(int32_t fileIndex);
    void TakeDeclaredDefaults();
    std::string ClassAround(int32_t fileIndex, int32_t token) const;

    std::string Where(int32_t fileIndex, int32_t token) const
    {
        const SourceFile& file = files[static_cast<size_t>(fileIndex)];
        return file.path + ":" + std::to_string(file.tokens[static_cast<size_t>(token)].line);
    }
    const Token& At(int32_t fileIndex, int32_t token) const
    {
        return files[static_cast<size_t>(fileIndex)].tokens[static_cast<size_t>(token)];
    }
    // Bounds-checked, so callers may probe one token past either end. A string token never
    // matches, so a literal "(" is not taken for a bracket.
    bool Is(int32_t fileIndex, int32_t token, const char* text) const
    {
        const SourceFile& file = files[static_cast<size_t>(fileIndex)];
        return token >= 0 && token < static_cast<int32_t>(file.tokens.size()) &&
               file.tokens[static_cast<size_t>(token)].text == text &&
               file.tokens[static_cast<size_t>(token)].kind != TokenKind::String;
    }

    // A global callable is seen everywhere. Any other is seen only in its own file and, for a
    // lambda or a called parameter, only between visibleFrom and visibleTo.
    bool Visible(const Callable& callable, int32_t fileIndex, int32_t token) const
    {
        if (callable.global)
            return true;
        if (callable.file != fileIndex)
            return false;
        return callable.visibleFrom < 0 || (token >= callable.visibleFrom && token <= callable.visibleTo);
    }
    bool Declaration(const Call& call) const;
    std::optional<Patterns> Resolve(int32_t fileIndex, int32_t begin, int32_t end, int32_t depth) const;
    std::optional<Patterns> ResolveName(int32_t fileIndex, int32_t at, int32_t depth, bool subscripted) const;
    std::optional<Patterns> ResolveLocal(int32_t fileIndex, const Local& local, int32_t depth,
                                         bool subscripted = false) const;
    std::optional<Patterns> ArrayElements(int32_t fileIndex, int32_t nameToken) const;
    bool Changed(int32_t fileIndex, const Local& local) const;
    bool TakesUnchanged(int32_t fileIndex, int32_t open, int32_t argument) const;
    std::optional<Patterns> MacroElements(int32_t fileIndex, int32_t open) const;
    int32_t ParamOwner(int32_t fileIndex, int32_t at, const std::string& name, int32_t& index) const;
    std::optional<Patterns> ParseMarker(int32_t fileIndex, const Marker& marker, int32_t position,
                                        std::string& error) const;
    // The template's patterns with the callee's parameters replaced by the call's arguments.
    template <class Keys>
    std::optional<Patterns> Substitute(const Keys& keys, int32_t callee, int32_t fileIndex,
                                       const std::vector<std::pair<int32_t, int32_t>>& args) const;
    std::vector<std::pair<int32_t, int32_t>> SplitArgs(int32_t fileIndex, int32_t open) const;
    // The places of the punctuation at the top of [begin, end), brackets stepped over whole; none
    // when a bracket is left open.
    std::optional<std::vector<int32_t>> TopLevel(int32_t fileIndex, int32_t begin, int32_t end,
                                                 std::initializer_list<const char*> marks) const;
    void BindMadeKeys();
    std::optional<Term> ParseTableTerm(const std::string& text, std::string& error) const;
    Marker* MarkerOf(int32_t fileIndex, int32_t token);
    std::vector<int32_t> ReadersAt(const std::string& name, int32_t fileIndex, int32_t token) const;

    // The database's getters, and every name not followed by "(" (where a reader may be handed on).
    void AddBaseReaders();
    std::vector<int32_t> ReadersOf(const std::string& name, const Call& call) const;
    bool FollowCall(const std::string& name, const Call& call, const std::vector<int32_t>& readers, Patterns& keys);
    bool TakeKeys(const Call& call, const std::vector<int32_t>& readers, const Patterns& keys);
    // Whether the record the call asks its key of comes from the function's caller: its object, or
    // an argument that gives no key, names a parameter of the function (or a local made of one).
    bool RecordFromCaller(const Call& call, const std::vector<int32_t>& readers, const Callable& function) const;
    std::string ReaderAt(int32_t fileIndex, int32_t token) const;
    bool FollowHandOff(const std::string& name, int32_t fileIndex, int32_t token);
    // A lambda without a name, written where it is handed on, that asks for a key it is given.
    bool FollowInlineLambda(int32_t lambda);
    // The readers written from first to last hand on their keys to the function the tokens are an
    // argument of; what stands there is named in the problem when the scan cannot follow it.
    bool HandOn(const std::vector<int32_t>& readers, int32_t fileIndex, int32_t first, int32_t last,
                const std::string& what);
    void FollowReads();
    // Each literal's gates: "" for a place the program reaches of itself, else the commands whose
    // handler holds it.
    using Gated = std::map<std::string, std::set<std::string>>;
    void FindCommandLiterals(Gated& exact, Gated& words) const;
    // A setting read at a token: its name and the token after the read; none for another token.
    using SettingHandles = std::vector<std::map<std::string, std::string>>;
    std::optional<std::pair<std::string, int32_t>> SettingReadAt(const SettingHandles& handles, int32_t fileIndex,
                                                                 int32_t token) const;
    void FindSettingsNeeded(std::map<std::string, std::set<std::string>>& needed) const;
    // The commands whose handler is the lambda (by file and the brace of its body) or the function
    // (by name) a registration binds to the name: what the handler runs, it runs only when it is run.
    void FindHandlers(const std::map<std::string, size_t>& registrars,
                      std::map<std::pair<int32_t, int32_t>, std::set<std::string>>& lambdas,
                      std::map<std::string, std::set<std::string>>& functions) const;

    // A key asked for, where, and the "file#function" of the reading call.
    struct Final {
        Pattern pattern;
        std::string where;
        std::string reader;
    };
    // Keys with no parameter left. They are rebuilt in every round of FollowReads, so only the
    // last round's survive.
    std::vector<Final> finals;
    std::vector<std::string> roundProblems;
    // Every identifier not followed by "(", by name: the places where a reader might be handed on
    // rather than called. Filled once, in AddBaseReaders.
    std::map<std::string, std::vector<std::pair<int32_t, int32_t>>> bareNames;
    // A function's parameter that is called as a reader, by function and parameter.
    std::map<std::pair<int32_t, size_t>, int32_t> handedOn;
    // Each asked-for marker is parsed once, so its error is reported once, however many calls fall
    // back on it.
    std::map<const Marker*, std::optional<Patterns>> parsedMarkers;
};

// ---- Reading the files -------------------------------------------------------------------------

void RecordKeyScan::Impl::Build(const std::vector<std::filesystem::path>& folders)
{
    // Files are gathered from each folder, skipping names that end in Lint.cpp and the file
    // ContentSwitches.cpp. They are sorted by folder, then path, so file indices and every id
    // derived from them come out the same on every run.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> paths;
    for (const std::filesystem::path& folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            bool source = name.ends_with(".cpp") || name.ends_with(".h");
            if (entry.is_regular_file() && source && !name.ends_with("Lint.cpp") && name != "ContentSwitches.cpp")
                paths.emplace_back(folder, entry.path());
        }
    std::sort(paths.begin(), paths.end());
    for (const auto& [folder, path] : paths) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        SourceFile& file = files.emplace_back();
        file.path = std::filesystem::relative(path, folder).generic_string();
        ScanTokenize(text.str(), file);
    }
    scopes.resize(files.size());
    scopeOf.resize(files.size());
    locals.resize(files.size());
    markers.resize(files.size());
    // Scopes come first, because FindLocals and FindMarkers look up each token's scope. The
    // callables ClassifyBrace creates must exist before defaults or made keys are taken.
    for (int32_t f = 0; f < static_cast<int32_t>(files.size()); ++f) {
        BuildScopes(f);
        FindLocals(f);
        FindCalls(f);
        FindMarkers(f);
    }
    // Both need every file: a declaration and its calls may sit in other files, and made keys
    // resolve names across files.
    TakeDeclaredDefaults();
    BindMadeKeys();
}

// Splits the list at commas outside (), [], {} and <>, so std::map<int, int> stays one parameter.
// For each parameter, the last non-keyword word before "=" is the name and the other tokens gather
// into type; TakesUnchanged and NotText only search that text for marks and words, so their order
// does not matter. In "void (*fn)(int)" the word two after the "(" is taken as the name.
void RecordKeyScan::Impl::ReadParams(const SourceFile& file, int32_t open, int32_t close, Callable& out) const
{
    int32_t start = open + 1;
    int32_t depth = 0;
    for (int32_t t = open + 1; t <= close; ++t) {
        const Token& token = file.tokens[static_cast<size_t>(t)];
        bool end = t == close;
        if (!end && token.kind == TokenKind::Punct) {
            if (token.text == "(" || token.text == "[" || token.text == "{" || token.text == "<")
                ++depth;
            else if (token.text == ")" || token.text == "]" || token.text == "}" || token.text == ">")
                --depth;
        }
        if (!end && !(depth == 0 && token.text == "," && token.kind == TokenKind::Punct))
            continue;
        // The name is the last word before a default value, or the word in "(&out)".
        std::string name;
        std::string type;
        bool defaulted = false;
        for (int32_t p = start; p < t; ++p) {
            const Token& word = file.tokens[static_cast<size_t>(p)];
            if (word.kind == TokenKind::Punct && word.text == "=") {
                defaulted = true;
                break;
            }
            if (word.kind == TokenKind::Ident && !ScanIsKeyword(word.text)) {
                if (!name.empty())
                    type += name + " ";
                name = word.text;
            } else {
                type += word.text + " ";
            }
            if (word.kind == TokenKind::Punct && word.text == "(" && p + 2 < t &&
                file.tokens[static_cast<size_t>(p + 2)].kind == TokenKind::Ident) {
                name = file.tokens[static_cast<size_t>(p + 2)].text;
                break;
            }
        }
        // An empty list adds no parameter. Each parameter with no default raises required to its
        // own count.
        if (t > start) {
            out.params.push_back(name);
            out.paramTypes.push_back(type);
            if (!defaulted && name != "...")
                out.required = out.params.size();
        }
        start = t + 1;
    }
}

// Looks back from the brace to decide what it opens. A ")" before it, past qualifiers or a
// trailing return type, means a head: a control word before the "(" makes a block, a "]" a lambda,
// and any other name a function. With no head, a brace after ";", "{", "}", else, do or try is a
// block. Stepping back to namespace, class, struct, union, enum or an extern string gives a
// namespace or a class. Anything else, such as "return {a, b}" or "int x{1}", is an initialiser
// list. Returns the new callable's id, or -1.
int32_t RecordKeyScan::Impl::ClassifyBrace(int32_t f, int32_t brace, int32_t parentScope, ScopeKind& kind)
{
    const SourceFile& file = files[static_cast<size_t>(f)];
    static const std::set<std::string> kQualifiers = {"const", "override", "final", "noexcept", "mutable", "volatile"};
    static const std::set<std::string> kControl = {"if", "for", "while", "switch", "catch"};
    // Back over qualifiers and a trailing return type ("-> bool") to the ")" of a head, if any.
    auto skipQualifiers = [&](int32_t k) {
        while (k >= 0 && At(f, k).kind == TokenKind::Ident && kQualifiers.count(At(f, k).text))
            --k;
        return k;
    };
    int32_t j = skipQualifiers(brace - 1);
    int32_t paren = j >= 0 && Is(f, j, ")") ? j : -1;
    if (paren < 0) {
        // For "auto f() -> std::vector<int> {", steps back over the return type's names, "::",
        // angle brackets, "*", "&" and commas to the arrow, then over qualifiers to the
        // parameters' ")".
        int32_t k = j;
        while (k >= 0 && (At(f, k).kind == TokenKind::Ident || Is(f, k, "::") || Is(f, k, "<") || Is(f, k, ">") ||
                          Is(f, k, "*") || Is(f, k, "&") || Is(f, k, ",")))
            --k;
        if (k >= 0 && k < j && Is(f, k, "->")) {
            k = skipQualifiers(k - 1);
            paren = k >= 0 && Is(f, k, ")") ? k : -1;
        }
    }
    // Records the function or lambda whose parameters lie between open and close. For a function,
    // nameAt is the token before the "("; a lambda has none.
    auto callableFor = [&](const std::string& name, int32_t open, int32_t close, bool lambda) {
        Callable callable;
        callable.name = name;
        callable.file = f;
        ReadParams(file, open, close, callable);
        callable.bodyOpen = brace;
        callable.nameAt = lambda ? -1 : open - 1;
        if (lambda) {
            // Seen from its definition to the end of the block it is defined in.
            int32_t outer = parentScope;
            // Initialiser scopes are passed over, so a lambda written inside a braced list stays
            // visible to the end of the block around that list.
            while (outer >= 0 && scopes[static_cast<size_t>(f)][static_cast<size_t>(outer)].kind == ScopeKind::Init)
                outer = scopes[static_cast<size_t>(f)][static_cast<size_t>(outer)].parent;
            callable.visibleFrom = open;
            callable.visibleTo = outer >= 0 ? scopes[static_cast<size_t>(f)][static_cast<size_t>(outer)].close
                                            : static_cast<int32_t>(file.tokens.size());
        } else {
            // A function is its file's own in a nameless namespace, when static outside a class,
            // or when a class of the file's own holds it; otherwise any file may call it.
            bool own = false;
            bool inClass = false;
            for (int32_t s = parentScope; s >= 0; s = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].parent) {
                ScopeKind outer = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].kind;
                own = own || outer == ScopeKind::AnonymousNamespace;
                inClass = inClass || outer == ScopeKind::Class;
            }
            // A member function defined in a .cpp file counts as the file's own, even outside a
            // nameless namespace; one in a header is the file's own only inside a nameless
            // namespace.
            if (inClass && file.path.ends_with(".cpp"))
                own = true;
            // Outside a class, the word static anywhere back to the statement's start makes a free
            // function the file's own.
            if (!inClass)
                for (int32_t k = open - 2; k >= 0; --k) {
                    const std::string& word = file.tokens[static_cast<size_t>(k)].text;
                    if (word == ";" || word == "{" || word == "}")
                        break;
                    own = own || word == "static";
                }
            callable.global = !own;
        }
        int32_t id = static_cast<int32_t>(callables.size());
        callables.push_back(std::move(callable));
        if (!name.empty())
            callablesByName[name].push_back(id);
        return id;
    };
    if (paren >= 0) {
        int32_t open = file.match[static_cast<size_t>(paren)];
        int32_t before = open - 1;
        if (open < 0 || before < 0) {
            kind = ScopeKind::Block;
            return -1;
        }
        const Token& head = file.tokens[static_cast<size_t>(before)];
        if (head.kind == TokenKind::Ident && kControl.count(head.text)) {
            kind = ScopeKind::Block;
            return -1;
        }
        // The "[" matching the "]" is the capture. Only "name = [...](...) {" gives the lambda a
        // name, so a lambda written straight into a call stays unnamed and FollowInlineLambda
        // follows it instead.
        if (head.kind == TokenKind::Punct && head.text == "]") {
            kind = ScopeKind::Lambda;
            int32_t capture = file.match[static_cast<size_t>(before)];
            std::string name;
            if (capture >= 2 && Is(f, capture - 1, "=") && At(f, capture - 2).kind == TokenKind::Ident)
                name = At(f, capture - 2).text;
            return callableFor(name, open, paren, true);
        }
        // For "Foo::Foo(int a) : x(a), y(b) {" the ")" found is the one of y(b). The loop steps
        // back over each "name(...)" initialiser, through the commas, to the ":" and takes the ")"
        // before it as the parameter list. So the callable is Foo with parameter a, not one named
        // y.
        if (head.kind == TokenKind::Ident && !ScanIsKeyword(head.text)) {
            // A constructor's member initialisers stand between its parameters and its body.
            int32_t name = before;
            while (name >= 2 && (Is(f, name - 1, ",") || Is(f, name - 1, ":"))) {
                if (Is(f, name - 1, ":") && Is(f, name - 2, ")")) {
                    int32_t params = file.match[static_cast<size_t>(name - 2)];
                    if (params > 0 && At(f, params - 1).kind == TokenKind::Ident) {
                        kind = ScopeKind::Function;
                        return callableFor(At(f, params - 1).text, params, name - 2, false);
                    }
                    break;
                }
                if (Is(f, name - 1, ",") && (Is(f, name - 2, ")") || Is(f, name - 2, "}"))) {
                    int32_t previous = file.match[static_cast<size_t>(name - 2)];
                    if (previous <= 0)
                        break;
                    name = previous - 1;
                    continue;
                }
                break;
            }
            // Only the last word is kept, so "Impl::Build(" makes a callable named Build, matched
            // at calls by that bare name.
            kind = ScopeKind::Function;
            return callableFor(head.text, open, paren, false);
        }
        kind = ScopeKind::Block;
        return -1;
    }
    const Token& previous = file.tokens[static_cast<size_t>(std::max(0, j))];
    // A list's first row is a list too.
    if (j >= 0 && previous.text == "{" && previous.kind == TokenKind::Punct && parentScope >= 0 &&
        scopes[static_cast<size_t>(f)][static_cast<size_t>(parentScope)].kind == ScopeKind::Init) {
        kind = ScopeKind::Init;
        return -1;
    }
    // A brace at the start, or after a statement's end, another brace, else, do or try, opens a
    // plain block; "namespace {" is the nameless namespace.
    if (j < 0 || previous.text == ";" || previous.text == "{" || previous.text == "}" ||
        (previous.kind == TokenKind::Ident &&
         (previous.text == "else" || previous.text == "do" || previous.text == "try"))) {
        kind = ScopeKind::Block;
        if (j >= 0 && previous.kind == TokenKind::Ident && previous.text == "namespace")
            kind = ScopeKind::AnonymousNamespace;
        return -1;
    }
    // "namespace x {", "struct X : Y {", "enum class E : int {", "extern "C" {".
    for (int32_t k = j; k >= 0; --k) {
        const Token& token = file.tokens[static_cast<size_t>(k)];
        if (token.kind == TokenKind::Punct && (token.text == ";" || token.text == "{" || token.text == "}" ||
                                               token.text == "(" || token.text == ")" || token.text == "="))
            break;
        if (token.kind == TokenKind::Ident && token.text == "namespace") {
            // The word namespace just before the brace means no name followed it.
            kind = k == j ? ScopeKind::AnonymousNamespace : ScopeKind::Namespace;
            return -1;
        }
        if (token.kind == TokenKind::Ident &&
            (token.text == "class" || token.text == "struct" || token.text == "union" || token.text == "enum")) {
            kind = ScopeKind::Class;
            return -1;
        }
        // A string just before the brace is an extern "C" block, treated as a namespace.
        if (token.kind == TokenKind::String && k == j) {
            kind = ScopeKind::Namespace;
            return -1;
        }
    }
    // The scan reached an "=", a bracket or a statement's end first, so this is a braced
    // initialiser, which no function owns.
    kind = ScopeKind::Init;
    return -1;
}

// Walks the tokens keeping the innermost open scope. Each "{" is classified with that scope as its
// parent, becomes current, and its own token maps to the new scope. Each "}" maps to the scope it
// closes before current returns to the parent. FindMarkers and FindHandlers rely on a brace's
// token naming its own scope.
void RecordKeyScan::Impl::BuildScopes(int32_t f)
{
    const SourceFile& file = files[static_cast<size_t>(f)];
    std::vector<Scope>& list = scopes[static_cast<size_t>(f)];
    std::vector<int32_t>& innermost = scopeOf[static_cast<size_t>(f)];
    innermost.assign(file.tokens.size(), -1);
    int32_t current = -1;
    for (int32_t t = 0; t < static_cast<int32_t>(file.tokens.size()); ++t) {
        const Token& token = file.tokens[static_cast<size_t>(t)];
        if (token.kind == TokenKind::Punct && token.text == "{") {
            ScopeKind kind = ScopeKind::Block;
            int32_t callable = ClassifyBrace(f, t, current, kind);
            int32_t close = file.match[static_cast<size_t>(t)];
            list.push_back({kind, t, close < 0 ? static_cast<int32_t>(file.tokens.size()) : close, current, callable});
            current = static_cast<int32_t>(list.size()) - 1;
            innermost[static_cast<size_t>(t)] = current;
            continue;
        }
        innermost[static_cast<size_t>(t)] = current;
        if (token.kind == TokenKind::Punct && token.text == "}" && current >= 0)
            current = list[static_cast<size_t>(current)].parent;
    }
}

namespace {

// A word that may end a type: "int32_t x", "std::string x", "vector<int> x", "char* x", "T& x".
bool ScanEndsType(const SourceFile& file, int32_t at)
{
    if (at < 0)
        return false;
    const Token& token = file.tokens[static_cast<size_t>(at)];
    if (token.kind == TokenKind::Ident)
        return !ScanIsKeyword(token.text);
    if (token.kind != TokenKind::Punct)
        return false;
    if (token.text == ">")
        return true;
    if (token.text == "*" || token.text == "&" || token.text == "&&")
        return ScanEndsType(file, at - 1) && file.tokens[static_cast<size_t>(at - 1)].text != "&&";
    return false;
}

} // namespace

// A declaration is a non-keyword name that follows a type ending and precedes punctuation. Inside
// parentheses only for, if, while and switch heads declare, so parameter lists and call arguments
// are passed over. A name followed by ";", ")" or "," is kept without a value, so it still hides
// outer names in ResolveName.
void RecordKeyScan::Impl::FindLocals(int32_t f)
{
    const SourceFile& file = files[static_cast<size_t>(f)];
    for (int32_t t = 1; t + 1 < static_cast<int32_t>(file.tokens.size()); ++t) {
        const Token& token = file.tokens[static_cast<size_t>(t)];
        if (token.kind != TokenKind::Ident || ScanIsKeyword(token.text) || !ScanEndsType(file, t - 1))
            continue;
        const Token& next = file.tokens[static_cast<size_t>(t + 1)];
        if (next.kind != TokenKind::Punct)
            continue;
        // In parentheses only a control statement declares (a parameter list or a call does not).
        int32_t around = file.inside[static_cast<size_t>(t)];
        if (around >= 0 && Is(f, around, "(") &&
            !(around > 0 && (Is(f, around - 1, "for") || Is(f, around - 1, "if") || Is(f, around - 1, "while") ||
                             Is(f, around - 1, "switch"))))
            continue;
        Local local;
        local.name = token.text;
        local.at = t;
        local.scope = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(t)];
        // The type is every word back to the declaration's start; const or constexpr anywhere in
        // it marks the local as constant.
        for (int32_t k = t - 1; k >= 0; --k) {
            const Token& word = file.tokens[static_cast<size_t>(k)];
            if (word.kind == TokenKind::Punct &&
                (word.text == ";" || word.text == "{" || word.text == "}" || word.text == "(" || word.text == ","))
                break;
            local.type = word.text + " " + local.type;
            local.isConst = local.isConst || word.text == "const" || word.text == "constexpr";
        }
        int32_t value = t + 1;
        // For an array such as "kNames[] = {...}", the value starts after the closing "]".
        if (next.text == "[") {
            value = file.match[static_cast<size_t>(t + 1)] + 1;
            if (value <= 0)
                continue;
        }
        const std::string& after =
            file.tokens[static_cast<size_t>(std::min<size_t>(value, file.tokens.size() - 1))].text;
        if (after == "=") {
            // To the ";" or "," that ends the declarator.
            int32_t end = value + 1;
            while (end < static_cast<int32_t>(file.tokens.size())) {
                const Token& word = file.tokens[static_cast<size_t>(end)];
                if (word.kind == TokenKind::Punct &&
                    (word.text == ";" || word.text == "," || word.text == ")" || word.text == "}"))
                    break;
                // Brackets are stepped over whole, so commas inside "{a, b}" or a call do not end
                // the value.
                if (word.kind == TokenKind::Punct && (word.text == "(" || word.text == "[" || word.text == "{"))
                    end = file.match[static_cast<size_t>(end)];
                if (end < 0)
                    break;
                ++end;
            }
            if (end < 0)
                continue;
            local.valueBegin = value + 1;
            local.valueEnd = end;
        } else if (after == "{") {
            local.valueBegin = value;
            local.valueEnd = file.match[static_cast<size_t>(value)] + 1;
        } else if (after == "(" && local.isConst) {
            local.valueBegin = value + 1;
            local.valueEnd = file.match[static_cast<size_t>(value)];
        } else if (after == ":" && next.text == ":") {
            // A range-for's variable.
            int32_t close = -1;
            // The nearest "(" to the left must belong to a for; otherwise nothing is kept.
            for (int32_t k = t; k >= 0; --k)
                if (file.tokens[static_cast<size_t>(k)].text == "(") {
                    close = file.match[static_cast<size_t>(k)];
                    if (k > 0 && file.tokens[static_cast<size_t>(k - 1)].text != "for")
                        close = -1;
                    break;
                }
            if (close < 0)
                continue;
            local.valueBegin = t + 2;
            local.valueEnd = close;
            local.element = true;
        } else if (after != ";" && after != ")" && after != ",") {
            continue;
        }
        locals[static_cast<size_t>(f)].push_back(local);
        // A namespace's or a class's constant is seen from other files too.
        int32_t scope = local.scope;
        ScopeKind kind =
            scope < 0 ? ScopeKind::Namespace : scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].kind;
        if (kind == ScopeKind::Namespace || kind == ScopeKind::AnonymousNamespace || kind == ScopeKind::Class)
            constants.emplace(local.name,
                              std::make_pair(f, static_cast<int32_t>(locals[static_cast<size_t>(f)].size()) - 1));
    }
}

// Records every name directly followed by "(", splitting the arguments at top-level commas. "f()"
// has no arguments, while "f(a, , b)" keeps the empty middle one, so argument positions stay those
// of the call.
void RecordKeyScan::Impl::FindCalls(int32_t f)
{
    const SourceFile& file = files[static_cast<size_t>(f)];
    for (int32_t t = 0; t + 1 < static_cast<int32_t>(file.tokens.size()); ++t) {
        const Token& token = file.tokens[static_cast<size_t>(t)];
        if (token.kind != TokenKind::Ident || !Is(f, t + 1, "("))
            continue;
        int32_t close = file.match[static_cast<size_t>(t + 1)];
        if (close < 0)
            continue;
        Call call{f, t, {}};
        int32_t start = t + 2;
        for (int32_t k = t + 2; k <= close; ++k) {
            const Token& word = file.tokens[static_cast<size_t>(k)];
            if (k < close && word.kind == TokenKind::Punct &&
                (word.text == "(" || word.text == "[" || word.text == "{")) {
                k = file.match[static_cast<size_t>(k)];
                continue;
            }
            if (k == close || (word.kind == TokenKind::Punct && word.text == ",")) {
                if (k > start || k < close)
                    call.args.emplace_back(start, k);
                start = k + 1;
            }
        }
        callsByName[token.text].push_back(std::move(call));
    }
}

// The class whose body holds the token ("Actor" for a member declared in "class Actor : ... {");
// empty outside every class.
std::string RecordKeyScan::Impl::ClassAround(int32_t f, int32_t token) const
{
    for (int32_t s = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(token)]; s >= 0;
         s = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].parent) {
        const Scope& scope = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)];
        if (scope.kind != ScopeKind::Class)
            continue;
        for (int32_t k = scope.open - 1; k > 0; --k)
            if (Is(f, k, ";") || Is(f, k, "{") || Is(f, k, "}"))
                break;
            else if (Is(f, k - 1, "class") || Is(f, k - 1, "struct"))
                return At(f, k).kind == TokenKind::Ident ? At(f, k).text : std::string();
        return std::string();
    }
    return std::string();
}

// A default value written only where a function is declared ("float DefFloat(std::string_view key,
// float fallback = 0.0f) const;") lets its calls leave that argument out, though the definition
// has none: the definition takes the declaration's count of parameters a call must give.
void RecordKeyScan::Impl::TakeDeclaredDefaults()
{
    // Reference qualifiers "&" and "&&" may stand between a declaration's ")" and its ";", along
    // with const and the rest.
    static const std::set<std::string> kQualifiers = {"const", "override", "final", "noexcept", "volatile", "&", "&&"};
    for (Callable& callable : callables) {
        if (callable.nameAt < 0 || callable.name.empty())
            continue;
        int32_t at = callable.nameAt;
        std::string owner = Is(callable.file, at - 1, "::") && at >= 2 ? At(callable.file, at - 2).text : "";
        auto calls = callsByName.find(callable.name);
        for (size_t c = 0; calls != callsByName.end() && c < calls->second.size(); ++c) {
            const Call& call = calls->second[c];
            const SourceFile& file = files[static_cast<size_t>(call.file)];
            int32_t close = file.match[static_cast<size_t>(call.at + 1)];
            int32_t after = close + 1;
            while (after < static_cast<int32_t>(file.tokens.size()) && kQualifiers.count(At(call.file, after).text))
                ++after;
            bool declared = !call.args.empty() && Declaration(call) &&
                            (Is(call.file, after, ";") || Is(call.file, after, "="));
            if (!declared || (!owner.empty() && ClassAround(call.file, call.at) != owner))
                continue;
            Callable declaration;
            ReadParams(file, call.at + 1, close, declaration);
            if (declaration.params.size() == callable.params.size())
                callable.required = std::min(callable.required, declaration.required);
        }
    }
}

// A comment line holding "Keys asked for:" or "Keys made:" starts a marker; if both phrases
// appear, the asked one wins. The covered statement starts at the first token after the last
// continuation line. A marker with no statement after it is a problem.
void RecordKeyScan::Impl::FindMarkers(int32_t f)
{
    const SourceFile& file = files[static_cast<size_t>(f)];
    constexpr std::string_view kAsked = "Keys asked for:";
    constexpr std::string_view kMade = "Keys made:";
    for (const auto& [line, text] : file.commentLines) {
        size_t asked = text.find(kAsked);
        size_t made = text.find(kMade);
        if (asked == std::string::npos && made == std::string::npos)
            continue;
        Marker marker{
            line, asked != std::string::npos ? text.substr(asked + kAsked.size()) : text.substr(made + kMade.size()),
            -1, -1};
        marker.made = asked == std::string::npos;
        // The declaration may run on over the comment lines after it.
        int32_t last = line;
        // Continuation stops at the first line that is not a comment-only line, so a blank line
        // ends the declaration.
        for (auto next = file.commentLines.find(line + 1); next != file.commentLines.end() && next->first == last + 1;
             next = file.commentLines.find(last + 1)) {
            marker.text += " " + next->second;
            last = next->first;
        }
        // The statement after the comment: to its ";", or to the end of the block it opens.
        auto first =
            std::find_if(file.tokens.begin(), file.tokens.end(), [&](const Token& token) { return token.line > last; });
        if (first == file.tokens.end()) {
            problems.push_back(file.path + ":" + std::to_string(line) + ": a key declaration before no statement");
            continue;
        }
        int32_t begin = static_cast<int32_t>(first - file.tokens.begin());
        int32_t end = begin;
        while (end < static_cast<int32_t>(file.tokens.size())) {
            const Token& word = file.tokens[static_cast<size_t>(end)];
            // Brackets are stepped over whole, and so are a lambda's or an initialiser's braces,
            // so "auto f = [&](...) { ... };" is covered up to its ";".
            if (word.kind == TokenKind::Punct && (word.text == "(" || word.text == "[")) {
                end = file.match[static_cast<size_t>(end)] + 1;
                continue;
            }
            if (word.kind == TokenKind::Punct && word.text == "{") {
                int32_t close = file.match[static_cast<size_t>(end)];
                ScopeKind kind = scopes[static_cast<size_t>(f)]
                                       [static_cast<size_t>(scopeOf[static_cast<size_t>(f)][static_cast<size_t>(end)])]
                                           .kind;
                if (kind == ScopeKind::Init || kind == ScopeKind::Lambda) {
                    end = close + 1;
                    continue;
                }
                // A block's brace ends the statement at its "}" unless else follows. With else,
                // the statement carries on over the else branch, so one marker covers both
                // branches of an if.
                end = close;
                if (!Is(f, end + 1, "else"))
                    break;
                end += 2;
                continue;
            }
            if (word.kind == TokenKind::Punct && word.text == ";")
                break;
            ++end;
        }
        marker.begin = begin;
        marker.end = end;
        markers[static_cast<size_t>(f)].push_back(std::move(marker));
    }
}

// ---- Following a key ----

// An argument that is a name (a local's, a parameter's, a member's) of a type that holds no text:
// no key, so the call is to another function of the reader's name.
bool RecordKeyScan::Impl::NotText(int32_t f, const std::pair<int32_t, int32_t>& arg) const
{
    int32_t at = arg.second - 1;
    if (at < arg.first || At(f, at).kind != TokenKind::Ident)
        return false;
    bool member = Is(f, at - 1, ".") || Is(f, at - 1, "->");
    if (!member && at != arg.first)
        return false;
    const std::string& name = At(f, at).text;
    std::vector<std::string> types;
    if (!member) {
        int32_t index = -1;
        int32_t owner = ParamOwner(f, at, name, index);
        const Local* found = nullptr;
        for (const Local& local : locals[static_cast<size_t>(f)])
            if (local.name == name && local.at < at && (!found || local.at > found->at))
                found = &local;
        // A local declared after the body of the function that owns a same-named parameter opens
        // hides that parameter. A local declared before that body does not.
        if (found && (owner < 0 || callables[static_cast<size_t>(owner)].bodyOpen < found->at))
            types.push_back(found->type);
        else if (owner >= 0)
            types.push_back(callables[static_cast<size_t>(owner)].paramTypes[static_cast<size_t>(index)]);
    }
    if (types.empty()) {
        auto range = constants.equal_range(name);
        for (auto it = range.first; it != range.second; ++it)
            types.push_back(locals[static_cast<size_t>(it->second.first)][static_cast<size_t>(it->second.second)].type);
    }
    if (types.empty())
        return false;
    for (std::string type : types) {
        std::transform(type.begin(), type.end(), type.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::istringstream words(type);
        for (std::string word; words >> word;)
            if (word == "char" || word.find("string") != std::string::npos || word == "auto" ||
                (word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0]))))
                return false;
        if (type.find_first_not_of(" ") == std::string::npos)
            return false;
    }
    return true;
}

// A parameter list, not a call: an argument reads as a declaration ("const char* key").
bool RecordKeyScan::Impl::Declaration(const Call& call) const
{
    for (const auto& [begin, end] : call.args) {
        for (int32_t t = begin; t + 1 < end; ++t) {
            const Token& a = At(call.file, t);
            const Token& b = At(call.file, t + 1);
            if (a.kind == TokenKind::Ident && b.kind == TokenKind::Ident && !ScanIsKeyword(a.text))
                return true;
        }
        int32_t last = end - 1;
        for (int32_t t = begin; t < end; ++t)
            if (Is(call.file, t, "=")) {
                last = t - 1;
                break;
            }
        if (last - 1 > begin && At(call.file, last).kind == TokenKind::Ident &&
            (Is(call.file, last - 1, "*") || Is(call.file, last - 1, "&") || Is(call.file, last - 1, "&&")))
            return true;
    }
    return false;
}

// Walks out from the token's scope and returns the first function or lambda whose parameters hold
// the name, with the parameter's position in index. An inner lambda's parameter hides an outer
// function's parameter of the same name. Returns -1 when none holds it.
int32_t RecordKeyScan::Impl::ParamOwner(int32_t f, int32_t at, const std::string& name, int32_t& index) const
{
    const std::vector<Scope>& list = scopes[static_cast<size_t>(f)];
    for (int32_t s = at >= 0 ? scopeOf[static_cast<size_t>(f)][static_cast<size_t>(at)] : -1; s >= 0;
         s = list[static_cast<size_t>(s)].parent) {
        int32_t c = list[static_cast<size_t>(s)].callable;
        if (c < 0)
            continue;
        const std::vector<std::string>& params = callables[static_cast<size_t>(c)].params;
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i] == name) {
                index = static_cast<int32_t>(i);
                return c;
            }
    }
    return -1;
}

// Whether the local may hold another value where it is read: assigned, changed in place, its
// address taken, or handed to a call that might change it.
bool RecordKeyScan::Impl::Changed(int32_t f, const Local& local) const
{
    // Member calls that alter a string or container in place; operator catches an operator called
    // by name on the local.
    static const std::set<std::string> kChanging = {"append", "assign",    "clear",        "erase",
                                                    "insert", "push_back", "pop_back",     "replace",
                                                    "resize", "swap",      "emplace_back", "operator"};
    static const std::set<std::string> kAssigning = {"=", "+=", "-=", "*=", "/=", "%=", "|=", "&=", "^=", "<<="};
    // The database's getters only read their key, so handing a local to them is no change.
    static const std::set<std::string> kBaseReaders = {"GetString",     "GetInt",         "GetFloat",
                                                       "GetStringList", "GetStringViews", "GetIntList",
                                                       "GetFloatList",  "FindField",      "GetEntryFieldString"};
    const SourceFile& file = files[static_cast<size_t>(f)];
    int32_t end = local.scope >= 0 ? scopes[static_cast<size_t>(f)][static_cast<size_t>(local.scope)].close
                                   : static_cast<int32_t>(file.tokens.size());
    // Only uses from the declaration to the end of its scope are examined, and not those after
    // ".", "->" or "::".
    for (int32_t t = local.at + 1; t < end && t < static_cast<int32_t>(file.tokens.size()); ++t) {
        const Token& token = file.tokens[static_cast<size_t>(t)];
        if (token.kind != TokenKind::Ident || token.text != local.name || Is(f, t - 1, ".") || Is(f, t - 1, "->") ||
            Is(f, t - 1, "::"))
            continue;
        if (t + 1 < end) {
            const Token& next = At(f, t + 1);
            if (next.kind == TokenKind::Punct &&
                (kAssigning.count(next.text) || next.text == "++" || next.text == "--"))
                return true;
            if (next.text == "." && t + 2 < end && kChanging.count(At(f, t + 2).text))
                return true;
        }
        if (Is(f, t - 1, "++") || Is(f, t - 1, "--") || Is(f, t - 1, ">>"))
            return true;
        // "&x" takes the local's address unless the "&" follows a type, as in "T& x".
        if (Is(f, t - 1, "&") && !ScanEndsType(file, t - 2))
            return true;
        // A non-const local passed as a bare argument counts as changed. The exceptions are a
        // getter, or a call whose every visible function of that name takes the argument by value
        // or by const reference; an unknown function counts as changing it.
        bool argument = (Is(f, t - 1, "(") || Is(f, t - 1, ",")) && (Is(f, t + 1, ")") || Is(f, t + 1, ","));
        int32_t around = file.inside[static_cast<size_t>(t)];
        if (argument && !local.isConst && around > 0 && Is(f, around, "(") &&
            !kBaseReaders.count(At(f, around - 1).text) && !TakesUnchanged(f, around, t))
            return true;
    }
    return false;
}

// Whether every function of the call's name that the call may reach takes that argument by value
// or as const.
bool RecordKeyScan::Impl::TakesUnchanged(int32_t f, int32_t open, int32_t argument) const
{
    size_t index = 0;
    for (int32_t k = open + 1; k < argument; ++k) {
        if (Is(f, k, "(") || Is(f, k, "[") || Is(f, k, "{"))
            k = files[static_cast<size_t>(f)].match[static_cast<size_t>(k)];
        else if (Is(f, k, ","))
            ++index;
    }
    auto found = callablesByName.find(At(f, open - 1).text);
    if (found == callablesByName.end())
        return false;
    bool any = false;
    for (int32_t id : found->second) {
        const Callable& callable = callables[static_cast<size_t>(id)];
        if (callable.file < 0 || !Visible(callable, f, open) || index >= callable.paramTypes.size())
            continue;
        const std::string& type = callable.paramTypes[index];
        bool reference = type.find('&') != std::string::npos || type.find('*') != std::string::npos;
        if (reference && type.find("const") == std::string::npos)
            return false;
        any = true;
    }
    return any;
}

// An X-macro list of names, each made a literal: "{LIST(ITEM)}" with "#define LIST(X) X(a) X(b)"
// and "#define ITEM(name) #name "Suffix",".
std::optional<Patterns> RecordKeyScan::Impl::MacroElements(int32_t f, int32_t open) const
{
    const SourceFile& file = files[static_cast<size_t>(f)];
    int32_t close = file.match[static_cast<size_t>(open)];
    if (close != open + 5 || At(f, open + 1).kind != TokenKind::Ident || !Is(f, open + 2, "(") ||
        At(f, open + 3).kind != TokenKind::Ident || !Is(f, open + 4, ")"))
        return std::nullopt;
    // Finds the first #define, in any file, whose text has "NAME(" after the word define, and
    // tokenizes it from the name onward. The stringifying "#" is then mid-line, so it becomes a
    // punctuation token.
    auto definition = [&](const std::string& name) -> std::optional<SourceFile> {
        for (const SourceFile& source : files)
            for (const auto& [line, text] : source.directives) {
                std::istringstream words(text);
                std::string hash, define, head;
                words >> hash >> define;
                if (hash != "#define" && !(hash == "#" && define == "define"))
                    continue;
                size_t at = text.find(name + "(");
                if (at == std::string::npos || text.find("define") > at)
                    continue;
                SourceFile parsed;
                ScanTokenize(text.substr(at), parsed);
                return parsed;
            }
        return std::nullopt;
    };
    std::optional<SourceFile> list = definition(At(f, open + 1).text);
    std::optional<SourceFile> item = definition(At(f, open + 3).text);
    if (!list || !item || list->tokens.size() < 4 || item->tokens.size() < 4)
        return std::nullopt;
    // ITEM(name) #name "Suffix"...: the suffix is the literals after the stringified name.
    if (item->tokens[4].text != "#" || item->tokens.size() < 6 || item->tokens[5].text != item->tokens[2].text)
        return std::nullopt;
    std::string suffix;
    // The suffix is the string literals directly after #name, joined together; the first token of
    // another kind, such as a trailing comma, ends it.
    for (size_t k = 6; k < item->tokens.size() && item->tokens[k].kind == TokenKind::String; ++k)
        suffix += item->tokens[k].text;
    // LIST(X) X(a) X(b)...
    const std::string& param = list->tokens[2].text;
    Patterns out;
    // Each element takes four tokens, X ( name ), starting after "LIST ( X )". A list with no
    // elements gives no patterns.
    for (size_t k = 4; k + 3 < list->tokens.size() + 1; k += 4) {
        if (k + 3 >= list->tokens.size() || list->tokens[k].text != param || list->tokens[k + 1].text != "(" ||
            list->tokens[k + 3].text != ")")
            return std::nullopt;
        out.push_back({ScanLiteral(list->tokens[k + 2].text + suffix)});
        if (k + 4 == list->tokens.size())
            break;
    }
    return out;
}

// The literals of a braced list: each element's, or each row's first.
std::optional<Patterns> RecordKeyScan::Impl::ArrayElements(int32_t f, int32_t open) const
{
    const SourceFile& file = files[static_cast<size_t>(f)];
    int32_t close = file.match[static_cast<size_t>(open)];
    if (close < 0)
        return std::nullopt;
    if (std::optional<Patterns> listed = MacroElements(f, open))
        return listed;
    Patterns out;
    int32_t start = open + 1;
    for (int32_t t = open + 1; t <= close; ++t) {
        if (t < close && (Is(f, t, "(") || Is(f, t, "[") || Is(f, t, "{"))) {
            t = file.match[static_cast<size_t>(t)];
            continue;
        }
        if (t < close && !Is(f, t, ","))
            continue;
        if (t > start) {
            if (Is(f, start, "{")) {
                // A row: its first element.
                std::vector<std::pair<int32_t, int32_t>> row = SplitArgs(f, start);
                std::optional<Patterns> first = row.empty() ? std::nullopt : Resolve(f, row[0].first, row[0].second, 1);
                if (!first)
                    return std::nullopt;
                out.insert(out.end(), first->begin(), first->end());
            } else {
                std::optional<Patterns> element = Resolve(f, start, t, 1);
                if (!element)
                    return std::nullopt;
                out.insert(out.end(), element->begin(), element->end());
            }
        }
        start = t + 1;
    }
    return out;
}

std::optional<Patterns> RecordKeyScan::Impl::ResolveLocal(int32_t f, const Local& local, int32_t depth,
                                                          bool subscripted) const
{
    // Gives up beyond depth 8 or when there is no value. A value that is exactly one braced list
    // stands for each of its elements, whatever the index. Otherwise the initialiser is resolved
    // one level deeper.
    if (local.valueBegin < 0 || local.valueEnd <= local.valueBegin || depth > 8)
        return std::nullopt;
    // Only a list of literals gives a literal for each index; an object's operator[] is no list.
    bool list = Is(f, local.valueBegin, "{") &&
                files[static_cast<size_t>(f)].match[static_cast<size_t>(local.valueBegin)] == local.valueEnd - 1;
    if (list)
        return ArrayElements(f, local.valueBegin);
    if (subscripted)
        return std::nullopt;
    return Resolve(f, local.valueBegin, local.valueEnd, depth + 1);
}

// An unqualified name first matches the nearest earlier local whose scope encloses the use. A
// parameter of an enclosing function wins when that function's body opens after the local, giving
// a Param term for the caller to fill. A local that may be reassigned gives nothing. A qualified
// name skips both and goes to the constants by its last word alone, without checking the
// qualifier.
std::optional<Patterns> RecordKeyScan::Impl::ResolveName(int32_t f, int32_t at, int32_t depth, bool subscripted) const
{
    const std::string& name = At(f, at).text;
    bool qualified = Is(f, at - 1, "::");
    if (!qualified) {
        // The nearest declaration of the name in a scope around the use, before it.
        const Local* found = nullptr;
        int32_t use = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(at)];
        for (const Local& local : locals[static_cast<size_t>(f)]) {
            if (local.name != name || local.at >= at)
                continue;
            bool around = local.scope < 0;
            for (int32_t s = use; s >= 0 && !around; s = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].parent)
                around = s == local.scope;
            if (around && (!found || local.at > found->at))
                found = &local;
        }
        int32_t index = -1;
        int32_t owner = ParamOwner(f, at, name, index);
        // A parameter nearer than the declaration hides it.
        if (owner >= 0 && (!found || callables[static_cast<size_t>(owner)].bodyOpen > found->at)) {
            Term term = ScanTerm(Term::Param);
            term.callable = owner;
            term.index = index;
            return Patterns{Pattern{term}};
        }
        if (found) {
            if (Changed(f, *found))
                return std::nullopt;
            // A range-for variable is already one element of its list, so an index on it is not
            // treated as indexing that list.
            return ResolveLocal(f, *found, depth, subscripted && !found->element);
        }
    }
    // A constant of a namespace or a class: the file's own first, else one every file agrees on.
    std::optional<Patterns> agreed;
    bool own = false;
    auto range = constants.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        auto [file, index] = it->second;
        const Local& constant = locals[static_cast<size_t>(file)][static_cast<size_t>(index)];
        // Namespace or class variables that are not const are passed over.
        if (!constant.isConst)
            continue;
        std::optional<Patterns> value = ResolveLocal(file, constant, depth, subscripted);
        if (!value)
            return std::nullopt;
        // The first constant in this file settles the value. Until one is found, constants from
        // other files must all resolve to the same patterns, or the name gives nothing.
        if (file == f && !own) {
            agreed = value;
            own = true;
        } else if (!own) {
            if (agreed && *agreed != *value)
                return std::nullopt;
            agreed = value;
        }
    }
    return agreed;
}

// Turns tokens [begin, end) into the key patterns they may produce, or nothing when it cannot
// follow them. Wrappers are peeled first: enclosing parentheses, std::string(...) or {...},
// .c_str() and .data(). Then a top-level conditional gives both branches and a top-level "+" joins
// its parts. Adjacent literals concatenate, a call gives a maker's keys, and a name resolves
// through ResolveName. Recursion stops beyond depth 8.
std::optional<Patterns> RecordKeyScan::Impl::Resolve(int32_t f, int32_t begin, int32_t end, int32_t depth) const
{
    const SourceFile& file = files[static_cast<size_t>(f)];
    if (depth > 8 || begin >= end)
        return std::nullopt;
    for (bool peeled = true; peeled && begin < end;) {
        peeled = false;
        if (Is(f, begin, "(") && file.match[static_cast<size_t>(begin)] == end - 1) {
            ++begin;
            --end;
            peeled = true;
        } else if (end - begin > 4 && Is(f, begin, "std") && Is(f, begin + 1, "::") &&
                   (Is(f, begin + 2, "string") || Is(f, begin + 2, "string_view")) &&
                   (Is(f, begin + 3, "(") || Is(f, begin + 3, "{")) &&
                   file.match[static_cast<size_t>(begin + 3)] == end - 1) {
            begin += 4;
            --end;
            peeled = true;
        } else if (end - begin > 4 && Is(f, end - 1, ")") && Is(f, end - 2, "(") &&
                   (Is(f, end - 3, "c_str") || Is(f, end - 3, "data")) && Is(f, end - 4, ".")) {
            end -= 4;
            peeled = true;
        }
    }
    // "condition ? a : b" asks for either.
    std::optional<std::vector<int32_t>> choices = TopLevel(f, begin, end, {"?", ":"});
    if (!choices)
        return std::nullopt;
    // Counting "?" up and ":" down finds the colon of the outermost conditional. The condition
    // before "?" is ignored, so flag ? "Min" : "Max" gives Min and Max.
    if (!choices->empty() && Is(f, choices->front(), "?")) {
        int32_t open = 0;
        for (int32_t colon : *choices) {
            open += Is(f, colon, "?") ? 1 : -1;
            if (open > 0)
                continue;
            std::optional<Patterns> yes = Resolve(f, choices->front() + 1, colon, depth + 1);
            std::optional<Patterns> no = Resolve(f, colon + 1, end, depth + 1);
            if (!yes || !no)
                return std::nullopt;
            yes->insert(yes->end(), no->begin(), no->end());
            return yes;
        }
        return std::nullopt;
    }
    // No result here means an unclosed bracket, and the range is then left unsplit.
    std::optional<std::vector<int32_t>> pluses = TopLevel(f, begin, end, {"+"});
    std::vector<std::pair<int32_t, int32_t>> parts;
    int32_t start = begin;
    for (int32_t plus : pluses.value_or(std::vector<int32_t>{})) {
        parts.emplace_back(start, plus);
        start = plus + 1;
    }
    parts.emplace_back(start, end);
    // "Max" + name + "Bonus", with name a local holding "Speed", joins to MaxSpeedBonus; one
    // unresolvable part fails the whole.
    if (parts.size() > 1) {
        std::vector<Patterns> resolved;
        for (auto [from, to] : parts) {
            std::optional<Patterns> part = Resolve(f, from, to, depth + 1);
            if (!part)
                return std::nullopt;
            resolved.push_back(std::move(*part));
        }
        return ScanJoin(resolved);
    }
    // Adjacent literals are joined as the compiler joins them: "Max" "Health" gives MaxHealth.
    if (std::all_of(file.tokens.begin() + begin, file.tokens.begin() + end,
                    [](const Token& token) { return token.kind == TokenKind::String; })) {
        std::string text;
        for (int32_t t = begin; t < end; ++t)
            text += At(f, t).text;
        return Patterns{Pattern{ScanLiteral(text)}};
    }
    // A call of a function that makes keys, perhaps on an object or qualified.
    if (Is(f, end - 1, ")")) {
        int32_t open = file.match[static_cast<size_t>(end - 1)];
        int32_t name = open - 1;
        // The callee's name must open the range or follow ".", "->" or "::". So "(f)()" is
        // refused, and "a + f()" was already split at "+" before reaching here.
        bool reached = name >= begin && At(f, name).kind == TokenKind::Ident &&
                       (name == begin || Is(f, name - 1, ".") || Is(f, name - 1, "->") || Is(f, name - 1, "::"));
        auto makers = reached ? callablesByName.find(At(f, name).text) : callablesByName.end();
        if (makers == callablesByName.end())
            return std::nullopt;
        std::vector<std::pair<int32_t, int32_t>> args = SplitArgs(f, open);
        Patterns made;
        bool any = false;
        // Every visible maker whose arity fits adds its made keys, with the call's arguments
        // substituted. One that cannot be substituted fails the call, and a call that no maker
        // fits gives nothing.
        for (int32_t id : makers->second) {
            const Callable& maker = callables[static_cast<size_t>(id)];
            if (!maker.made || !Visible(maker, f, name) || args.size() < maker.required ||
                args.size() > maker.params.size())
                continue;
            std::optional<Patterns> value = Substitute(*maker.made, id, f, args);
            if (!value)
                return std::nullopt;
            made.insert(made.end(), value->begin(), value->end());
            any = true;
        }
        if (!any)
            return std::nullopt;
        return made;
    }
    // A name, perhaps qualified ("RulesKeys::kPowerWeight"), perhaps indexed ("kNames[i]").
    int32_t last = end - 1;
    bool subscripted = false;
    if (Is(f, last, "]")) {
        last = file.match[static_cast<size_t>(last)] - 1;
        subscripted = true;
    }
    if (last < begin || At(f, last).kind != TokenKind::Ident)
        return std::nullopt;
    // The qualifier must alternate name and "::" back to begin, so "a.b" or "*p" gives nothing.
    for (int32_t t = last - 1; t >= begin; t -= 2)
        if (!Is(f, t, "::") || t - 1 < begin || At(f, t - 1).kind != TokenKind::Ident)
            return std::nullopt;
    return ResolveName(f, last, depth, subscripted);
}

// ---- Declarations ----------------------------------------------------------------------------------

std::optional<Term> RecordKeyScan::Impl::ParseTableTerm(const std::string& text, std::string& error) const
{
    Term term = ScanTerm(Term::Table);
    size_t open = text.find('[');
    term.text = text.substr(0, open);
    const EnumTable* table = EnumTable::Find(term.text);
    if (!table) {
        error = "names no enum table " + term.text;
        return std::nullopt;
    }
    if (open == std::string::npos)
        return term;
    size_t dots = text.find("..", open);
    size_t close = text.find(']', open);
    if (dots == std::string::npos || close == std::string::npos || close < dots) {
        error = "reads " + text + " as no run of a table";
        return std::nullopt;
    }
    term.from = text.substr(open + 1, dots - open - 1);
    term.to = text.substr(dots + 2, close - dots - 2);
    if (table->IndexOf(term.from) < 0 || table->IndexOf(term.to) < table->IndexOf(term.from)) {
        error = "reads " + text + " as no run of " + term.text;
        return std::nullopt;
    }
    return term;
}

// Alternatives are separated by ";", and each is joined from terms separated by "+". A term is one
// of: a quoted literal; {"a", "b"} choices; * for unexpanded text; @source for a data source's
// values; 1..4 for a run of numbers; names(p) for a parameter whose argument names a table; a
// capitalised word for a table or a run of one; otherwise a parameter, constant or literal array
// seen from position. Trailing spaces and periods are trimmed first.
std::optional<Patterns> RecordKeyScan::Impl::ParseMarker(int32_t f, const Marker& marker, int32_t position,
                                                         std::string& error) const
{
    std::string text = marker.text;
    while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '.'))
        text.pop_back();
    // Split outside quotes and braces.
    auto split = [](const std::string& whole, char by) {
        std::vector<std::string> pieces(1);
        bool quoted = false;
        int depth = 0;
        for (char c : whole) {
            quoted = c == '"' ? !quoted : quoted;
            depth += !quoted && (c == '{' || c == '[' || c == '(')   ? 1
                     : !quoted && (c == '}' || c == ']' || c == ')') ? -1
                                                                     : 0;
            if (c == by && !quoted && depth == 0)
                pieces.emplace_back();
            else
                pieces.back() += c;
        }
        for (std::string& piece : pieces) {
            size_t first = piece.find_first_not_of(' ');
            size_t lastChar = piece.find_last_not_of(' ');
            piece = first == std::string::npos ? std::string() : piece.substr(first, lastChar - first + 1);
        }
        return pieces;
    };
    Patterns all;
    for (const std::string& patternText : split(text, ';')) {
        std::vector<Patterns> parts;
        for (const std::string& termText : split(patternText, '+')) {
            if (termText.empty()) {
                error = "has an empty term";
                return std::nullopt;
            }
            if (termText.front() == '"' && termText.back() == '"' && termText.size() >= 2) {
                parts.push_back({{ScanLiteral(termText.substr(1, termText.size() - 2))}});
            } else if (termText.front() == '{' && termText.back() == '}') {
                Patterns choices;
                for (const std::string& choice : split(termText.substr(1, termText.size() - 2), ',')) {
                    if (choice.size() < 2 || choice.front() != '"' || choice.back() != '"') {
                        error = "has a choice that is no literal: " + choice;
                        return std::nullopt;
                    }
                    choices.push_back({ScanLiteral(choice.substr(1, choice.size() - 2))});
                }
                parts.push_back(choices);
            } else if (termText == "*") {
                parts.push_back({{ScanTerm(Term::Any)}});
            } else if (termText.front() == '@' && termText.size() > 1) {
                Term term = ScanTerm(Term::Data);
                term.text = termText.substr(1);
                parts.push_back({{term}});
            } else if (std::isdigit(static_cast<unsigned char>(termText.front()))) {
                Term term = ScanTerm(Term::Numbers);
                size_t dots = termText.find("..");
                if (dots == std::string::npos) {
                    error = "reads " + termText + " as no run of numbers";
                    return std::nullopt;
                }
                term.low = std::stoll(termText.substr(0, dots));
                term.high = std::stoll(termText.substr(dots + 2));
                parts.push_back({{term}});
            } else if (termText.starts_with("names(") && termText.back() == ')') {
                Term term = ScanTerm(Term::Param);
                term.namesTable = true;
                term.callable = ParamOwner(f, position, termText.substr(6, termText.size() - 7), term.index);
                if (term.callable < 0) {
                    error = "names no parameter " + termText;
                    return std::nullopt;
                }
                parts.push_back({{term}});
            } else if (std::isupper(static_cast<unsigned char>(termText.front()))) {
                std::optional<Term> term = ParseTableTerm(termText, error);
                if (!term)
                    return std::nullopt;
                parts.push_back({{*term}});
            } else {
                // A parameter, or a constant or array of literals seen from the statement.
                Term term = ScanTerm(Term::Param);
                // For a made marker, position is just inside the function's body, so that
                // function's own parameters are found.
                term.callable = ParamOwner(f, position, termText, term.index);
                if (term.callable >= 0) {
                    parts.push_back({{term}});
                    continue;
                }
                // Among this file's const locals declared before position, the last one with the
                // name wins. The namespace and class constants of any file are tried only when
                // none does.
                std::optional<Patterns> constant;
                for (const Local& local : locals[static_cast<size_t>(f)])
                    if (local.name == termText && local.at < position && local.isConst)
                        constant = ResolveLocal(f, local, 0);
                auto range = constants.equal_range(termText);
                for (auto it = range.first; !constant && it != range.second; ++it)
                    constant = ResolveLocal(
                        it->second.first,
                        locals[static_cast<size_t>(it->second.first)][static_cast<size_t>(it->second.second)], 0);
                if (!constant) {
                    error = "names no parameter, constant or array of literals " + termText;
                    return std::nullopt;
                }
                parts.push_back(*constant);
            }
        }
        Patterns joined = ScanJoin(parts);
        // A lone * would declare every key, so it is refused; * joined to a literal is allowed.
        for (const Pattern& pattern : joined)
            if (pattern.size() == 1 && pattern[0].kind == Term::Any) {
                error = "declares every key with a bare *";
                return std::nullopt;
            }
        all.insert(all.end(), joined.begin(), joined.end());
    }
    return all;
}

// Each Param term of the callee is replaced by what its argument resolves to; other terms are kept
// as they are, and the parts are joined. A key argument the call leaves out, or one that cannot be
// resolved, fails the whole substitution. For GetInt, whose keys are {param 0}, GetInt("Speed")
// gives Speed. Param terms of an enclosing function survive, and TakeKeys takes them as that
// function's keys.
template <class Keys>
std::optional<Patterns> RecordKeyScan::Impl::Substitute(const Keys& keys, int32_t callee, int32_t f,
                                                        const std::vector<std::pair<int32_t, int32_t>>& args) const
{
    Patterns result;
    for (const Pattern& pattern : keys) {
        std::vector<Patterns> parts;
        for (const Term& term : pattern) {
            if (term.kind != Term::Param || term.callable != callee) {
                parts.push_back({{term}});
                continue;
            }
            if (term.index >= static_cast<int32_t>(args.size()))
                return std::nullopt;
            auto [from, to] = args[static_cast<size_t>(term.index)];
            std::optional<Patterns> value = Resolve(f, from, to, 1);
            if (!value)
                return std::nullopt;
            // For names(p), every resolved alternative must be one literal naming a table or a run
            // of one, which then becomes a Table term.
            if (term.namesTable) {
                Patterns tables;
                for (const Pattern& named : *value) {
                    std::string error;
                    std::optional<Term> table = named.size() == 1 && named[0].kind == Term::Literal
                                                    ? ParseTableTerm(named[0].text, error)
                                                    : std::nullopt;
                    if (!table)
                        return std::nullopt;
                    tables.push_back({*table});
                }
                value = tables;
            }
            parts.push_back(std::move(*value));
        }
        Patterns joined = ScanJoin(parts);
        result.insert(result.end(), joined.begin(), joined.end());
    }
    return result;
}

std::optional<std::vector<int32_t>> RecordKeyScan::Impl::TopLevel(int32_t f, int32_t begin, int32_t end,
                                                                  std::initializer_list<const char*> marks) const
{
    std::vector<int32_t> found;
    for (int32_t t = begin; t < end; ++t) {
        if (Is(f, t, "(") || Is(f, t, "[") || Is(f, t, "{")) {
            t = files[static_cast<size_t>(f)].match[static_cast<size_t>(t)];
            if (t < 0)
                return std::nullopt;
            continue;
        }
        for (const char* mark : marks)
            if (Is(f, t, mark))
                found.push_back(t);
    }
    return found;
}

// Splits the arguments the same way FindCalls does, for any bracket that has a match.
std::vector<std::pair<int32_t, int32_t>> RecordKeyScan::Impl::SplitArgs(int32_t f, int32_t open) const
{
    std::vector<std::pair<int32_t, int32_t>> args;
    int32_t close = files[static_cast<size_t>(f)].match[static_cast<size_t>(open)];
    int32_t start = open + 1;
    for (int32_t k = open + 1; k <= close; ++k) {
        if (k < close && (Is(f, k, "(") || Is(f, k, "[") || Is(f, k, "{"))) {
            k = files[static_cast<size_t>(f)].match[static_cast<size_t>(k)];
            continue;
        }
        if (k == close || Is(f, k, ",")) {
            if (k > start || k < close)
                args.emplace_back(start, k);
            start = k + 1;
        }
    }
    return args;
}

// Each "Keys made:" comment names what the function after it returns.
void RecordKeyScan::Impl::BindMadeKeys()
{
    // Binds each made marker to the first function scope whose brace lies inside its statement.
    // The marker is parsed from just inside that body, so the function's parameters are seen.
    for (int32_t f = 0; f < static_cast<int32_t>(files.size()); ++f)
        for (Marker& marker : markers[static_cast<size_t>(f)]) {
            if (!marker.made)
                continue;
            marker.used = true;
            int32_t function = -1;
            for (const Scope& scope : scopes[static_cast<size_t>(f)])
                if (scope.kind == ScopeKind::Function && scope.open >= marker.begin && scope.open <= marker.end) {
                    function = scope.callable;
                    break;
                }
            std::string where = files[static_cast<size_t>(f)].path + ":" + std::to_string(marker.line);
            if (function < 0) {
                problems.push_back(where + ": the made keys come before no function");
                continue;
            }
            std::string error;
            Callable& maker = callables[static_cast<size_t>(function)];
            maker.made = ParseMarker(f, marker, maker.bodyOpen + 1, error);
            if (!maker.made)
                problems.push_back(where + ": the made keys " + error);
        }
    // A function whose every return the scan follows (or returns none) makes those keys; one that
    // returns another such function's result waits for it, hence the passes.
    std::set<int32_t> declared;
    for (size_t c = 0; c < callables.size(); ++c)
        if (callables[c].made)
            declared.insert(static_cast<int32_t>(c));
    // Each pass re-derives, from its returns, the keys of every function that has no declaration.
    // One whose return calls another inferred maker can settle in a later pass; the passes are
    // capped at four.
    for (int32_t pass = 0; pass < 4; ++pass)
        for (int32_t f = 0; f < static_cast<int32_t>(files.size()); ++f) {
            const SourceFile& file = files[static_cast<size_t>(f)];
            std::map<int32_t, Patterns> returned;
            std::set<int32_t> other;
            for (int32_t t = 0; t < static_cast<int32_t>(file.tokens.size()); ++t) {
                if (!Is(f, t, "return"))
                    continue;
                int32_t callable = -1;
                // A return belongs to the innermost function or lambda around it.
                for (int32_t s = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(t)]; s >= 0 && callable < 0;
                     s = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].parent)
                    callable = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].callable;
                if (callable < 0 || declared.count(callable) || other.count(callable))
                    continue;
                int32_t end = t + 1;
                while (end < static_cast<int32_t>(file.tokens.size()) && !Is(f, end, ";")) {
                    if (Is(f, end, "(") || Is(f, end, "[") || Is(f, end, "{"))
                        end = file.match[static_cast<size_t>(end)];
                    if (end < 0)
                        break;
                    ++end;
                }
                // "return nullptr;" is skipped, so a nullptr on some path does not spoil the keys
                // of the other returns. A bare "return;" counts as a return the scan cannot
                // follow.
                if (end < 0 || (Is(f, t + 1, "nullptr") && end == t + 2))
                    continue;
                std::optional<Patterns> value = end > t + 1 ? Resolve(f, t + 1, end, 1) : std::nullopt;
                if (value)
                    returned[callable].insert(returned[callable].end(), value->begin(), value->end());
                else
                    other.insert(callable);
            }
            // All of a function's returns must resolve for it to make their union. If any one does
            // not, keys a previous pass gave the function are cleared.
            for (auto& [callable, made] : returned)
                if (!other.count(callable))
                    callables[static_cast<size_t>(callable)].made = std::move(made);
                else
                    callables[static_cast<size_t>(callable)].made.reset();
        }
}

Marker* RecordKeyScan::Impl::MarkerOf(int32_t f, int32_t token)
{
    // Picks the asked-for marker whose covered statement holds the token, the one starting latest
    // when markers nest; made markers are ignored.
    Marker* best = nullptr;
    for (Marker& marker : markers[static_cast<size_t>(f)])
        if (!marker.made && token >= marker.begin && token <= marker.end && (!best || marker.begin > best->begin))
            best = &marker;
    return best;
}

std::vector<int32_t> RecordKeyScan::Impl::ReadersAt(const std::string& name, int32_t f, int32_t token) const
{
    // Only callables that already hold keys count. A function becomes a reader once a reading call
    // inside it hands on one of its parameters.
    std::vector<int32_t> found;
    auto it = callablesByName.find(name);
    if (it == callablesByName.end())
        return found;
    for (int32_t id : it->second) {
        const Callable& callable = callables[static_cast<size_t>(id)];
        if (!callable.keys.empty() && Visible(callable, f, token))
            found.push_back(id);
    }
    return found;
}

namespace {

// ---- Expanding a family ----------------------------------------------------------------------------

std::string ScanRender(const Pattern& pattern)
{
    // Renders a pattern as a family's name. ["Resist", table T] gives Resist<T>, a run adds its
    // ends, and a Param gives <?>. A Reader tag adds nothing, so keys of different readers share
    // one family.
    std::string out;
    for (const Term& term : pattern) {
        switch (term.kind) {
        case Term::Literal: out += term.text; break;
        case Term::Table:
            out += "<" + term.text + (term.from.empty() ? "" : " " + term.from + ".." + term.to) + ">";
            break;
        case Term::Numbers: out += "<" + std::to_string(term.low) + ".." + std::to_string(term.high) + ">"; break;
        case Term::Data: out += "<@" + term.text + ">"; break;
        case Term::Any: out += "<*>"; break;
        case Term::Param: out += "<?>"; break;
        case Term::Reader: break;
        }
    }
    return out;
}

std::vector<std::string> ScanValues(const Term& term, const RecordKeyScan::DataValues& dataValues)
{
    // A Data term's values come from the caller's callback with each "$$" removed, and empty or
    // repeated values are dropped. A Table term's table was found when the term was parsed, and
    // its empty names are skipped. Any, Param and Reader terms give no values.
    std::vector<std::string> values;
    if (term.kind == Term::Data) {
        for (std::string value : dataValues(term.text)) {
            for (size_t at = value.find("$$"); at != std::string::npos; at = value.find("$$"))
                value.erase(at, 2);
            if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end())
                values.push_back(value);
        }
    } else if (term.kind == Term::Literal) {
        values.push_back(term.text);
    } else if (term.kind == Term::Numbers) {
        for (int64_t n = term.low; n <= term.high; ++n)
            values.push_back(std::to_string(n));
    } else if (term.kind == Term::Table) {
        const EnumTable* table = EnumTable::Find(term.text);
        int32_t from = term.from.empty() ? 0 : table->IndexOf(term.from);
        int32_t to = term.to.empty() ? table->GetCount() - 1 : table->IndexOf(term.to);
        for (int32_t value = from; value <= to; ++value)
            if (!table->GetName(value).empty())
                values.push_back(table->GetName(value));
    }
    return values;
}

} // namespace

// ---- The scan ----------------------------------------------------------------------------------------

void RecordKeyScan::Impl::AddBaseReaders()
{
    // Each of the nine getters is a global reader of any arity. Its one key is its own parameter:
    // argument 0, or argument 1 for GetEntryFieldString. Every key a getter is called with becomes
    // final, or makes the caller a reader when it names one of the caller's parameters.
    constexpr std::pair<const char*, int32_t> kReaders[] = {
        {"GetString", 0},  {"GetInt", 0},       {"GetFloat", 0},  {"GetStringList", 0},      {"GetStringViews", 0},
        {"GetIntList", 0}, {"GetFloatList", 0}, {"FindField", 0}, {"GetEntryFieldString", 1}};
    for (auto [name, index] : kReaders) {
        Callable reader;
        reader.name = name;
        reader.global = true;
        reader.anyArity = true;
        Term term = ScanTerm(Term::Param);
        term.callable = static_cast<int32_t>(callables.size());
        term.index = index;
        reader.keys.insert(Pattern{term});
        callablesByName[name].push_back(term.callable);
        callables.push_back(std::move(reader));
    }
    // Gathered once every file is read; FollowHandOff looks reader names up here each round.
    for (int32_t f = 0; f < static_cast<int32_t>(files.size()); ++f)
        for (int32_t t = 0; t < static_cast<int32_t>(files[static_cast<size_t>(f)].tokens.size()); ++t)
            if (At(f, t).kind == TokenKind::Ident && !Is(f, t + 1, "("))
                bareNames[At(f, t).text].emplace_back(f, t);
}

// Of the functions of the call's name, those it fits: as many arguments as they take, a text where
// they take a key. None for a call that reads nothing: a declaration, or a user var's or the text
// parser's getter of a reader's name (no arguments, or true or false first).
std::vector<int32_t> RecordKeyScan::Impl::ReadersOf(const std::string& name, const Call& call) const
{
    std::vector<int32_t> readers = ReadersAt(name, call.file, call.at);
    if (readers.empty() || call.args.empty() || Declaration(call) || Is(call.file, call.args[0].first, "true") ||
        Is(call.file, call.args[0].first, "false"))
        return {};
    // Drops a reader whose argument count does not fit, and one whose key argument is a name of a
    // non-text type. The rest are the readers this call may be.
    std::erase_if(readers, [&](int32_t reader) {
        const Callable& callable = callables[static_cast<size_t>(reader)];
        if (!callable.anyArity && (call.args.size() < callable.required || call.args.size() > callable.params.size()))
            return true;
        for (const Pattern& pattern : callable.keys)
            for (const Term& term : pattern)
                if (term.kind == Term::Param && term.callable == reader &&
                    static_cast<size_t>(term.index) < call.args.size() &&
                    NotText(call.file, call.args[static_cast<size_t>(term.index)]))
                    return true;
        return false;
    });
    return readers;
}

// The keys the call asks for, from its arguments or else from the declaration that covers it;
// false with a problem when neither follows them.
bool RecordKeyScan::Impl::FollowCall(const std::string& name, const Call& call, const std::vector<int32_t>& readers,
                                     Patterns& keys)
{
    keys.clear();
    // If any reader's keys cannot be substituted, all are dropped and the covering marker decides
    // instead.
    for (int32_t reader : readers) {
        std::optional<Patterns> asked =
            Substitute(callables[static_cast<size_t>(reader)].keys, reader, call.file, call.args);
        if (!asked) {
            keys.clear();
            break;
        }
        keys.insert(keys.end(), asked->begin(), asked->end());
    }
    if (!keys.empty())
        return true;
    Marker* marker = MarkerOf(call.file, call.at);
    if (!marker) {
        roundProblems.push_back(
            Where(call.file, call.at) + ": " + name +
            "(...) asks for a key the scan cannot follow and no \"Keys asked for:\" comment declares");
        return false;
    }
    marker->used = true;
    // Markers are parsed once and cached; a parse error is recorded on first use only.
    auto cached = parsedMarkers.find(marker);
    if (cached == parsedMarkers.end()) {
        std::string error;
        cached = parsedMarkers.emplace(marker, ParseMarker(call.file, *marker, marker->begin, error)).first;
        if (!cached->second)
            problems.push_back(files[static_cast<size_t>(call.file)].path + ":" + std::to_string(marker->line) +
                               ": the key declaration " + error);
    }
    if (!cached->second)
        return false;
    keys = *cached->second;
    // The declaration names the keys, not the record: a wrapper that chooses its record keeps it.
    std::set<std::string> chosen;
    for (int32_t reader : readers)
        for (const Pattern& pattern : callables[static_cast<size_t>(reader)].keys) {
            auto term = std::find_if(pattern.begin(), pattern.end(),
                                     [](const Term& each) { return each.kind == Term::Reader; });
            chosen.insert(term == pattern.end() ? std::string() : term->text);
        }
    // A tag is added only when every reader carries the same one. If the readers disagree, or any
    // reader has no tag, the declared keys get none.
    if (chosen.size() == 1 && !chosen.begin()->empty()) {
        Term term = ScanTerm(Term::Reader);
        term.text = *chosen.begin();
        for (Pattern& pattern : keys)
            pattern.push_back(term);
    }
    return true;
}

// The "file#function" of the named function around the token.
std::string RecordKeyScan::Impl::ReaderAt(int32_t f, int32_t token) const
{
    // Only function scopes name the reader: a lambda's keys count for the function around it, and
    // code outside every function gives "path#".
    std::string function;
    for (int32_t s = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(token)]; s >= 0 && function.empty();
         s = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].parent) {
        const Scope& scope = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)];
        if (scope.kind == ScopeKind::Function)
            function = callables[static_cast<size_t>(scope.callable)].name;
    }
    return files[static_cast<size_t>(f)].path + "#" + function;
}

bool RecordKeyScan::Impl::RecordFromCaller(const Call& call, const std::vector<int32_t>& readers,
                                           const Callable& function) const
{
    const int32_t f = call.file;
    std::vector<std::pair<int32_t, int32_t>> spans;
    // "a.b->c(x).Reader(": back over members, calls and subscripts to the object's first word.
    int32_t begin = call.at;
    while (Is(f, begin - 1, ".") || Is(f, begin - 1, "->") || Is(f, begin - 1, "::")) {
        int32_t k = begin - 2;
        while (k >= 0 && (Is(f, k, ")") || Is(f, k, "]")))
            k = files[static_cast<size_t>(f)].match[static_cast<size_t>(k)] - 1;
        if (k < 0 || At(f, k).kind != TokenKind::Ident)
            break;
        begin = k;
    }
    spans.emplace_back(begin, call.at);
    // The database's getters take the record as their object, but "GetEntryFieldString" by name.
    std::set<int32_t> keyArgs;
    bool getter = false;
    // A getter's record is its object, so its key-free arguments are not searched, except
    // GetEntryFieldString's. A wrapper's other arguments may carry the record, so they are
    // searched.
    for (int32_t reader : readers) {
        const Callable& callable = callables[static_cast<size_t>(reader)];
        getter = getter || callable.bodyOpen < 0;
        for (const Pattern& pattern : callable.keys)
            for (const Term& term : pattern)
                if (term.kind == Term::Param && term.callable == reader)
                    keyArgs.insert(term.index);
    }
    for (size_t a = 0; a < call.args.size(); ++a)
        if (!keyArgs.count(static_cast<int32_t>(a)) && (!getter || At(f, call.at).text == "GetEntryFieldString"))
            spans.push_back(call.args[a]);
    auto isParam = [&](const std::string& word) {
        return std::find(function.params.begin(), function.params.end(), word) != function.params.end();
    };
    // A non-member name in the spans that is a parameter, or a local of the body whose initialiser
    // names one, means the caller supplies the record. For Value(const Entry& e, key) calling
    // e.GetInt(key), e is a parameter.
    for (auto [from, to] : spans)
        for (int32_t k = from; k < to; ++k) {
            if (At(f, k).kind != TokenKind::Ident || Is(f, k - 1, ".") || Is(f, k - 1, "->"))
                continue;
            if (isParam(At(f, k).text))
                return true;
            for (const Local& local : locals[static_cast<size_t>(f)])
                if (local.name == At(f, k).text && local.at > function.bodyOpen && local.at < k)
                    for (int32_t v = std::max(local.valueBegin, 0); v < local.valueEnd; ++v)
                        if (At(f, v).kind == TokenKind::Ident && isParam(At(f, v).text))
                            return true;
        }
    return false;
}

// A key in terms of a parameter makes the innermost function whose parameter it names a reader;
// any other is asked for here. True when a reader's keys grew. A wrapper that chooses the record
// itself (an actor's own definition, an area's record) is the key's reader wherever its key is
// made: the key is asked of that record's kind, not of the kinds its callers read.
bool RecordKeyScan::Impl::TakeKeys(const Call& call, const std::vector<int32_t>& readers, const Patterns& keys)
{
    bool grew = false;
    for (Pattern pattern : keys) {
        auto chosen = std::find_if(pattern.begin(), pattern.end(),
                                   [](const Term& term) { return term.kind == Term::Reader; });
        // A key with no parameter left is final. It is reported at the call against the tagged
        // reader if there is one, else against the function around the call, and the tag is
        // removed from the key.
        if (!ScanHasParam(pattern)) {
            std::string reader = chosen != pattern.end() ? chosen->text : ReaderAt(call.file, call.at);
            if (chosen != pattern.end())
                pattern.erase(chosen);
            finals.push_back({pattern, Where(call.file, call.at), reader});
            continue;
        }
        // The innermost function, the one whose body opens latest, takes the key. Parameters of
        // outer functions stay, to be filled at that function's calls in later rounds.
        int32_t owner = -1;
        for (const Term& term : pattern)
            if (term.kind == Term::Param && (owner < 0 || callables[static_cast<size_t>(term.callable)].bodyOpen >
                                                              callables[static_cast<size_t>(owner)].bodyOpen))
                owner = term.callable;
        // A getter of the database's own names ("SimpleData::GetInt") reads the record it is called on.
        static const std::set<std::string> kRecordGetters = {
            "GetString",  "GetInt",       "GetFloat",  "GetBool",            "GetStringList", "GetStringViews",
            "GetIntList", "GetFloatList", "FindField", "GetEntryFieldString"};
        const Callable& function = callables[static_cast<size_t>(owner)];
        // The function is tagged as the key's reader, meaning it chose its record itself, unless
        // the key is already tagged, the function bears a database getter's name, or the record
        // comes from the caller.
        if (chosen == pattern.end() && !kRecordGetters.count(function.name) &&
            !RecordFromCaller(call, readers, function)) {
            Term reader = ScanTerm(Term::Reader);
            reader.text = ReaderAt(call.file, call.at);
            pattern.push_back(reader);
        }
        // grew reports a new pattern, which makes FollowReads run another round.
        grew = callables[static_cast<size_t>(owner)].keys.insert(pattern).second || grew;
    }
    return grew;
}

// A reader named where it is not called is handed to a function, which calls it through that
// parameter: the parameter is a reader in that function's body. True when a reader grew.
bool RecordKeyScan::Impl::FollowHandOff(const std::string& name, int32_t f, int32_t t)
{
    std::vector<int32_t> readers = ReadersAt(name, f, t);
    // A lambda's own name where it is defined, or a member of something else, hands nothing on.
    if (readers.empty() || (Is(f, t + 1, "=") && Is(f, t + 2, "[")) || Is(f, t - 1, ".") || Is(f, t - 1, "->"))
        return false;
    // The span handed on starts at any qualifier chain and address-of, so "&Actor::DefFloat" is
    // taken whole as one argument.
    int32_t first = t;
    while (first >= 2 && Is(f, first - 1, "::"))
        first -= 2;
    if (Is(f, first - 1, "&"))
        --first;
    return HandOn(readers, f, first, t, "the reader " + name);
}

bool RecordKeyScan::Impl::FollowInlineLambda(int32_t lambda)
{
    const Callable& callable = callables[static_cast<size_t>(lambda)];
    const SourceFile& file = files[static_cast<size_t>(callable.file)];
    // From its capture's "[" (just before its parameters' "(") to its body's "}".
    int32_t capture = callable.visibleFrom > 0 ? file.match[static_cast<size_t>(callable.visibleFrom - 1)] : -1;
    int32_t close = file.match[static_cast<size_t>(callable.bodyOpen)];
    if (capture < 0 || close < 0)
        return false;
    return HandOn({lambda}, callable.file, capture, close, "a lambda that asks for a key it is given");
}

bool RecordKeyScan::Impl::HandOn(const std::vector<int32_t>& readers, int32_t f, int32_t first, int32_t t,
                                 const std::string& what)
{
    // The span counts only as a whole argument, bounded by "(" or "," before it and ")" or ","
    // after it; its position comes from the commas before it. Each visible defined function of the
    // callee's name with that many parameters gets one synthetic reader for that parameter, seen
    // only in its body. The handed readers' keys are copied onto it, with their own Param terms
    // pointed at it. Calls of the parameter by name inside the body are then resolved in the next
    // round.
    const SourceFile& file = files[static_cast<size_t>(f)];
    int32_t around = file.inside[static_cast<size_t>(first)];
    bool argument = around > 0 && Is(f, around, "(") && (Is(f, first - 1, "(") || Is(f, first - 1, ",")) &&
                    (Is(f, t + 1, ")") || Is(f, t + 1, ","));
    std::vector<int32_t> targets;
    size_t index = 0;
    if (argument) {
        for (int32_t k = around + 1; k < first; ++k) {
            if (Is(f, k, "(") || Is(f, k, "[") || Is(f, k, "{"))
                k = file.match[static_cast<size_t>(k)];
            else if (Is(f, k, ","))
                ++index;
        }
        auto callee = callablesByName.find(At(f, around - 1).text);
        for (size_t k = 0; callee != callablesByName.end() && k < callee->second.size(); ++k) {
            const Callable& target = callables[static_cast<size_t>(callee->second[k])];
            if (target.bodyOpen >= 0 && Visible(target, f, t) && index < target.params.size())
                targets.push_back(callee->second[k]);
        }
    }
    if (targets.empty()) {
        roundProblems.push_back(Where(f, t) + ": " + what + " is handed on where the scan cannot follow it");
        return false;
    }
    bool grew = false;
    for (int32_t target : targets) {
        const Callable& function = callables[static_cast<size_t>(target)];
        auto [slot, added] = handedOn.emplace(std::make_pair(target, index), -1);
        if (added) {
            Callable parameter;
            parameter.name = function.params[index];
            parameter.file = function.file;
            parameter.anyArity = true;
            parameter.visibleFrom = function.bodyOpen;
            parameter.visibleTo =
                files[static_cast<size_t>(function.file)].match[static_cast<size_t>(function.bodyOpen)];
            slot->second = static_cast<int32_t>(callables.size());
            callablesByName[parameter.name].push_back(slot->second);
            callables.push_back(std::move(parameter));
        }
        for (int32_t reader : readers)
            for (Pattern pattern : std::set<Pattern>(callables[static_cast<size_t>(reader)].keys)) {
                for (Term& term : pattern)
                    if (term.kind == Term::Param && term.callable == reader)
                        term.callable = slot->second;
                grew = callables[static_cast<size_t>(slot->second)].keys.insert(pattern).second || grew;
            }
    }
    return grew;
}

// Every call of every reader, again while new readers are found, then the problems of the last
// round: what it could not follow, a declaration that covers nothing, a macro that reads.
void RecordKeyScan::Impl::FollowReads()
{
    for (bool grew = true; grew;) {
        grew = false;
        // Each round starts afresh: finals, problems and marker use are rebuilt, so what is
        // reported comes from the last round, which runs once nothing grew.
        finals.clear();
        roundProblems.clear();
        for (std::vector<Marker>& list : markers)
            for (Marker& marker : list)
                marker.used = marker.made;
        // Names are collected again each round, because handed-on parameters add new readers by
        // name.
        std::set<std::string> names;
        for (const Callable& callable : callables)
            if (!callable.keys.empty() && !callable.name.empty())
                names.insert(callable.name);
        Patterns keys;
        for (const std::string& name : names) {
            auto calls = callsByName.find(name);
            for (size_t c = 0; calls != callsByName.end() && c < calls->second.size(); ++c) {
                const Call& call = calls->second[c];
                std::vector<int32_t> readers = ReadersOf(name, call);
                if (!readers.empty() && FollowCall(name, call, readers, keys))
                    grew = TakeKeys(call, readers, keys) || grew;
            }
        }
        for (const std::string& name : names) {
            auto bare = bareNames.find(name);
            for (size_t b = 0; bare != bareNames.end() && b < bare->second.size(); ++b)
                grew = FollowHandOff(name, bare->second[b].first, bare->second[b].second) || grew;
        }
        // Mended: such a lambda's keys were kept in terms of its parameters and asked for nowhere.
        for (int32_t c = 0; c < static_cast<int32_t>(callables.size()); ++c)
            if (callables[static_cast<size_t>(c)].name.empty() && callables[static_cast<size_t>(c)].bodyOpen >= 0 &&
                !callables[static_cast<size_t>(c)].keys.empty())
                grew = FollowInlineLambda(c) || grew;
    }
    problems.insert(problems.end(), roundProblems.begin(), roundProblems.end());
    // A marker no fallback used covers no call the scan failed to follow, and that is reported.
    for (size_t f = 0; f < markers.size(); ++f)
        for (const Marker& marker : markers[f])
            if (!marker.used)
                problems.push_back(files[f].path + ":" + std::to_string(marker.line) +
                                   ": the key declaration covers no reading call the scan cannot follow");
    // A directive that names a global reader followed by "(" is reported once, under the first
    // such reader found.
    for (const SourceFile& file : files)
        for (const auto& [line, directive] : file.directives)
            for (const Callable& callable : callables)
                if (!callable.keys.empty() && !callable.name.empty() && callable.global &&
                    directive.find(callable.name + "(") != std::string::npos) {
                    problems.push_back(file.path + ":" + std::to_string(line) + ": a macro calls the reader " +
                                       callable.name);
                    break;
                }
}

void RecordKeyScan::Impl::FindHandlers(const std::map<std::string, size_t>& registrars,
                                       std::map<std::pair<int32_t, int32_t>, std::set<std::string>>& lambdas,
                                       std::map<std::string, std::set<std::string>>& functions) const
{
    // The element after the name: a lambda written there, or the functions it names ("&X::Run",
    // "byName(&X::Run)"). A function also called by name is reached without the command, so it
    // gates nothing.
    auto bind = [&](int32_t f, int32_t begin, int32_t end, const std::string& name) {
        // The first brace in the argument that opens a lambda binds that lambda; named functions
        // are looked for only when there is none.
        for (int32_t k = begin; k < end; ++k)
            if (Is(f, k, "{")) {
                const Scope& scope = scopes[static_cast<size_t>(f)][static_cast<size_t>(
                    scopeOf[static_cast<size_t>(f)][static_cast<size_t>(k)])];
                if (scope.kind == ScopeKind::Lambda) {
                    lambdas[{f, k}].insert(name);
                    return;
                }
            }
        for (int32_t k = begin + 1; k < end; ++k) {
            const std::string& word = At(f, k).text;
            // Takes a word after "&" or "::" that names a known callable and is not itself a
            // qualifier. In "&Shell::Run" the class name is skipped and Run is bound.
            if (At(f, k).kind != TokenKind::Ident || !(Is(f, k - 1, "&") || Is(f, k - 1, "::")) ||
                !callablesByName.count(word) || Is(f, k + 1, "::"))
                continue;
            auto calls = callsByName.find(word);
            bool called = calls != callsByName.end() &&
                          std::any_of(calls->second.begin(), calls->second.end(),
                                      [&](const Call& call) { return !Declaration(call); });
            if (!called)
                functions[word].insert(name);
        }
    };
    // A registering call's name and the argument after it.
    for (const auto& [registrar, index] : registrars) {
        auto calls = callsByName.find(registrar);
        for (size_t c = 0; calls != callsByName.end() && c < calls->second.size(); ++c) {
            const Call& call = calls->second[c];
            // The name argument must be a single string token; a computed name binds nothing.
            if (index + 1 >= call.args.size() || call.args[index].second != call.args[index].first + 1 ||
                At(call.file, call.args[index].first).kind != TokenKind::String)
                continue;
            bind(call.file, call.args[index + 1].first, call.args[index + 1].second,
                 At(call.file, call.args[index].first).text);
        }
    }
    // A table's row that begins with the name: {"name", &X::Run}.
    for (int32_t f = 0; f < static_cast<int32_t>(files.size()); ++f) {
        const SourceFile& file = files[static_cast<size_t>(f)];
        for (int32_t t = 1; t + 2 < static_cast<int32_t>(file.tokens.size()); ++t) {
            int32_t scope = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(t)];
            // The string must be the first element of a braced row inside an initialiser, right
            // after the row's "{". The element that is bound runs to the next top-level comma.
            if (At(f, t).kind != TokenKind::String || !Is(f, t - 1, "{") || !Is(f, t + 1, ",") || scope < 0 ||
                scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].kind != ScopeKind::Init ||
                scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].open != t - 1)
                continue;
            int32_t close = file.match[static_cast<size_t>(t - 1)];
            std::optional<std::vector<int32_t>> commas = TopLevel(f, t + 2, close, {","});
            bind(f, t + 2, commas && !commas->empty() ? commas->front() : close, At(f, t).text);
        }
    }
}

// The literals that run a command line or name a list: outside a registration (the name's place
// in a call of a function that registers one, found as the readers are), a table's rows, a
// comparison and a log line. One inside a command's handler runs only when that command does: it
// is gated by the command.
void RecordKeyScan::Impl::FindCommandLiterals(Gated& exact, Gated& words) const
{
    // Maps each registrar's name to the position of its command-name argument; Attach takes the
    // name second.
    std::map<std::string, size_t> registrars = {{"RegisterCommand", 0},       {"RegisterContextCommand", 0},
                                                {"RegisterClientCommand", 0}, {"RegisterInfoProc", 0},
                                                {"RegisterVerifyProc", 0},    {"Attach", 1}};
    // A function that passes one of its own parameters as the name to a registrar registers too,
    // with that parameter's position. This repeats until no new registrar appears:
    // RegisterAlias(const char* name), calling RegisterCommand(name, ...), joins with position 0.
    for (bool grew = true; grew;) {
        grew = false;
        // Iterated over a copy, so registrars added during the loop are searched in the next
        // round.
        for (const auto& [name, index] : std::map<std::string, size_t>(registrars)) {
            auto calls = callsByName.find(name);
            for (size_t c = 0; calls != callsByName.end() && c < calls->second.size(); ++c) {
                const Call& call = calls->second[c];
                if (index >= call.args.size() || call.args[index].second != call.args[index].first + 1)
                    continue;
                int32_t param = -1;
                int32_t owner =
                    ParamOwner(call.file, call.args[index].first, At(call.file, call.args[index].first).text, param);
                if (owner >= 0 && !callables[static_cast<size_t>(owner)].name.empty())
                    grew = registrars.emplace(callables[static_cast<size_t>(owner)].name, static_cast<size_t>(param))
                               .second ||
                           grew;
            }
        }
    }
    // Texts handed to these calls are compared against, not run.
    static const std::set<std::string> kComparisons = {
        "StringEqualsNoCase", "StringEquals", "StringStartsWithNoCase", "StringStartsWith", "compare", "rfind", "find",
        "starts_with",        "ends_with"};
    auto lower = [](std::string word) {
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return word;
    };
    std::map<std::pair<int32_t, int32_t>, std::set<std::string>> handlerLambdas;
    std::map<std::string, std::set<std::string>> handlerFunctions;
    FindHandlers(registrars, handlerLambdas, handlerFunctions);
    // A text put in a list of lines is kept there as a value is; one made into a longer text goes
    // where that text goes.
    static const std::set<std::string> kFormatters = {"StringFormat", "StringAppendFormat", "snprintf", "string",
                                                      "push_back",    "emplace_back"};
    std::set<std::string> senders;
    // Whether a text (the token, or the expression it opens) reaches a sender: handed to one through
    // the texts made of it, or kept where the scan does not follow it (a list's row, a member). One
    // kept in a local goes where the local's uses take it, one returned where the function's calls
    // take it; one handed to any other call (a refusal, a log line, a record's key) sends nothing.
    constexpr int32_t kFollowDepth = 6;
    // reaches, localReaches and returnedReaches call one another. Past six hops the chase stops
    // and assumes the text reaches a sender.
    std::function<bool(int32_t, int32_t, int32_t)> reaches;
    // A constant outside every function, or a local the search cannot find, is assumed to reach.
    // Otherwise some later plain use must reach. A use followed by "=", "+=" or any member other
    // than c_str or data is passed over.
    auto localReaches = [&](int32_t f, int32_t name, int32_t depth) {
        const Local* local = nullptr;
        for (const Local& each : locals[static_cast<size_t>(f)])
            local = each.at == name ? &each : local;
        // A constant of a namespace or a class is kept for whoever names it, in any file.
        bool inFunction = false;
        for (int32_t s = local ? local->scope : -1; s >= 0 && !inFunction;
             s = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].parent) {
            ScopeKind kind = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].kind;
            inFunction = kind == ScopeKind::Function || kind == ScopeKind::Lambda;
        }
        if (!local || !inFunction)
            return true;
        const SourceFile& file = files[static_cast<size_t>(f)];
        int32_t end = local->scope >= 0 ? scopes[static_cast<size_t>(f)][static_cast<size_t>(local->scope)].close
                                        : static_cast<int32_t>(file.tokens.size());
        for (int32_t u = name + 1; u < end && u < static_cast<int32_t>(file.tokens.size()); ++u) {
            bool changed = Is(f, u + 1, "=") || Is(f, u + 1, "+=") ||
                           (Is(f, u + 1, ".") && !Is(f, u + 2, "c_str") && !Is(f, u + 2, "data"));
            if (At(f, u).kind == TokenKind::Ident && At(f, u).text == local->name && !Is(f, u - 1, ".") &&
                !Is(f, u - 1, "->") && !Is(f, u - 1, "::") && !changed && reaches(f, u, depth + 1))
                return true;
        }
        return false;
    };
    // A text returned from a lambda or an unnamed function is assumed to reach. Otherwise each
    // call of the function is followed, leaving out declarations, typed declarators and the
    // definition's own name; a function that is never called keeps its texts as reaching.
    auto returnedReaches = [&](int32_t f, int32_t at, int32_t depth) {
        int32_t scope = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(at)];
        while (scope >= 0 && scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].kind != ScopeKind::Function &&
               scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].kind != ScopeKind::Lambda)
            scope = scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].parent;
        int32_t callable = scope >= 0 ? scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].callable : -1;
        if (callable < 0 || callables[static_cast<size_t>(callable)].name.empty() ||
            scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].kind == ScopeKind::Lambda)
            return true;
        auto calls = callsByName.find(callables[static_cast<size_t>(callable)].name);
        bool called = false;
        for (size_t c = 0; calls != callsByName.end() && c < calls->second.size(); ++c) {
            const Call& call = calls->second[c];
            if (Declaration(call) || ScanEndsType(files[static_cast<size_t>(call.file)], call.at - 1) ||
                (call.file == f && call.at == callables[static_cast<size_t>(callable)].nameAt))
                continue;
            called = true;
            if (reaches(call.file, call.at, depth + 1))
                return true;
        }
        return !called;
    };
    // Climbs outward through the brackets around the text. A block's brace ends the climb. An
    // initialiser list keeps the text, unless it is the value of a std::string temporary (climb
    // on) or of a declared local (follow the local). A "[" keeps it. A control head such as if or
    // while consumes it; "return (...)" and plain grouping climb on. A declarator's parentheses
    // follow the local, a formatter climbs on, and any other call decides by whether it is a
    // sender.
    reaches = [&](int32_t f, int32_t t, int32_t depth) -> bool {
        if (depth > kFollowDepth)
            return true;
        const SourceFile& file = files[static_cast<size_t>(f)];
        int32_t at = t;
        for (;;) {
            int32_t around = file.inside[static_cast<size_t>(at)];
            if (around < 0)
                break;
            const Token* before = around > 0 ? &At(f, around - 1) : nullptr;
            bool named = before && before->kind == TokenKind::Ident && !ScanIsKeyword(before->text);
            if (Is(f, around, "{")) {
                int32_t scope = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(around)];
                if (scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].kind != ScopeKind::Init)
                    break;
                if (named && before->text == "string") {
                    at = around - 1;
                    continue;
                }
                // "std::string line{...}" is a local's value; any other list keeps its rows.
                return named && ScanEndsType(file, around - 2) ? localReaches(f, around - 1, depth) : true;
            }
            if (!Is(f, around, "("))
                return true;
            if (!named) {
                // A condition's words send nothing; a grouping hands its value on.
                if (before && before->kind == TokenKind::Ident && before->text != "return")
                    return false;
                at = around;
                continue;
            }
            if (ScanEndsType(file, around - 2) && before->text != "string")
                return localReaches(f, around - 1, depth);
            if (!kFormatters.count(before->text))
                return senders.count(before->text) != 0;
            at = around - 1;
        }
        // Back to the start of the statement or declarator the text stands in.
        int32_t k = at - 1;
        while (k >= 0 && !Is(f, k, ";") && !Is(f, k, "{") && !Is(f, k, "}") && !Is(f, k, ",") && !Is(f, k, "=") &&
               !Is(f, k, "return"))
            k = Is(f, k, ")") || Is(f, k, "]") ? file.match[static_cast<size_t>(k)] - 1 : k - 1;
        // After return, the function's calls are followed. After "name =", that local is followed.
        // Any other statement start counts as reaching.
        if (Is(f, k, "return"))
            return returnedReaches(f, k, depth);
        if (Is(f, k, "=") && k > 0 && At(f, k - 1).kind == TokenKind::Ident)
            return localReaches(f, k - 1, depth);
        return true;
    };
    // Whether the tokens name one of the parameters, or a local of the function made from one.
    auto namesParam = [&](int32_t f, int32_t begin, int32_t end, const Callable& function) {
        for (int32_t k = begin; k < end; ++k) {
            if (At(f, k).kind != TokenKind::Ident)
                continue;
            const std::string& word = At(f, k).text;
            if (std::find(function.params.begin(), function.params.end(), word) != function.params.end())
                return true;
            for (const Local& local : locals[static_cast<size_t>(f)])
                if (local.name == word && local.at > function.bodyOpen && local.at < k && local.valueBegin >= 0)
                    for (int32_t v = local.valueBegin; v < local.valueEnd; ++v)
                        if (At(f, v).kind == TokenKind::Ident &&
                            std::find(function.params.begin(), function.params.end(), At(f, v).text) !=
                                function.params.end())
                            return true;
        }
        return false;
    };
    // The functions that send a command line: the command system's and the network's own, and every
    // function that hands one of its parameters on to a sender.
    senders = {"ExecuteCommandLine", "Execute", "Queue", "QueueServerCommand", "QueueClientCommand",
               "QueueClientCommandFor"};
    for (bool grew = true; grew;) {
        grew = false;
        for (const std::string& sender : std::set<std::string>(senders)) {
            auto calls = callsByName.find(sender);
            for (size_t c = 0; calls != callsByName.end() && c < calls->second.size(); ++c) {
                const Call& call = calls->second[c];
                int32_t function = -1;
                for (int32_t s = scopeOf[static_cast<size_t>(call.file)][static_cast<size_t>(call.at)];
                     s >= 0 && function < 0; s = scopes[static_cast<size_t>(call.file)][static_cast<size_t>(s)].parent)
                    if (scopes[static_cast<size_t>(call.file)][static_cast<size_t>(s)].kind == ScopeKind::Function)
                        function = scopes[static_cast<size_t>(call.file)][static_cast<size_t>(s)].callable;
                if (function < 0 || callables[static_cast<size_t>(function)].name.empty() ||
                    senders.count(callables[static_cast<size_t>(function)].name))
                    continue;
                bool handsOn = false;
                for (const auto& [begin, end] : call.args)
                    handsOn = handsOn || namesParam(call.file, begin, end, callables[static_cast<size_t>(function)]);
                if (handsOn)
                    grew = senders.insert(callables[static_cast<size_t>(function)].name).second || grew;
            }
        }
    }
    // A function that makes a list's row of a parameter: the list runs the row's value when it is chosen.
    for (int32_t f = 0; f < static_cast<int32_t>(files.size()); ++f)
        for (int32_t t = 1; t + 2 < static_cast<int32_t>(files[static_cast<size_t>(f)].tokens.size()); ++t) {
            // Matches ".value =" inside a named function, when the right-hand side names one of
            // its parameters.
            if (!Is(f, t - 1, ".") || !Is(f, t, "value") || !Is(f, t + 1, "="))
                continue;
            int32_t function = -1;
            for (int32_t sc = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(t)]; sc >= 0 && function < 0;
                 sc = scopes[static_cast<size_t>(f)][static_cast<size_t>(sc)].parent)
                if (scopes[static_cast<size_t>(f)][static_cast<size_t>(sc)].kind == ScopeKind::Function)
                    function = scopes[static_cast<size_t>(f)][static_cast<size_t>(sc)].callable;
            int32_t end = t + 2;
            while (end < static_cast<int32_t>(files[static_cast<size_t>(f)].tokens.size()) && !Is(f, end, ";"))
                ++end;
            if (function >= 0 && !callables[static_cast<size_t>(function)].name.empty() &&
                namesParam(f, t + 2, end, callables[static_cast<size_t>(function)]))
                senders.insert(callables[static_cast<size_t>(function)].name);
        }
    // The innermost handler around the token; none for a place outside every handler.
    auto gatesAt = [&](int32_t f, int32_t t) {
        // Lambdas not bound as handlers pass outward. The first function decides: its commands if
        // it is a bound handler, else the ungated "".
        for (int32_t s = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(t)]; s >= 0;
             s = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].parent) {
            const Scope& scope = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)];
            if (scope.kind == ScopeKind::Lambda) {
                auto found = handlerLambdas.find({f, scope.open});
                if (found != handlerLambdas.end())
                    return found->second;
            } else if (scope.kind == ScopeKind::Function) {
                auto found = scope.callable >= 0
                                 ? handlerFunctions.find(callables[static_cast<size_t>(scope.callable)].name)
                                 : handlerFunctions.end();
                return found != handlerFunctions.end() ? found->second : std::set<std::string>{""};
            }
        }
        return std::set<std::string>{""};
    };
    for (int32_t f = 0; f < static_cast<int32_t>(files.size()); ++f) {
        const SourceFile& file = files[static_cast<size_t>(f)];
        for (int32_t t = 0; t < static_cast<int32_t>(file.tokens.size()); ++t) {
            const Token& token = file.tokens[static_cast<size_t>(t)];
            // Considers every non-empty string literal without a \n escape. A braced list's direct
            // elements are skipped, as are operands of == and !=, arguments of registrars or
            // comparisons, and texts that reach no sender.
            if (token.kind != TokenKind::String || token.text.empty() || token.text.find("\\n") != std::string::npos)
                continue;
            int32_t scope = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(t)];
            if (scope >= 0 && scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].kind == ScopeKind::Init &&
                file.inside[static_cast<size_t>(t)] == scopes[static_cast<size_t>(f)][static_cast<size_t>(scope)].open)
                continue;
            if (Is(f, t - 1, "==") || Is(f, t - 1, "!=") || Is(f, t + 1, "==") || Is(f, t + 1, "!="))
                continue;
            int32_t around = file.inside[static_cast<size_t>(t)];
            if (around > 0 && Is(f, around, "(") &&
                (registrars.count(At(f, around - 1).text) || kComparisons.count(At(f, around - 1).text)))
                continue;
            // A text handed to a call that sends nothing (a refusal, a log line, a record's key) runs no
            // command, whatever word it begins with.
            if (!reaches(f, t, 0))
                continue;
            std::set<std::string> gates = gatesAt(f, t);
            // A single-word text is an exact command. A longer line records its first word,
            // lowercased, and also the next word while the word just taken is serverCommand.
            if (token.text.find(' ') == std::string::npos) {
                exact[token.text].insert(gates.begin(), gates.end());
                continue;
            }
            // A "serverCommand" line hands the rest on as a request line of its own.
            std::istringstream line(token.text);
            for (std::string word; line >> word;) {
                words[lower(word)].insert(gates.begin(), gates.end());
                if (lower(word) != "servercommand")
                    break;
            }
        }
    }
}

std::optional<std::pair<std::string, int32_t>> RecordKeyScan::Impl::SettingReadAt(const SettingHandles& handles,
                                                                                  int32_t f, int32_t t) const
{
    static const std::set<std::string> kValues = {"GetBool", "GetInt", "GetFloat", "GetString"};
    static const std::set<std::string> kByName = {"GetBoolByName", "GetIntByName", "GetFloatByName", "GetStringByName"};
    // Recognises two forms of read. GetBoolByName("fps") and the like answer fps and the token
    // after ")". handle.GetBool() on a bare handle name answers the handle's registered setting
    // and the token after "()". A handle registered in the same file wins; otherwise the handle
    // name must mean one setting in every file that registers it.
    if (t < 0 || At(f, t).kind != TokenKind::Ident)
        return std::nullopt;
    const std::string& word = At(f, t).text;
    if (kByName.count(word) && Is(f, t + 1, "(") && Is(f, t + 3, ")") && At(f, t + 2).kind == TokenKind::String)
        return std::make_pair(At(f, t + 2).text, t + 4);
    if (Is(f, t - 1, ".") || Is(f, t - 1, "->") || !Is(f, t + 1, ".") || !kValues.count(At(f, t + 2).text) ||
        !Is(f, t + 3, "(") || !Is(f, t + 4, ")"))
        return std::nullopt;
    // The file's own handle of the name, else the one handle of the name every file agrees on.
    auto own = handles[static_cast<size_t>(f)].find(word);
    if (own != handles[static_cast<size_t>(f)].end())
        return std::make_pair(own->second, t + 5);
    std::set<std::string> named;
    for (const auto& file : handles)
        if (auto found = file.find(word); found != file.end())
            named.insert(found->second);
    if (named.size() != 1)
        return std::nullopt;
    return std::make_pair(*named.begin(), t + 5);
}

void RecordKeyScan::Impl::FindSettingsNeeded(std::map<std::string, std::set<std::string>>& needed) const
{
    // "fpsVar = gUserVarSystem->RegisterVar("fps", ...)": the handle's name in its file.
    SettingHandles handles(files.size());
    auto registrations = callsByName.find("RegisterVar");
    for (size_t c = 0; registrations != callsByName.end() && c < registrations->second.size(); ++c) {
        const Call& call = registrations->second[c];
        if (call.args.empty() || At(call.file, call.args[0].first).kind != TokenKind::String)
            continue;
        // Steps back over the member chain before RegisterVar to the "=", and takes the name
        // before it as the handle.
        int32_t k = call.at - 1;
        while (k > 0 && (Is(call.file, k, "->") || Is(call.file, k, ".") || Is(call.file, k, "::") ||
                         At(call.file, k).kind == TokenKind::Ident))
            --k;
        if (k > 0 && Is(call.file, k, "=") && At(call.file, k - 1).kind == TokenKind::Ident)
            handles[static_cast<size_t>(call.file)][At(call.file, k - 1).text] = At(call.file, call.args[0].first).text;
    }
    // The settings a condition reads: on, when it must hold ("a && b"), or off, when any of its
    // alternatives turns back ("!a || b").
    auto readsIn = [&](int32_t f, int32_t begin, int32_t end, bool whileOn) {
        std::set<std::string> found;
        std::optional<std::vector<int32_t>> ors = TopLevel(f, begin, end, {"||"});
        std::optional<std::vector<int32_t>> ands = TopLevel(f, begin, end, {"&&"});
        // A condition with a top-level "||" gates nothing while on, since no one setting must
        // hold; an on condition is cut at "&&". An off condition is cut at "||".
        if (!ors || !ands || (whileOn && !ors->empty()))
            return found;
        std::vector<int32_t> cuts = whileOn ? *ands : *ors;
        cuts.push_back(end);
        for (int32_t start = begin; int32_t cut : cuts) {
            int32_t from = start;
            int32_t to = cut;
            start = cut + 1;
            while (Is(f, from, "(") && files[static_cast<size_t>(f)].match[static_cast<size_t>(from)] == to - 1) {
                ++from;
                --to;
            }
            bool negated = !whileOn && Is(f, from, "!");
            auto read = SettingReadAt(handles, f, negated ? from + 1 : from);
            int32_t after = read ? read->second : -1;
            bool bare = read && after == to;
            bool zero = read && after + 2 == to && At(f, after + 1).text == "0";
            // On means a bare read, read != 0 or read > 0. Off means !read or read == 0, so that
            // alternative turns back when the setting is off.
            bool on = whileOn ? bare || (zero && (Is(f, after, "!=") || Is(f, after, ">")))
                              : (bare && negated) || (zero && !negated && Is(f, after, "=="));
            if (on)
                found.insert(read->first);
        }
        return found;
    };
    // Each setting read inside a function or lambda is checked against every earlier if in that
    // body whose condition closes before the read.
    for (int32_t f = 0; f < static_cast<int32_t>(files.size()); ++f) {
        const SourceFile& file = files[static_cast<size_t>(f)];
        for (int32_t t = 0; t < static_cast<int32_t>(file.tokens.size()); ++t) {
            auto read = SettingReadAt(handles, f, t);
            if (!read)
                continue;
            int32_t body = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(t)];
            while (body >= 0 && scopes[static_cast<size_t>(f)][static_cast<size_t>(body)].kind != ScopeKind::Function &&
                   scopes[static_cast<size_t>(f)][static_cast<size_t>(body)].kind != ScopeKind::Lambda)
                body = scopes[static_cast<size_t>(f)][static_cast<size_t>(body)].parent;
            if (body < 0)
                continue;
            auto encloses = [&](int32_t scope) {
                for (int32_t s = scopeOf[static_cast<size_t>(f)][static_cast<size_t>(t)]; s >= 0;
                     s = scopes[static_cast<size_t>(f)][static_cast<size_t>(s)].parent)
                    if (s == scope)
                        return true;
                return false;
            };
            for (int32_t i = scopes[static_cast<size_t>(f)][static_cast<size_t>(body)].open; i < t; ++i) {
                if (!Is(f, i, "if") || !Is(f, i + 1, "("))
                    continue;
                int32_t close = file.match[static_cast<size_t>(i + 1)];
                if (close < 0 || close >= t)
                    continue;
                // The branch taken while the condition holds: a block, or one statement.
                int32_t last = close + 1;
                if (Is(f, last, "{"))
                    last = file.match[static_cast<size_t>(last)];
                else
                    while (last < static_cast<int32_t>(file.tokens.size()) && !Is(f, last, ";"))
                        last = Is(f, last, "(") || Is(f, last, "[") || Is(f, last, "{")
                                   ? file.match[static_cast<size_t>(last)] + 1
                                   : last + 1;
                std::set<std::string> gates;
                // A read inside the branch needs the settings its condition requires on.
                if (t < last)
                    gates = readsIn(f, i + 2, close, true);
                // After the branch, in a scope that the if's scope encloses, an if whose first
                // statement returns, continues or breaks acts as a guard. The read then needs each
                // setting whose being off makes the guard turn back. With "if (!aVar.GetBool())
                // return;" before "bVar.GetInt()", setting b needs a.
                int32_t exit = Is(f, close + 1, "{") ? close + 2 : close + 1;
                if (t > last && encloses(scopeOf[static_cast<size_t>(f)][static_cast<size_t>(i)]) &&
                    (Is(f, exit, "return") || Is(f, exit, "continue") || Is(f, exit, "break")))
                    gates = readsIn(f, i + 2, close, false);
                // A setting never needs itself.
                for (const std::string& gate : gates)
                    if (gate != read->first)
                        needed[read->first].insert(gate);
            }
        }
    }
}

// Runs the scan, then sorts its final keys. A pattern made only of literals is a plain key,
// recorded with its place and its reader. Any other pattern becomes a family named by its
// rendering. A family with a * term is kept as a glob, with "*" for each non-literal term;
// otherwise its members are every combination of its terms' values.
RecordKeyScan::RecordKeyScan(const std::vector<std::filesystem::path>& folders, const DataValues& dataValues)
{
    Impl impl;
    impl.Build(folders);
    impl.AddBaseReaders();
    impl.FollowReads();
    problems = impl.problems;
    for (const Impl::Final& final : impl.finals) {
        bool literal = std::all_of(final.pattern.begin(), final.pattern.end(),
                                   [](const Term& term) { return term.kind == Term::Literal; });
        if (literal) {
            // An empty pattern gives the empty key.
            std::string key = final.pattern.empty() ? std::string() : final.pattern[0].text;
            keys.emplace(key, final.where);
            keysByReader[final.reader].insert(key);
            continue;
        }
        Family& family = families[ScanRender(final.pattern)];
        family.readers.insert(final.reader);
        if (std::any_of(final.pattern.begin(), final.pattern.end(),
                        [](const Term& term) { return term.kind == Term::Any; })) {
            family.pattern.clear();
            for (const Term& term : final.pattern)
                family.pattern += term.kind == Term::Literal ? term.text : "*";
            continue;
        }
        // Starting from one empty string, each term multiplies the members by its values. Resist
        // followed by a table with names Fire and Ice gives ResistFire and ResistIce; a term with
        // no values leaves no members.
        std::vector<std::string> members{""};
        for (const Term& term : final.pattern) {
            std::vector<std::string> next;
            for (const std::string& head : members)
                for (const std::string& value : ScanValues(term, dataValues))
                    next.push_back(head + value);
            members = std::move(next);
        }
        family.keys = members;
    }
    impl.FindCommandLiterals(exactLiterals, lineWords);
    impl.FindSettingsNeeded(settingsNeeded);
    // An enum value the code gives something ("widget->hideCondition = UICondition::UserVarSet").
    for (int32_t f = 0; f < static_cast<int32_t>(impl.files.size()); ++f)
        for (int32_t t = 2; t + 2 < static_cast<int32_t>(impl.files[static_cast<size_t>(f)].tokens.size()); ++t)
            if (impl.Is(f, t - 1, "=") && impl.At(f, t).kind == TokenKind::Ident && impl.Is(f, t + 1, "::") &&
                impl.At(f, t + 2).kind == TokenKind::Ident)
                assignedValues.insert(impl.At(f, t).text + "::" + impl.At(f, t + 2).text);
}

// Readers are named "path#function". A reader matches when its path ends with fileEnding and its
// function equals function exactly. With only set, keys that any other reader also asks for are
// removed.
std::set<std::string> RecordKeyScan::KeysReadIn(const std::string& fileEnding, const std::string& function,
                                                bool only) const
{
    std::set<std::string> found;
    std::set<std::string> elsewhere;
    for (const auto& [reader, read] : keysByReader) {
        size_t hash = reader.rfind('#');
        bool there = reader.substr(0, hash).ends_with(fileEnding) && reader.substr(hash + 1) == function;
        (there ? found : elsewhere).insert(read.begin(), read.end());
    }
    if (only)
        for (const std::string& key : elsewhere)
            found.erase(key);
    return found;
}

namespace {

// An empty gate marks a place reached without any command; otherwise reached decides whether the
// gating command is run.
bool ScanReachedThrough(const std::map<std::string, std::set<std::string>>& sites, const std::string& name,
                        const RecordKeyScan::Reached& reached)
{
    auto found = sites.find(name);
    return found != sites.end() && std::any_of(found->second.begin(), found->second.end(), [&](const std::string& gate) {
               return gate.empty() || reached(gate);
           });
}

} // namespace

// Exact literals are matched with their case as written. Line words were stored lowercased, so the
// name is lowercased to match them.
bool RecordKeyScan::RunsCommand(const std::string& name, const Reached& reached) const
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ScanReachedThrough(exactLiterals, name, reached) || ScanReachedThrough(lineWords, lower, reached);
}

// True when some file assigns table::name directly after an "=".
bool RecordKeyScan::AssignsEnumValue(const std::string& table, const std::string& name) const
{
    return assignedValues.count(table + "::" + name) != 0;
}

// Only single-word literals name a list; words inside longer lines do not.
bool RecordKeyScan::NamesListProvider(const std::string& name, const Reached& reached) const
{
    return ScanReachedThrough(exactLiterals, name, reached);
}
