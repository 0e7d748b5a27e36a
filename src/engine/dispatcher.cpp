// The keyword table and the dispatcher. Keywords are tested longest first, "StackDump" last; the
// first whose bytes are a prefix of the text at the parse position wins.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"

namespace engine {

namespace {

using E = TScriptEngine;

// One row per keyword, in test order.
const std::vector<E::KeywordRow> kTable = {
    // 12 bytes
    {"_FindReverse", [](E& e) { e.CmdFindReverse(0); }},  // last line before the cursor holding a string (Source)
    {"_FirstLetter", [](E& e) { e.CmdFirstLetter(0); }},  // first non-blank of the cursor line (Source)
    // 11 bytes
    {"FirstLetter", [](E& e) { e.CmdFirstLetter(1); }},   // first non-blank of the cursor line (Output)
    {"SqOverWrite", [](E& e) { e.CmdSqPaste(1); }},       // lay the clipboard over a rectangle
    {"Concatenate", [](E& e) { e.CmdConcatenate(); }},    // join Output lines
    {"FindReverse", [](E& e) { e.CmdFindReverse(1); }},   // last line before the cursor holding a string (Output)
    {"_SkipLetter", [](E& e) { e.Run.ResultFlag = e.Panes.SkipLetter(0); }},  // skip up to a blank (Source)
    {"_BeforeLine", [](E& e) { e.CmdBeforeLine(0); }},    // line variable to the line before (Source)
    {"_BackString", [](E& e) { e.CmdBackString(0); }},    // field back to a delimiter (Source)
    {"_LineString", [](E& e) { e.CmdLineString(0); }},    // rest of the cursor line (Source)
    {"_SearchLine", [](E& e) { e.CmdSearchLine(0); }},    // line holding all strings of a list (Source)
    {"_LastLetter", [](E& e) { e.CmdLastLetter(0); }},    // last non-blank of the cursor line (Source)
    // 10 bytes
    {"SkipLetter", [](E& e) { e.Run.ResultFlag = e.Panes.SkipLetter(1); }},  // skip up to a blank (Output)
    {"BackString", [](E& e) { e.CmdBackString(1); }},     // field back to a delimiter (Output)
    {"BeforeLine", [](E& e) { e.CmdBeforeLine(1); }},     // line variable to the line before (Output)
    {"LineString", [](E& e) { e.CmdLineString(1); }},     // rest of the cursor line (Output)
    {"SearchLine", [](E& e) { e.CmdSearchLine(1); }},     // line holding all strings of a list (Output)
    {"LastLetter", [](E& e) { e.CmdLastLetter(1); }},     // last non-blank of the cursor line (Output)
    {"PushString", [](E& e) { e.CmdPushString(); }},      // push onto the string stack
    {"_GetString", [](E& e) { e.CmdGetString(0, 0); }},   // field up to a delimiter, cursor past it (Source)
    {"_LineStart", [](E& e) { e.CmdLineStartEnd(1, 0); }},  // line variable to its line start (Source)
    // 9 bytes
    {"GetString", [](E& e) { e.CmdGetString(1, 0); }},    // field up to a delimiter, cursor past it (Output)
    {"DelString", [](E& e) { e.CmdDelString(); }},        // delete text from a string variable
    {"LineStart", [](E& e) { e.CmdLineStartEnd(1, 1); }},  // line variable to its line start (Output)
    {"SpacePack", [](E& e) { e.CmdSpacePack(); }},        // shorten the blank run at the cursor
    {"PopString", [](E& e) { e.CmdPopString(); }},        // pop the string stack
    {"_FindLine", [](E& e) { e.CmdFindLine(0); }},        // first line holding one of a list (Source)
    {"_FindSkip", [](E& e) { e.CmdFindSkip(0); }},        // find and move past (Source)
    {"_NextLine", [](E& e) { e.CmdNextLine(0); }},        // line variable to the next line (Source)
    {"_NextChar", [](E& e) { e.CmdNextChar(0); }},        // cursor one byte on (Source)
    {"_PosBegin", [](E& e) { e.Run.ResultFlag = e.Panes.PosBegin(0); }},  // cursor to the text start (Source)
    {"_BackSkip", [](E& e) { e.CmdBackSkip(0); }},        // skip bytes backwards (Source)
    // 8 bytes
    {"Position", [](E& e) { e.CmdPosition(); }},          // set a line variable from numbers
    {"FindLine", [](E& e) { e.CmdFindLine(1); }},         // first line holding one of a list (Output)
    {"NextLine", [](E& e) { e.CmdNextLine(1); }},         // line variable to the next line (Output)
    {"NextChar", [](E& e) { e.CmdNextChar(1); }},         // cursor one byte on (Output)
    {"Exchange", [](E& e) { e.CmdExchange(); }},          // replace a string between two line variables
    {"Matching", [](E& e) { e.CmdMatching(); }},          // compare strings
    {"DispBool", [](E& e) { e.CmdDispBool(); }},          // trace the result flag
    {"FindSkip", [](E& e) { e.CmdFindSkip(1); }},         // find and move past (Output)
    {"SqDelete", [](E& e) { e.CmdSquare(1); }},           // remove a rectangle
    {"PosBegin", [](E& e) { e.Run.ResultFlag = e.Panes.PosBegin(1); }},  // cursor to the text start (Output)
    {"BackSkip", [](E& e) { e.CmdBackSkip(1); }},         // skip bytes backwards (Output)
    {"PushLine", [](E& e) { e.CmdPushLine(); }},          // push onto the line stack
    {"Dispatch", [](E& e) { e.CmdDispatch(); }},          // call a function while a number is not 0
    {"_FindEnd", [](E& e) { e.CmdFindEnd(0); }},          // find, cursor to the hit's end (Source)
    {"_FindAnd", [](E& e) { e.CmdFindAnd(0); }},          // find all of a list (Source)
    {"_LineEnd", [](E& e) { e.CmdLineStartEnd(0, 0); }},  // line variable to its line end (Source)
    {"_SetLine", [](E& e) { e.CmdSetLine(0); }},          // cursor from a line variable (Source)
    {"_GetLine", [](E& e) { e.CmdGetLine(0); }},          // cursor into a line variable (Source)
    {"_Neglect", [](E& e) { e.CmdNeglect(0); }},          // skip the line when the flag is clear (Source)
    // 7 bytes
    {"LineEnd", [](E& e) { e.CmdLineStartEnd(0, 1); }},   // line variable to its line end (Output)
    {"FindEnd", [](E& e) { e.CmdFindEnd(1); }},           // find, cursor to the hit's end (Output)
    {"FindAnd", [](E& e) { e.CmdFindAnd(1); }},           // find all of a list (Output)
    {"Compare", [](E& e) { e.CmdCompare(); }},            // order of two positions
    {"GetLine", [](E& e) { e.CmdGetLine(1); }},           // cursor into a line variable (Output)
    {"SetLine", [](E& e) { e.CmdSetLine(1); }},           // cursor from a line variable (Output)
    {"Neglect", [](E& e) { e.CmdNeglect(1); }},           // skip the line when the flag is clear (Output)
    {"SqStrip", [](E& e) { e.CmdSquare(0); }},            // copy a rectangle and blank it
    {"SqSpace", [](E& e) { e.CmdSquare(2); }},            // blank a rectangle
    {"SqPaste", [](E& e) { e.CmdSqPaste(0); }},           // insert the clipboard as a rectangle
    {"PopLine", [](E& e) { e.CmdPopLine(); }},            // pop the line stack
    {"PushNum", [](E& e) { e.CmdPushNum(); }},            // push onto the number stack
    {"_Search", [](E& e) { e.CmdSearch(0); }},            // first hit of a list from the cursor on (Source)
    {"_SqCopy", [](E& e) { e.CmdSqCopy(0); }},            // copy a rectangle (Source)
    {"_PosEnd", [](E& e) { e.Run.ResultFlag = e.Panes.PosEnd(0); }},  // cursor to the text end (Source)
    {"_GetPos", [](E& e) { e.CmdGetPos(0); }},            // cursor column into a numeric variable (Source)
    {"_RelPos", [](E& e) { e.CmdRelPos(0); }},            // move the cursor relatively (Source)
    {"_GetStr", [](E& e) { e.CmdGetString(0, 1); }},     // field up to a delimiter, cursor on it (Source)
    // 6 bytes
    {"PosEnd", [](E& e) { e.Run.ResultFlag = e.Panes.PosEnd(1); }},  // cursor to the text end (Output)
    {"SqCopy", [](E& e) { e.CmdSqCopy(1); }},             // copy a rectangle (Output)
    {"Change", [](E& e) { e.CmdChange(); }},              // replace in the cursor line
    {"GetPos", [](E& e) { e.CmdGetPos(1); }},             // cursor column into a numeric variable (Output)
    {"Status", [](E& e) { e.CmdStatus(); }},              // result flag from a number
    {"String", [](E& e) { e.CmdString(); }},              // assign a string variable
    {"Insert", [](E& e) { e.CmdInsert(); }},              // insert text at the Output cursor
    {"Delete", [](E& e) { e.CmdDelete(); }},              // delete bytes at the Output cursor
    {"Search", [](E& e) { e.CmdSearch(1); }},             // first hit of a list from the cursor on (Output)
    {"Append", [](E& e) { e.CmdAppend(); }},              // append a line to the Output
    {"PopNum", [](E& e) { e.CmdPopNum(); }},              // pop the number stack
    {"RelPos", [](E& e) { e.CmdRelPos(1); }},             // move the cursor relatively (Output)
    {"GetStr", [](E& e) { e.CmdGetString(1, 1); }},       // field up to a delimiter, cursor on it (Output)
    {"Modify", [](E& e) { e.CmdModify(); }},              // replace in a string variable
    {"_Start", [](E& e) { e.CmdStart(0); }},              // line variable to the text start (Source)
    {"_Final", [](E& e) { e.CmdFinal(0); }},              // line variable to the text end (Source)
    {"_Begin", [](E& e) { e.CmdBegin(0); }},              // first line of the text holding a string (Source)
    {"_Token", [](E& e) { e.CmdToken(0); }},              // next blank-separated word (Source)
    {"_Prior", [](E& e) { e.Panes.Prior(0); }},             // cursor to the line before (Source)
    // 5 bytes
    {"SqCut", [](E& e) { e.CmdSquare(3); }},              // copy a rectangle and remove it
    {"Start", [](E& e) { e.CmdStart(1); }},               // line variable to the text start (Output)
    {"Final", [](E& e) { e.CmdFinal(1); }},               // line variable to the text end (Output)
    {"Begin", [](E& e) { e.CmdBegin(1); }},               // first line of the text holding a string (Output)
    {"Paste", [](E& e) { e.CmdPaste(); }},                // insert the clipboard into the Output
    {"Trace", [](E& e) { e.CmdTrace(); }},                // write a line to the Trace pane
    {"Token", [](E& e) { e.CmdToken(1); }},               // next blank-separated word (Output)
    {"Space", [](E& e) { e.CmdSpace(); }},                // set the length of a blank run
    {"Clear", [](E& e) { e.CmdClear(); }},                // empty the Output
    {"Prior", [](E& e) { e.Panes.Prior(1); }},              // cursor to the line before (Output)
    {"Input", [](E& e) { e.CmdInput(); }},                // ask the user for a string
    {"_Area", [](E& e) { e.CmdArea(0); }},                // text between two positions (Source)
    {"_Char", [](E& e) { e.CmdChar(0); }},                // bytes at the cursor (Source)
    {"_Skip", [](E& e) { e.CmdSkip(0); }},                // skip the given bytes (Source)
    {"_Copy", [](E& e) { e.CmdCopy(0); }},                // copy a range to the clipboard (Source)
    {"_Next", [](E& e) { e.Panes.Next(0); }},               // cursor to the next line (Source)
    {"_Find", [](E& e) { e.CmdFind(0); }},                // find in the cursor line (Source)
    {"_Done", [](E& e) { e.CmdDone(0); }},                // next line when the flag is set (Source)
    // 4 bytes
    {"Func", [](E& e) { e.CmdFunc(); }},                  // call a function of the script once
    {"Skip", [](E& e) { e.CmdSkip(1); }},                 // skip the given bytes (Output)
    {"Char", [](E& e) { e.CmdChar(1); }},                 // bytes at the cursor (Output)
    {"Copy", [](E& e) { e.CmdCopy(1); }},                 // copy a range to the clipboard (Output)
    {"CRLF", [](E& e) { e.CmdCRLF(); }},                  // break the Output line at the cursor
    {"Stop", [](E& e) { e.CmdStop(); }},                  // end the run
    {"Call", [](E& e) { e.CmdCall(); }},                  // run another script file
    {"Exit", [](E& e) { e.CmdExit(); }},                  // return from a script or function
    {"Dump", [](E& e) { e.CmdDump(); }},                  // trace a line variable
    {"Area", [](E& e) { e.CmdArea(1); }},                 // text between two positions (Output)
    {"Done", [](E& e) { e.CmdDone(1); }},                 // next line when the flag is set (Output)
    {"Next", [](E& e) { e.Panes.Next(1); }},                // cursor to the next line (Output)
    {"Find", [](E& e) { e.CmdFind(1); }},                 // find in the cursor line (Output)
    {"Edit", [](E& e) { e.CmdEdit(); }},                  // replace a field of the cursor line
    {"Line", [](E& e) { e.CmdLine(); }},                  // move a line variable by lines
    {"_Pos", [](E& e) { e.CmdPos(0); }},                  // cursor to a position (Source)
    {"_End", [](E& e) { e.CmdEnd(0); }},                  // last line of the text holding a string (Source)
    {"_Eof", [](E& e) { e.Run.ResultFlag = e.Panes.Eof(0); }},  // is the cursor line out of range (Source)
    {"_Eol", [](E& e) { e.Run.ResultFlag = e.Panes.Eol(0); }},  // is the cursor at the line end (Source)
    {"Save", [](E& e) { e.CmdSave(); }},                  // write the Output to a file
    {"Load", [](E& e) { e.CmdLoad(); }},                  // read a file onto the clipboard
    // 3 bytes
    {"Pos", [](E& e) { e.CmdPos(1); }},                   // cursor to a position (Output)
    {"Str", [](E& e) { e.CmdStr(); }},                    // number to decimal text
    {"Cut", [](E& e) { e.CmdCut(); }},                    // cut a range of the Output
    {"End", [](E& e) { e.CmdEnd(1); }},                   // last line of the text holding a string (Output)
    {"Tab", [](E& e) { e.CmdTab(); }},                    // lay words out at tab stops
    {"Num", [](E& e) { e.CmdNum(); }},                    // assign a numeric variable
    {"Int", [](E& e) { e.CmdInt(); }},                    // decimal text to a number
    {"Exp", [](E& e) { e.CmdExp(); }},                    // trace a text and a number
    {"Eof", [](E& e) { e.Run.ResultFlag = e.Panes.Eof(1); }},  // is the cursor line out of range (Output)
    {"Eol", [](E& e) { e.Run.ResultFlag = e.Panes.Eol(1); }},  // is the cursor at the line end (Output)
    {"Inc", [](E& e) { e.CmdInc(); }},                    // add 1 to a numeric variable
    {"Dec", [](E& e) { e.CmdDec(); }},                    // subtract 1 from a numeric variable
    {"Yes", [](E& e) { e.CmdYes(); }},                    // leave the line (and a For loop) when the flag is clear
    // 2 bytes
    {"OK", [](E& e) { e.CmdOK(); }},                      // leave the line (and a For loop) when the flag is set
    // 1 byte
    {"{", [](E& e) { e.CmdBlockBegin(); }},               // open a block
    {"}", [](E& e) { e.CmdBlockEnd(); }},                 // close a block
    // last
    {"StackDump", [](E& e) { e.Run.DumpFrames(e.Host().Trace()); }},  // list the frames in the Trace pane
};

// Commands whose arguments are all expressions and references, by signature ('S' string expression,
// 'N' numeric expression, 'V' variable reference), with what they do once the arguments are read. On
// a compiled line their argument lists are compiled too, and the command acts on the values without
// parsing; when the list does not compile or its evaluation fails, the handler runs as always.
}  // namespace

struct FastForm {
    std::string_view keyword;
    std::string_view signature;
    void (*act)(E&, const FastArgs&);
};

namespace {

const FastForm kFast[] = {
    {"_GetString", "SV", [](E& e, const FastArgs& a) { e.GetStringWith(0, 0, a.text[0], a.text[1], a.index[1], a.strSlot[1]); }},
    {"GetString", "SV", [](E& e, const FastArgs& a) { e.GetStringWith(1, 0, a.text[0], a.text[1], a.index[1], a.strSlot[1]); }},
    {"_GetStr", "SV", [](E& e, const FastArgs& a) { e.GetStringWith(0, 1, a.text[0], a.text[1], a.index[1], a.strSlot[1]); }},
    {"GetStr", "SV", [](E& e, const FastArgs& a) { e.GetStringWith(1, 1, a.text[0], a.text[1], a.index[1], a.strSlot[1]); }},
    {"_FindSkip", "S", [](E& e, const FastArgs& a) { e.FindSkipWith(0, a.text[0]); }},
    {"FindSkip", "S", [](E& e, const FastArgs& a) { e.FindSkipWith(1, a.text[0]); }},
    {"Insert", "S", [](E& e, const FastArgs& a) { e.InsertWith(a.text[0]); }},
    {"String", "SV", [](E& e, const FastArgs& a) { e.StringWith(a.text[0], a.text[1], a.index[1], a.strSlot[1]); }},
    {"Num", "NV", [](E& e, const FastArgs& a) { e.NumWith(a.num[0], a.text[1], a.index[1], a.numSlot[1]); }},
    {"Inc", "V", [](E& e, const FastArgs& a) { e.IncWith(a.text[0], a.index[0], a.numSlot[0]); }},
    {"Status", "N", [](E& e, const FastArgs& a) { e.StatusWith(a.num[0]); }},
};

// The table split by its first two bytes, each bucket in test order, so a dispatch compares only
// the few keywords that share them. A one-byte keyword sits in every bucket of its first byte, and
// the bucket of the text's end (a first byte with nothing after it) holds only those.
//
// A keyword is kept as its bytes in two 64-bit words, compared under a mask over its length; the
// text at the parse position is read once into two words, padded with zero bytes past its end, so
// testing an entry is a few word operations. No keyword holds a zero byte, so the padding never
// matches one.
struct Entry {
    std::array<uint64_t, 2> bytes{};
    void (*run)(E&) = nullptr;
    const FastForm* fast = nullptr;
    uint16_t row = 0;  // in kTable
    uint8_t size = 0;
};
constexpr size_t kWordBytes = 16;  // no keyword is longer
constexpr int kTextEnd = 256;      // the "second byte" at the end of the script line
constexpr size_t kMaxGroups = 48;  // distinct first bytes
constexpr size_t kMaxEntries = 512;

// The first n bytes (n <= 16) at p as two words, byte i in bits 8 * (i % 8) of word i / 8, the
// rest zero. Built in registers: going through a byte buffer would make the word loads wait for
// the byte stores.
std::array<uint64_t, 2> Words(const char* p, size_t n) {
    std::array<uint64_t, 2> w{};
    if constexpr (std::endian::native == std::endian::little) {
        if (n == kWordBytes) {
            std::memcpy(&w[0], p, 8);
            std::memcpy(&w[1], p + 8, 8);
            return w;
        }
        if (n >= 8) {
            std::memcpy(&w[0], p, 8);
            for (size_t i = 8; i < n; ++i) w[1] |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * (i - 8));
            return w;
        }
    }
    for (size_t i = 0; i < n; ++i) w[i / 8] |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * (i % 8));
    return w;
}

