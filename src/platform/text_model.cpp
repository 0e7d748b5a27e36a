#include "platform/text_model.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/parallel.h"

namespace platform {

namespace {

constexpr size_t kMaxBlockRows = 512;                // a block that grows past this is split
constexpr size_t kMinBlockRows = kMaxBlockRows / 4;  // a block that shrinks below this joins a neighbour
constexpr size_t kTailRows = 8;                     // a split this near the end of the last block keeps it full
constexpr size_t kLoadBlockRows = 384;               // a loaded text leaves room for inserts in each block
constexpr uint32_t kOwnBit = 0x80000000u;            // Span::off: the row's bytes are in the block's own area
constexpr int64_t kMaxBlockBytes = 64 << 20;         // a block of more rows than one holds at most this
constexpr size_t kWritePiece = 1 << 20;              // WriteText gathers short rows into pieces this large
constexpr size_t kSplitSlice = 8 << 20;              // a loaded text is split in runs of at least this many bytes
constexpr size_t kIndexArea = 4 << 20;               // a load's row entries are kept in areas of this many bytes
constexpr size_t kFirstStore = 64 << 10;             // the first store of added rows; each next one twice as large
constexpr size_t kLargestStore = 64 << 20;           // ... up to this
constexpr int64_t kAreaAhead = 1 << 20;              // the most room a block written at the end gets ahead

// Where a row's bytes are: `off` from the block's base pointer into the loaded buffer, or (with kOwnBit)
// from the start of the block's own area. Eight bytes a row.
struct Span {
    uint32_t off;
    uint32_t len;
};

// The allocator of a block's row entries. A loaded text's blocks get their first storage from index areas
// that the model owns: a load then takes a few large areas instead of a heap allocation for every block,
// which costs more than splitting the rows. The areas are in small pages: each thread of a split fills
// its own area only in part, and a huge page would be charged whole for the first entry written in it
// (eight threads, 8 MB more for a 100 MB text). Storage past that first, and all
// storage of blocks made by edits, is the heap's. An area's part is never given back on its own; the
// model frees the areas when the whole text is replaced.
class SpanAllocator {
public:
    using value_type = Span;
    using propagate_on_container_move_assignment = std::true_type;
    template <class U>
    struct rebind {
        using other = SpanAllocator;
    };

    SpanAllocator() = default;
    // The first allocation of up to `room` entries gets `storage`.
    SpanAllocator(Span* storage, size_t room) : given_(storage), room_(room) {}

    Span* allocate(size_t n) {
        if (given_ != nullptr && n <= room_) {
            area_ = std::exchange(given_, nullptr);
            return area_;
        }
        return std::allocator<Span>().allocate(n);
    }
    void deallocate(Span* p, size_t n) {
        if (p != area_) std::allocator<Span>().deallocate(p, n);
    }
    friend bool operator==(const SpanAllocator& a, const SpanAllocator& b) {
        return a.given_ == b.given_ && a.area_ == b.area_;
    }

private:
    Span* given_ = nullptr;
    size_t room_ = 0;
    Span* area_ = nullptr;  // the area's storage once handed out
};
using SpanVector = std::vector<Span, SpanAllocator>;

// The emptied stores of added rows (TextModel::RowRoom) of all models, for the next rows added
// anywhere: a pane refilled by the next listing or dump, or a new pane, then writes into memory that
// is in place already instead of fresh pages that the system must clear first, which costs more than
// writing the rows. The stores of the last texts are kept, up to kPoolBytes, their pages marked free:
// the system takes them back under pressure, and a page it left costs no fault when written again.
class StorePool {
public:
    // A store with room for at least n bytes, or an empty buffer when none is kept.
    static ByteBuffer Take(size_t n) {
        StorePool& pool = The();
        const std::lock_guard lock(pool.mutex_);
        for (auto it = pool.free_.rbegin(); it != pool.free_.rend(); ++it) {
            if (it->room() < n) continue;
            ByteBuffer store = std::move(*it);
            pool.free_.erase(std::next(it).base());
            pool.bytes_ -= store.room();
            return store;
        }
        return {};
    }
    static void Give(ByteBuffer store) {
        store.Truncate(0);
        store.MarkFree();  // kept, but no longer the program's to hold should memory run short
        const size_t size = store.room();
        if (size == 0 || size > kPoolBytes) return;
        StorePool& pool = The();
        const std::lock_guard lock(pool.mutex_);
        while (pool.bytes_ + size > kPoolBytes) {  // the oldest go
            pool.bytes_ -= pool.free_.front().room();
            pool.free_.erase(pool.free_.begin());
        }
        pool.bytes_ += size;
        pool.free_.push_back(std::move(store));
    }

private:
    static constexpr size_t kPoolBytes = 512 << 20;
    // (never destroyed: models that outlive the program's statics still give their stores back)
    static StorePool& The() {
        static auto* const pool = new StorePool;
        return *pool;
    }
    std::mutex mutex_;
    std::vector<ByteBuffer> free_;  // the newest last
    size_t bytes_ = 0;
};

// A block's own area: the bytes of the rows its edits wrote, appended at its end and grown by doubling.
// A string would do, but an append to it is a chain of calls and checks, and a program writing lines
// appends at every edit.
class Area {
public:
    Area() = default;
    ~Area() { ::operator delete(data_); }
    Area(Area&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          cap_(std::exchange(other.cap_, 0)) {}
    Area& operator=(Area&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(cap_, other.cap_);
        return *this;
    }
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    // (never null: rows of no bytes point somewhere)
    char* data() { return data_ != nullptr ? data_ : Empty(); }
    const char* data() const { return data_ != nullptr ? data_ : Empty(); }
    size_t size() const { return size_; }
    size_t capacity() const { return cap_; }
    std::string_view view(size_t at, size_t n) const { return {data() + at, n}; }

    // s may lie in the area itself.
    [[gnu::always_inline]] void append(std::string_view s) {
        if (s.size() > cap_ - size_) s = Grow(size_ + s.size(), s);
        if (!s.empty()) std::memcpy(data_ + size_, s.data(), s.size());
        size_ += s.size();
    }
    // The bytes past the old size are left as they are, for the caller to write.
    void resize(size_t n) {
        if (n > cap_) Grow(n, {});
        size_ = n;
    }
    void reserve(size_t n) {
        if (n > cap_) Realloc(n);
    }

private:
    static char* Empty() {
        static char none = 0;
        return &none;
    }
    // Room for n bytes at least, twice the room when that is more; returns s, moved with the bytes when
    // it lay in the area.
    [[gnu::noinline]] std::string_view Grow(size_t n, std::string_view s) {
        const auto at = reinterpret_cast<uintptr_t>(s.data()) - reinterpret_cast<uintptr_t>(data_);
        const bool inside = data_ != nullptr && !s.empty() && at < cap_;
        Realloc(std::max({n, 2 * cap_, size_t{32}}));
        return inside ? std::string_view(data_ + at, s.size()) : s;
    }
    void Realloc(size_t cap) {
        char* const fresh = static_cast<char*>(::operator new(cap));
        if (size_ != 0) std::memcpy(fresh, data_, size_);
        ::operator delete(std::exchange(data_, fresh));
        cap_ = cap;
    }

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t cap_ = 0;
};

// Whether s starts inside the storage of area, which growing area may move.
bool Overlaps(std::string_view s, const Area& area) {
    const auto p = reinterpret_cast<uintptr_t>(s.data());
    const auto a = reinterpret_cast<uintptr_t>(area.data());
    return p >= a && p < a + area.capacity() + 1;
}

// Whether head, text and tail joined hold a CR LF pair (and so more than one row). Every edit of a row
// asks, so it looks for the CRs alone, in one pass over text (a row itself holds no pair).
[[gnu::always_inline]] inline bool MakesBreak(std::string_view head, std::string_view text, std::string_view tail) {
    const char after_text = !tail.empty() ? tail.front() : 0;
    if (!head.empty() && head.back() == '\r' && (!text.empty() ? text.front() : after_text) == '\n') return true;
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); p != end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
        if (p == nullptr) return false;
        if ((p + 1 != end ? p[1] : after_text) == '\n') return true;
    }
    return false;
}

// Calls row(start, length) for every row of text split at CR LF only.
template <class Fn>
void SplitCrLf(std::string_view text, Fn row) {
    const char* const end = text.data() + text.size();
    const char* start = text.data();
    const char* p = start;
    while (p < end) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lf == nullptr) break;
        if (lf > start && lf[-1] == '\r') {
            row(start, static_cast<size_t>(lf - 1 - start));
            start = lf + 1;
        }
        p = lf + 1;
    }
    row(start, static_cast<size_t>(end - start));
}

