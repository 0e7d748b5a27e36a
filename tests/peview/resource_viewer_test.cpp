// The resource dialog's model: the tree, the entries' values, pictures from small generated
// resources (including broken ones), string tables and the bounds on hostile directories.
#include <gtest/gtest.h>

#include <functional>

#include "pe/support/fixtures.h"
#include "pe/support/pe_builder.h"
#include "peview/resource_viewer.h"
#include "platform/format.h"

namespace peview {
namespace {

using namespace petest;

constexpr uint32_t kRsrc = 0x4000;

// A bitmap information header followed by what comes after it.
std::string Dib(int32_t width, int32_t height, uint16_t bits, const std::string& rest, uint32_t compression = 0,
                uint32_t colours_used = 0) {
    Bytes b;
    b.U32(40).U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height)).U16(1).U16(bits).U32(compression);
    b.U32(0).U32(2835).U32(2835).U32(colours_used).U32(0);
    return b.s + rest;
}

std::string Palette(std::initializer_list<uint32_t> colours) {
    Bytes b;
    for (uint32_t c : colours) b.U32(c);
    return b.s;
}

std::string Utf16(const std::u16string& s) {
    Bytes b;
    for (char16_t c : s) b.U16(c);
    return b.s;
}

// A 2 x 2 icon of 1 bit (stored height 4): black and white colour rows, the top-left pixel masked out.
std::string Icon1() {
    // bottom row first: [white, black], top row: [black, white]; rows padded to 4 bytes
    const std::string xor_rows = std::string("\x80\0\0\0", 4) + std::string("\x40\0\0\0", 4);
    const std::string and_rows = std::string("\0\0\0\0", 4) + std::string("\x80\0\0\0", 4);
    return Dib(2, 4, 1, Palette({0x000000, 0xFFFFFF}) + xor_rows + and_rows);
}

std::string StringTable() {
    Bytes b;
    b.U16(1).Str(Utf16(u"A")).U16(0).U16(1).Str(Utf16(u"B"));
    for (int i = 0; i < 13; ++i) b.U16(0);
    return b.s;
}

struct Built {
    TExe exe;
    int32_t offset = 0;
};

void Load(Built& b, const ResDir& root, const std::function<void(std::string&)>& patch = {}) {
    std::string rsrc = BuildResources(kRsrc, root);
    if (patch) patch(rsrc);
    PeFile pe;
    pe.sections = {{".rsrc", kRsrc, 0, rsrc}};
    pe.SetDirectory(2, kRsrc, static_cast<uint32_t>(rsrc.size()));
    b.exe.LoadFromBytes(pe.Build());
    TImage image;
    image.Attach(&b.exe.Stream, b.exe.PeOffset);
    b.offset = image.RvaToFileOffset(kRsrc);
}

std::shared_ptr<ResDir> Lang(uint32_t id, std::string data) { return Dir({IdData(id, std::move(data))}); }