// The masks over the first n bytes, n = 0 .. 16.
constexpr std::array<std::array<uint64_t, 2>, kWordBytes + 1> kMasks = [] {
    std::array<std::array<uint64_t, 2>, kWordBytes + 1> m{};
    for (size_t n = 0; n <= kWordBytes; ++n) {
        for (size_t i = 0; i < n; ++i) m[n][i / 8] |= uint64_t{0xFF} << (8 * (i % 8));
    }
    return m;
}();

// All of it in one object of fixed arrays, a few kilobytes: a dispatch follows no pointers, and
// what it touches stays in the nearest cache while a script streams through large texts. Buckets
// with the same keywords (a one-byte keyword's, say) share their entries.
struct Buckets {
    std::array<uint8_t, 256> group{};                                // first byte -> 1 + its group, 0: none
    struct Range {
        uint16_t from = 0;  // entries [from, to)
        uint16_t to = 0;
    };
    std::array<std::array<Range, kTextEnd + 1>, kMaxGroups> buckets{};  // per group, per second byte
    std::array<Entry, kMaxEntries> entries{};
    size_t used = 0;

    Buckets() {
        size_t groups = 0;
        for (const auto& row : kTable) {
            const auto first = static_cast<unsigned char>(row.Keyword[0]);
            if (group[first] != 0) continue;
            if (groups == kMaxGroups) std::abort();  // the table is fixed: never at run time
            const size_t g = groups++;
            group[first] = static_cast<uint8_t>(groups);
            std::vector<uint16_t> ofGroup;  // its rows in test order
            for (size_t i = 0; i < kTable.size(); ++i) {
                if (static_cast<unsigned char>(kTable[i].Keyword[0]) == first) ofGroup.push_back(static_cast<uint16_t>(i));
            }
            std::vector<std::pair<std::vector<uint16_t>, size_t>> made;  // rows of a bucket -> its start
            for (int second = 0; second <= kTextEnd; ++second) {
                std::vector<uint16_t> rows;
                for (const uint16_t i : ofGroup) {
                    const std::string_view kw = kTable[i].Keyword;
                    if (kw.size() == 1 || (second < kTextEnd && static_cast<unsigned char>(kw[1]) == second)) {
                        rows.push_back(i);
                    }
                }
                size_t start = used;
                const auto same = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == rows; });
                if (same != made.end()) {
                    start = same->second;
                } else {
                    if (used + rows.size() > kMaxEntries) std::abort();
                    for (const uint16_t i : rows) {
                        const std::string_view kw = kTable[i].Keyword;
                        if (kw.empty() || kw.size() > kWordBytes) std::abort();
                        const FastForm* fast = nullptr;
                        for (const FastForm& f : kFast) {
                            if (f.keyword == kw) fast = &f;
                        }
                        entries[used++] =
                            Entry{Words(kw.data(), kw.size()), kTable[i].Run, fast, i, static_cast<uint8_t>(kw.size())};
                    }
                    made.emplace_back(rows, start);
                }
                buckets[g][static_cast<size_t>(second)] = {static_cast<uint16_t>(start),
                                                           static_cast<uint16_t>(start + rows.size())};
            }
        }
    }
};

