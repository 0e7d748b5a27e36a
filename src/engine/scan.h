// Stateless scanning over a script line. Positions are 1-based byte indexes; a position past the end
// (or below 1, which reads the first byte) never reads outside the text. Bytes from 0x80 up belong to
// no class, so a double-byte character is two bytes of no class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The byte at a 1-based position, or -1 when the position is past the end. A position below 1 reads
// the first byte.
inline int ByteAt(std::string_view text, int32_t pos) {
    if (text.empty()) return -1;
    if (pos < 1) pos = 1;
    if (static_cast<size_t>(pos) > text.size()) return -1;
    return static_cast<unsigned char>(text[static_cast<size_t>(pos) - 1]);
}

// True when the bytes at pos equal word (a prefix test; false when the text ends first).
inline bool MatchAt(std::string_view text, int32_t pos, std::string_view word) {
    if (pos < 1) pos = 1;
    const size_t start = static_cast<size_t>(pos) - 1;
    if (start > text.size() || text.size() - start < word.size()) return false;
    // Keywords are a few bytes long: a plain loop beats a library call here.
    const char* at = text.data() + start;
    for (size_t i = 0; i < word.size(); ++i) {
        if (at[i] != word[i]) return false;
    }
    return true;
}

int32_t SkipSpacesFrom(std::string_view text, int32_t pos);
// The first position at or after pos whose byte is not a blank; pos itself past the end.
inline int32_t SkipSpaces(std::string_view text, int32_t pos) {
    // Mostly there is no blank to skip.
    if (pos >= 1 && static_cast<size_t>(pos) <= text.size() && text[static_cast<size_t>(pos) - 1] != ' ') return pos;
    return SkipSpacesFrom(text, pos);
}
int32_t SkipToSpace(std::string_view text, int32_t pos);
bool IsBlankRange(std::string_view text, int32_t first, int32_t last);
int32_t ReadNumber(std::string_view text, int32_t& pos);
bool IsNumChar(std::string_view text, int32_t pos);
bool IsNameStart(std::string_view text, int32_t pos);
bool IsQuoteChar(std::string_view text, int32_t pos);
int CharCode(std::string_view text);
void ReadName(std::string_view text, int32_t& pos, std::string& name);
bool ReadLiteral(std::string_view text, int32_t& pos, std::string& value);
// The same two readers giving a view into text instead of a copy.
std::string_view ReadName(std::string_view text, int32_t& pos);
bool ReadLiteral(std::string_view text, int32_t& pos, std::string_view& value);

// The substring rule of the script language: count bytes from pos (1-based); pos below 1 counts as
// 1; a pos past the end or a count below 1 gives the empty text.
std::string_view SubStr(std::string_view text, int64_t pos, int64_t count);

}  // namespace engine