std::shared_ptr<ResDir> Sample() {
    const std::string bmp24 = Dib(2, 2, 24, std::string("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16));
    return Dir({
        Named(u"MYTYPE", Dir({Id(1, Lang(1041, "custom"))})),
        Id(1, Dir({Id(1, Lang(1041, std::string("\x03\0\x04\0", 4) + Icon1()))})),  // cursor, hot spot 3,4
        Id(2, Dir({Named(u"LOGO", Lang(0, bmp24)),
                   Id(2, Lang(0, Dib(1, 1, 8, std::string(1024, '\0') + std::string(4, '\0')))),
                   Id(3, Lang(0, Dib(1, 1, 1, Palette({0, 0xFFFFFF}) + std::string(4, '\0'))))})),
        Id(3, Dir({Id(1, Lang(1041, Icon1()))})),
        Id(6, Dir({Id(1, Lang(1041, StringTable()))})),
        Id(24, Dir({Id(1, Lang(1041, "<manifest/>"))})),
    });
}

int NodeNamed(const TResourceViewer& v, const std::string& text, int parent) {
    for (size_t i = 0; i < v.Nodes().size(); ++i)
        if (v.Nodes()[i].Text == text && v.Nodes()[i].Parent == parent) return static_cast<int>(i);
    return -1;
}

// The node at the end of a path of texts from the root.
int Path(const TResourceViewer& v, std::initializer_list<const char*> texts) {
    int node = 0;
    for (const char* t : texts) node = NodeNamed(v, t, node);
    return node;
}

uint32_t U32At(const std::string& s, size_t at) {
    return GetU32(reinterpret_cast<const uint8_t*>(s.data() + at));
}

TEST(ResourceViewer, TreeOfTypesNamesAndLanguages) {
    Built b;
    Load(b, *Sample());
    TResourceViewer v(b.exe.Stream, b.offset, kRsrc);
    v.FormShow();
    EXPECT_EQ(v.AddressLabel, platform::Format("Resource Table :  %8.8x", b.offset));
    std::vector<std::string> types;
    for (const auto& n : v.Nodes())
        if (n.Parent == 0) types.push_back(n.Text);
    EXPECT_EQ(types, (std::vector<std::string>{"MYTYPE", "1(CURSOR)", "2(BITMAP)", "3(ICON)", "6(STRING TABLE)", "24?"}));
    ASSERT_GE(Path(v, {"2(BITMAP)", "LOGO", "0"}), 0);
    // only language nodes carry entries
    for (const auto& n : v.Nodes()) EXPECT_EQ(n.Block.has_value(), n.Text == "1041" || n.Text == "0") << n.Text;
    // every showing builds the tree anew
    const size_t count = v.Nodes().size();
    v.FormShow();
    EXPECT_EQ(v.Nodes().size(), count);
}

TEST(ResourceViewer, EntriesShowTheirValuesPicturesAndStrings) {
    Built b;
    Load(b, *Sample());
    TResourceViewer v(b.exe.Stream, b.offset, kRsrc);
    v.FormShow();

    // a type node only empties the value labels
    ASSERT_TRUE(v.Choose(Path(v, {"6(STRING TABLE)", "1", "1041"})));
    EXPECT_EQ(v.LabelType, "STRING TABLE");
    EXPECT_EQ(v.StringRes, (std::vector<std::string>{"Text : A", "Text : B"}));
    EXPECT_FALSE(v.SizeLabel.empty());
    v.Choose(Path(v, {"6(STRING TABLE)"}));
    EXPECT_TRUE(v.SizeLabel.empty());
    EXPECT_TRUE(v.LabelType.empty());
    EXPECT_EQ(v.StringRes.size(), 2u);  // the information stays

    struct Case {
        std::initializer_list<const char*> path;
        const char* type;
        uint32_t off_bits;
        int width, height;
    };
    const Case cases[] = {
        {{"2(BITMAP)", "LOGO", "0"}, "BITMAP", 54, 2, 2},    // 24 bits: no palette
        {{"2(BITMAP)", "2", "0"}, "BITMAP", 1078, 1, 1},     // 8 bits: 256 colours
        {{"2(BITMAP)", "3", "0"}, "BITMAP", 62, 1, 1},       // 1 bit: 2 colours
        {{"3(ICON)", "1", "1041"}, "ICON", 62, 2, 4},        // the stored height: colour image and mask
        {{"1(CURSOR)", "1", "1041"}, "CURSOR", 62, 2, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type + std::to_string(k.off_bits));
        ASSERT_TRUE(v.Choose(Path(v, k.path))) << v.PictureError;
        EXPECT_EQ(v.LabelType, k.type);
        EXPECT_EQ(U32At(v.BmpFile, 10), k.off_bits);
        EXPECT_EQ(U32At(v.BmpFile, 2), v.BmpFile.size());  // bfSize: the data's size + 14
        ASSERT_TRUE(v.Picture);
        EXPECT_EQ(v.Picture->Width, k.width);
        EXPECT_EQ(v.Picture->Height, k.height);
    }
    // the cursor: hot spot first, its bitmap 4 bytes on
    EXPECT_EQ(v.StringRes[0], "HotSpotX      : 3");
    EXPECT_EQ(v.StringRes[1], "HotSpotY      : 4");
    EXPECT_EQ(v.StringRes[3], "Width         : 2");
    EXPECT_EQ(v.StringRes[4], "Height        : 4");
    // the icon as its header describes it: four rows of 1 bit, bottom-up, the mask's two rows (stored
    // after the colour rows) on top and read as pixels
    v.Choose(Path(v, {"3(ICON)", "1", "1041"}));
    constexpr uint32_t W = 0xFFFFFFFF, K = 0xFF000000;
    EXPECT_EQ(v.Picture->Pixels, (std::vector<uint32_t>{W, K, K, K, K, W, W, K}));
    v.Choose(Path(v, {"2(BITMAP)", "LOGO", "0"}));
    EXPECT_EQ(v.Picture->Pixels[0], 0xFF090807u);  // the top row is stored last, as B, G, R
    EXPECT_EQ(v.Picture->Pixels[2], 0xFF030201u);
    // a named type's entries show the type " " and nothing more
    const auto before = v.StringRes;
    v.Choose(Path(v, {"MYTYPE", "1", "1041"}));
    EXPECT_EQ(v.LabelType, " ");
    EXPECT_EQ(v.StringRes, before);
}

TEST(ResourceViewer, BrokenPicturesTakeTheErrorPath) {
    struct Case {
        const char* name;
        std::string data;
        bool decodes;
    };
    const Case cases[] = {
        {"short pixel data", Dib(4, 4, 24, std::string(16, '\x7F')), true},  // the rows held are shown
        {"no header", std::string(8, '\0'), false},
        {"png icon", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'), false},
        {"huge size", Dib(100000, 100000, 24, ""), false},
        {"run-length", Dib(2, 2, 8, std::string(1024 + 8, '\0'), 1), false},
        {"bad bit count", Dib(2, 2, 7, std::string(16, '\0')), false},
        {"palette past the end", Dib(2, 2, 8, ""), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Built b;
        Load(b, *Dir({Id(2, Dir({Id(1, Lang(0, k.data))}))}));
        TResourceViewer v(b.exe.Stream, b.offset, kRsrc);
        v.FormShow();
        const int node = Path(v, {"2(BITMAP)", "1", "0"});
        ASSERT_GE(node, 0);
        EXPECT_EQ(v.Choose(node), k.decodes);
        EXPECT_EQ(v.PictureError.empty(), k.decodes);
        EXPECT_EQ(v.SizeLabel, std::to_string(k.data.size()));  // the labels stay either way
    }
}

TEST(DecodeDib, BitFieldMasksAfterOrInsideTheHeader) {
    // one 16-bit pixel of 5-6-5 red; the masks follow a 40-byte header, or lie in a larger one at 40
    const std::string masks = Palette({0xF800, 0x07E0, 0x001F});
    const std::string pixel("\x00\xF8\0\0", 4);
    std::string v4 = Dib(1, 1, 16, masks + std::string(108 - 52, '\0') + pixel, 3);
    v4[0] = 108;
    for (const std::string& dib : {Dib(1, 1, 16, masks + pixel, 3), v4}) {
        SCOPED_TRACE(static_cast<int>(dib[0]));
        TPicture picture;
        std::string error;
        ASSERT_TRUE(DecodeDib(dib, &picture, &error)) << error;
        EXPECT_EQ(picture.Pixels, std::vector<uint32_t>{0xFFFF0000u});
    }
}

TEST(DecodeDib, ThePictureHoldsTheRowsTheDataHolds) {
    // What the picture allocates follows the data, never the header's claim (a few bytes of a file
    // could otherwise ask for 64 MB).
    const uint32_t R = 0xFF030201u, Z = 0xFF000000u;
    struct Case {
        const char* name;
        std::string dib;
        int32_t width, height;
        std::vector<uint32_t> pixels;  // empty: not compared
    };
    const std::string row24("\x01\x02\x03\x01\x02\x03\0\0", 8);  // two pixels, padded to 8 bytes
    const Case cases[] = {
        // bottom-up: the first stored row is the lowest of the rows held
        {"two of four rows, bottom-up", Dib(2, 4, 24, row24 + std::string("\x01\x02\x03", 3)), 2, 2, {R, Z, R, R}},
        {"two of four rows, top-down", Dib(2, -4, 24, row24 + std::string("\x01\x02\x03", 3)), 2, 2, {R, R, R, Z}},
        {"no pixel data", Dib(2, 4, 24, ""), 2, 0, {}},
        {"one row of a 16384 x 1024 claim", Dib(16384, 1024, 32, std::string(4 * 16384, '\x01')), 16384, 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TPicture picture;
        std::string error;
        ASSERT_TRUE(DecodeDib(k.dib, &picture, &error)) << error;
        EXPECT_EQ(picture.Width, k.width);
        EXPECT_EQ(picture.Height, k.height);
        EXPECT_EQ(picture.Pixels.size(), static_cast<size_t>(k.width) * static_cast<size_t>(k.height));
        if (!k.pixels.empty()) {
            EXPECT_EQ(picture.Pixels, k.pixels);
        }
    }
}

TEST(ResourceViewer, LongStringsAndDataPastTheEnd) {
    const std::u16string long_text(300, u'x');
    Bytes table;
    table.U16(300).Str(Utf16(long_text)).U16(1).Str(Utf16(u"Z"));
    Built b;
    Load(b, *Dir({Id(6, Dir({Id(1, Lang(1041, table.s))}))}));
    TResourceViewer v(b.exe.Stream, b.offset, kRsrc);
    v.FormShow();
    v.Choose(Path(v, {"6(STRING TABLE)", "1", "1041"}));
    ASSERT_EQ(v.StringRes.size(), 2u);
    EXPECT_EQ(v.StringRes[0], "Text : " + std::string(300, 'x'));  // converted whole
    EXPECT_EQ(v.StringRes[1], "Text : Z");

    // a data entry whose data lies past the end of the file: the reading ends with the file
    Built far;
    Load(far, *Dir({Id(6, Dir({Id(1, Lang(1041, "xx"))})), Id(2, Dir({Id(1, Lang(0, "yy"))}))}),
         [](std::string& rsrc) {
             // the data entries follow the directories: point both far away, with huge sizes
             for (size_t at = 0; at + 16 <= rsrc.size(); at += 4)
                 if (U32At(rsrc, at) >= kRsrc + 0x40 && U32At(rsrc, at) < kRsrc + 0x100 && U32At(rsrc, at + 4) == 2) {
                     for (int i = 0; i < 4; ++i) rsrc[at + i] = static_cast<char>(0x7FFFFF00u >> (8 * i));
                     for (int i = 0; i < 4; ++i) rsrc[at + 4 + i] = '\xFF';
                 }
         });
    TResourceViewer w(far.exe.Stream, far.offset, kRsrc);
    w.FormShow();
    w.Choose(Path(w, {"6(STRING TABLE)", "1", "1041"}));
    EXPECT_TRUE(w.StringRes.empty());
    EXPECT_EQ(w.SizeLabel, "4294967295");
    EXPECT_FALSE(w.Choose(Path(w, {"2(BITMAP)", "1", "0"})));
    EXPECT_EQ(w.BmpFile.size(), 14u);  // nothing of the file was there to copy
}

TEST(ResourceViewer, EntriesWithoutANodeNeverAttachToAMissingOne) {
    Built b;
    // The root claims one named entry, but its first entry is an id: it gets no node and, with no node
    // added on its level yet, its subtree is left out instead of hanging on a node that is not there.
    Load(b, *Dir({Id(1, Dir({Id(1, Lang(1041, "c"))})), Id(3, Dir({Id(1, Lang(1041, "i"))}))}),
         [](std::string& rsrc) { rsrc[12] = 1, rsrc[14] = 1; });
    TResourceViewer v(b.exe.Stream, b.offset, kRsrc);
    v.FormShow();
    std::vector<std::string> texts;
    for (const auto& n : v.Nodes()) texts.push_back(n.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"ResourceTabale", "3(ICON)", "1", "1041"}));
}

TEST(ResourceViewer, HostileDirectoriesAreBounded) {
    // A root of 100 entries that all name the root itself: three levels would unfold to a million nodes.
    Bytes dir;
    dir.U32(0).U32(0).U16(4).U16(0).U16(0).U16(100);
    for (uint32_t i = 0; i < 100; ++i) dir.U32(i).U32(0x80000000u);
    PeFile pe;
    pe.sections = {{".rsrc", kRsrc, 0, dir.s}};
    pe.SetDirectory(2, kRsrc, static_cast<uint32_t>(dir.s.size()));
    TExe exe;
    exe.LoadFromBytes(pe.Build());
    TImage image;
    image.Attach(&exe.Stream, exe.PeOffset);
    const int32_t offset = image.RvaToFileOffset(kRsrc);
    {
        TResourceViewer v(exe.Stream, offset, kRsrc);
        v.FormShow();
        EXPECT_TRUE(v.Truncated());
        // a few nodes past the bound that the file's size gives, never the 100,000 of a large file
        EXPECT_LE(v.Nodes().size(), TResourceViewer::NodeLimit(exe.Stream.Size()) + 2);
        EXPECT_GE(v.Nodes().size(), TResourceViewer::NodeLimit(exe.Stream.Size()));
    }
    struct EscapeSoon : TViewerHost {
        int polls = 0;
        bool EscapeHeld() override { return ++polls > 3; }
    } host;
    TResourceViewer v(exe.Stream, offset, kRsrc, host);
    v.FormShow();
    EXPECT_TRUE(v.Truncated());
    EXPECT_LT(v.Nodes().size(), 2000u);
    // the looping fixture of the dumps ends as well
    const Fixture& loop = FixtureNamed("resource_loop");
    TExe looped;
    looped.LoadFromBytes(loop.bytes);
    TImage li;
    li.Attach(&looped.Stream, looped.PeOffset);
    const uint32_t rva = li.ReadNtHeaders().Directory(2).VirtualAddress;
    TResourceViewer lv(looped.Stream, li.RvaToFileOffset(rva), rva);
    lv.FormShow();
    EXPECT_LE(lv.Nodes().size(), TResourceViewer::kMaxNodes);
}

}  // namespace
}  // namespace peview
