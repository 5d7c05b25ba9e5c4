// LocSystemTest -- token strings, nested translation, the pass limit, word rules, UTF-16 and hostile loc files.
#include "core/DebugSystem.h"
#include "core/FileSystem.h"
#include "core/LocSystem.h"
#include "core/UserVarSystem.h"
#include "support/GameFolderFiles.h"
#include "support/LogLines.h"
#include "support/ShippedGame.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <cstring>
#include <random>

namespace {

// UTF-16 LE with its FF FE mark.
std::string Utf16File(std::u16string_view text)
{
    std::string bytes = "\xFF\xFE";
    // Each UTF-16 unit is written low byte first, matching the little-endian mark; for example
    // u'ü' (0x00FC) adds the bytes FC then 00, and a unit above 0xFF such as 0x20AC adds AC then
    // 20.
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Each test gets its own temporary game folder. Members are built in declaration order, so folder
// exists before game is made from its path, and debug can refer to game's log only because it is
// declared after game.
class LocWorld : public ::testing::Test {
protected:
    // Language, layout, key-name and code-page files are all written under Assets/Loc inside the
    // temporary folder.
    void WriteLoc(const std::string& name, const std::string& bytes) { folder.Write("Assets/Loc/" + name, bytes); }

    int CountLogged(std::string_view part) const { return CountLinesHolding(debug, part); }

    TempFolder folder;
    GameFolderFiles game{folder.Path().string()};
    DebugSystem& debug = game.debug;
    LocSystem loc;
};

TEST(MakeLocToken, ExactStrings)
{
    // A token is $$, the key, then ~< and each formatted argument followed by @@, then >~$$. The
    // format's space splits arguments, so "a" and 5 become a@@5@@. A null format gives the bare
    // $$K$$, and an empty argument still leaves its @@.
    EXPECT_EQ(MakeLocToken("K", "%s %d", "a", 5), "$$K~<a@@5@@>~$$");
    EXPECT_EQ(MakeLocToken("K", nullptr), "$$K$$");
    EXPECT_EQ(MakeLocToken("K", "%s", ""), "$$K~<@@>~$$");
    EXPECT_EQ(MakeLocToken("RequiresKeyXChest", "$$%s$$", "CopperKey"), "$$RequiresKeyXChest~<$$CopperKey$$@@>~$$");
    // A list longer than the work buffer keeps its closing marks.
    std::string token = MakeLocToken("K", "%s", std::string(3000, 'x').c_str());
    // The 3000 characters are cut to 1023 between "$$K" (3) and the final "$$" (2), 1028 in all,
    // yet the cut list still ends with @@>~$$.
    EXPECT_EQ(token.size(), 3u + 1023u + 2u);
    EXPECT_EQ(token.substr(token.size() - 6), "@@>~$$");
}

TEST(MakeLocToken, WrittenInPlaceItIsTheSameTokenAndACutOneStaysClosed)
{
    char out[64];
    // The returned count leaves out the terminator: $$ K ~< a @@ 5 @@ >~ $$ is 2+1+2+1+2+1+2+2+2 =
    // 15.
    EXPECT_EQ(WriteLocToken(out, sizeof out, "K", "%s %d", "a", 5), 15u);
    EXPECT_EQ(std::string(out), MakeLocToken("K", "%s %d", "a", 5));
    WriteLocToken(out, sizeof out, "CritHitPrint", "%d", -12);
    EXPECT_EQ(std::string(out), MakeLocToken("CritHitPrint", "%d", -12));
    WriteLocToken(out, sizeof out, "K", nullptr);
    EXPECT_EQ(std::string(out), "$$K$$");
    WriteLocToken(out, sizeof out, "K", "%s", "");
    EXPECT_EQ(std::string(out), "$$K~<@@>~$$");
    // An argument longer than the room: the list is cut and closed, the token still whole.
    size_t length = WriteLocToken(out, sizeof out, "K", "%s", std::string(200, 'x').c_str());
    // With a 64-byte buffer the longest token is 63 characters plus the terminator. The last six
    // characters, from index 57, are still the closing marks.
    EXPECT_EQ(length, 63u);
    EXPECT_EQ(std::string(out).size(), 63u);
    EXPECT_EQ(std::string(out).substr(0, 5), "$$K~<");
    EXPECT_EQ(std::string(out).substr(57), "@@>~$$");
    // Too little room for the key and a short list: nothing, and no byte past the buffer.
    char small[12];
    std::memset(small, '#', sizeof small);
    // The size given is 11 while the array is 12, so the '#' at index 11 shows nothing is written
    // past the stated size. On failure the result is 0 and the first byte is a terminator.
    EXPECT_EQ(WriteLocToken(small, 11, "LongerKey", "%d", 1), 0u);
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(small[11], '#');
}

TEST_F(LocWorld, NestedTokensAndArguments)
{
    // Each line is a key and a quoted text, where %n places the nth argument and $$Key$$ nests
    // another text. The escaped \n in the source reaches the file as a backslash and n, which the
    // loader turns into a newline.
    WriteLoc("English.loc", "RequiresKeyXChest \"You need %1 to open this.\"\n"
                            "CopperKey \"a copper key\"\n"
                            "Greeting \"Hello, $$Title$$ %1!\"\n"
                            "Title \"Lord\"\n"
                            "TITLE \"LORD\"\n"
                            "Outer \"[%2|%1|%3]\"\n"
                            "Inner \"<%1>\"\n"
                            "Lines \"one\\ntwo\"\n");
    ASSERT_TRUE(loc.Load("English"));
    // The argument $$CopperKey$$ is translated in turn, so %1 receives "a copper key".
    EXPECT_EQ(loc.Translate(MakeLocToken("RequiresKeyXChest", "$$%s$$", "CopperKey")), "You need a copper key to open this.");
    EXPECT_EQ(loc.Translate(MakeLocToken("Greeting", "%s", "Bob")), "Hello, Lord Bob!");
    // A token with its own arguments inside an argument; a missing argument places nothing.
    EXPECT_EQ(loc.Translate("x $$Outer~<$$Inner~<7@@>~$$@@y@@>~$$ z"), "x [y|<7>|] z");
    EXPECT_EQ(loc.Translate(u"$$Title$$ $$Greeting~<Ann@@>~$$"), u"Lord Hello, Lord Ann!");
    EXPECT_EQ(loc.Translate("$$Lines$$"), "one\ntwo");
    // Keys are found as spelt, else without regard to case by the first spelling written; a key
    // without a text shows as itself.
    EXPECT_EQ(loc.Translate("$$title$$"), "Lord");
    EXPECT_EQ(loc.Translate("$$TITLE$$ $$Title$$ $$tItle$$"), "LORD Lord Lord");
    // An unknown key with arguments shows the key followed by its arguments separated by spaces.
    EXPECT_EQ(loc.Translate("$$Nope$$ $$Nope~<a@@5@@>~$$"), "Nope Nope a 5");
    // Text that only looks like a token stays as it is.
    for (const char* plain : {"costs 5$$ now", "$$", "$$ $$", "$$A~<x@@", "@@>~$$", "$$A~<x@@>~"})
        EXPECT_EQ(loc.Translate(plain), plain);
    // The outer token is never closed, so it stays as text, but the complete $$Title$$ inside it
    // is still translated.
    EXPECT_EQ(loc.Translate("$$A~<$$Title$$@@"), "$$A~<Lord@@");
}

// A token of no key carries its words alone, as the host's bonus texts do: its score and its name,
// the name worded by the language when it has a text for it.
TEST_F(LocWorld, AKeylessTokenShowsItsWordsTheOnesThatAreKeysInTheLanguagesWords)
{
    WriteLoc("English.loc", "BonusOverkill \"Overkill!\"\nTitle \"Lord\"\n");
    ASSERT_TRUE(loc.Load("English"));
    // MakeLocToken with an empty key yields $$~<1,234@@BonusOverkill@@>~$$. Each argument is shown
    // in turn, and BonusOverkill is replaced by its text because it is a key.
    EXPECT_EQ(loc.Translate(MakeLocToken("", "%s %s", "1,234", "BonusOverkill")), "1,234 Overkill!");
    // A word that is not a key is shown as written.
    EXPECT_EQ(loc.Translate(u"+ $$~<40@@BonusUnknown@@>~$$ +"), u"+ 40 BonusUnknown +");
    EXPECT_EQ(loc.Translate(MakeLocToken("", "%s", "$$Title$$")), "Lord") << "a token inside a word";
    EXPECT_EQ(loc.Translate(MakeLocToken("", "%s", "")), "");
    // A keyless plain token is no token.
    for (const char* plain : {"$$$$", "a $$$$ b", "$$~<x@@"})
        EXPECT_EQ(loc.Translate(plain), plain);
}

TEST_F(LocWorld, LiteralTokensShowExactly)
{
    WriteLoc("English.loc", "Gold \"gold\"\nGreet \"Hi %1!\"\n");
    ASSERT_TRUE(loc.Load("English"));
    const std::string name = "$$Gold$$ @@>~ ~< \\ \" $";
    // FormatLiteralToken wraps text so that token marks, quotes, backslashes and dollars in it
    // come out unchanged instead of being read as tokens.
    EXPECT_EQ(loc.Translate(FormatLiteralToken("%s", name.c_str())), name);
    std::string token = MakeLocToken("Greet", "%s", FormatLiteralToken("%s", name.c_str()).c_str());
    EXPECT_EQ(loc.Translate(token), "Hi " + name + "!");
    // In the hand-written literal, the backslash keeps the following $$ as text, so the result is
    // a$$ and no token is opened.
    EXPECT_EQ(loc.Translate(u"$$\"a\\$$\"$$"), u"a$$");
}

TEST_F(LocWorld, PassLimitLogsOnceAndStops)
{
    // Loop names itself forever, and each Boom pass turns one Boom into four.
    std::string file = "Loop \"$$Loop$$\"\nBoom \"$$Boom$$$$Boom$$$$Boom$$$$Boom$$\"\n";
    // A chain that needs exactly the ten passes, and one that needs eleven.
    for (int i = 1; i <= 11; ++i)
        file += "A" + std::to_string(i) + " \"$$A" + std::to_string(i + 1) + "$$\"\n";
    // A second A11 line follows the chained one. For $$A2$$ to give "end", A2 must reach A11 in
    // nine passes and end in the tenth, so the later A11 text is the one in force. A1 needs one
    // more pass, so it stops at $$A11$$.
    file += "A11 \"end\"\nA12 \"end\"\n";
    WriteLoc("English.loc", file);
    ASSERT_TRUE(loc.Load("English"));
    loc.InstallLogTranslator(debug);

    EXPECT_EQ(loc.Translate("$$A2$$"), "end");
    EXPECT_EQ(CountLogged("Too many translation passes"), 0);
    EXPECT_EQ(loc.Translate("$$A1$$"), "$$A11$$");
    // Hitting the limit returns the text as it stood after the last pass and logs one line naming
    // it.
    EXPECT_EQ(CountLogged("Too many translation passes on $$A11$$!"), 1);

    EXPECT_EQ(loc.Translate("$$Loop$$"), "$$Loop$$");
    EXPECT_EQ(CountLogged("Too many translation passes on $$Loop$$!"), 1);
    // Fourfold growth each pass is stopped by the length bound, not by memory.
    std::string boom = loc.Translate("$$Boom$$");
    // Without a bound, ten fourfold passes would give about four to the tenth copies. The output
    // stays within 70000 characters.
    EXPECT_LE(boom.size(), 70000u);
    // The three log lines are one each for A1, Loop and Boom.
    EXPECT_EQ(CountLogged("Too many translation passes"), 3);
}

TEST_F(LocWorld, LogLinesAreTranslatedUntilTheSystemGoes)
{
    WriteLoc("English.loc", "Minute \"minute\"\n");
    {
        // The scoped system installs its translator and is destroyed at the closing brace. The
        // first print is translated, and the second, made after it is gone, is logged as written.
        LocSystem scoped;
        ASSERT_TRUE(scoped.Load("English"));
        scoped.InstallLogTranslator(debug);
        DebugSystem::Print(kPrintPlain, "1 $$Minute$$\n");
    }
    DebugSystem::Print(kPrintPlain, "2 $$Minute$$\n");
    EXPECT_EQ(CountLogged("1 minute"), 1);
    EXPECT_EQ(CountLogged("2 $$Minute$$"), 1);
}

TEST_F(LocWorld, PluralRankAndArticle)
{
    WriteLoc("English.loc", "X \"x\"\n");
    ASSERT_TRUE(loc.Load("English"));
    // Endings follow the last two digits, so 11 to 13 and 111 to 113 take th, while 21, 101 and
    // 1002 take st or nd. Negative numbers follow their magnitude, so -21 takes st and -11 takes
    // th.
    const std::vector<std::pair<int, std::string>> ranks = {
        {0, "th"},   {1, "st"},   {2, "nd"},   {3, "rd"},   {4, "th"},  {11, "th"},   {12, "th"}, {13, "th"},
        {21, "st"},  {22, "nd"},  {23, "rd"},  {101, "st"}, {111, "th"}, {112, "th"}, {113, "th"}, {1002, "nd"},
        {-11, "th"}, {-21, "st"},
    };
    for (const auto& [number, ending] : ranks)
        EXPECT_EQ(loc.GetRankEnding(number), ending) << number;
    EXPECT_STREQ(loc.GetPluralEnding(0), "");
    EXPECT_STREQ(loc.GetPluralEnding(1), "");
    EXPECT_STREQ(loc.GetPluralEnding(2), "s");
    // An empty word takes "a". The vowel test ignores case, and leading ^ codes are skipped before
    // the first letter is checked.
    EXPECT_STREQ(loc.GetArticle(""), "a");
    EXPECT_STREQ(loc.GetArticle("apple"), "an");
    EXPECT_STREQ(loc.GetArticle("Orc"), "an");
    EXPECT_STREQ(loc.GetArticle("sword"), "a");
    EXPECT_STREQ(loc.GetArticle("^c061Amulet"), "an");
    EXPECT_STREQ(loc.GetArticle("^b002^c061Orb"), "an");

    // The language file sets the rules again over the layout's.
    WriteLoc("layout.loc", "AddPluralEnding 1\nAddAOrAn 1\n");
    WriteLoc("Plain.loc", "AddPluralEnding 0\nAddAOrAn 0\n");
    ASSERT_TRUE(loc.Load("Plain"));
    EXPECT_STREQ(loc.GetPluralEnding(5), "");
    EXPECT_STREQ(loc.GetArticle("apple"), "");
}

TEST_F(LocWorld, Utf16LanguageFileAndCodePage)
{
    // Each map line pairs a code-page byte with a Unicode value.
    WriteLoc("codePageToUnicode.map", "0x80 0x20AC\n0x9F 0x0178\n");
    // The file is UTF-16 with CRLF line ends and starts with a // comment line, which adds no key.
    WriteLoc("German.loc", Utf16File(u"// Grüße\r\nGreeting \"Grüße € \u4E16\"\r\nBye \"Tschüs\"\r\n"));
    ASSERT_TRUE(loc.Load("German"));
    EXPECT_EQ(loc.Translate(u"$$Greeting$$"), u"Grüße € \u4E16");
    // Narrow output goes through the code page. € becomes its mapped byte 0x80, and the CJK
    // character, which has no byte, becomes ?.
    EXPECT_EQ(loc.Translate("$$Greeting$$"), "Gr\xFC\xDF\x65 \x80 ?");
    EXPECT_EQ(loc.TranslateToWide("\x80 $$Bye$$"), u"€ Tschüs");
    EXPECT_EQ(loc.GetCodePageChar(u'€'), 0x80);
    EXPECT_EQ(loc.GetCodePageChar(u'Ÿ'), 0x9F);
    // A value below 0x100 with no map line stands for itself in both directions, which is why ü
    // passes through as 0xFC.
    EXPECT_EQ(loc.GetCodePageChar(0xFC), 0xFC);
    EXPECT_EQ(loc.GetCodePageChar(0x4E16), kNoCodePageChar);
    EXPECT_EQ(loc.GetUnicodeChar(0x80), u'€');

    // An odd byte at the end is dropped; the whole lines before it still count.
    std::string odd = Utf16File(u"Bye \"Tschüs\"\r\nHi \"Hallo\"\r\n") + "\x41";
    WriteLoc("German.loc", odd);
    ASSERT_TRUE(loc.Load("German"));
    EXPECT_EQ(loc.Translate("$$Bye$$ $$Hi$$"), "Tsch\xFCs Hallo");
}

TEST_F(LocWorld, MissingOrBadLanguageFallsBackToEnglish)
{
    WriteLoc("English.loc", "Hi \"hello\"\n");
    // A missing language logs once and loads English instead, so Load still reports success.
    EXPECT_TRUE(loc.Load("Klingon"));
    EXPECT_EQ(CountLogged("Couldn't find Loc/Klingon.loc"), 1);
    EXPECT_EQ(loc.Translate("$$Hi$$"), "hello");
    EXPECT_TRUE(loc.Load("../English"));
    EXPECT_EQ(loc.Translate("$$Hi$$"), "hello");
    std::filesystem::remove(folder.Path() / "Assets/Loc/English.loc");
    // With English gone there is nothing to fall back to, so Load fails and keys show as
    // themselves.
    EXPECT_FALSE(loc.Load("English"));
    EXPECT_EQ(loc.Translate("$$Hi$$"), "Hi");
}

TEST_F(LocWorld, KeyboardTypeFollowsUserVar)
{
    // Each keyboard type lists Key lines (a scan code with its unshifted and shifted characters)
    // and Remap lines (a scan code with the code it becomes). A character may be written in 0x
    // form.
    WriteLoc("layout.loc", "KeyboardType \"One\"\n{\n  Key 21 \"y\" \"Y\"\n}\n"
                           "KeyboardType \"Two\"\n{\n  Remap 21 44\n  Key 44 \"z\" \"Z\"\n  Key 43 \"0x005C\" \"\\\"\"\n}\n");
    WriteLoc("English.loc", "X \"x\"\n");
    UserVarSystem vars;
    // The loc system's commands register the loc_keyboardType variable with this user-var system,
    // so the global must point at it first.
    gUserVarSystem = &vars;
    loc.RegisterCommands();
    ASSERT_TRUE(loc.LoadLanguageSetting());
    EXPECT_EQ(loc.GetKeyboardTypes(), (std::vector<std::string>{"One", "Two"}));
    // Type 0, "One", has no Remap lines, so 21 stays 21.
    EXPECT_EQ(loc.MapScanCode(21), 21);
    EXPECT_EQ(loc.MapKeyToChar(21, true), 'Y');
    // The variable selects a type by its index in the list, so "1" selects Two.
    vars.SetStringByName("loc_keyboardType", "1");
    EXPECT_EQ(loc.MapScanCode(21), 44);
    EXPECT_EQ(loc.MapKeyToChar(44, false), 'z');
    EXPECT_EQ(loc.MapKeyToChar(43, false), '\\');
    EXPECT_EQ(loc.MapKeyToChar(43, true), '"');
    // A code with no Key line in the current type, or one far outside the table, maps to 0.
    EXPECT_EQ(loc.MapKeyToChar(21, false), 0);
    EXPECT_EQ(loc.MapKeyToChar(300, false), 0);
    vars.SetStringByName("loc_keyboardType", "7");
    // An index past the two types gives no remapping.
    EXPECT_EQ(loc.MapScanCode(21), 21);
}

// The files we ship: the code page, key names, keyboards and English load and agree.
TEST(ShippedLocFiles, LoadAndAgree)
{
    if (ShippedGameFolder().empty())
        GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
    GameFolderFiles game(ShippedGameFolder());
    LocSystem loc;
    ASSERT_TRUE(loc.Load("English"));
    // Any console line printed while loading the shipped files counts as a failure.
    for (const std::string& line : game.debug.GetConsoleLines())
        ADD_FAILURE() << line;

    EXPECT_EQ(loc.GetUnicodeChar(0x80), 0x20AC);
    EXPECT_EQ(loc.GetUnicodeChar(0x81), 0x81);
    EXPECT_EQ(loc.GetCodePageChar(0x2026), 0x85);
    const std::vector<std::pair<std::string, int>> keys = {
        {"Escape", 1}, {"1", 2}, {"0", 11}, {"Enter", 28}, {"grave", 41}, {"LeftShift", 42}, {"Space", 57}, {"F12", 88}};
    for (const auto& [name, code] : keys)
        EXPECT_EQ(loc.FindKeyName(name, false), code) << name;
    EXPECT_EQ(loc.FindKeyName("NoSuchKey", false), -1);
    EXPECT_EQ(loc.FindKeyName("", true), 2);
    EXPECT_EQ(loc.GetKeyName(28), "Enter");
    EXPECT_EQ(loc.GetKeyName(999), "");

    EXPECT_EQ(loc.GetKeyboardTypes(), (std::vector<std::string>{"US", "UK", "German"}));
    EXPECT_EQ(loc.MapKeyToChar(30, false), 'a');
    EXPECT_EQ(loc.MapKeyToChar(2, true), '!');
    EXPECT_EQ(loc.MapKeyToChar(15, false), '\t');
    EXPECT_EQ(loc.MapKeyToChar(28, false), 0);
    // Type 2 is German, the third listed.
    loc.SetKeyboardType(2);
    EXPECT_EQ(loc.MapKeyToChar(loc.MapScanCode(21), false), 'z');
    EXPECT_EQ(loc.MapKeyToChar(12, false), '\xDF');

    EXPECT_EQ(loc.Translate("5$$GP$$ 1 $$Minute$$, 2 $$Seconds$$"), "5gp 1 minute, 2 seconds");
    EXPECT_EQ(loc.Translate("$$LeftMouseButton$$ $$LeftShift$$"), "Left Mouse Button Left Shift");
    // Every bonus the host awards is worded over the player, its score first.
    for (const char* bonus : {"BonusNearDeath", "BonusCloseCall", "BonusBigPain", "BonusFirstBlood", "BonusOverkill",
                              "BonusKillingSpree", "BonusCourageSpree", "BonusSpecificKillingSpree", "BonusMassacre",
                              "BonusObjectKillingSpree", "BonusNoLivesLeft"}) {
        std::string shown = loc.Translate(MakeLocToken("", "%s %s", "1,500", bonus));
        EXPECT_EQ(shown.rfind("1,500 ", 0), 0u) << shown;
        EXPECT_EQ(shown.find("Bonus"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("$$"), std::string::npos) << shown;
    }
}

// Every prefix of a file loads without harm; the whole lines before a cut still count.
TEST_F(LocWorld, HostileFilesNeverCrash)
{
    // Each file in turn is cut at every byte while the others stay whole, and the loader and
    // keyboard lookup must survive every cut.
    const std::string layout = "AddAOrAn 0\nKeyboardType \"T\"\n{\n Remap 1 2\n Key 2 \"1\" \"0x21\"\n}\n";
    const std::string keyNames = "1 Escape\n0x1C Enter\n";
    const std::string map = "0x80 0x20AC\n0x81 0x81\n";
    std::string language;
    for (int i = 0; i < 8; ++i)
        language += "K" + std::to_string(i) + " \"v" + std::to_string(i) + " %1\"\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"layout.loc", layout}, {"keyNames.loc", keyNames}, {"codePageToUnicode.map", map}, {"English.loc", language}};
    for (const auto& [name, whole] : files) {
        for (size_t cut = 0; cut <= whole.size(); ++cut) {
            WriteLoc(name, whole.substr(0, cut));
            loc.Load("English");
            loc.MapKeyToChar(loc.MapScanCode(1), true);
            if (name != "English.loc")
                continue;
            for (int i = 0; i < 8; ++i) {
                std::string line = "K" + std::to_string(i) + " \"v" + std::to_string(i) + " %1\"\n";
                // A K line counts only if it ends, newline included, at or before the cut. Each
                // line is unique, so find locates it.
                if (whole.find(line) + line.size() <= cut) {
                    EXPECT_EQ(loc.Translate("$$K" + std::to_string(i) + "~<a@@>~$$"), "v" + std::to_string(i) + " a");
                }
            }
        }
        // The whole file is restored so that later files are cut with this one intact.
        WriteLoc(name, whole);
    }
}

// Texts made of token pieces, as a hostile datagram could carry them.
TEST_F(LocWorld, HostileTextsTranslateWithinBounds)
{
    // A passes its %2 into B, which doubles its argument, and C passes itself to A, so random
    // mixes can nest and grow.
    WriteLoc("English.loc", "A \"%1$$B~<%2@@>~$$\"\nB \"[%1%1]\"\nC \"$$A~<x@@$$C$$@@>~$$\"\n");
    ASSERT_TRUE(loc.Load("English"));
    const std::vector<std::string> pieces = {"$$", "~<", ">~", "@@", "A", "B", "C", "x", " ", "\"", "\\", "%1"};
    // The fixed seed makes the 2000 random texts the same on every run.
    std::mt19937 random(5);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += pieces[pick(random)];
        EXPECT_LE(loc.Translate(text).size(), 70000u);
    }
    std::string deep;
    // Five thousand unclosed openings form no token and come back unchanged.
    for (int i = 0; i < 5000; ++i)
        deep += "$$A~<";
    EXPECT_EQ(loc.Translate(deep), deep);
}

} // namespace