// Calls row(start, length) for every row of text split at CR LF, lone CR and lone LF. One pass that looks
// at sixteen bytes at a time for either break byte.
template <class Fn>
void SplitAnyBreak(std::string_view text, Fn row) {
    const char* const end = text.data() + text.size();
    const char* start = text.data();
    const char* p = start;
    const auto at_break = [&](const char* q) {
        row(start, static_cast<size_t>(q - start));
        start = q + (*q == '\r' && q + 1 < end && q[1] == '\n' ? 2 : 1);
    };
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        for (; mask != 0; mask &= mask - 1) {
            const char* q = p + __builtin_ctz(mask);
            if (q >= start) at_break(q);  // else the LF of a CR LF already taken
        }
    }
#endif
    for (; p < end; ++p) {
        if (p >= start && (*p == '\r' || *p == '\n')) at_break(p);
    }
    row(start, static_cast<size_t>(end - start));
}

}  // namespace

// The rows in blocks of a few hundred, each block a node of a treap (a binary search tree kept balanced by
// random priorities) ordered by position, and every node knowing the rows and bytes of its subtree. Finding
// a row by number or by offset walks one path from the root; an edit changes the rows of one or a few
// blocks and brings the totals up to date along their paths: logarithmic in the number of blocks.
//
// The bytes: a loaded text stays in its one buffer (`base`) and each of its rows points into it. A row
// written by an edit goes to the end of its block's own area; the old bytes stay behind as garbage, and a
// block rewrites its own area once the garbage outgrows the live bytes. The next edits of that row, while
// it ends the area, change it in place (typing in a long row writes no copy of it). So an edit costs the bytes it
// writes, a few hundred row entries of its block and the path to the root (which the next edits of the same
// block share: see `pending`). The loaded buffer is given back only when the whole text is replaced.
//
// Each row is followed by a line break except the text's last row; character counts below include a break
// after every row, and the total takes the last one off.
struct TextModel::Rows {
    struct Block {
        const char* base = nullptr;  // this block's rows in the loaded buffer are at base + off
        Area own;                    // rows written since the load
        SpanVector spans;
        int64_t bytes = 0;     // the rows' bytes
        int64_t own_live = 0;  // the bytes of `own` that rows still use

        std::string_view Row(size_t k) const {
            const Span s = spans[k];
            const char* p = (s.off & kOwnBit) != 0 ? own.data() + (s.off & ~kOwnBit) : base + s.off;
            return {p, s.len};
        }
        int64_t Chars() const { return bytes + 2 * static_cast<int64_t>(spans.size()); }
        int Count() const { return static_cast<int>(spans.size()); }

        Span Append(std::string_view s) {
            const Span span{static_cast<uint32_t>(own.size()) | kOwnBit, static_cast<uint32_t>(s.size())};
            own.append(s);
            own_live += static_cast<int64_t>(s.size());
            bytes += static_cast<int64_t>(s.size());
            return span;
        }
        void Drop(const Span& s) {
            bytes -= s.len;
            if ((s.off & kOwnBit) != 0) own_live -= s.len;
        }
        // Rewrites the own area without its garbage once the garbage outweighs the live bytes (or now).
        void Tidy(bool now = false) {
            if (!now && static_cast<int64_t>(own.size()) <= 2 * own_live + 1024) return;
            Area fresh;
            fresh.reserve(static_cast<size_t>(own_live));
            // Rows written one after another lie one after another in the area (a text written line by
            // line): each run of them is copied in one piece.
            size_t run_from = 0;  // the run gathered so far: its bytes in `own`
            size_t run_len = 0;
            for (Span& s : spans) {
                if ((s.off & kOwnBit) == 0) continue;
                const size_t from = s.off & ~kOwnBit;
                if (s.len != 0 && from != run_from + run_len) {
                    fresh.append(own.view(run_from, run_len));
                    run_from = from;
                    run_len = 0;
                }
                s.off = static_cast<uint32_t>(fresh.size() + run_len) | kOwnBit;
                run_len += s.len;
            }
            fresh.append(own.view(run_from, run_len));
            own = std::move(fresh);
        }
        // The own area keeps about its live bytes: it is rewritten when it holds more than a sixteenth
        // over them, garbage or room.
        void Trim() {
            if (static_cast<int64_t>(own.capacity()) > own_live + own_live / 16) Tidy(true);
        }
        // Takes over a row of another block, copying it when it is in that block's own area or too far
        // from this block's base for an offset.
        void Take(const Block& from, size_t k) {
            const Span s = from.spans[k];
            if ((s.off & kOwnBit) == 0) {
                if (base == nullptr) base = from.base;
                const int64_t off = (from.base - base) + static_cast<int64_t>(s.off);
                if (off >= 0 && off + s.len < kOwnBit) {
                    spans.push_back({static_cast<uint32_t>(off), s.len});
                    bytes += s.len;
                    return;
                }
            }
            spans.push_back(Append(from.Row(k)));
        }
    };

    struct Node {
        Block block;
        Node* left = nullptr;
        Node* right = nullptr;
        Node* parent = nullptr;
        uint32_t priority = 0;
        int rows = 0;       // in the subtree
        int64_t bytes = 0;  // in the subtree
        int64_t chars() const { return bytes + 2 * static_cast<int64_t>(rows); }
    };

    // A row's place: its block, its index there, and the rows and characters before the block.
    struct Place {
        Node* node;
        size_t index;
        int first_row;
        int64_t first_char;
    };

    ByteBuffer base;  // the loaded buffer
    std::vector<ByteBuffer> areas;  // the loaded blocks' first row entries (SpanAllocator)
    // The bytes of rows added in bulk, written once and never moved; the rows point into them as into
    // the loaded buffer. The last store's room is handed out whole (RowRoom), so that a writer fills
    // it in place; what the writer does not use comes back when it hands the rows over.
    std::vector<ByteBuffer> stores;
    size_t next_store = kFirstStore;
    char* claim = nullptr;  // the room last handed out, until its rows come
    char* claim_end = nullptr;
    Node* root = nullptr;
    uint32_t seed = 2463534242u;
    mutable Place hint{nullptr, 0, 0, 0};  // the block of the last lookup: runs of lookups stay near
    // The row and offset of the last offset lookup, with its block: a lookup further on in the same
    // block scans on from there, so walking the rows in order costs each row once.
    struct Near {
        const Node* node;
        size_t index;
        int64_t offset;
    };
    mutable Near near{nullptr, 0, 0};
    // The last block, kept so that the line count (which looks at the last row) and appends at the end
    // need no walk down the tree; rotations keep the order of the blocks, so only a block put in or
    // taken out makes it stale.
    mutable Node* last = nullptr;
    // The rows and bytes that the block `pending` gained and that the totals of its subtree and of the
    // subtrees above it do not hold yet. Edits of one block after another (a program writing lines at
    // the end of the text) then add to these alone instead of walking to the root each time; a walk
    // down the tree or a change of its shape brings them in first (Settle). The line count and the
    // length, taken from the root, add them.
    mutable Node* pending = nullptr;
    mutable int pending_rows = 0;
    mutable int64_t pending_bytes = 0;

