// The resource dialog's model: the resource directory as a tree of types, names or ids and languages,
// and what choosing a language node shows (the data entry's values, a cursor, bitmap or icon as a
// picture with its bitmap header, a string-table block as its strings).
//
// Everything reads the loaded file through bounded reads at absolute offsets; sizes and offsets from
// the file are never trusted: every loop ends at the end of the file, the tree has a bound on its
// nodes and on the entries it reads, and stops when the host reports Escape, and a picture is decoded by our own DIB decoder
// (1, 4, 8, 16, 24 and 32 bits per pixel, short pixel data).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pe/host.h"
#include "pe/pe_file.h"

namespace peview {

// A decoded picture: rows top-down, pixels 0xAARRGGBB.
struct TPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;
};

// Decodes a device-independent bitmap (header, colour table, pixels) as its header describes it: the
// header's width and stored height at its bit count. An icon or cursor is shown so too: its stored
// height counts the colour image and the AND mask after it, and the mask's rows are read as pixels
// of the same bit count. The picture holds the rows the data holds (a last row in part is read with
// zeros for its missing bytes); rows the header claims beyond the data are left out, so Height may be
// less than the header's and is 0 without pixel data. False with `error` when the header is not one
// we can show.
bool DecodeDib(std::string_view dib, TPicture* picture, std::string* error);

struct TResourceBlock {
    std::string Name;
    bool IsLeaf = true;
    int32_t TypeId = 0;
    int64_t DataEntryOffset = 0;
};

struct TResourceNode {
    std::string Text;
    int Parent = -1;  // index of the parent node; -1 for the root
    std::optional<TResourceBlock> Block;
};

class TResourceViewer {
public:
    // Builds past this many nodes are cut short (a small file can name one directory from many
    // entries and unfold without end). Below that, a build stops at NodeLimit(): every node but the
    // root stands for an 8-byte directory entry, so a tree that reads each entry once never reaches it.
    static constexpr size_t kMaxNodes = 100000;
    static size_t NodeLimit(int64_t file_size) {
        const size_t by_size = VisitLimit(file_size);
        return by_size < kMaxNodes ? by_size : kMaxNodes;
    }
    // The build also stops after reading this many entries, nodes or not (an entry without a node of
    // its own is followed all the same, so a tree of three nodes could read entries for days); like
    // the nodes, a tree that reads each of its entries once stays below it.
    static size_t VisitLimit(int64_t file_size) { return static_cast<size_t>(file_size > 0 ? file_size / 8 : 0) + 64; }

    TResourceViewer(const TFileBytes& file, int64_t resource_offset, uint32_t resource_rva,
                    TViewerHost& host = NullHost());

    // The dialog's showing: the tree built anew, the information and the picture emptied. A build
    // cut short ends with a node "*** stopped at OFFSET: why ***" under the node being filled.
    void FormShow();
    const std::vector<TResourceNode>& Nodes() const { return nodes_; }
    bool Truncated() const { return truncated_; }
    // Directory entries read by the last build (its whole cost is a multiple of it).
    size_t Visits() const { return visits_; }

    // A mouse release over node `index` (-1: none): empties the value labels and shows the node's
    // entry when it has one. Returns false when a picture could not be decoded (PictureError says
    // why; the tree, the labels and the information stay).
    bool Choose(int index);

    std::string AddressLabel;
    std::string LabelType = "Cursol";
    std::string ResObjLabel, OffSetLabel, SizeLabel, CodePageLabel, ReservedLabel;
    std::vector<std::string> StringRes;  // the information pane's lines
    std::optional<TPicture> Picture;     // the picture shown; none: the empty bitmap
    std::string BmpFile;                 // the bitmap file last built for the picture
    std::string PictureError;

private:
    struct Entry {
        uint32_t name;
        uint32_t data;
    };
    std::optional<std::string> ReadName(uint32_t name) const;  // none: 256 units or more
    bool FillLevel(int level, int64_t directory, int parent);
    void DataPart(int level, const Entry& e, int node);
    int AddNode(std::string text, int parent);
    // True when the build stops before the entry at `at`, adding the node that says why under `parent`.
    bool Stopped(int64_t at, int parent);

    void ShowEntry(const TResourceBlock& block);
    bool ShowPicture(int64_t at, uint32_t size, bool cursor);
    void ShowStringTable(int64_t at, uint32_t size);
    void HeaderLines(int64_t at);

    const TFileBytes& file_;
    int64_t base_;
    uint32_t rva_;
    TViewerHost& host_;
    std::vector<TResourceNode> nodes_;
    int32_t current_type_ = 0;
    bool truncated_ = false;
    unsigned polls_ = 0;
    size_t visits_ = 0;
};

}  // namespace peview
