// Byte sequences -> instruction texts, one table per opcode map. Each expected text lists the
// instructions the bytes decode to, as "BYTES mnemonic operands", separated by " | ", so the
// instruction lengths are checked with the texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "disasm/disasm_decoder.h"
#include "disasm/disasm_format.h"

namespace peview {
namespace {

// Runs x86 byte strings through the decoder and the operand formatter together and compares the
// resulting text. A table row is turned from hex into bytes, then walked as a small listing:
// decode at an offset, print the consumed bytes, mnemonic and operands, move on by the decoded
// length. Since the next offset comes from the last length, one wrong length also shifts the
// instructions after it. The last test has no expected texts; it feeds pseudo-random and cut-off
// input through all four default size settings and checks only lengths, progress and printable
// output.
struct Case {
    // Hex digits of either case; other characters are skipped, so a row may hold spaces, as "67
    // 3EAE" does.
    const char* hex;
    // Compared as a whole string, so the spacing and the letter case of the hex digits count too.
    const char* expected;
};

// Builds a byte from two hex digits, high nibble first, and appends it when the second digit
// arrives. A lone digit at the end is dropped, so a row needs an even number of digits to keep all
// its input.
std::vector<uint8_t> FromHex(std::string_view hex) {
    std::vector<uint8_t> bytes;
    // Counts only the hex digits met so far; skipped characters don't disturb the pairing.
    // "60616660666 1" still ends in the byte 61 although a space splits the pair.
    int nibbles = 0;
    uint8_t cur = 0;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else continue;
        // The cast keeps the low eight bits, which pushes out the older digit, so cur needs no
        // reset between bytes. For "8B44" it holds 08, 8B, B4, 44, and the second and fourth
        // values are stored.
        cur = static_cast<uint8_t>((cur << 4) | v);
        if (++nibbles % 2 == 0) bytes.push_back(cur);
    }
    return bytes;
}

// Decodes the bytes as a listing from virtual address 00401000 would, without labels.
std::string Decode(std::string_view hex, uint32_t va = 0x00401000) {
    // The decoder gets a raw pointer and a size, so this vector has to stay alive and unchanged
    // until the loop is done.
    const auto bytes = FromHex(hex);
    TDecoder decoder(bytes.data(), bytes.size());
    TLineFormatter formatter;
    // One object serves the whole run. In a row with several instructions, anything Decode failed
    // to overwrite from the previous instruction could show up in the next text.
    DecodedInstruction ins;
    std::string out;
    size_t pos = 0;
    while (pos < bytes.size()) {
        // The address moves along with the offset, because relative branch targets are counted
        // from the end of the instruction. "7400" at 401000 is two bytes long with a displacement
        // of 0, which gives 401002.
        decoder.Decode(pos, va + static_cast<uint32_t>(pos), ins);
        if (!out.empty()) out += " | ";
        // Prints exactly the bytes the decoder claims to have used, which makes the length visible
        // in the text.
        for (uint32_t i = 0; i < ins.length; ++i) AppendHex(out, bytes[pos + i], 2);
        // This space is written even when the mnemonic is empty, which is why the row for 0FFBC1
        // expects two spaces before its operands.
        out += ' ';
        out += ins.mnemonic;
        // Starts empty for each instruction, so operands can't carry over from the one before. The
        // separating space is added only if there are operands, which keeps "90 nop" free of a
        // trailing blank.
        std::string ops;
        formatter.FormatOperands(ins, va + static_cast<uint32_t>(pos), ops);
        if (!ops.empty()) out += ' ' + ops;
        pos += ins.length;
        // A length of zero would leave pos where it is and loop forever. Stopping here returns the
        // text so far, and the comparison then fails instead of hanging.
        if (ins.length == 0) break;
    }
    return out;
}

// Uses EXPECT_EQ rather than ASSERT_EQ, so one failing row doesn't hide the rows after it. The
// failures of all tables are reported from the same source line, so the bytes in the message are
// what identifies the row.
void ExpectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.hex), c.expected) << "bytes " << c.hex;
    }
}

