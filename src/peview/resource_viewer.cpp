#include "peview/resource_viewer.h"

#include <algorithm>

#include "pe/common.h"
#include "platform/cp932.h"
#include "platform/format.h"

namespace peview {

using platform::Format;

// ---- the DIB decoder

namespace {

constexpr int64_t kMaxSide = 32768;
constexpr int64_t kMaxPixels = 16 * 1024 * 1024;

// Little-endian reads that give zeros past the end of the data.
struct Reader {
    std::string_view d;
    uint8_t U8(int64_t at) const { return at >= 0 && at < static_cast<int64_t>(d.size()) ? static_cast<uint8_t>(d[static_cast<size_t>(at)]) : 0; }
    uint16_t U16(int64_t at) const { return static_cast<uint16_t>(U8(at) | U8(at + 1) << 8); }
    uint32_t U32(int64_t at) const { return static_cast<uint32_t>(U16(at)) | static_cast<uint32_t>(U16(at + 2)) << 16; }
};

// A colour channel given by a bit mask, scaled to 8 bits.
uint32_t Channel(uint32_t value, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const uint32_t max = mask >> shift;
    return static_cast<uint32_t>((static_cast<uint64_t>((value & mask) >> shift) * 255 + max / 2) / max);
}

}  // namespace

bool DecodeDib(std::string_view dib, TPicture* picture, std::string* error) {
    const Reader r{dib};
    auto fail = [&](const char* why) {
        *error = std::string("Bitmap image is not valid: ") + why;
        return false;
    };
    const uint32_t header = r.U32(0);
    if (header < 40 || header > 1024 || dib.size() < 40) return fail("unknown header");
    const int64_t width = static_cast<int32_t>(r.U32(4));
    int64_t height = static_cast<int32_t>(r.U32(8));
    const uint16_t bits = r.U16(14);
    const uint32_t compression = r.U32(16);
    uint32_t colours = r.U32(32);
    const bool top_down = height < 0;
    if (top_down) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return fail("bad size");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail("bad bit count");
    const bool bitfields = compression == 3 && (bits == 16 || bits == 32);
    if (compression != 0 && !bitfields) return fail("compressed");
    int64_t at = header;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (bitfields) {
        // A header of 52 bytes or more holds the colour masks itself; a 40-byte one is followed by them.
        const int64_t masks_at = header >= 52 ? 40 : at;
        for (int i = 0; i < 3; ++i) masks[i] = r.U32(masks_at + 4 * i);
        if (header < 52) at += 12;
    }
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        if (colours == 0 || colours > full) colours = full;
        palette.resize(full, 0xFF000000u);
        for (uint32_t i = 0; i < colours; ++i) palette[i] = 0xFF000000u | (r.U32(at + 4 * int64_t{i}) & 0xFFFFFF);
        at += 4 * int64_t{colours};
    }
    const int64_t stride = (width * bits + 31) / 32 * 4;
    const int64_t pixels_at = at;

    // The rows the data holds, the last perhaps in part (its missing bytes read as zeros): the
    // picture is made of those alone, so a header that claims more rows than its data costs nothing.
    const int64_t data = static_cast<int64_t>(dib.size()) - pixels_at;
    const int64_t rows = data <= 0 ? 0 : std::min(height, (data + stride - 1) / stride);
    picture->Width = static_cast<int32_t>(width);
    picture->Height = static_cast<int32_t>(rows);
    picture->Pixels.assign(static_cast<size_t>(width * rows), 0);
    bool any_alpha = false;
    for (int64_t y = 0; y < rows; ++y) {
        // Rows are stored bottom-up unless the height was negative.
        const int64_t row = pixels_at + stride * y;
        uint32_t* out = &picture->Pixels[static_cast<size_t>((top_down ? y : rows - 1 - y) * width)];
        for (int64_t x = 0; x < width; ++x) {
            uint32_t argb;
            switch (bits) {
                case 1: argb = palette[r.U8(row + x / 8) >> (7 - x % 8) & 1]; break;
                case 4: argb = palette[r.U8(row + x / 2) >> (x % 2 ? 0 : 4) & 0xF]; break;
                case 8: argb = palette[r.U8(row + x)]; break;
                case 16: {
                    const uint32_t v = r.U16(row + 2 * x);
                    argb = 0xFF000000u | Channel(v, masks[0]) << 16 | Channel(v, masks[1]) << 8 | Channel(v, masks[2]);
                    break;
                }
                case 24:
                    argb = 0xFF000000u | uint32_t{r.U8(row + 3 * x + 2)} << 16 | uint32_t{r.U8(row + 3 * x + 1)} << 8 |
                           r.U8(row + 3 * x);
                    break;
                default: {
                    const uint32_t v = r.U32(row + 4 * x);
                    const uint32_t alpha = v >> 24;
                    any_alpha |= alpha != 0 && !bitfields;
                    argb = alpha << 24 | Channel(v, masks[0]) << 16 | Channel(v, masks[1]) << 8 | Channel(v, masks[2]);
                    break;
                }
            }
            out[x] = argb;
        }
    }
    // 32-bit pixels without any alpha are opaque.
    if (bits == 32 && !any_alpha)
        for (uint32_t& p : picture->Pixels) p |= 0xFF000000u;
    return true;
}

