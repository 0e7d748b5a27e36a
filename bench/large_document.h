// The large document of Scrivant's benchmarks: 1.7 million lines of 60 bytes and a CR LF (about
// 100 MB) of code page 932 text with double-byte characters. Every second line holds "Needle", every
// tenth twice: 850,000 hit lines and 1,020,000 occurrences.
#pragma once

#include <string>

namespace bench {

inline constexpr int kDocumentLines = 1'700'000;
inline constexpr int kDocumentHitLines = 850'000;

inline std::string LargeDocument() {
    std::string t;
    t.reserve(static_cast<size_t>(kDocumentLines) * 62);
    const std::string plain = "abc \x82\xa0\x82\xa2 defghijklmnop QRSTUV wxyz 0123456789 \x83\x41\x83\x42 tail";
    for (int i = 0; i < kDocumentLines; ++i) {
        std::string line = plain;
        if (i % 2 == 0) line.replace(9, 6, "Needle");
        if (i % 10 == 0) line.replace(23, 6, "Needle");
        line.resize(60, '.');
        t += line;
        t += "\r\n";
    }
    return t;
}

}  // namespace bench