// Without prefixes operands are 32 bits wide; 66 makes them 16. Near targets follow that width:
// E9FBEFFFFF ends at 401005, adds -1005 and gives 00400000, while 66E9FCEF ends at 401004, keeps
// only 1004, adds EFFC and wraps to 0000. Sign-extended bytes print with a sign, so 83C0F8 shows
// -08. An opcode group's UNDEF takes the opcode and the ModRM byte but no displacement: FE5008
// stops after FE50, and 08 starts a new instruction that is cut off.
TEST(DisasmDecoder, OneByteMap) {
    ExpectAll({
        {"0000", "0000 add [eax],al"},
        {"0100", "0100 add dword ptr [eax],eax"},
        {"0200", "0200 add al,[eax]"},
        {"0300", "0300 add eax,dword ptr [eax]"},
        {"0412", "0412 add al,12"},
        {"0578563412", "0578563412 add eax,12345678"},
        {"66057856", "66057856 add ax,5678"},
        {"08C8", "08C8 or al,cl"},
        {"11C8", "11C8 adc eax,ecx"},
        {"1AC8", "1AC8 sbb cl,al"},
        {"2300", "2300 and eax,dword ptr [eax]"},
        {"2C01", "2C01 sub al,01"},
        {"31C0", "31C0 xor eax,eax"},
        {"3D00010000", "3D00010000 cmp eax,00000100"},
        {"060E161E", "06 push es | 0E push cs | 16 push ss | 1E push ds"},
        {"07171F", "07 pop es | 17 pop ss | 1F pop ds"},
        {"272F373F", "27 daa | 2F das | 37 aaa | 3F aas"},
        {"404F505F", "40 inc eax | 4F dec edi | 50 push eax | 5F pop edi"},
        {"6650", "6650 push ax"},
        {"60616660666 1", "60 pushad | 61 popad | 6660 pusha | 6661 popa"},
        {"6200", "6200 bound eax,dword ptr [eax]"},
        {"6300", "6300 arpl dword ptr [eax],eax"},
        {"6878563412", "6878563412 push 12345678"},
        {"66687856", "66687856 push 5678"},
        {"69C378563412", "69C378563412 imul eax,ebx,12345678"},
        {"6A05", "6A05 push +05"},
        {"6AFF", "6AFF push -01"},
        {"6A80", "6A80 push -80"},
        {"6BC3F0", "6BC3F0 imul eax,ebx,F0"},
        {"6C6D6E6F", "6C insb | 6D insw | 6E outsb | 6F outsw"},
        {"7400", "7400 jz 401002"},
        {"7FFE", "7FFE jg 401000"},
        {"70FC", "70FC jo 400FFE"},
        {"800012", "800012 add byte ptr [eax],12"},
        {"81C078563412", "81C078563412 add eax,12345678"},
        {"6681C03412", "6681C03412 add ax,1234"},
        {"823805", "823805 cmp byte ptr [eax],05"},
        {"83EC08", "83EC08 sub esp,+08"},
        {"83C0F8", "83C0F8 add eax,-08"},
        {"83380A", "83380A cmp dword ptr [eax],+0A"},
        {"84C8", "84C8 test cl,al"},
        {"85C0", "85C0 test eax,eax"},
        {"8700", "8700 xchg eax,dword ptr [eax]"},
        {"8800", "8800 mov [eax],al"},
        {"8900", "8900 mov dword ptr [eax],eax"},
        {"668900", "668900 mov [eax],ax"},
        {"8CD8", "8CD8 mov eax,ds"},
        {"8C18", "8C18 mov dword ptr [eax],ds"},
        {"8ED8", "8ED8 mov ds,eax"},
        {"8D4508", "8D4508 lea eax,dword ptr [ebp+08]"},
        {"8F00", "8F00 pop dword ptr [eax]"},
        {"90", "90 nop"},
        {"91", "91 xchg eax,ecx"},
        {"6697", "6697 xchg ax,di"},
        {"98", "98 cbw"},
        {"6698", "6698 cbw"},
        {"99", "99 cdq"},
        {"6699", "6699 cwd"},
        {"9B", "9B wait"},
        {"9C9D9E9F", "9C pushfd | 9D popfd | 9E sahf | 9F lahf"},
        {"669C669D", "669C pushf | 669D popf"},
        {"A000104000", "A000104000 mov al,[00401000]"},
        {"A100104000", "A100104000 mov eax,[00401000]"},
        {"A200104000", "A200104000 mov [00401000],al"},
        {"66A300104000", "66A300104000 mov [00401000],ax"},
        {"67A13412", "67A13412 mov eax,[1234]"},
        {"26A100104000", "26A100104000 mov eax,es:[00401000]"},
        {"64A100000000", "64A100000000 mov eax,fs:[00000000]"},
        {"A4A5A6A7", "A4 movsb | A5 movsd | A6 cmpsb | A7 cmpsd"},
        {"AAABACADAEAF", "AA stosb | AB stosd | AC lodsb | AD lodsd | AE scasb | AF scasd"},
        {"66A566AB66AF", "66A5 movsw | 66AB stosw | 66AF scasw"},
        {"A812", "A812 test al,12"},
        {"A978563412", "A978563412 test eax,12345678"},
        {"66A93412", "66A93412 test ax,1234"},
        {"B012B412", "B012 mov al,12 | B412 mov ah,12"},
        {"B878563412", "B878563412 mov eax,12345678"},
        {"66BF3412", "66BF3412 mov di,1234"},
        {"C0E004", "C0E004 shl al,04"},
        {"C1F81F", "C1F81F sar eax,1F"},
        {"D0E0", "D0E0 shl al,1"},
        {"D1F8", "D1F8 sar eax,1"},
        {"D2C8", "D2C8 ror al,cl"},
        {"D3E0", "D3E0 shl eax,cl"},
        {"D130", "D130 sal dword ptr [eax],1"},
        {"C20800", "C20800 ret 0008"},
        {"C3", "C3 ret"},
        {"C400", "C400 les ax,dword ptr [eax]"},
        {"C508", "C508 lds cx,dword ptr [eax]"},
        {"C60012", "C60012 mov byte ptr [eax],12"},
        {"C70078563412", "C70078563412 mov dword ptr [eax],12345678"},
        {"66C7003412", "66C7003412 mov word ptr [eax],1234"},
        {"C8100001", "C8100001 enter 0010,01"},
        {"C9", "C9 leave"},
        {"CA0400", "CA0400 retf 0004"},
        {"CB", "CB retf"},
        {"CC", "CC int 3"},
        {"CD21", "CD21 int 21"},
        {"CECF", "CE into | CF iret"},
        {"D40A", "D40A aam"},
        {"D408", "D408 aam 8"},
        {"D50A", "D50A aad"},
        {"D51A", "D51A aad 1A"},
        {"D6D7", "D6 setalc | D7 xlat"},
        {"E0FE", "E0FE loopnz 401000"},
        {"E100", "E100 loopz 401002"},
        {"E202", "E202 loop 401004"},
        {"E3FE", "E3FE jcxz 401000"},
        {"E412", "E412 in al,12"},
        {"E512", "E512 in ax,12"},
        {"E612", "E612 out 12,al"},
        {"66E712", "66E712 out 12,ax"},
        {"E800000000", "E800000000 call 00401005"},
        {"E8FBFFFFFF", "E8FBFFFFFF call 00401000"},
        {"E9FBEFFFFF", "E9FBEFFFFF jmp 00400000"},
        {"66E80000", "66E80000 call 1004"},
        {"66E9FCEF", "66E9FCEF jmp 0000"},
        {"EB00", "EB00 jmp short 401002"},
        {"ECEDEEEF", "EC in al,dx | ED in ax,dx | EE out dx,al | EF out dx,ax"},
        {"F1F4F5", "F1 icebp | F4 hlt | F5 cmc"},
        {"F60012", "F60012 test byte ptr [eax],12"},
        {"F70078563412", "F70078563412 test dword ptr [eax],12345678"},
        {"F7C8", "F7C8 ?undef? eax"},
        {"F6D8", "F6D8 neg al"},
        {"F7E1", "F7E1 mul ecx"},
        {"F7F9", "F7F9 idiv ecx"},
        {"F8F9FAFBFCFD", "F8 clc | F9 stc | FA cli | FB sti | FC cld | FD std"},
        {"FE00", "FE00 inc byte ptr [eax]"},
        {"FEC8", "FEC8 dec al"},
        {"FE1090", "FE10 UNDEF | 90 nop"},
        {"FE5008", "FE50 UNDEF | 08 ???"},
        {"FF00", "FF00 inc dword ptr [eax]"},
        {"FFC9", "FFC9 dec ecx"},
        {"FF10", "FF10 call dword ptr [eax]"},
        {"66FF10", "66FF10 call word ptr [eax]"},
        {"66FF18", "66FF18 call dword ptr [eax]"},
        {"FF20", "FF20 jmp dword ptr [eax]"},
        {"FF2500204000", "FF2500204000 jmp dword ptr [00402000]"},
        {"FF28", "FF28 jmp dword ptr [eax]"},
        {"FF30", "FF30 push dword ptr [eax]"},
        {"FF38", "FF38 UNDEF"},
    });
}

