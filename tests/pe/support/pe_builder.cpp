/*
 * Turns plain descriptions into the bytes of a PE32 file and of its export, import, relocation and
 * resource directories. The export, import and resource builders work out offsets first and then
 * write in that same order, so both passes must change together. Their RVAs hold only if the
 * caller places the bytes in a Section at the rva passed in and points a directory entry at them
 * with SetDirectory. PeFile::Build copies section data unchanged.
 */
#include "pe/support/pe_builder.h"

#include <functional>
#include <map>

namespace petest {

std::string PeFile::Build() const {
    Bytes b;
    // DOS header with a short stub.
    b.Str("MZ").U16(0x90).U16(3).U16(dos_relocations).U16(4).U16(0).U16(0xFFFF).U16(0).U16(0xB8);
    b.U16(0).U16(0).U16(0).U16(0x40).U16(0);
    // 28 bytes are written so far; the zeros reach offset 60, where the format keeps the offset of
    // the NT headers. The field ends at 64, the lowest pe_offset honoured below.
    b.Zeros(60 - b.size()).U32(static_cast<uint32_t>(pe_offset));
    // A PeOffset outside the file still gets headers at 0x80, which nothing then reads.
    const size_t pe = pe_offset >= 64 && pe_offset < 0x10000 ? static_cast<size_t>(pe_offset) : 0x80;
    if (b.size() < pe) b.Zeros(pe - b.size());
    // NT headers.
    b.Str(std::string("PE\0\0", 4));
    b.U16(machine).U16(number_of_sections.value_or(static_cast<uint16_t>(sections.size())));
    b.U32(time_date_stamp).U32(0).U32(0).U16(size_of_optional_header).U16(characteristics);
    b.U16(magic).U8(linker_major).U8(linker_minor).U32(size_of_code).U32(0x800).U32(0);
    b.U32(entry_point).U32(base_of_code).U32(base_of_data).U32(image_base);
    b.U32(0x1000).U32(0x200);                   // section and file alignment
    b.U16(4).U16(0).U16(0).U16(0).U16(4).U16(0);  // OS, image, subsystem versions
    b.U32(0);                                   // Win32VersionValue
    b.U32(0x10000).U32(0x400).U32(0);           // SizeOfImage, SizeOfHeaders, CheckSum
    b.U16(subsystem).U16(0);
    b.U32(0x100000).U32(0x1000).U32(0x100000).U32(0x1000).U32(0);
    b.U32(number_of_rva_and_sizes);
    // All 16 pairs are written whatever number_of_rva_and_sizes says, which keeps the section
    // table 248 bytes (4 + 20 + 224) after the start of the signature.
    for (const auto& d : directories) b.U32(d[0]).U32(d[1]);
    // Section table.
    size_t raw = (pe + 248 + 40 * sections.size() + 0x1FF) & ~size_t{0x1FF};
    std::vector<std::pair<size_t, const Section*>> placed;
    for (const auto& s : sections) {
        std::string name = s.name.substr(0, 8);
        name.resize(8, '\0');
        const uint32_t raw_size = s.size_of_raw_data.value_or(static_cast<uint32_t>((s.data.size() + 0x1FF) & ~size_t{0x1FF}));
        const size_t ptr = s.pointer_to_raw_data.value_or(static_cast<uint32_t>(raw));
        b.Str(name).U32(s.virtual_size ? s.virtual_size : static_cast<uint32_t>(s.data.size()));
        b.U32(s.virtual_address).U32(raw_size).U32(static_cast<uint32_t>(ptr)).U32(0).U32(0).U16(0).U16(0);
        b.U32(s.characteristics);
        placed.emplace_back(ptr, &s);
        // Only sections without their own pointer move the running position. With the default
        // pe_offset and two sections, the headers end at 456 and raw starts at 0x200; 0x210 bytes
        // of data take 0x400, so the next section goes to 0x600.
        if (!s.pointer_to_raw_data) raw = ptr + raw_size;
    }
    // Data goes in after the whole table, since a chosen pointer may lie out of order or inside
    // the headers. Bytes are overwritten in place, so the later section wins where two overlap. A
    // section without data is skipped, so its pointer cannot lengthen the file.
    for (const auto& [ptr, s] : placed) {
        if (s->data.empty()) continue;
        if (b.size() < ptr + s->data.size()) b.s.resize(ptr + s->data.size(), '\0');
        b.s.replace(ptr, s->data.size(), s->data);
    }
    b.Align(0x200);
    return b.s;
}

std::string BuildExports(uint32_t rva, const std::string& dll, uint32_t base, std::vector<uint32_t> functions,
                         const std::vector<ExportName>& names, const std::vector<std::string>& forwarders,
                         uint32_t stamp) {
    const uint32_t functions_at = 40;
    // 2 functions and 1 name put the name table at 48, the ordinals at 52 and the strings, DLL
    // name first, at 54.
    const uint32_t names_at = functions_at + 4 * static_cast<uint32_t>(functions.size());
    const uint32_t ordinals_at = names_at + 4 * static_cast<uint32_t>(names.size());
    uint32_t strings_at = ordinals_at + 2 * static_cast<uint32_t>(names.size());
    std::string strings;
    auto add_string = [&](const std::string& t) {
        const uint32_t at = strings_at + static_cast<uint32_t>(strings.size());
        strings += t;
        strings += '\0';
        return rva + at;
    };
    const uint32_t dll_rva = add_string(dll);
    std::vector<uint32_t> name_rvas;
    for (const auto& n : names) name_rvas.push_back(add_string(n.name));
    // The by-value copy lets markers be replaced in place: 0xF0000001 becomes the RVA of
    // forwarders[1], and an index past the list makes at() throw. Readers know a forwarder by an
    // RVA inside the export directory, so the directory's size must cover these strings.
    for (auto& f : functions)
        if (f >= 0xF0000000u) f = add_string(forwarders.at(f - 0xF0000000u));
    Bytes b;
    b.U32(0).U32(stamp).U16(0).U16(0).U32(dll_rva).U32(base);
    b.U32(static_cast<uint32_t>(functions.size())).U32(static_cast<uint32_t>(names.size()));
    b.U32(rva + functions_at).U32(rva + names_at).U32(rva + ordinals_at);
    for (uint32_t f : functions) b.U32(f);
    for (uint32_t n : name_rvas) b.U32(n);
    // The index leaves out base: with base 5, index 1 means ordinal 6.
    for (const auto& n : names) b.U16(n.ordinal_index);
    b.Str(strings);
    return b.s;
}

ImportLayout BuildImports(uint32_t rva, const std::vector<ImportDll>& dlls) {
    // Descriptors (with a zero terminator), lookup tables, address tables, names.
    const uint32_t descriptors = 20 * static_cast<uint32_t>(dlls.size() + 1);
    uint32_t at = descriptors;
    std::vector<uint32_t> ilt(dlls.size()), iat(dlls.size());
    for (size_t i = 0; i < dlls.size(); ++i) {
        if (dlls[i].lookup_table) {
            ilt[i] = at;
            at += 4 * static_cast<uint32_t>(dlls[i].functions.size() + 1);
        }
    }
    // A second loop keeps the address tables together behind the lookup tables. For one DLL with 2
    // functions, the descriptors take 40 bytes, the lookup table starts at 40, the address table
    // at 52 and the names at 64.
    for (size_t i = 0; i < dlls.size(); ++i) {
        iat[i] = at;
        at += 4 * static_cast<uint32_t>(dlls[i].functions.size() + 1);
    }
    Bytes names;
    std::vector<uint32_t> dll_name(dlls.size());
    std::vector<std::vector<uint32_t>> thunks(dlls.size());
    for (size_t i = 0; i < dlls.size(); ++i) {
        dll_name[i] = at + static_cast<uint32_t>(names.size());
        names.Str(dlls[i].name).U8(0).Align(2);
        for (const auto& f : dlls[i].functions) {
            if (f.by_ordinal) {
                thunks[i].push_back(0x80000000u | f.ordinal);
            } else {
                // Taken before the append, so the thunk points at the hint in front of the name.
                thunks[i].push_back(rva + at + static_cast<uint32_t>(names.size()));
                names.U16(f.hint).Str(f.name).U8(0).Align(2);
            }
        }
    }
    Bytes b;
    for (size_t i = 0; i < dlls.size(); ++i)
        b.U32(dlls[i].lookup_table ? rva + ilt[i] : 0).U32(0).U32(0).U32(rva + dll_name[i]).U32(rva + iat[i]);
    b.Zeros(20);
    for (size_t i = 0; i < dlls.size(); ++i) {
        if (!dlls[i].lookup_table) continue;
        for (uint32_t t : thunks[i]) b.U32(t);
        b.U32(0);
    }
    // Address tables repeat the lookup thunks, as in a file not yet loaded.
    for (size_t i = 0; i < dlls.size(); ++i) {
        for (uint32_t t : thunks[i]) b.U32(t);
        b.U32(0);
    }
    b.Str(names.s);
    ImportLayout out;
    out.bytes = b.s;
    for (uint32_t v : iat) out.iat_rva.push_back(rva + v);
    return out;
}

// The block size counts its 8 header bytes, so 3 entries give 14. Entries are written without
// padding; a caller who wants blocks on 4-byte offsets adds a zero entry. Eight zero bytes follow
// the last block.
std::string BuildRelocations(const std::vector<RelocBlock>& blocks) {
    Bytes b;
    for (const auto& block : blocks) {
        b.U32(block.page).U32(8 + 2 * static_cast<uint32_t>(block.entries.size()));
        for (uint16_t e : block.entries) b.U16(e);
    }
    b.Zeros(8);
    return b.s;
}

std::shared_ptr<ResDir> Dir(std::vector<ResEntry> entries) {
    auto d = std::make_shared<ResDir>();
    d->entries = std::move(entries);
    return d;
}
ResEntry Named(std::u16string name, std::shared_ptr<ResDir> dir) { return ResEntry{std::move(name), 0, std::move(dir), {}}; }
ResEntry Id(uint32_t id, std::shared_ptr<ResDir> dir) { return ResEntry{std::nullopt, id, std::move(dir), {}}; }
ResEntry IdData(uint32_t id, std::string data) { return ResEntry{std::nullopt, id, nullptr, std::move(data)}; }

std::string BuildResources(uint32_t rva, const ResDir& root) {
    // Pass 1: lay out directories breadth-first, then names, data entries and data.
    std::vector<const ResDir*> dirs;
    std::map<const ResDir*, uint32_t> dir_at;
    std::vector<const ResDir*> queue{&root};
    uint32_t at = 0;
    for (size_t q = 0; q < queue.size(); ++q) {
        const ResDir* d = queue[q];
        // A directory reached through two entries is laid out once and both point at it; the check
        // also ends a cycle.
        if (dir_at.count(d)) continue;
        dir_at[d] = at;
        dirs.push_back(d);
        at += 16 + 8 * static_cast<uint32_t>(d->entries.size());
        for (const auto& e : d->entries)
            if (e.dir) queue.push_back(e.dir.get());
    }
    Bytes names;
    std::map<const ResEntry*, uint32_t> name_at, data_entry_at;
    for (const ResDir* d : dirs)
        for (const auto& e : d->entries)
            if (e.name) {
                name_at[&e] = at + static_cast<uint32_t>(names.size());
                names.U16(static_cast<uint16_t>(e.name->size()));
                for (char16_t c : *e.name) names.U16(c);
            }
    names.Align(4);
    at += static_cast<uint32_t>(names.size());
    std::vector<const ResEntry*> leaves;
    for (const ResDir* d : dirs)
        for (const auto& e : d->entries)
            if (!e.dir) {
                data_entry_at[&e] = at;
                at += 16;
                leaves.push_back(&e);
            }
    Bytes out;
    for (const ResDir* d : dirs) {
        uint16_t named = 0, ids = 0;
        for (const auto& e : d->entries) (e.name ? named : ids)++;
        out.U32(0).U32(d->stamp).U16(d->major).U16(d->minor).U16(named).U16(ids);
        for (const auto& e : d->entries) {
            // The high bit marks a name here and a subdirectory in the next field. These offsets
            // count from the start of the tree, while a data entry holds an RVA.
            out.U32(e.name ? 0x80000000u | name_at[&e] : e.id);
            out.U32(e.dir ? 0x80000000u | dir_at[e.dir.get()] : data_entry_at[&e]);
        }
    }
    out.Str(names.s);
    uint32_t data_at = at;
    for (const ResEntry* e : leaves) {
        out.U32(rva + data_at).U32(static_cast<uint32_t>(e->data.size())).U32(932).U32(0);
        // Must round as Align(4) does below: 5 bytes move the next leaf's data on by 8.
        data_at += static_cast<uint32_t>((e->data.size() + 3) & ~size_t{3});
    }
    for (const ResEntry* e : leaves) out.Str(e->data).Align(4);
    return out.s;
}

}  // namespace petest
