// Code page 932 (Shift_JIS with the Microsoft extensions) to Unicode and back, lossless for any
// bytes: decoding then encoding gives back every byte string exactly. A byte or pair that has no
// character of its own, or whose character encodes back to other bytes (the NEC and IBM duplicates),
// decodes to private-use characters U+F700 + byte, one per byte, which encode back to those bytes.
#pragma once

#include <string>
#include <string_view>

namespace platform::cp932 {

// The first byte of a double-byte character: $81-$9F and $E0-$FC.
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// A byte that can follow a lead byte as the second byte of its character: $40-$7E and $80-$FC.
constexpr bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The first occurrence of needle in text at or after byte `from` (from 0) that starts a character,
// or npos; an empty needle is never found. Walking the text, a lead byte takes the byte after it as
// its second whatever that byte is (one left at the end stands alone), so a match never begins on
// the second byte of a double-byte character: "A" is not found in "ア" ($83 $41), nor "\" in "ソ"
// ($83 $5C). The walk starts at byte `walk_from` (at most `from`), which the caller knows to start a
// character: the text's start, a place an earlier search of the same text returned, or where the
// caller's own walk resumes (the end of a match it replaced). Each call
// looks back only as far as `walk_from`, so a loop that passes its last match on stays linear.
size_t FindAtCharacter(std::string_view text, std::string_view needle, size_t from, size_t walk_from = 0);

std::u16string Decode(std::string_view bytes);
std::string Encode(std::u16string_view text);

// One character unit as a text view shows it: the unit that starts at bytes[i] is `length` bytes
// long (1 or 2) and reads as `character`. The NEC and IBM duplicates read as their characters here,
// although Decode keeps them as bytes of their own, so a view shows them as what they are and steps
// over them as one. `character` is 0 for a byte that reads as no character (a lone lead byte, an
// undefined code).
struct ShownUnit {
    int length;
    char16_t character;
};
ShownUnit ShowUnit(std::string_view bytes, size_t i);

// Text that comes in from outside the programs (the system clipboard, input methods, keys, edit
// boxes, names from the system) as code page 932. Other Japanese encodings reach Unicode through the
// JIS forms of a few signs, which Unicode keeps apart from the code page 932 forms of the same signs
// (U+301C wave dash beside U+FF5E and the like); these become the code page 932 sign. Everything
// else is as Encode: a character with no code page 932 form becomes "?", and *lost (when given) is
// then set to true. Never for a file's own bytes: those are never converted at all.
std::string EncodeIncoming(std::u16string_view text, bool* lost = nullptr);

// UTF-8 forms, for terminals, file names and tests. A malformed UTF-8 sequence reads as U+FFFD.
std::string ToUtf8(std::string_view bytes);
std::string FromUtf8(std::string_view utf8);
std::u16string Utf16FromUtf8(std::string_view utf8);

}  // namespace platform::cp932