// Far pointers: a 32-bit offset is followed by the word selector (7 bytes in all).
TEST(DisasmDecoder, FarPointers) {
    // The offset comes first in the bytes but second in the text: 78563412 reads as 12345678 and
    // the following 3412 as selector 1234, printed 1234:12345678. With 66 the offset shrinks to
    // two bytes, so the instruction is six bytes with its prefix. The nop at the end of the last
    // row shows that decoding resumes right behind the selector.
    ExpectAll({
        {"9A785634123412", "9A785634123412 call 1234:12345678"},
        {"EA785634123412", "EA785634123412 jmp 1234:12345678"},
        {"669A78563412", "669A78563412 call 1234:5678"},
        {"66EA7856341290", "66EA78563412 jmp 1234:5678 | 90 nop"},
    });
}

// The special encodings matter most here. With mod 00, rm 5 means a bare 32-bit address, so [ebp]
// has to be written with a zero byte and prints as [ebp+00]. Index 4 in a SIB byte means no index,
// whatever the scale: E0 is scale 8, index 4, base eax, and prints as [eax]. Base 5 with mod 00
// means no base, so 8D prints as [ecx*4+00401000]. Byte displacements are signed (F8 is -08),
// 32-bit ones print unsigned. A segment prefix shows only on a memory operand, so 648BC0 hides it.
TEST(DisasmDecoder, ModRmAndSibForms) {
    ExpectAll({
        // 32-bit addressing
        {"8B00", "8B00 mov eax,dword ptr [eax]"},
        {"8B0500104000", "8B0500104000 mov eax,dword ptr [00401000]"},
        {"8B4008", "8B4008 mov eax,dword ptr [eax+08]"},
        {"8B40F8", "8B40F8 mov eax,dword ptr [eax-08]"},
        {"8B4500", "8B4500 mov eax,dword ptr [ebp+00]"},
        {"8B8000010000", "8B8000010000 mov eax,dword ptr [eax+00000100]"},
        {"8B80FCFFFFFF", "8B80FCFFFFFF mov eax,dword ptr [eax+FFFFFFFC]"},
        {"8BC1", "8BC1 mov eax,ecx"},
        // SIB
        {"8B0424", "8B0424 mov eax,dword ptr [esp]"},
        {"8B442404", "8B442404 mov eax,dword ptr [esp+04]"},
        {"8B0488", "8B0488 mov eax,dword ptr [eax+ecx*4]"},
        {"8B0448", "8B0448 mov eax,dword ptr [eax+ecx*2]"},
        {"8B04C8", "8B04C8 mov eax,dword ptr [eax+ecx*8]"},
        {"8B0408", "8B0408 mov eax,dword ptr [eax+ecx]"},
        {"8B4445F8", "8B4445F8 mov eax,dword ptr [ebp+eax*2-08]"},
        {"8B048D00104000", "8B048D00104000 mov eax,dword ptr [ecx*4+00401000]"},
        {"8B04B500104000", "8B04B500104000 mov eax,dword ptr [esi*4+00401000]"},
        {"8B040500104000", "8B040500104000 mov eax,dword ptr [eax+00401000]"},
        {"8B042500104000", "8B042500104000 mov eax,dword ptr [+00401000]"},
        {"8B842400010000", "8B842400010000 mov eax,dword ptr [esp+00000100]"},
        {"8B04E0", "8B04E0 mov eax,dword ptr [eax]"},
        {"8B4420FF", "8B4420FF mov eax,dword ptr [eax-01]"},
        {"8B4C2500", "8B4C2500 mov ecx,dword ptr [ebp+00]"},
        {"8B8C4D00010000", "8B8C4D00010000 mov ecx,dword ptr [ebp+ecx*2+00000100]"},
        // 16-bit addressing ($67)
        {"678B00", "678B00 mov eax,dword ptr [bx+si]"},
        {"678B01", "678B01 mov eax,dword ptr [bx+di]"},
        {"678B02", "678B02 mov eax,dword ptr [bp+si]"},
        {"678B03", "678B03 mov eax,dword ptr [bp+di]"},
        {"678B04", "678B04 mov eax,dword ptr [si]"},
        {"678B05", "678B05 mov eax,dword ptr [di]"},
        {"678B063412", "678B063412 mov eax,dword ptr [1234]"},
        {"678B07", "678B07 mov eax,dword ptr [bx]"},
        {"678B4608", "678B4608 mov eax,dword ptr [bp+08]"},
        {"678B40F8", "678B40F8 mov eax,dword ptr [bx+si-08]"},
        {"678B803412", "678B803412 mov eax,dword ptr [bx+si+1234]"},
        {"678A07", "678A07 mov al,[bx]"},
        {"66678B07", "66678B07 mov ax,[bx]"},
        {"67C6060010FF", "67C6060010FF mov byte ptr [1000],FF"},
        // segment overrides
        {"648B00", "648B00 mov eax,dword ptr fs:[eax]"},
        {"2E8B00", "2E8B00 mov eax,dword ptr cs:[eax]"},
        {"368B0424", "368B0424 mov eax,dword ptr ss:[esp]"},
        {"3E8A00", "3E8A00 mov al,ds:[eax]"},
        {"658B0500104000", "658B0500104000 mov eax,dword ptr gs:[00401000]"},
        {"26678B07", "26678B07 mov eax,dword ptr es:[bx]"},
        {"648BC0", "648BC0 mov eax,eax"},
    });
}

