// The header views' lines: the signature, file header, optional header, data directory and section
// table, each written into the writers it is given (a pane's, or a sink's for a command-line dump).
// What a view does beyond its lines (tab captions, tree nodes) is the viewer's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pe/host.h"
#include "pe/pe_file.h"

namespace peview {

// The directory commands dump directory i only when the header lists it and its size is not 0.
bool HasDirectory(const NtHeaders& nt, int i);
// The name a listed, non-empty directory shows under (empty for the rest, and for 11 to 15).
std::string_view ListedDirectoryName(const NtHeaders& nt, int i);

// The header view at the PE header offset: two lines.
void DumpSignature(int32_t pe_offset, TMemoWriter& out);
// The file header's fields, and a note for each characteristic the notes pane explains.
void DumpFileHeader(const NtHeaders& nt, int32_t pe_offset, TMemoWriter& out, TMemoWriter& notes);
void DumpOptionalHeader(const NtHeaders& nt, int32_t pe_offset, TMemoWriter& out);
// The first 16 directories the header lists, with their numbered names in the notes.
void DumpDataDirectory(const NtHeaders& nt, TMemoWriter& out, TMemoWriter& notes);
// The first 16 section headers; returns their names as they were shown.
std::vector<std::string> DumpSections(const TImage& image, TMemoWriter& out);

}  // namespace peview