    void Forget() const {
        hint.node = nullptr;
        near.node = nullptr;
    }

    Rows() { Assign(ByteBuffer(), false); }
    ~Rows() {
        Free(root);
        for (ByteBuffer& store : stores) StorePool::Give(std::move(store));
    }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    static void Free(Node* n) {
        if (n == nullptr) return;
        Free(n->left);
        Free(n->right);
        delete n;
    }
    static int RowsOf(const Node* n) { return n != nullptr ? n->rows : 0; }
    static int64_t BytesOf(const Node* n) { return n != nullptr ? n->bytes : 0; }
    static int64_t CharsOf(const Node* n) { return n != nullptr ? n->chars() : 0; }
    // (the subtree totals of n's children must be settled)
    static void Pull(Node* n) {
        n->rows = RowsOf(n->left) + RowsOf(n->right) + n->block.Count();
        n->bytes = BytesOf(n->left) + BytesOf(n->right) + n->block.bytes;
    }
    // Brings the pending rows and bytes into the totals from their block to the root.
    [[gnu::always_inline]] void Settle() const {
        if (pending != nullptr) SettlePending();
    }
    [[gnu::noinline]] void SettlePending() const {
        for (Node* n = pending; n != nullptr; n = n->parent) {
            n->rows += pending_rows;
            n->bytes += pending_bytes;
        }
        pending = nullptr;
        pending_rows = 0;
        pending_bytes = 0;
    }
    // Brings the totals from n to the root up to date after a change of n's rows or children.
    void PullUp(Node* n) {
        Settle();
        for (; n != nullptr; n = n->parent) Pull(n);
        Forget();
    }
    // The same when n's block gained `rows` rows and `bytes` bytes (either may be negative): pending
    // while the edits stay in that block.
    [[gnu::always_inline]] void AddUp(Node* n, int rows, int64_t bytes) {
        if (pending != n) {
            Settle();
            pending = n;
        }
        pending_rows += rows;
        pending_bytes += bytes;
        Forget();
    }
    uint32_t NextPriority() {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        return seed;
    }

    int Count() const { return root->rows + pending_rows; }
    // One block holding one empty row, no loaded text and no stores: what emptying the text would
    // build anew.
    bool Empty() const {
        return root->left == nullptr && root->right == nullptr && Count() == 1 && Bytes() == 0 &&
               base.size() == 0 && areas.empty() && stores.empty() && claim == nullptr;
    }
    int64_t Bytes() const { return root->bytes + pending_bytes; }
    int64_t Length() const { return Bytes() + 2 * static_cast<int64_t>(Count()) - 2; }

    static Node* Next(Node* n) {
        if (n->right != nullptr) {
            for (n = n->right; n->left != nullptr;) n = n->left;
            return n;
        }
        while (n->parent != nullptr && n->parent->right == n) n = n->parent;
        return n->parent;
    }
    static Node* Prev(Node* n) {
        if (n->left != nullptr) {
            for (n = n->left; n->right != nullptr;) n = n->right;
            return n;
        }
        while (n->parent != nullptr && n->parent->left == n) n = n->parent;
        return n->parent;
    }
    Node* Last() const {
        if (last == nullptr) {
            for (last = root; last->right != nullptr;) last = last->right;
        }
        return last;
    }

    // Turns n about its parent, so that n takes the parent's place.
    void RotateUp(Node* n) {
        Node* p = n->parent;
        Node* g = p->parent;
        if (p->left == n) {
            p->left = n->right;
            if (n->right != nullptr) n->right->parent = p;
            n->right = p;
        } else {
            p->right = n->left;
            if (n->left != nullptr) n->left->parent = p;
            n->left = p;
        }
        p->parent = n;
        n->parent = g;
        if (g == nullptr) root = n;
        else if (g->left == p) g->left = n;
        else g->right = n;
        Pull(p);
        Pull(n);
    }

    // Puts a new node into the order right after `after` (at the front when null).
    void InsertAfter(Node* after, Node* n) {
        last = nullptr;
        n->priority = NextPriority();
        Node* at = after;
        if (at == nullptr) {
            for (at = root; at->left != nullptr;) at = at->left;
            at->left = n;
        } else if (at->right == nullptr) {
            at->right = n;
        } else {
            for (at = at->right; at->left != nullptr;) at = at->left;
            at->left = n;
        }
        n->parent = at;
        PullUp(n);
        while (n->parent != nullptr && n->parent->priority < n->priority) RotateUp(n);
    }

    // Takes n out of the tree without freeing it.
    void Unlink(Node* n) {
        Settle();  // (the rotations pull their nodes' totals from the children's)
        last = nullptr;
        while (n->left != nullptr && n->right != nullptr) {
            RotateUp(n->left->priority > n->right->priority ? n->left : n->right);
        }
        Node* child = n->left != nullptr ? n->left : n->right;
        Node* p = n->parent;
        if (child != nullptr) child->parent = p;
        if (p == nullptr) root = child;
        else if (p->left == n) p->left = child;
        else p->right = child;
        PullUp(p);
        n->left = n->right = n->parent = nullptr;
    }

    // Builds a tree of these blocks in order, in linear time (a Cartesian tree on random priorities).
    void Build(std::vector<Node*>& nodes) {
        last = nullptr;
        if (nodes.size() == 1) {  // a short text, and every emptied one: one block is the tree
            root = nodes[0];
            root->priority = NextPriority();
            Pull(root);
            return;
        }
        std::vector<Node*> spine;  // the right spine of the tree built so far
        for (Node* n : nodes) {
            n->priority = NextPriority();
            Node* last = nullptr;
            while (!spine.empty() && spine.back()->priority < n->priority) {
                last = spine.back();
                spine.pop_back();
            }
            n->left = last;
            if (last != nullptr) last->parent = n;
            if (!spine.empty()) {
                spine.back()->right = n;
                n->parent = spine.back();
            }
            spine.push_back(n);
        }
        root = spine.front();
        const std::function<void(Node*)> sums = [&](Node* n) {
            if (n == nullptr) return;
            sums(n->left);
            sums(n->right);
            Pull(n);
        };
        sums(root);
    }

    // The blocks of a text's rows, split at CR LF (or at any break), with their bases in the text, and
    // the index areas that hold their row entries. A large text is cut into runs of whole rows that are
    // split at the same time.
    struct Blocks {
        std::vector<Node*> nodes;
        std::vector<ByteBuffer> areas;
    };
    static Blocks BlocksOf(std::string_view text, bool any_break) {
        const auto pieces = static_cast<size_t>(ParallelPieces(text.size(), kSplitSlice));
        const bool in_areas = text.size() >= kSplitSlice;  // a short text's few blocks take the heap's storage
        if (pieces == 1) return BlocksOfRun(text, any_break, true, in_areas);  // no threads for one run
        std::vector<size_t> cuts{0};
        for (size_t i = 1; i < pieces; ++i) {
            const size_t at = text.size() / pieces * i;
            cuts.push_back(at < cuts.back() ? cuts.back() : RowStartFrom(text, at, any_break));
        }
        cuts.push_back(text.size());
        // Runs of no rows (cuts that found no break after them) go, but an empty text is one run.
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        if (cuts.size() == 1) cuts.push_back(text.size());
        const size_t count = cuts.size() - 1;
        std::vector<Blocks> runs(count);
        RunParallel(static_cast<int>(count), [&](int i) {
            const auto k = static_cast<size_t>(i);
            runs[k] = BlocksOfRun(text.substr(cuts[k], cuts[k + 1] - cuts[k]), any_break, k + 1 == count, in_areas);
        });
        Blocks all = std::move(runs[0]);
        for (size_t k = 1; k < count; ++k) {
            all.nodes.insert(all.nodes.end(), runs[k].nodes.begin(), runs[k].nodes.end());
            for (ByteBuffer& a : runs[k].areas) all.areas.push_back(std::move(a));
        }
        return all;
    }