// ---- the tree

TResourceViewer::TResourceViewer(const TFileBytes& file, int64_t resource_offset, uint32_t resource_rva,
                                 TViewerHost& host)
    : file_(file), base_(resource_offset), rva_(resource_rva), host_(host) {}

void TResourceViewer::FormShow() {
    StringRes.clear();
    Picture.reset();
    nodes_.clear();
    truncated_ = false;
    polls_ = 0;
    visits_ = 0;
    AddNode("ResourceTabale", -1);
    AddressLabel = Format("Resource Table :  %8.8x", static_cast<uint32_t>(base_));
    current_type_ = 0;
    FillLevel(1, base_, 0);
}

int TResourceViewer::AddNode(std::string text, int parent) {
    nodes_.push_back(TResourceNode{std::move(text), parent, std::nullopt});
    return static_cast<int>(nodes_.size() - 1);
}

// Every entry read counts once, whether it gets a node or not: a directory whose entries get no
// node of their own still hangs their subtrees on the last node, so nodes alone do not bound the work.
bool TResourceViewer::Stopped(int64_t at, int parent) {
    if (truncated_) return true;
    std::string why;
    if (nodes_.size() >= NodeLimit(file_.Size())) {
        why = Format("more than %u nodes", static_cast<uint32_t>(NodeLimit(file_.Size())));
    } else if (++visits_ > VisitLimit(file_.Size())) {
        why = Format("more than %u entries read", static_cast<uint32_t>(VisitLimit(file_.Size())));
    } else if ((++polls_ & 255) == 0) {
        host_.ProcessMessages();
        if (host_.EscapeHeld()) why = "Escape";
    }
    if (why.empty()) return false;
    truncated_ = true;
    // The tree says where it stopped, under the node whose directory was being filled.
    AddNode(Format("*** stopped at %8.8x: %s ***", static_cast<uint32_t>(at), why), parent);
    return true;
}

std::optional<std::string> TResourceViewer::ReadName(uint32_t name) const {
    const int64_t at = base_ + (name & 0x7FFFFFFFu);
    const uint16_t length = file_.Word(at);
    if (length >= 256) return std::nullopt;
    std::u16string units;
    for (uint16_t i = 0; i < length && file_.Contains(at + 2 + 2 * int64_t{i}); ++i) units += static_cast<char16_t>(file_.Word(at + 2 + 2 * int64_t{i}));
    return platform::cp932::Encode(units);
}

// Levels 1 (types), 2 (names or ids) and 3 (languages). An entry that gets no node of its own (a name
// of 256 units or more, a named entry among the ids, an id among the names) hangs its subtree on the
// node last added in the same directory; before there is one, it is left out.
bool TResourceViewer::FillLevel(int level, int64_t directory, int parent) {
    // The entries are read where they lie, one at a time: a directory of 65535 entries reached from
    // many entries is never copied, and a stop leaves the rest unread.
    const uint16_t named = file_.Word(directory + 12);
    const int count = named + file_.Word(directory + 14);
    int last = -1;
    for (int i = 0; i < count; ++i) {
        const int64_t at = directory + 16 + 8 * int64_t{i};
        if (at < 0 || at + 8 > file_.Size()) break;  // the entries end with the file
        if (Stopped(at, parent)) return false;
        const Entry e{file_.Dword(at), file_.Dword(at + 4)};
        const bool is_name = (e.name & 0x80000000u) != 0;
        std::optional<std::string> text;
        if (i < named && is_name) {
            text = ReadName(e.name);
            if (text && level == 1) current_type_ = 0;
        } else if (i >= named && !is_name) {
            if (level == 1) {
                const std::string_view type = ResourceTypeName(e.name);
                text = type == "?" ? Format("%u?", e.name) : Format("%u(%s)", e.name, type);
                current_type_ = static_cast<int32_t>(e.name);
            } else {
                text = std::to_string(e.name);
            }
        }
        if (text) last = AddNode(std::move(*text), parent);
        if (last < 0) continue;
        DataPart(level, e, last);
        if (truncated_) return false;
    }
    return true;
}

void TResourceViewer::DataPart(int level, const Entry& e, int node) {
    if (e.data & 0x80000000u) {
        // A subdirectory: the next level; below the languages nothing is followed.
        if (level < 3) FillLevel(level + 1, base_ + (e.data & 0x7FFFFFFFu), node);
        return;
    }
    nodes_[static_cast<size_t>(node)].Block = TResourceBlock{nodes_[static_cast<size_t>(node)].Text, true,
                                                             current_type_, base_ + e.data};
}

// ---- choosing an entry