// At most five prefix bytes are gathered in front of an opcode. In 2626262626648B00 the sixth
// byte, 64, ends a line of its own as "fs:", and 8B00 is then decoded without any override. F3 and
// F2 join string instructions, with 66 on either side. In front of other opcodes, the rows expect
// the repeat line to take in the next opcode byte: F3C390 gives "F3C3 rep" and then a nop, and
// F20F10C1 leaves 10C1 to decode as adc.
TEST(DisasmDecoder, PrefixRules) {
    ExpectAll({
        // a sixth prefix byte is an opcode of its own
        {"66666666666690", "666666666666 opsize32 | 90 nop"},
        {"67676767676790", "676767676767 adsize32 | 90 nop"},
        {"2E2E2E2E2E2E", "2E2E2E2E2E2E cs:"},
        {"262E363E6465", "262E363E6465 gs:"},
        {"2626262626648B00", "262626262664 fs: | 8B00 mov eax,dword ptr [eax]"},
        // two $66 cancel; the last segment prefix wins
        {"66668B03", "66668B03 mov eax,dword ptr [ebx]"},
        {"26648B00", "26648B00 mov eax,dword ptr fs:[eax]"},
        // lock is a line of its own
        {"F001C0", "F0 lock | 01C0 add eax,eax"},
        // repeat prefixes
        {"F3A5", "F3A5 rep movsd"},
        {"F366A5", "F366A5 rep movsw"},
        {"66F3A5", "66F3A5 rep movsw"},
        {"F2AE", "F2AE repne scasb"},
        {"F3AB", "F3AB rep stosd"},
        {"F3A6", "F3A6 rep cmpsb"},
        {"F3C390", "F3C3 rep | 90 nop"},
        {"F3A890", "F3A8 rep | 90 nop"},
        {"F366C3", "F366C3 rep"},
        {"F20F10C1", "F20F repne | 10C1 adc cl,al"},
        // string instructions with a segment override name their operand
        {"26AC", "26AC lods byte ptr es:[si]"},
        {"64AD", "64AD lods dword ptr fs:[si]"},
        {"6626AD", "6626AD lods word ptr es:[si]"},
        {"2EAA", "2EAA stos byte ptr cs:[si]"},
        {"65AF", "65AF scas dword ptr gs:[si]"},
        {"36AB", "36AB stos dword ptr ss:[si]"},
        {"67 3EAE", "673EAE scas byte ptr ds:[si]"},
        {"26A5", "26A5 movsd"},
    });
}