    // Where the first row that starts at or after `at` starts: after the first line break that ends
    // there or later (the text's size when there is none).
    static size_t RowStartFrom(std::string_view text, size_t at, bool any_break) {
        const char* const data = text.data();
        const size_t size = text.size();
        const auto find = [&](char c, size_t from, size_t to) {
            const void* p = from < to ? std::memchr(data + from, c, to - from) : nullptr;
            return p != nullptr ? static_cast<size_t>(static_cast<const char*>(p) - data) : to;
        };
        if (!any_break) {
            for (size_t q = find('\n', at, size); q < size; q = find('\n', q + 1, size)) {
                if (q > 0 && data[q - 1] == '\r') return q + 1;
            }
            return size;
        }
        const size_t lf = find('\n', at, size);
        const size_t cr = find('\r', at, lf);
        if (cr < lf) return cr + 1 < size && data[cr + 1] == '\n' ? cr + 2 : cr + 1;
        return lf < size ? lf + 1 : size;
    }

    // The blocks of a run of rows, their row entries in index areas or on the heap. A run other than the
    // text's last ends right after a line break, so the empty row after that break is the next run's
    // first, not this one's.
    static Blocks BlocksOfRun(std::string_view run, bool any_break, bool last, bool in_areas) {
        Blocks out;
        Node* cur = nullptr;
        Span* free = nullptr;  // room in the last index area for `left` more entries
        size_t left = 0;
        const char* const end = run.data() + run.size();
        const auto row = [&](const char* start, size_t len) {
            if (start == end && !last) return;
            if (cur == nullptr || cur->block.spans.size() >= kLoadBlockRows ||
                start + len - cur->block.base > kMaxBlockBytes / 2) {
                cur = out.nodes.emplace_back(new Node);
                cur->block.base = start;
                if (in_areas) {
                    if (left < kLoadBlockRows) {
                        ByteBuffer& area = out.areas.emplace_back(ByteBuffer::WithRoom(kIndexArea, ByteBuffer::Pages::Small));
                        free = reinterpret_cast<Span*>(area.end());
                        left = area.room() / sizeof(Span);
                    }
                    cur->block.spans = SpanVector(SpanAllocator(free, kLoadBlockRows));
                    free += kLoadBlockRows;
                    left -= kLoadBlockRows;
                }
                // An empty text (every emptied model) grows its one block as rows come, if they do.
                if (!run.empty()) cur->block.spans.reserve(kLoadBlockRows);
            }
            cur->block.spans.push_back({static_cast<uint32_t>(start - cur->block.base), static_cast<uint32_t>(len)});
            cur->block.bytes += static_cast<int64_t>(len);
        };
        if (any_break) SplitAnyBreak(run, row);
        else SplitCrLf(run, row);
        return out;
    }

    // Replaces the whole text by `buffer`, split at CR LF (or at any break).
    void Assign(ByteBuffer buffer, bool any_break) {
        buffer.Tighten();
        Blocks blocks = BlocksOf(buffer.view(), any_break);
        Settle();  // (nothing pending is left to point into the blocks freed)
        Free(root);  // before the areas that hold its blocks' row entries go
        areas = std::move(blocks.areas);
        // The stores go too, but for one whose room a writer still holds.
        ByteBuffer held;
        if (claim != nullptr && !stores.empty()) {
            held = std::move(stores.back());
            stores.pop_back();
        }
        for (ByteBuffer& store : stores) StorePool::Give(std::move(store));
        stores.clear();
        next_store = kFirstStore;
        if (claim != nullptr) stores.push_back(std::move(held));
        const char* const was = buffer.data();
        base = std::move(buffer);  // a short string moves with its bytes: the blocks are re-pointed
        for (Node* n : blocks.nodes) n->block.base = base.data() + (n->block.base - was);
        Build(blocks.nodes);
        Forget();
    }

    // The block holding row r (0 <= r <= Count(); r == Count() is the end of the last block).
    [[gnu::always_inline]] Place Locate(int r) const {
        if (hint.node != nullptr) {
            // (the end of the text counts as in the last block)
            const auto k = static_cast<size_t>(static_cast<unsigned>(r - hint.first_row));
            const size_t n = hint.node->block.spans.size();
            if (k < n || (k == n && r == Count())) return {hint.node, k, hint.first_row, hint.first_char};
        }
        return Walk(r);
    }
    // Locate's walk from the root, kept out of the lookups that the hint answers.
    Place Walk(int r) const {
        Settle();
        Node* n = root;
        int first = 0;
        int64_t chars = 0;
        for (;;) {
            const int left = RowsOf(n->left);
            if (r < first + left) {
                n = n->left;
                continue;
            }
            first += left;
            chars += CharsOf(n->left);
            if (r < first + n->block.Count() || n->right == nullptr) break;
            first += n->block.Count();
            chars += n->block.Chars();
            n = n->right;
        }
        hint = {n, 0, first, chars};
        return {n, static_cast<size_t>(r - first), first, chars};
    }

    std::string_view Row(int r) const {
        const Place p = Locate(r);
        return p.node->block.Row(p.index);
    }
    // Row r, or nothing outside the text. A program reads the rows near its last one over and over,
    // so a row of the block it looked at last is answered first.
    std::string_view RowOrNone(int r) const {
        if (hint.node != nullptr) {
            const auto k = static_cast<size_t>(static_cast<unsigned>(r - hint.first_row));
            if (k < hint.node->block.spans.size()) return hint.node->block.Row(k);
        }
        if (r < 0 || r >= Count()) return {};
        return Row(r);
    }

    int64_t Offset(int r) const {
        const Place p = Locate(r);
        const auto& spans = p.node->block.spans;
        const bool on = near.node == p.node && near.index <= p.index;
        size_t k = on ? near.index : 0;
        int64_t off = on ? near.offset : p.first_char;
        for (; k < p.index; ++k) off += spans[k].len + 2;
        near = {p.node, k, off};
        return off;
    }

    // The last row whose offset is at or before `offset`.
    int RowAt(int64_t offset) const {
        if (offset <= 0) return 0;
        Node* n = root;
        int first = 0;
        int64_t chars = 0;
        if (hint.node != nullptr && offset >= hint.first_char && offset < hint.first_char + hint.node->block.Chars()) {
            n = hint.node;
            first = hint.first_row;
            chars = hint.first_char;
        } else {
            Settle();
            for (;;) {
                const int64_t left = CharsOf(n->left);
                if (offset < chars + left) {
                    n = n->left;
                    continue;
                }
                first += RowsOf(n->left);
                chars += left;
                if (offset < chars + n->block.Chars() || n->right == nullptr) break;
                first += n->block.Count();
                chars += n->block.Chars();
                n = n->right;
            }
            hint = {n, 0, first, chars};
        }
        const auto& spans = n->block.spans;
        const bool on = near.node == n && near.offset <= offset;
        size_t k = on ? near.index : 0;
        int64_t at = on ? near.offset : chars;
        for (; k + 1 < spans.size() && at + spans[k].len + 2 <= offset; ++k) at += spans[k].len + 2;
        near = {n, k, at};
        return first + static_cast<int>(k);
    }