const Buckets& TheBuckets() {
    static const Buckets b;
    return b;
}

// The keyword at the 1-based position pos (below 1 reads from the first byte): the first row in test
// order whose bytes are a prefix of the text there, or nullptr.
const Entry* Lookup(std::string_view text, int32_t pos) {
    const size_t start = pos < 1 ? 0 : static_cast<size_t>(pos) - 1;
    if (start >= text.size()) return nullptr;
    const size_t n = std::min(kWordBytes, text.size() - start);
    const std::array<uint64_t, 2> w = Words(text.data() + start, n);
    const Buckets& b = TheBuckets();
    const uint8_t g = b.group[w[0] & 0xFF];
    if (g == 0) return nullptr;
    const size_t bucket = n < 2 ? kTextEnd : static_cast<size_t>((w[0] >> 8) & 0xFF);
    const auto range = b.buckets[g - 1u][bucket];
    for (size_t i = range.from; i < range.to; ++i) {
        const Entry& e = b.entries[i];
        const auto& mask = kMasks[e.size];
        if ((((w[0] ^ e.bytes[0]) & mask[0]) | ((w[1] ^ e.bytes[1]) & mask[1])) == 0) return &e;
    }
    return nullptr;
}

}  // namespace

const std::vector<E::KeywordRow>& TScriptEngine::KeywordTable() { return kTable; }