// Watch how much an undefined encoding consumes. 0F1F and 0F0B end after two bytes, and so does
// 0FBA when the ModRM reg field is 0, so 0FBA00C0 goes on with 00C0 as an add. In contrast, 0F0030
// keeps its ModRM byte and prints the operand after ?undef?. For movzx and movsx the opcode fixes
// the source width and 66 changes only the destination. Near conditional jumps are six bytes long:
// 0F8FFAFFFFFF ends at 401006, adds -6 and gives 00401000; with 66 they are five bytes long.
TEST(DisasmDecoder, TwoByteMap) {
    ExpectAll({
        {"0F00C0", "0F00C0 sldt eax"},
        {"0F0008", "0F0008 str dword ptr [eax]"},
        {"0F0018", "0F0018 ltr dword ptr [eax]"},
        {"0F0030", "0F0030 ?undef? dword ptr [eax]"},
        {"0F0100", "0F0100 sgdt fword ptr [eax]"},
        {"0F0108", "0F0108 sidt fword ptr [eax]"},
        {"0F0110", "0F0110 lgdt dword ptr [eax]"},
        {"0F0120", "0F0120 smsw dword ptr [eax]"},
        {"0F0128", "0F0128 ?undef? dword ptr [eax]"},
        {"0F0130", "0F0130 lmsw dword ptr [eax]"},
        {"0F0138", "0F0138 invlpg byte ptr [eax]"},
        {"0F017808", "0F017808 invlpg byte ptr [eax+08]"},
        {"0F02C1", "0F02C1 lar eax,ecx"},
        {"0F0300", "0F0300 lsl eax,dword ptr [eax]"},
        {"0F050F060F07", "0F05 loadall | 0F06 clts | 0F07 loadall"},
        {"0F080F09", "0F08 invd | 0F09 wbinvd"},
        {"0F0D00", "0F0D00 prefetch dword ptr [eax]"},
        {"0F0D08", "0F0D08 prefetchw dword ptr [eax]"},
        {"0F0E", "0F0E femms"},
        {"0F20D8", "0F20D8 mov eax,cr3"},
        {"0F22D8", "0F22D8 mov cr3,eax"},
        {"0F21C1", "0F21C1 mov ecx,dr0"},
        {"0F23F8", "0F23F8 mov dr7,eax"},
        {"0F24F0", "0F24F0 mov eax,tr6"},
        {"0F26F8", "0F26F8 mov tr7,eax"},
        {"0F300F310F32", "0F30 wrmsr | 0F31 rdtsc | 0F32 rdmsr"},
        {"0F77", "0F77 emms"},
        {"0F8400000000", "0F8400000000 jz 00401006"},
        {"0F8FFAFFFFFF", "0F8FFAFFFFFF jg 00401000"},
        {"660F840000", "660F840000 jz 1005"},
        {"0F94C0", "0F94C0 setz al"},
        {"0F9F00", "0F9F00 setg byte ptr [eax]"},
        {"0F90C0", "0F90C0 seto al"},
        {"0F96C1", "0F96C1 setna cl"},
        {"0FA00FA10FA80FA90FA2", "0FA0 push fs | 0FA1 pop fs | 0FA8 push gs | 0FA9 pop gs | 0FA2 cpuid"},
        {"0FA3C8", "0FA3C8 bt eax,ecx"},
        {"0FABC8", "0FABC8 bts eax,ecx"},
        {"0FB3C8", "0FB3C8 btr eax,ecx"},
        {"0FBB08", "0FBB08 btc dword ptr [eax],ecx"},
        {"0FA4C805", "0FA4C805 shld eax,ecx,05"},
        {"0FAC0810", "0FAC0810 shrd dword ptr [eax],ecx,10"},
        {"0FA5C8", "0FA5C8 shld eax,ecx,cl"},
        {"0FADC8", "0FADC8 shrd eax,ecx,cl"},
        {"0FA6C8", "0FA6C8 cmpxchg al,cl"},
        {"0FA708", "0FA708 cmpxchg dword ptr [eax],ecx"},
        {"0FB0C8", "0FB0C8 cmpxchg al,cl"},
        {"0FB108", "0FB108 cmpxchg dword ptr [eax],ecx"},
        {"660FB108", "660FB108 cmpxchg word ptr [eax],cx"},
        {"0FAA", "0FAA rsm"},
        {"0FAFC1", "0FAFC1 imul eax,ecx"},
        {"0FB200", "0FB200 lss eax,dword ptr [eax]"},
        {"0FB400", "0FB400 lfs eax,dword ptr [eax]"},
        {"0FB500", "0FB500 lgs eax,dword ptr [eax]"},
        {"0FB6C0", "0FB6C0 movzx eax,al"},
        {"0FB600", "0FB600 movzx eax,byte ptr [eax]"},
        {"0FB7C0", "0FB7C0 movzx eax,ax"},
        {"0FB700", "0FB700 movzx eax,word ptr [eax]"},
        {"660FB6C0", "660FB6C0 movzx ax,al"},
        {"0FBEC1", "0FBEC1 movsx eax,cl"},
        {"0FBF00", "0FBF00 movsx eax,word ptr [eax]"},
        {"660FBE00", "660FBE00 movsx ax,byte ptr [eax]"},
        {"0FBA2005", "0FBA2005 bt dword ptr [eax],05"},
        {"0FBAE805", "0FBAE805 bts eax,05"},
        {"0FBA3001", "0FBA3001 btr dword ptr [eax],01"},
        {"0FBAF801", "0FBAF801 btc eax,01"},
        {"0FBA00", "0FBA ??? | 00 ???"},
        {"0FBA00C0", "0FBA ??? | 00C0 add al,al"},
        {"0FBCC1", "0FBCC1 bsf eax,ecx"},
        {"0FBDC1", "0FBDC1 bsr eax,ecx"},
        {"0FC0C8", "0FC0C8 xadd al,cl"},
        {"0FC101", "0FC101 xadd dword ptr [ecx],eax"},
        {"660FC101", "660FC101 xadd word ptr [ecx],ax"},
        {"0FC708", "0FC708 cmpxchg8b qword ptr [eax]"},
        {"0FC8", "0FC8 bswap eax"},
        {"0FCF", "0FCF bswap edi"},
        {"0FFF", "0FFF UNDEF"},
        {"0F0B", "0F0B UNDEF"},
        {"0F1F00", "0F1F UNDEF | 00 ???"},
    });
}

TEST(DisasmDecoder, MmxAnd3DNow) {
    ExpectAll({
        {"0F60C1", "0F60C1 punpcklbw mm0,mm1"},
        {"0F6BC1", "0F6BC1 packssdw mm0,mm1"},
        {"0F67C1", "0F67C1 packuswb mm0,mm1"},
        {"0F74C1", "0F74C1 pcmpeqb mm0,mm1"},
        {"0F76C1", "0F76C1 pcmpeqd mm0,mm1"},
        {"0FD1C1", "0FD1C1 psrlw mm0,mm1"},
        {"0FD5C1", "0FD5C1 pmullw mm0,mm1"},
        {"0FDBC1", "0FDBC1 pand mm0,mm1"},
        {"0FDFC1", "0FDFC1 pandn mm0,mm1"},
        {"0FE2C1", "0FE2C1 psrad mm0,mm1"},
        {"0FE5C1", "0FE5C1 pmulhw mm0,mm1"},
        {"0FEBC1", "0FEBC1 por mm0,mm1"},
        {"0FEF00", "0FEF00 pxor mm0,[eax]"},
        {"0FF5C1", "0FF5C1 pmaddwd mm0,mm1"},
        {"0FFAC1", "0FFAC1 psubd mm0,mm1"},
        {"0FFCC1", "0FFCC1 paddb mm0,mm1"},
        {"0FFEC1", "0FFEC1 paddd mm0,mm1"},
        {"0FFBC1", "0FFBC1  mm0,mm1"},
        {"0FD0C1", "0FD0 UNDEF | C1 ???"},
        {"0F6FC1", "0F6FC1 movq mm0,mm1"},
        {"0F7F00", "0F7F00 movq [eax],mm0"},
        {"0F6F4808", "0F6F4808 movq mm1,[eax+08]"},
        {"0F6EC0", "0F6EC0 movd mm0,eax"},
        {"0F7EC0", "0F7EC0 movd eax,mm0"},
        {"0F6E00", "0F6E00 movd mm0,[eax]"},
        {"660F6EC0", "660F6EC0 movd mm0,ax"},
        {"0F71D005", "0F71D005 psrlw mm0,05"},
        {"0F72E103", "0F72E103 psrad mm1,03"},
        {"0F73F201", "0F73F201 psllq mm2,01"},
        {"0F71C001", "0F71C001 ps??w mm0,01"},
        {"0F7100", "0F7100 ?"},
        {"0F0FC19E", "0F0FC19E pfaddinst: mm0,mm1"},
        {"0F0FC1BF", "0F0FC1BF pavgusb mm0,mm1"},
        {"0F0F4808B7", "0F0F4808B7 pfmulhrwinst: mm1,[eax+08]"},
        {"0F0FC100", "0F0FC100 ???inst: mm0,mm1"},
        {"0F0FC10D", "0F0FC10D pi2fdinst: mm0,mm1"},
    });
}