    // Calls fn(row) for the rows from `first` on until it returns false.
    template <class Fn>
    void ForRows(int first, Fn fn) const {
        const Place p = Locate(first);
        size_t k = p.index;
        for (Node* n = p.node; n != nullptr; n = Next(n), k = 0) {
            for (; k < n->block.spans.size(); ++k) {
                if (!fn(n->block.Row(k))) return;
            }
        }
    }

    // Bytes [at, at + cut) of row r become `text` (no line break in the row after it) where the row
    // lies at the end of its block's own area: the row is changed in place, its tail moved, without a
    // copy of the whole row (the area grows by doubling). Returns false, having changed nothing, for a
    // row elsewhere. A row written by an edit goes to the end of the area, so the edits that follow in
    // the same row (typing) take this path: a long row costs its bytes once, however often it is edited.
    bool EditRowInPlace(int r, size_t at, size_t cut, std::string_view text) {
        return EditInPlace(Locate(r), at, cut, text);
    }
    // The same for the row at p.
    [[gnu::always_inline]] bool EditInPlace(const Place& p, size_t at, size_t cut, std::string_view text) {
        Block& b = p.node->block;
        Span& span = b.spans[p.index];
        const size_t start = span.off & ~kOwnBit;
        if ((span.off & kOwnBit) == 0 || start + span.len != b.own.size() || at + cut > span.len) return false;
        const size_t tail = span.len - at - cut;
        const size_t len = at + text.size() + tail;
        if (tail == 0 && cut == 0) {
            // bytes added at the row's end are the area's end: appended (which reads text before it
            // lets go of an area it outgrows, so text may lie in the area)
            b.own.append(text);
        } else {
            std::string copy;
            if (Overlaps(text, b.own)) text = copy.assign(text);  // growing the area may move it
            if (len > span.len) b.own.resize(start + len);
            char* row = b.own.data() + start;
            std::memmove(row + at + text.size(), row + at + cut, tail);
            if (!text.empty()) std::memcpy(row + at, text.data(), text.size());
            if (len < span.len) b.own.resize(start + len);
        }
        const int64_t grown = static_cast<int64_t>(len) - static_cast<int64_t>(span.len);
        span.len = static_cast<uint32_t>(len);
        b.own_live += grown;
        b.bytes += grown;
        AddUp(p.node, 0, grown);
        hint = p;  // the rows and characters before this block are as they were
        if (b.bytes > kMaxBlockBytes && b.spans.size() > 1) Rebalance(p.first_row + static_cast<int>(p.index));
        return true;
    }

    // Row r gets these bytes (no line break in them).
    void SetRow(int r, std::string_view s) {
        const Place p = Locate(r);
        if (EditInPlace(p, 0, p.node->block.spans[p.index].len, s)) return;
        Block& b = p.node->block;
        Span& span = b.spans[p.index];
        const int64_t before = b.bytes;
        if ((span.off & kOwnBit) != 0 && s.size() <= span.len) {
            // shorter or the same: in place (memmove, as s may be a part of the row itself)
            if (!s.empty()) std::memmove(b.own.data() + (span.off & ~kOwnBit), s.data(), s.size());
            const uint32_t freed = span.len - static_cast<uint32_t>(s.size());
            b.own_live -= freed;
            b.bytes -= freed;
            span.len = static_cast<uint32_t>(s.size());
        } else {
            b.Drop(span);
            b.spans[p.index] = b.Append(s);  // (s may lie in the area: the append reads it first)
        }
        b.Tidy();
        AddUp(p.node, 0, b.bytes - before);
        hint = p;  // the rows and characters before this block are as they were
        if (b.bytes > kMaxBlockBytes && b.spans.size() > 1) Rebalance(r);
    }

    // Row r gets text before its byte `at` (its end when `at` is past it), unless the row would then
    // hold a CR LF pair: false, having changed nothing. The row in place when it ends its block's own
    // area, else written anew there.
    [[gnu::always_inline]] bool InsertInRow(int r, size_t at, std::string_view text) {
        const Place p = Locate(r);
        const std::string_view row = p.node->block.Row(p.index);
        at = std::min(at, row.size());
        if (MakesBreak({row.data(), at}, text, {row.data() + at, row.size() - at})) return false;
        if (text.empty() || EditInPlace(p, at, 0, text)) return true;
        std::string joined;
        joined.reserve(row.size() + text.size());
        joined.append(row.substr(0, at)).append(text).append(row.substr(at));
        SetRow(r, joined);
        return true;
    }

    // When `at` is at or past the end of row r: an empty row after it, in its block, and true. Else
    // false, having changed nothing. (The empty row starts at the end of the block's own area, so the
    // bytes written into it next go there in place.)
    bool BreakAtEnd(int r, size_t at) {
        const Place p = Locate(r);
        Block& b = p.node->block;
        if (at < b.spans[p.index].len) return false;
        const Span empty{static_cast<uint32_t>(b.own.size()) | kOwnBit, 0};
        b.spans.insert(b.spans.begin() + static_cast<long>(p.index + 1), empty);
        AddUp(p.node, 1, 0);
        hint = p;  // the rows and characters before this block are as they were
        if (b.spans.size() > kMaxBlockRows) Rebalance(r + 1);
        return true;
    }

    // Row r keeps its first `at` bytes (fewer than it has). They stay where they are; what the row gives
    // up at the end of its block's own area goes back to the area.
    void CutRow(int r, size_t at) {
        const Place p = Locate(r);
        Block& b = p.node->block;
        Span& span = b.spans[p.index];
        const auto cut = static_cast<uint32_t>(span.len - at);
        if ((span.off & kOwnBit) != 0) {
            const size_t start = span.off & ~kOwnBit;
            if (start + span.len == b.own.size()) b.own.resize(start + at);
            b.own_live -= cut;
        }
        span.len = static_cast<uint32_t>(at);
        b.bytes -= cut;
        b.Tidy();
        AddUp(p.node, 0, -static_cast<int64_t>(cut));
        hint = p;  // the rows and characters before this block are as they were
    }

    // A new row r (0 <= r <= Count()) with these bytes (no line break in them): it goes into the block
    // that holds row r, or at the end of the last block. Only an overfull block needs tidying after it.
    void InsertRow(int r, std::string_view s) {
        const Place p = Locate(r);
        Block& b = p.node->block;
        const Span span = b.Append(s);  // (s may lie in the area: the append reads it first)
        b.spans.insert(b.spans.begin() + static_cast<long>(p.index), span);
        AddUp(p.node, 1, static_cast<int64_t>(s.size()));
        hint = p;  // the rows and characters before this block are as they were
        if (b.spans.size() > kMaxBlockRows || b.bytes > kMaxBlockBytes) Rebalance(r);
    }