std::string_view TScriptEngine::KeywordAt(std::string_view text, int32_t pos) {
    const Entry* entry = Lookup(text, pos);
    return entry ? std::string_view(kTable[entry->row].Keyword) : std::string_view{};
}

void TScriptEngine::ExecuteCommand() { RunCommand(0); }

// Written into both of its callers: it is the step of every command on a compiled line.
[[gnu::always_inline]] inline int32_t TScriptEngine::RunCompiledCommand(int32_t id) {
    ++Run.CommandCount;
    CommandCode& command = line_->commands[static_cast<size_t>(id) - 1];
    assert(command.pos == Ctx.TextPtr);
    if (const FastForm* fast = command.fast; fast != nullptr && Run.RunState < kStopped) {
        int32_t end = 0;
        if (const FastArgs* args = CompiledArgs(command, fast->signature, end)) {
            Ctx.TextPtr = end;
            fast->act(*this, *args);
            return id;
        }
    }
    // Copies: the handler may move to another line.
    void (*const run)(TScriptEngine&) = command.run;
    Ctx.TextPtr += command.size;
    run(*this);
    return id;
}

int32_t TScriptEngine::RunCommand(int32_t known) {
    // A compiled line keeps the command found at each position: 1 + its number, or kNone.
    if (known != 0) return RunCompiledCommand(known);
    CompiledLine::Slot* slot = SlotAt(Ctx.ScriptLine, Ctx.TextPtr);
    if (slot == nullptr) {
        ++Run.CommandCount;
        if (const Entry* entry = Lookup(Ctx.ScriptLine, Ctx.TextPtr)) {
            Ctx.TextPtr += entry->size;
            entry->run(*this);
            return 0;
        }
        ErrorLine("Command or Function Error >");
        return 0;
    }
    if (slot->keyword == 0) {
        const Entry* entry = Lookup(Ctx.ScriptLine, Ctx.TextPtr);
        if (entry != nullptr) {
            CommandCode made;
            made.run = entry->run;
            made.fast = entry->fast;
            made.size = entry->size;
            made.pos = Ctx.TextPtr;
            line_->commands.push_back(made);
        }
        slot->keyword = entry ? static_cast<int32_t>(line_->commands.size()) : CompiledLine::kNone;
    }
    if (slot->keyword < 0) {
        ++Run.CommandCount;
        ErrorLine("Command or Function Error >");
        return 0;
    }
    return RunCompiledCommand(slot->keyword);
}