TEST(DisasmDecoder, SseTable) {
    ExpectAll({
        {"0F10C1", "0F10C1 movups xmm0,xmm1"},
        {"F30F10C1", "F30F10C1 movss xmm0,xmm1"},
        {"0F1100", "0F1100 movups [eax],xmm0"},
        {"F30F1100", "F30F1100 movss [eax],xmm0"},
        {"0F12C1", "0F12C1 movlps xmm0,xmm1"},
        {"F30F12C1", "F30F12C1 movhlps xmm0,xmm1"},
        {"0F1308", "0F1308 movlps [eax],xmm1"},
        {"0F14C1", "0F14C1 unpcklps xmm0,xmm1"},
        {"0F15C1", "0F15C1 unpckhps xmm0,xmm1"},
        {"F30F16C1", "F30F16C1 movlhps xmm0,xmm1"},
        {"0F1700", "0F1700 movhps [eax],xmm0"},
        {"0F1800", "0F1800 prefetchnta dword ptr [eax]"},
        {"0F1808", "0F1808 prefetcht0 dword ptr [eax]"},
        {"0F1810", "0F1810 prefetcht1 dword ptr [eax]"},
        {"0F1818", "0F1818 prefetcht2 dword ptr [eax]"},
        {"0F1838", "0F1838 prefetch?? dword ptr [eax]"},
        {"F30F1800", "F30F1800 prefetchnta dword ptr [eax]"},
        {"0F28C1", "0F28C1 movaps xmm0,xmm1"},
        {"0F2900", "0F2900 movaps [eax],xmm0"},
        {"0F2AC1", "0F2AC1 cvtpi2ps xmm0,mm1"},
        {"F30F2AC1", "F30F2AC1 cvtsi2ss xmm0,ecx"},
        {"F30F2A00", "F30F2A00 cvtsi2ss xmm0,dword ptr [eax]"},
        {"0F2B00", "0F2B00 movntps [eax],xmm0"},
        {"0F2CC1", "0F2CC1 cvttps2pi mm0,xmm1"},
        {"F30F2CC1", "F30F2CC1 cvttss2si eax,xmm1"},
        {"0F2DC1", "0F2DC1 cvtps2pi mm0,xmm1"},
        {"F30F2DC1", "F30F2DC1 cvtss2si eax,xmm1"},
        {"0F2EC1", "0F2EC1 ucomiss xmm0,xmm1"},
        {"0F2F00", "0F2F00 comiss xmm0,[eax]"},
        {"0F50C1", "0F50C1 movmskps eax,xmm1"},
        {"0F51C1", "0F51C1 sqrtps xmm0,xmm1"},
        {"F30F51C1", "F30F51C1 sqrtss xmm0,xmm1"},
        {"F30F52C1", "F30F52C1 rsqrtss xmm0,xmm1"},
        {"0F53C1", "0F53C1 rcpps xmm0,xmm1"},
        {"0F54C10F55C10F56C10F57C1",
         "0F54C1 andps xmm0,xmm1 | 0F55C1 andnps xmm0,xmm1 | 0F56C1 orps xmm0,xmm1 | 0F57C1 xorps xmm0,xmm1"},
        {"F30F54C1", "F30F54C1 andps xmm0,xmm1"},
        {"0F58C1", "0F58C1 addps xmm0,xmm1"},
        {"F30F59C1", "F30F59C1 mulss xmm0,xmm1"},
        {"F30F5CC1", "F30F5CC1 subss xmm0,xmm1"},
        {"0F5DC1", "0F5DC1 minps xmm0,xmm1"},
        {"F30F5EC1", "F30F5EC1 divss xmm0,xmm1"},
        {"0F5FC1", "0F5FC1 maxps xmm0,xmm1"},
        {"0F70C11B", "0F70C11B pshufw mm0,mm1,27"},
        {"0FAE00", "0FAE00 fxsave dword ptr [eax]"},
        {"0FAE08", "0FAE08 fxrstor dword ptr [eax]"},
        {"0FAE10", "0FAE10 ldmxcsr dword ptr [eax]"},
        {"0FAE18", "0FAE18 stmxcsr dword ptr [eax]"},
        {"0FAE20", "0FAE20 fxsave?? dword ptr [eax]"},
        {"0FAEF0", "0FAEF0 fxsave?? eax"},
        {"0FAEF8", "0FAEF8 sfence"},
        {"0FC2C101", "0FC2C101 cmpltps xmm0,xmm1"},
        {"0FC2C107", "0FC2C107 cmpordps xmm0,xmm1"},
        {"0FC2C109", "0FC2C109 cmp??ps xmm0,xmm1"},
        {"F30FC2C100", "F30FC2C100 cmpeqss xmm0,xmm1"},
        {"F30FC2C103", "F30FC2C103 cmpunordss xmm0,xmm1"},
        {"F30FC2C1FF", "F30FC2C1FF cmp??ss xmm0,xmm1"},
        {"0FC4C102", "0FC4C102 pinsrw mm0,ecx,2"},
        {"0FC40003", "0FC40003 pinsrw mm0,dword ptr [eax],3"},
        {"0FC5C103", "0FC5C103 pextrw eax,mm1,3"},
        {"0FC6C11B", "0FC6C11B shufps xmm0,xmm1,27"},
        {"0FD7C1", "0FD7C1 pmovmskb eax,mm1"},
        {"0FDAC10FDEC1", "0FDAC1 pminub mm0,mm1 | 0FDEC1 pmaxub mm0,mm1"},
        {"0FE0C10FE3C10FE4C1", "0FE0C1 pavgb mm0,mm1 | 0FE3C1 pavgw mm0,mm1 | 0FE4C1 pmulhuw mm0,mm1"},
        {"0FE700", "0FE700 movntq [eax],mm0"},
        {"0FEAC10FEEC1", "0FEAC1 pminsw mm0,mm1 | 0FEEC1 pmaxsw mm0,mm1"},
        {"0FF6C10FF7C1", "0FF6C1 psadbw mm0,mm1 | 0FF7C1 maskmovq mm0,mm1"},
        // $F3 $0F with a byte the table lacks: the end row, which still takes a ModRM byte
        {"F30F77C1", "F30F77C1 ??? xmm0,xmm1"},
    });
}