    // Rows [first, first + removed) are replaced by `added`; the text keeps at least one row. The added
    // rows may be views of the model's own rows.
    void Splice(int first, int removed, std::vector<std::string_view> added) {
        std::vector<Node*> unlinked;  // emptied blocks, freed at the end: `added` may point into them
        // Remove: the tail of the first block from the row, then whole blocks, then the head of the next.
        if (removed > 0) {
            const Place p = Locate(first);
            Node* n = p.node;
            size_t from = p.index;
            bool first_kept = true;
            for (int left = removed; left > 0 && n != nullptr; from = 0) {
                Block& b = n->block;
                const size_t take = std::min(static_cast<size_t>(left), b.spans.size() - from);
                const int64_t before = b.bytes;
                for (size_t k = from; k < from + take; ++k) b.Drop(b.spans[k]);
                b.spans.erase(b.spans.begin() + static_cast<long>(from), b.spans.begin() + static_cast<long>(from + take));
                left -= static_cast<int>(take);
                Node* next = Next(n);
                if (b.spans.empty()) {
                    Unlink(n);
                    unlinked.push_back(n);
                    first_kept = first_kept && n != p.node;
                } else {
                    AddUp(n, -static_cast<int>(take), b.bytes - before);
                }
                n = next;
            }
            // the rows before the first block are as they were, so its place still holds
            if (first_kept) hint = p;
        }
        if (root == nullptr) {
            root = new Node;
            last = nullptr;
            root->priority = NextPriority();
        }
        // Insert into the block that holds row `first` (or at the end of the last block).
        int64_t total = 0;
        for (std::string_view s : added) total += static_cast<int64_t>(s.size());
        std::string copy;
        const auto take_out = [&] {
            copy.reserve(static_cast<size_t>(total));
            for (std::string_view& s : added) {
                const size_t at = copy.size();
                copy.append(s);
                s = std::string_view(copy).substr(at);
            }
        };
        if (total > kMaxBlockBytes / 2) {
            // A text larger than a block goes in a block's worth at a time, the blocks split between
            // the pieces; splitting may move or free own areas, so the rows come out of them first.
            take_out();
        } else if (!added.empty()) {
            const Block& b = Locate(first).node->block;
            // the own area may move as it grows: rows in it come out first
            if (std::any_of(added.begin(), added.end(), [&](std::string_view s) { return Overlaps(s, b.own); })) {
                take_out();
            }
        }
        for (size_t at = 0; at < added.size();) {
            size_t to = at;
            int64_t bytes = 0;
            while (to < added.size() && (to == at || bytes + static_cast<int64_t>(added[to].size()) <= kMaxBlockBytes / 2)) {
                bytes += static_cast<int64_t>(added[to++].size());
            }
            const int row = first + static_cast<int>(at);
            const Place p = Locate(row);
            Block& b = p.node->block;
            b.own.reserve(b.own.size() + static_cast<size_t>(bytes));
            b.spans.insert(b.spans.begin() + static_cast<long>(p.index), to - at, Span{0, 0});
            for (size_t k = at; k < to; ++k) b.spans[p.index + (k - at)] = b.Append(added[k]);
            AddUp(p.node, static_cast<int>(to - at), bytes);
            hint = p;  // rows went into this block only: the rows before it are as they were
            if (to < added.size()) Rebalance(row);
            at = to;
        }
        for (Node* n : unlinked) delete n;
        // Keep the blocks in shape where the edit left its seams.
        const int added_rows = static_cast<int>(added.size());
        for (int r : {first - 1, first + added_rows - 1, first + added_rows}) {
            if (r >= 0 && r < Count()) Rebalance(r);
        }
    }

    // At least n bytes of room at the end of the last store, the whole rest of it handed out.
    std::span<char> Room(size_t n) {
        if (stores.empty() || stores.back().room() < n) {
            ByteBuffer store = StorePool::Take(n);
            stores.push_back(store.room() >= n ? std::move(store) : ByteBuffer::WithRoom(std::max(n, next_store)));
            next_store = std::min(std::max(2 * next_store, stores.back().room()), kLargestStore);
        }
        ByteBuffer& store = stores.back();
        claim = store.end();
        claim_end = claim + store.room();
        store.Fill(store.room());
        return {claim, static_cast<size_t>(claim_end - claim)};
    }
    // Whether text lies in the room handed out last.
    bool Claimed(std::string_view text) const {
        return claim != nullptr && text.data() >= claim && text.data() + text.size() <= claim_end;
    }
    // The room handed out last comes back from `from` on (it is the last store's end unless a newer
    // store was made meanwhile).
    void GiveBack(const char* from) {
        ByteBuffer& store = stores.back();
        if (claim_end == store.data() + store.size()) store.Truncate(static_cast<size_t>(from - store.data()));
        claim = claim_end = nullptr;
    }

    // Appends n > 0 rows after the last row (with `into_empty_last`, in place of the empty last row and
    // followed by an empty row, as Add does): row k is the next lengths[k] bytes of text, the rows
    // separated by CR LF there. The text is taken where it is when it lies in the room last handed out,
    // else copied to a store once. The last block is filled up to a loaded block's rows, then new
    // blocks of that size are made, their rows pointing into the store as a loaded text's do.
    void AppendRows(std::string_view text, const uint32_t* lengths, size_t n, bool into_empty_last) {
        if (!Claimed(text)) {
            const std::span<char> room = Room(text.size());
            std::memcpy(room.data(), text.data(), text.size());
            text = std::string_view(room.data(), text.size());
        }
        GiveBack(text.data() + text.size());
        Node* node = Last();
        if (into_empty_last) {
            node->block.spans.pop_back();  // no bytes: the block may be left without rows until filled
            AddUp(node, -1, 0);
        }
        size_t k = 0;
        const char* row = text.data();  // where row k starts
        while (k < n) {
            Block& b = node->block;
            if (b.spans.empty()) b.base = row;
            // the rows go into this block while their offsets from its base fit a row entry
            const int64_t first = row - b.base;
            const size_t had = b.spans.size();
            size_t to = k;
            if (first >= 0 && had < kLoadBlockRows) {
                // the entries made in one pass up to the block's rows, its bytes or the offsets' reach,
                // whichever ends first (a fresh block takes at least one row)
                b.spans.reserve(kLoadBlockRows + 1);  // (and the empty last row after them)
                const size_t last = k + std::min(n - k, kLoadBlockRows - had);
                const int64_t byte_room = kMaxBlockBytes / 2 - b.bytes;
                int64_t bytes = 0;
                auto off = static_cast<uint64_t>(first);
                for (; to < last; ++to) {
                    const uint32_t len = lengths[to];
                    if ((bytes + len > byte_room || off + len >= kOwnBit) && !(had == 0 && to == k)) break;
                    b.spans.push_back({static_cast<uint32_t>(off), len});
                    bytes += len;
                    off += len + 2;
                }
                row = b.base + off;
                b.bytes += bytes;
                if (to > k) AddUp(node, static_cast<int>(to - k), bytes);
                k = to;
            }
            if (k < n) {
                Node* next = new Node;
                InsertAfter(node, next);
                node = next;
            }
        }
        if (into_empty_last) {
            node->block.spans.push_back({static_cast<uint32_t>(node->block.own.size()) | kOwnBit, 0});
            AddUp(node, 1, 0);
        }
    }

    size_t StorageBytes() const {
        size_t total = base.size() + base.room();
        // (of the stores, the bytes written: the rest of a store is room not yet touched)
        for (const ByteBuffer& store : stores) total += store.size();
        for (const ByteBuffer& area : areas) total += area.size() + area.room();
        const std::function<void(const Node*)> add = [&](const Node* n) {
            if (n == nullptr) return;
            total += sizeof(Node) + n->block.own.capacity();
            // (a loaded block's first entries are in an index area, counted above)
            if (!n->block.spans.empty() && !InAreas(n->block.spans.data())) {
                total += n->block.spans.capacity() * sizeof(Span);
            }
            add(n->left);
            add(n->right);
        };
        add(root);
        return total;
    }
    bool InAreas(const Span* p) const {
        return std::any_of(areas.begin(), areas.end(), [&](const ByteBuffer& a) {
            const auto* c = reinterpret_cast<const char*>(p);
            return c >= a.data() && c < a.data() + a.size() + a.room();
        });
    }

