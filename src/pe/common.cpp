/*
 * Turns raw numbers from PE headers and directories into display text. The name functions index or
 * scan constant tables and return views of string literals, so their results need no owner and
 * stay valid for the whole run. Each has its own answer for a number its table does not cover, so
 * none of them fails. The time stamp goes through a calendar conversion done in integer
 * arithmetic, without the C library's time functions or time zone. No function here keeps state
 * between calls.
 */
#include "pe/common.h"

#include "platform/format.h"

#include <array>
#include <cstdio>

#include "platform/cp932.h"

namespace peview {

namespace {

constexpr std::array<std::string_view, 8> kSubsystemNames = {
    "Unknown",      // 0
    "Native",       // 1
    "Windows GUI",  // 2
    "Windows CUI",  // 3
    "???",          // 4
    "OS2 CUI",      // 5
    "???",          // 6
    "POSIX CUI",    // 7
};

constexpr std::array<std::string_view, 16> kDataDirectoryNames = {
    "EXPORT",                  // 0
    "IMPORT",                  // 1
    "RESOURCE",                // 2
    "EXCEPTION",               // 3
    "SECURITY",                // 4
    "BASERELOC",               // 5
    "DEBUG",                   // 6
    "COPYRIGHT",               // 7
    "GLOBALPTR(Mips GP reg)",  // 8
    "TLS",                     // 9
    "LOAD_CONFIG",             // 10
    "", "", "", "", "",        // 11-15: no name
};

constexpr std::array<std::string_view, 8> kRelocationTypeNames = {
    "ABSOLUTE",      // 0: padding
    "HIGH",          // 1
    "LOW",           // 2
    "HIGHLOW",       // 3
    "HIGHADJ",       // 4: followed by one more word
    "MIPS_JMPADDR",  // 5
    "SECTION",       // 6
    "REL32",         // 7
};

constexpr std::array<std::string_view, 17> kResourceTypeNames = {
    " ",             // 0
    "CURSOR",        // 1
    "BITMAP",        // 2
    "ICON",          // 3
    "MENU",          // 4
    "DIALOG",        // 5
    "STRING TABLE",  // 6
    "FONT DIR",      // 7
    "FONT",          // 8
    "ACCELERATOR",   // 9
    "RC DATA",       // 10
    "?",             // 11: no name
    "GROOP CURSOR",  // 12
    "?13",           // 13
    "GROOP ICON",    // 14
    "?15",           // 15
    "VERSION",       // 16
};

struct MachineRow {
    uint32_t machine;
    std::string_view name;
};
constexpr MachineRow kMachines[] = {
    {0x14C, "i386"},   // Intel 386
    {0x14D, "i860"},   // Intel 860
    {0x162, "R3000"},  // MIPS
    {0x166, "R4000"},  // MIPS
    {0x184, "alpha"},  // DEC Alpha
    {0x1A2, "SH-3"},   // Hitachi SH-3
    {0x1A6, "SH-4"},   // Hitachi SH-4
    {0x1C0, "ARM"},    // ARM
};

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian calendar).
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
    // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last, so it
    // shifts no month after it.
    z += 719468;
    // Division truncates toward zero, so a negative z is lowered first to get the floor; doe then
    // stays within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing: doe 1460, the leap day ending the fourth
    // year, gives 1459 / 365 = 3, not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March run in groups of five with 153 days. January and February come out as 10
    // and 11 and belong to the next civil year.
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2 ? 1 : 0);
}

}  // namespace

// The mask keeps the index inside the eight entries, so larger values wrap: 10 reads as 2,
// "Windows GUI".
std::string_view SubsystemName(uint32_t subsystem) { return kSubsystemNames[subsystem & 7]; }

std::string_view DataDirectoryName(int i) {
    return i >= 0 && i < 16 ? kDataDirectoryNames[static_cast<size_t>(i)] : std::string_view();
}

std::string_view RelocationTypeName(unsigned type) {
    return type < kRelocationTypeNames.size() ? kRelocationTypeNames[type] : "unknown";
}

std::string_view ResourceTypeName(uint32_t id) {
    return id < kResourceTypeNames.size() ? kResourceTypeNames[id] : "?";
}

std::string_view MachineName(uint32_t machine) {
    for (const auto& row : kMachines)
        if (row.machine == machine) return row.name;
    return "Unknown CPU";
}

std::string FormatTimeDateStamp(uint32_t stamp) {
    // The stamp counts from the Unix epoch less eight hours.
    const int64_t seconds = static_cast<int64_t>(static_cast<int32_t>(stamp)) - 8 * 3600;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division truncates toward zero, so a time before 1970 needs a borrowed day. Stamp 0 gives
    // days 0 and rest -28800, which become -1 and 57600: "1969/12/31 16:00:00".
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, &y, &m, &d);
    char buf[48];
    if (rest == 0) {
        std::snprintf(buf, sizeof buf, "%04lld/%02u/%02u", static_cast<long long>(y), m, d);
    } else {
        std::snprintf(buf, sizeof buf, "%04lld/%02u/%02u %lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                      static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                      static_cast<long long>(rest % 60));
    }
    return buf;
}

std::string DumpStoppedLine(int64_t at, int64_t limit) {
    return platform::Format("*** stopped at %8.8x: more than %d bytes of text ***",
                            static_cast<uint32_t>(at), limit);
}

// Works on its own copy and keeps the length. The unsigned cast matters: where char is signed,
// bytes from $80 up would compare as negative and turn into "?", destroying Shift-JIS text.
std::string SafeName(std::string name) {
    for (char& c : name)
        if (static_cast<uint8_t>(c) < 0x20) c = '?';
    return name;
}

std::string Sjis(std::string_view utf8) { return platform::cp932::FromUtf8(utf8); }

}  // namespace peview