// The ModRM byte decides between two maps. Below C0 it is a memory operand and the reg field picks
// the operation; from C0 up it names an operation and a stack register together, so D8C1 is fadd
// with st(1). Some instructions drop the operand when it is st(1): D9C9 is plain fxch but D9CA
// shows st(2), and DEC1 is fadd but DEC2 is faddp st(2),st. D8 and DC put the operands in opposite
// order. The last two rows check that address size and segment prefixes reach this map too.
TEST(DisasmDecoder, X87Map) {
    ExpectAll({
        {"D800", "D800 fadd dword ptr [eax]"},
        {"D838", "D838 fdivr dword ptr [eax]"},
        {"D8C1", "D8C1 fadd st,st(1)"},
        {"D8F9", "D8F9 fdivr st,st(1)"},
        {"D900", "D900 fld dword ptr [eax]"},
        {"D908", "D908 ?undef? dword ptr [eax]"},
        {"D918", "D918 fstp dword ptr [eax]"},
        {"D928", "D928 fldcw dword ptr [eax]"},
        {"66D928", "66D928 fldcw word ptr [eax]"},
        {"D938", "D938 fnstcw dword ptr [eax]"},
        {"D9C1", "D9C1 fld st(1)"},
        {"D9C9", "D9C9 fxch"},
        {"D9CA", "D9CA fxch st(2)"},
        {"D9C8", "D9C8 fxch st(0)"},
        {"D9D0", "D9D0 fnop"},
        {"D9D1", "D9D1 UNDEF"},
        {"D9E0", "D9E0 fchs"},
        {"D9E2", "D9E2 ?undef?"},
        {"D9E8", "D9E8 fld1"},
        {"D9EE", "D9EE fldz"},
        {"D9FF", "D9FF fcos"},
        {"DA00", "DA00 fiadd dword ptr [eax]"},
        {"DA38", "DA38 fidivr dword ptr [eax]"},
        {"DAE9", "DAE9 fucompp"},
        {"DAC0", "DAC0 UNDEF"},
        {"DB00", "DB00 fild dword ptr [eax]"},
        {"DB18", "DB18 fistp dword ptr [eax]"},
        {"DB28", "DB28 fld tbyte ptr [eax]"},
        {"DB38", "DB38 fstp tbyte ptr [eax]"},
        {"DB20", "DB20 ?undef? tbyte ptr [eax]"},
        {"DBE0", "DBE0 fneni"},
        {"DBE2", "DBE2 fnclex"},
        {"DBE3", "DBE3 fninit"},
        {"DBE4", "DBE4 fsetpm"},
        {"DBE5", "DBE5 UNDEF"},
        {"DBE8", "DBE8 UNDEF"},
        {"DC00", "DC00 fadd dword ptr [eax]"},
        {"DCC1", "DCC1 fadd st(1),st"},
        {"DCD1", "DCD1 fcom st(1)"},
        {"DCD9", "DCD9 fcomp st(1)"},
        {"DCE9", "DCE9 fsub st(1),st"},
        {"DD00", "DD00 fld qword ptr [eax]"},
        {"DD10", "DD10 fst qword ptr [eax]"},
        {"DD18", "DD18 fstp qword ptr [eax]"},
        {"DD20", "DD20 frstor dword ptr [eax]"},
        {"DD38", "DD38 fnstsw dword ptr [eax]"},
        {"DDC0", "DDC0 ffree st(0)"},
        {"DDD9", "DDD9 fstp st(1)"},
        {"DDE0", "DDE0 fucom st(0)"},
        {"DDE1", "DDE1 fucom"},
        {"DDE9", "DDE9 fucomp st(1)"},
        {"DDF1", "DDF1 ?undef? st(1)"},
        {"DE00", "DE00 fiadd dword ptr [eax]"},
        {"DEC9", "DEC9 fmul"},
        {"DEC1", "DEC1 fadd"},
        {"DED9", "DED9 fcompp"},
        {"DEE9", "DEE9 fsubp"},
        {"DEF9", "DEF9 fdivp"},
        {"DEC2", "DEC2 faddp st(2),st"},
        {"DEEA", "DEEA fsubp st(2),st"},
        {"DED8", "DED8 ?undef? st(0),st"},
        {"DF00", "DF00 fild dword ptr [eax]"},
        {"DF20", "DF20 fbld dword ptr [eax]"},
        {"DF28", "DF28 fild dword ptr [eax]"},
        {"DF38", "DF38 fistp dword ptr [eax]"},
        {"DFE0", "DFE0 fnstsw ax"},
        {"DFE1", "DFE1 fnstsw st(1)"},
        {"DFC0", "DFC0 ffree st(0)"},
        {"DFE9", "DFE9 ?undef? st(1)"},
        {"67D9063412", "67D9063412 fld dword ptr [1234]"},
        {"64DD05 00104000", "64DD0500104000 fld qword ptr fs:[00401000]"},
    });
}