void TScriptEngine::ExecuteCommandList(int32_t known) {
    // On a compiled line each command keeps what followed it (CommandCode): the separator after a
    // command that ends where it ended before is not read again, and the next command is known.
    int32_t prev = 0;   // the command whose `next` is the one about to run, while unknown
    for (;;) {
        CompiledLine* const line = line_;
        const int32_t id = known != 0 ? RunCompiledCommand(known) : RunCommand(0);
        if (prev != 0 && id != 0 && line != nullptr) line->commands[static_cast<size_t>(prev) - 1].next = id;
        prev = 0;
        ProcessMessages();
        if (Run.RunState > kGoOn) return;
        if (id == 0 || line_ != line) {
            if (EndOfCommand()) return;
            known = 0;
            continue;
        }
        // (the line is the current one, so its text is ScriptLine)
        CommandCode* c = &line->commands[static_cast<size_t>(id) - 1];
        if (c->ended && c->after == Ctx.TextPtr) {
            Ctx.TextPtr = c->resume;
            if (c->ends) return;
            known = c->next;
            if (known == 0) prev = id;
            continue;
        }
        const int32_t after = Ctx.TextPtr;
        bool pure = false;
        const bool ends = EndOfCommand(&pure);
        if (pure) {
            c = &line->commands[static_cast<size_t>(id) - 1];
            c->ended = true;
            c->after = after;
            c->resume = Ctx.TextPtr;
            c->ends = ends;
            c->next = 0;
            if (!ends) prev = id;
        }
        if (ends) return;
        known = 0;
    }
}

}  // namespace engine