bool TResourceViewer::Choose(int index) {
    LabelType.clear();
    OffSetLabel.clear();
    SizeLabel.clear();
    CodePageLabel.clear();
    ReservedLabel.clear();
    PictureError.clear();
    if (index < 0 || index >= static_cast<int>(nodes_.size())) return true;
    const auto& block = nodes_[static_cast<size_t>(index)].Block;
    if (!block || !block->IsLeaf) return true;
    ShowEntry(*block);
    return PictureError.empty();
}

void TResourceViewer::ShowEntry(const TResourceBlock& block) {
    LabelType = std::string(ResourceTypeName(static_cast<uint32_t>(block.TypeId)));
    const int64_t at = block.DataEntryOffset;
    const uint32_t offset_to_data = file_.Dword(at), size = file_.Dword(at + 4);
    // Written directly rather than formatted: a tree of thousands of entries shows each in turn.
    OffSetLabel = Hex8(offset_to_data - rva_);
    SizeLabel = std::to_string(size);
    CodePageLabel = Hex8(file_.Dword(at + 8));
    ReservedLabel = Hex8(file_.Dword(at + 12));
    ResObjLabel = Hex8(static_cast<uint32_t>(at));
    // The data is taken to lie in the section of the directory.
    const int64_t data = base_ + int64_t{offset_to_data} - int64_t{rva_};
    switch (block.TypeId) {
        case 1: ShowPicture(data, size, true); break;
        case 2:
        case 3: ShowPicture(data, size, false); break;
        case 6: ShowStringTable(data, size); break;
        default: break;
    }
}

void TResourceViewer::HeaderLines(int64_t at) {
    struct Field {
        const char* label;
        int offset;
        int bytes;
        bool is_signed;
    };
    static const Field kFields[] = {
        {"Size          : ", 0, 4, false},  {"Width         : ", 4, 4, true},   {"Height        : ", 8, 4, true},
        {"Planes        : ", 12, 2, false}, {"BitCount      : ", 14, 2, false}, {"Compression   : ", 16, 4, false},
        {"SizeImage     : ", 20, 4, false}, {"XPelsPerMeter : ", 24, 4, true},  {"YPelsPerMeter : ", 28, 4, true},
        {"ClrUsed       : ", 32, 4, false}, {"ClrImportant  : ", 36, 4, false},
    };
    for (const Field& f : kFields) {
        const uint32_t v = f.bytes == 2 ? file_.Word(at + f.offset) : file_.Dword(at + f.offset);
        std::string line = f.label;
        line += f.is_signed ? std::to_string(static_cast<int32_t>(v)) : std::to_string(v);
        StringRes.push_back(std::move(line));
    }
}

bool TResourceViewer::ShowPicture(int64_t at, uint32_t size, bool cursor) {
    StringRes.clear();
    if (cursor) {
        StringRes.push_back("HotSpotX      : " + std::to_string(file_.Word(at)));
        StringRes.push_back("HotSpotY      : " + std::to_string(file_.Word(at + 2)));
        at += 4;
        size = size >= 4 ? size - 4 : 0;
    }
    HeaderLines(at);
    // The bitmap file: its 14-byte header, then the resource's bytes as far as the file holds them.
    const uint16_t bits = file_.Word(at + 14);
    const uint32_t palette = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const int64_t available = at < 0 || at >= file_.Size() ? 0 : std::min<int64_t>(size, file_.Size() - at);
    BmpFile.assign("BM");
    auto put = [this](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) BmpFile += static_cast<char>(v >> (8 * i));
    };
    put(size + 14, 4);  // bfSize
    put(0, 2);          // bfReserved1
    put(0, 2);          // bfReserved2
    put(54 + 4 * palette, 4);  // bfOffBits
    const size_t header = BmpFile.size();
    BmpFile.resize(header + static_cast<size_t>(available));
    if (available > 0) file_.Read(at, BmpFile.data() + header, static_cast<size_t>(available));
    TPicture picture;
    if (!DecodeDib(std::string_view(BmpFile).substr(header), &picture, &PictureError)) return false;
    Picture = std::move(picture);
    return true;
}

void TResourceViewer::ShowStringTable(int64_t at, uint32_t size) {
    StringRes.clear();
    const int64_t end = at + int64_t{size};
    int64_t pos = at;
    int empty = 0;
    do {
        if (!file_.Contains(pos)) break;  // the block ends with the file
        const uint16_t length = file_.Word(pos);
        pos += 2;
        if (length == 0) {
            if (++empty == 16) break;
            continue;
        }
        // The whole string, however long; the next entry starts after it.
        std::u16string units;
        units.reserve(length);
        for (uint16_t i = 0; i < length && file_.Contains(pos + 2 * int64_t{i}); ++i)
            units += static_cast<char16_t>(file_.Word(pos + 2 * int64_t{i}));
        pos += 2 * int64_t{length};
        StringRes.push_back("Text : " + platform::cp932::Encode(units));
    } while (pos < end);
}

}  // namespace peview