// An instruction cut off by the end of the bytes shows the bytes that exist and "???".
TEST(DisasmDecoder, CutOffByTheEnd) {
    // The rows stop at different stages of an instruction: 8B lacks its ModRM byte, 8B44 the SIB
    // byte, 8B4424 the displacement, 0F0FC1 the final selector, and the far call one byte of its
    // selector. Five 66 bytes count as prefixes still waiting for an opcode, whereas six form a
    // complete line in the PrefixRules table. In 90C2 only the last instruction is affected; the
    // nop before it decodes as usual.
    ExpectAll({
        {"8B", "8B ???"},
        {"8B44", "8B44 ???"},
        {"8B4424", "8B4424 ???"},
        {"E80000", "E80000 ???"},
        {"66", "66 ???"},
        {"6666666666", "6666666666 ???"},
        {"0F", "0F ???"},
        {"F3", "F3 ???"},
        {"F30F", "F30F ???"},
        {"0F0FC1", "0F0FC1 ???"},
        {"9A7856341234", "9A7856341234 ???"},
        {"90C2", "90 nop | C2 ???"},
    });
}

// Arbitrary bytes: every instruction has a length within the bytes, the listing advances to the end,
// and no line holds a control character, whatever the default sizes.
TEST(DisasmDecoder, ArbitraryBytesStayInBounds) {
    // The seed is fixed and the output of mt19937 is defined by the C++ standard, so the same
    // bytes come up on each run and a reported offset can be reproduced.
    std::mt19937 random(20261217);
    std::vector<uint8_t> bytes(1 << 16);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    // Bit 0 of sizes sets the operand size and bit 1 the address size, so 0 to 3 covers all four
    // combinations; 2, for example, means operand size 0 and address size 1.
    for (int sizes = 0; sizes < 4; ++sizes) {
        TDecoder decoder(bytes.data(), bytes.size());
        // Both defaults have to be set before the first Decode call, or the start of the listing
        // would be decoded with other sizes than the rest.
        decoder.DefaultOperandSize = sizes & 1;
        decoder.DefaultAddressSize = sizes >> 1;
        TLineFormatter formatter;
        // Both options are switched on so that FormatLine runs with them over the whole input; the
        // table tests use FormatOperands and leave Options untouched.
        formatter.Options.CommentMode = true;
        formatter.Options.UpperMode = true;
        DecodedInstruction ins;
        std::string line;
        size_t pos = 0;
        size_t count = 0;
        while (pos < bytes.size()) {
            decoder.Decode(pos, 0x401000 + static_cast<uint32_t>(pos), ins);
            // Has to be an ASSERT: it leaves the test at once, while an EXPECT would record the
            // failure and let a zero length repeat the same offset forever.
            ASSERT_GE(ins.length, 1u) << pos;
            // Checked before formatting, because FormatLine is handed a pointer into the buffer
            // for this instruction. The subtraction can't wrap, since the loop condition keeps pos
            // below the size.
            ASSERT_LE(ins.length, bytes.size() - pos) << pos;
            formatter.FormatLine(ins, bytes.data() + pos, 0x401000 + static_cast<uint32_t>(pos), line);
            // The cast matters where char is signed: a byte of 80 or above would otherwise be
            // negative. Only values below 20 are rejected, so blanks pass.
            for (char c : line) ASSERT_GE(static_cast<unsigned char>(c), 0x20u) << line;
            pos += ins.length;
            ++count;
        }
        // The loop ends once pos reaches the size, and the length check above keeps it from
        // stepping past, so the last instruction must end exactly at the last byte.
        EXPECT_EQ(pos, bytes.size());
        // Guards against a decoder that moves on in steps that are too large: 65536 / 8 is 8192,
        // so the average instruction must be shorter than eight bytes.
        EXPECT_GT(count, bytes.size() / 8);

        // every pair of first bytes, in a short buffer whose end cuts many instructions off
        for (int first = 0; first < 0x10000; ++first) {
            // The high byte of first comes first, so 0x0FA4 gives 0F A4. The fixed tail then
            // serves as operand bytes: 44 is a ModRM byte asking for a SIB byte and a byte
            // displacement, 24 the SIB byte, 80 the displacement and 01 an immediate, which fills
            // all six bytes for shld.
            uint8_t window[6] = {static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first), 0x44, 0x24, 0x80, 0x01};
            // Ranges from 2 to 6, so both leading bytes are there and only the tail is cut. 0x0FA4
            // is 4004, with remainder 4, and gets all six bytes; 0x0FA5 has remainder 0 and gets
            // just its opcode.
            const size_t size = 2 + static_cast<size_t>(first % 5);
            TDecoder short_decoder(window, size);
            // This is a new decoder, so the sizes of the current round have to be set again.
            short_decoder.DefaultOperandSize = sizes & 1;
            short_decoder.DefaultAddressSize = sizes >> 1;
            short_decoder.Decode(0, 0, ins);
            ASSERT_GE(ins.length, 1u) << first;
            // The bound is the shortened size and not the six bytes of window, so an instruction
            // that claims bytes from the cut-off tail fails here.
            ASSERT_LE(ins.length, size) << first;
            // The text isn't compared; formatting only has to get through the input. At address 0,
            // backward branches point below zero: 7080 ends at 2, adds -128 and wraps to FFFFFF82
            // in 32 bits.
            formatter.FormatLine(ins, window, 0, line);
        }
    }
}

}  // namespace
}  // namespace peview