    // The block holding row r: its own area tidied, split when overfull, joined to a neighbour when small.
    void Rebalance(int r) {
        const Place at = Locate(r);
        Node* n = at.node;
        Block& b = n->block;
        const size_t count = b.spans.size();
        if (count > kMaxBlockRows || (count > 1 && b.bytes > kMaxBlockBytes)) {
            std::vector<size_t> starts{0};
            // Pieces about half full (in rows, and at most half the bytes a block may hold), so that the
            // next inserts do not split them again at once.
            const size_t by_rows = (count + kMaxBlockRows / 2 - 1) / (kMaxBlockRows / 2);
            const size_t per_piece = (count + by_rows - 1) / by_rows;
            size_t rows_in = 0;
            int64_t bytes_in = 0;
            const bool growing_at_end = count <= kMaxBlockRows + kTailRows && b.bytes <= kMaxBlockBytes &&
                                        at.index < count && count - at.index <= kTailRows && Next(n) == nullptr;
            // A text written row by row near its end: the rows from r on start a new last block, so the
            // blocks behind stay full and a split moves a few rows, not half a block.
            if (growing_at_end) starts.push_back(at.index);
            for (size_t k = 0; k < count && !growing_at_end; ++k) {
                const uint32_t len = b.spans[k].len;
                if (rows_in > 0 && (rows_in == per_piece || bytes_in + len > kMaxBlockBytes / 2)) {
                    starts.push_back(k);
                    rows_in = 0;
                    bytes_in = 0;
                }
                ++rows_in;
                bytes_in += len;
            }
            starts.push_back(count);
            std::vector<Node*> made;
            for (size_t p = 1; p + 1 < starts.size(); ++p) {
                Node* piece = made.emplace_back(new Node);
                piece->block.base = b.base;
                int64_t own = 0;
                for (size_t k = starts[p]; k < starts[p + 1]; ++k) {
                    if ((b.spans[k].off & kOwnBit) != 0) own += b.spans[k].len;
                }
                // A block written at its end gets room for the bytes of the one it leaves behind and a
                // little more: rows written alike then fill it without growing it, and it keeps about
                // its bytes when its turn to be left behind comes, without a rewrite.
                if (growing_at_end) own = std::max(own, std::min(b.own_live + b.own_live / 32, kAreaAhead));
                piece->block.own.reserve(static_cast<size_t>(own));
                // (room for the rows that make a block written at its end split, so that the block it
                // leaves behind keeps the entries it holds, not twice as many)
                piece->block.spans.reserve(kMaxBlockRows + kTailRows);
                for (size_t k = starts[p]; k < starts[p + 1]; ++k) piece->block.Take(b, k);
            }
            const size_t keep = starts[1];
            for (size_t k = keep; k < count; ++k) b.Drop(b.spans[k]);
            b.spans.resize(keep);
            // The block keeps about its live bytes: its own area, grown by doubling, would otherwise
            // hold up to twice them for good (a block left behind by rows written at the end is not
            // written again).
            b.Trim();
            PullUp(n);
            Node* after = n;
            for (Node* piece : made) {
                InsertAfter(after, piece);
                after = piece;
            }
            return;
        }
        b.Tidy();
        if (count >= kMinBlockRows) return;
        Node* next = Next(n);
        Node* prev = Prev(n);
        const auto fits = [&](const Node* other) {
            return other != nullptr && count + other->block.spans.size() <= kMaxBlockRows &&
                   b.bytes + other->block.bytes <= kMaxBlockBytes;
        };
        if (fits(next)) {
            Join(n, next);
        } else if (fits(prev)) {
            Join(prev, n);
        }
    }

    // Moves the rows of `from` (the block right after `into`) to the end of `into` and frees `from`.
    void Join(Node* into, Node* from) {
        Unlink(from);
        Block& b = into->block;
        for (size_t k = 0; k < from->block.spans.size(); ++k) b.Take(from->block, k);
        b.Tidy();
        PullUp(into);
        delete from;
    }
};

std::vector<std::string> SplitAtCrLf(std::string_view text) {
    std::vector<std::string> out;
    SplitCrLf(text, [&](const char* p, size_t n) { out.emplace_back(p, n); });
    return out;
}

std::vector<std::string> SplitAtAnyBreak(std::string_view text) {
    std::vector<std::string> out;
    SplitAnyBreak(text, [&](const char* p, size_t n) { out.emplace_back(p, n); });
    return out;
}

namespace {

std::vector<std::string_view> ViewsAtCrLf(std::string_view text) {
    std::vector<std::string_view> out;
    SplitCrLf(text, [&](const char* p, size_t n) { out.emplace_back(p, n); });
    return out;
}

}  // namespace

TextModel::TextModel() : rows_(std::make_unique<Rows>()) {}
TextModel::TextModel(std::string_view text) : TextModel() { SetText(text); }
TextModel::~TextModel() = default;

void TextModel::AddObserver(TextObserver* observer) {
    if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TextModel::RemoveObserver(TextObserver* observer) {
    const auto at = std::find(observers_.begin(), observers_.end(), observer);
    if (at == observers_.end()) return;
    if (telling_ > 0) {
        *at = nullptr;  // the list is walked by index: compacted when the telling is over
    } else {
        observers_.erase(at);
    }
}

// Each observer in turn; one added meanwhile is told from the next change on.
template <class Tell>
static void TellAll(std::vector<TextObserver*>& observers, int& telling, Tell tell) {
    ++telling;
    for (size_t i = 0, n = observers.size(); i < n; ++i) {
        if (observers[i] != nullptr) tell(*observers[i]);
    }
    if (--telling == 0) std::erase(observers, nullptr);
}

void TextModel::Notify(int first, int removed, int added, bool reset) {
    if (observers_.empty()) return;
    TellAll(observers_, telling_, [&](TextObserver& o) {
        if (reset) o.TextReset();
        o.RowsReplaced(first, removed, added);
    });
}

std::string TextModel::Text() const {
    std::string out;
    out.reserve(static_cast<size_t>(Length()));
    bool first = true;
    rows_->ForRows(0, [&](std::string_view row) {
        if (!first) out += "\r\n";
        first = false;
        out += row;
        return true;
    });
    return out;
}

bool TextModel::WriteText(const std::function<bool(std::string_view)>& sink) const {
    std::string piece;
    piece.reserve(std::min(kWritePiece, static_cast<size_t>(Length())));  // a short text needs no 1 MB
    bool ok = true;
    bool first = true;
    rows_->ForRows(0, [&](std::string_view row) {
        if (!first) piece += "\r\n";
        first = false;
        if (row.size() >= kWritePiece / 4) {
            // a long row goes out as it is, after what was gathered before it
            ok = (piece.empty() || sink(piece)) && sink(row);
            piece.clear();
        } else {
            piece += row;
            if (piece.size() >= kWritePiece - kWritePiece / 4) {
                ok = sink(piece);
                piece.clear();
            }
        }
        return ok;
    });
    if (ok && !piece.empty()) ok = sink(piece);
    return ok;
}

bool TextModel::WriteLines(const std::function<bool(std::string_view)>& sink) const {
    // The rows joined by CR LF end with the break of the last line unless that line holds bytes (an
    // empty last row is what follows the final break, not a line).
    return WriteText(sink) && (Count() < RowCount() || sink("\r\n"));
}

void TextModel::SetText(std::string_view text) { SetText(std::string(text)); }

void TextModel::SetText(std::string&& text) {
    const int old = RowCount();
    rows_->Assign(std::move(text), false);
    modified_ = false;
    Notify(0, old, RowCount(), true);
}

void TextModel::LoadText(std::string_view bytes) { LoadText(std::string(bytes)); }

void TextModel::LoadText(std::string&& bytes) { LoadText(ByteBuffer(std::move(bytes))); }

void TextModel::LoadText(ByteBuffer&& bytes) {
    const int old = RowCount();
    rows_->Assign(std::move(bytes), true);
    modified_ = false;
    Notify(0, old, RowCount(), true);
}

int64_t TextModel::Length() const { return rows_->Length(); }

size_t TextModel::StorageBytes() const { return rows_->StorageBytes(); }

int TextModel::RowCount() const { return rows_->Count(); }

int TextModel::Count() const {
    const int n = RowCount();
    const auto& last = rows_->Last()->block;
    return last.spans.back().len == 0 ? n - 1 : n;
}

std::string_view TextModel::Line(int i) const { return rows_->RowOrNone(i); }

void TextModel::Put(int i, std::string_view s) {
    if (i < 0 || i >= RowCount()) return;
    int added = 1;
    if (s.find("\r\n") == std::string_view::npos) {
        rows_->SetRow(i, s);
    } else {
        auto parts = ViewsAtCrLf(s);
        added = static_cast<int>(parts.size());
        rows_->Splice(i, 1, std::move(parts));
    }
    modified_ = true;
    Notify(i, 1, added);
}

void TextModel::Add(std::string_view s) {
    if (Line(RowCount() - 1).empty()) {
        // empty text or a final break: s and a break go into the empty last row
        const int last = RowCount() - 1;
        auto parts = ViewsAtCrLf(s);
        parts.emplace_back();
        const int added = static_cast<int>(parts.size());
        rows_->Splice(last, 1, std::move(parts));
        modified_ = true;
        Notify(last, 1, added);
    } else {
        Insert(RowCount(), s);
    }
}

void TextModel::AddRows(std::string_view text, std::span<const uint32_t> lengths) {
    if (lengths.empty()) return;
    uint64_t bytes = 2 * (lengths.size() - 1);
    for (uint32_t n : lengths) bytes += n;
    if (bytes != text.size()) {
        Add(text);  // not the rows it says: the rows the text holds
        if (rows_->Claimed(text)) rows_->GiveBack(text.data());
        return;
    }
    assert(text.size() < 2 || [&] {
        size_t at = 0;
        for (uint32_t n : lengths) {
            if (text.substr(at, n).find("\r\n") != std::string_view::npos) return false;
            at += n + 2;
        }
        return true;
    }());
    const int last = RowCount() - 1;
    const bool into_empty_last = Line(last).empty();
    rows_->AppendRows(text, lengths.data(), lengths.size(), into_empty_last);
    modified_ = true;
    const int added = static_cast<int>(lengths.size());
    if (into_empty_last) {
        Notify(last, 1, added + 1);
    } else {
        Notify(last + 1, 0, added);
    }
}

std::span<char> TextModel::RowRoom(size_t n) { return rows_->Room(n); }

void TextModel::Insert(int i, std::string_view s) {
    if (i < 0 || i > RowCount()) return;
    if (s.find("\r\n") == std::string_view::npos) {
        // one row, the common case of a program writing line by line
        rows_->InsertRow(i, s);
        modified_ = true;
        Notify(i, 0, 1);
        return;
    }
    auto parts = ViewsAtCrLf(s);
    const int added = static_cast<int>(parts.size());
    rows_->Splice(i, 0, std::move(parts));
    modified_ = true;
    Notify(i, 0, added);
}

void TextModel::InsertInRow(int i, size_t at, std::string_view s) {
    if (i < 0 || i >= RowCount()) return;
    if (rows_->InsertInRow(i, at, s)) {
        modified_ = true;
        Notify(i, 1, 1);
        return;
    }
    // The row breaks in two or more: written as Put writes a text with breaks.
    const std::string_view row = rows_->Row(i);
    at = std::min(at, row.size());
    std::string joined;
    joined.reserve(row.size() + s.size());
    joined.append(row.substr(0, at)).append(s).append(row.substr(at));
    Put(i, joined);
}

void TextModel::SplitRow(int i, size_t at) {
    if (i < 0 || i >= RowCount()) return;
    if (!rows_->BreakAtEnd(i, at)) {
        // The rest is copied out first: the row gives its bytes back when it is cut.
        const std::string rest(rows_->Row(i).substr(at));
        rows_->CutRow(i, at);
        modified_ = true;
        Notify(i, 1, 1);
        rows_->InsertRow(i + 1, rest);
    }
    modified_ = true;
    Notify(i + 1, 0, 1);
}

void TextModel::Delete(int i) {
    if (i < 0 || i >= RowCount()) return;
    if (i == RowCount() - 1) {
        // the last row keeps the break before it: only its bytes go
        if (Line(i).empty()) return;
        Put(i, {});
        return;
    }
    rows_->Splice(i, 1, {});
    modified_ = true;
    Notify(i, 1, 0);
}

void TextModel::Clear() {
    const int old = RowCount();
    if (!rows_->Empty()) rows_->Assign(ByteBuffer(), false);  // panes are emptied again and again
    modified_ = true;
    Notify(0, old, 1, true);
}

int64_t TextModel::RowOffset(int row) const {
    if (row < 0 || row >= RowCount()) return -1;
    return rows_->Offset(row);
}

int TextModel::RowFromOffset(int64_t offset) const { return rows_->RowAt(offset); }

std::string TextModel::Range(int64_t offset, int64_t length) const {
    const int64_t len = Length();
    offset = std::clamp<int64_t>(offset, 0, len);
    length = std::clamp<int64_t>(length, 0, len - offset);
    std::string out;
    if (length == 0) return out;
    out.reserve(static_cast<size_t>(length));
    const int64_t end = offset + length;
    const int first = RowFromOffset(offset);
    int64_t row_start = RowOffset(first);
    int64_t pos = offset;
    rows_->ForRows(first, [&](std::string_view r) {
        const int64_t row_end = row_start + static_cast<int64_t>(r.size());
        if (pos < row_end) {
            const int64_t take = std::min(end, row_end) - pos;
            out.append(r.substr(static_cast<size_t>(pos - row_start), static_cast<size_t>(take)));
            pos += take;
        }
        if (pos >= end) return false;
        // the line break: two characters, of which the range may hold the first or the second only
        if (pos == row_end) {
            out += end >= row_end + 2 ? "\r\n" : "\r";
        } else {
            out += '\n';
        }
        pos = std::min(end, row_end + 2);
        row_start = row_end + 2;
        return pos < end;
    });
    return out;
}

void TextModel::Replace(int64_t offset, int64_t length, std::string_view text) {
    const int64_t len = Length();
    offset = std::clamp<int64_t>(offset, 0, len);
    length = std::clamp<int64_t>(length, 0, len - offset);
    const int first = RowFromOffset(offset);
    const int last = RowFromOffset(offset + length);
    const int64_t first_start = RowOffset(first);
    const int64_t last_start = RowOffset(last);
    const std::string_view fr = rows_->Row(first);
    const std::string_view lr = rows_->Row(last);
    // An offset inside a CR LF pair counts as the end of its row.
    const size_t head_len = static_cast<size_t>(std::min<int64_t>(offset - first_start, static_cast<int64_t>(fr.size())));
    const size_t tail_from =
        static_cast<size_t>(std::min<int64_t>(offset + length - last_start, static_cast<int64_t>(lr.size())));
    const int removed = last - first + 1;
    if (removed == 1 && !MakesBreak(fr.substr(0, head_len), text, lr.substr(tail_from)) &&
        rows_->EditRowInPlace(first, head_len, tail_from - head_len, text)) {
        modified_ = true;
        Notify(first, 1, 1);
        return;
    }
    std::string joined;
    joined.reserve(head_len + text.size() + (lr.size() - tail_from));
    joined.append(fr.substr(0, head_len));
    joined.append(text);
    joined.append(lr.substr(tail_from));
    int added = 1;
    if (removed == 1 && joined.find("\r\n") == std::string::npos) {
        rows_->SetRow(first, joined);
    } else {
        auto parts = ViewsAtCrLf(joined);
        added = static_cast<int>(parts.size());
        rows_->Splice(first, removed, std::move(parts));
    }
    modified_ = true;
    Notify(first, removed, added);
}

}  // namespace platform
