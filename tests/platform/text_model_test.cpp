#include "platform/text_model.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <fstream>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/text_selection.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

// The heap's bytes in use while a test counts them, and their peak: what an edit allocates on its way,
// not only what the model keeps afterwards. (Memory allocated before the count and freed during it counts
// negative, so the peak is a lower bound of the growth.)
namespace {
std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_in_use{0};
std::atomic<int64_t> g_peak{0};
}  // namespace

void* operator new(size_t n) {
    void* p = std::malloc(n != 0 ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
    if (g_counting) {
        const int64_t now = g_in_use += static_cast<int64_t>(malloc_usable_size(p));
        for (int64_t peak = g_peak; now > peak && !g_peak.compare_exchange_weak(peak, now);) {
        }
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (p != nullptr && g_counting) g_in_use -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace platform {
namespace {

// Keeps a copy of the rows up to date from the notifications alone, as a view does.
class MirrorObserver : public TextObserver {
public:
    explicit MirrorObserver(const TextModel& model) : model_(model) {
        for (int i = 0; i < model.RowCount(); ++i) rows.emplace_back(model.Line(i));
    }
    void RowsReplaced(int first, int removed, int added) override {
        std::vector<std::string> now;
        for (int k = 0; k < added; ++k) now.emplace_back(model_.Line(first + k));
        rows.erase(rows.begin() + first, rows.begin() + first + removed);
        rows.insert(rows.begin() + first, now.begin(), now.end());
        ++changes;
    }

    std::vector<std::string> rows;
    int changes = 0;

private:
    const TextModel& model_;
};

// Every notification, in order.
struct Change {
    int first, removed, added;
    bool operator==(const Change&) const = default;
};
struct Recorder : TextObserver {
    std::vector<Change> changes;
    void RowsReplaced(int first, int removed, int added) override { changes.push_back({first, removed, added}); }
};

struct EditCase {
    const char* name;
    std::string before;
    std::function<void(TextModel&)> edit;
    std::string after;
    int count;  // Count() afterwards
};

TEST(TextModel, LineOperations) {
    const EditCase cases[] = {
        {"empty text has no lines", "", [](TextModel&) {}, "", 0},
        {"one unterminated line", "ab", [](TextModel&) {}, "ab", 1},
        {"a final break adds no line", "ab\r\n", [](TextModel&) {}, "ab\r\n", 1},
        {"two breaks are two empty lines", "\r\n\r\n", [](TextModel&) {}, "\r\n\r\n", 2},
        {"lone CR and LF are bytes", "a\rb\nc", [](TextModel&) {}, "a\rb\nc", 1},
        {"Put keeps the break", "ab\r\ncd", [](TextModel& m) { m.Put(0, "X"); }, "X\r\ncd", 2},
        {"Put on the empty last row adds no break", "ab\r\n", [](TextModel& m) { m.Put(1, "c"); }, "ab\r\nc", 2},
        {"Put on an empty text", "", [](TextModel& m) { m.Put(0, "c"); }, "c", 1},
        {"Put splits at CR LF", "ab", [](TextModel& m) { m.Put(0, "x\r\ny"); }, "x\r\ny", 2},
        {"Put past the rows does nothing", "ab", [](TextModel& m) { m.Put(1, "c"); }, "ab", 1},
        {"Add to empty", "", [](TextModel& m) { m.Add("a"); }, "a\r\n", 1},
        {"Add to a terminated text", "a\r\n", [](TextModel& m) { m.Add("b"); }, "a\r\nb\r\n", 2},
        {"Add to an unterminated text", "a", [](TextModel& m) { m.Add("b"); }, "a\r\nb", 2},
        {"Add empty to an unterminated text", "a", [](TextModel& m) { m.Add(""); }, "a\r\n", 1},
        {"Insert before a row", "a\r\nb", [](TextModel& m) { m.Insert(1, "x"); }, "a\r\nx\r\nb", 3},
        {"Insert at the row count appends", "a", [](TextModel& m) { m.Insert(1, "x"); }, "a\r\nx", 2},
        {"Insert past the end does nothing", "a", [](TextModel& m) { m.Insert(2, "x"); }, "a", 1},
        {"Delete a middle row", "a\r\nb\r\nc", [](TextModel& m) { m.Delete(1); }, "a\r\nc", 2},
        {"Delete the last row keeps the break", "a\r\nb", [](TextModel& m) { m.Delete(1); }, "a\r\n", 1},
        {"Delete the only row", "a", [](TextModel& m) { m.Delete(0); }, "", 0},
        {"Delete the first of two", "a\r\nb", [](TextModel& m) { m.Delete(0); }, "b", 1},
        {"Clear", "a\r\nb", [](TextModel& m) { m.Clear(); }, "", 0},
        {"Replace across rows", "abc\r\ndef\r\nghi", [](TextModel& m) { m.Replace(1, 10, "X"); }, "aXhi", 1},
        {"Replace ending inside a CR LF", "abc\r\ndef\r\nghi", [](TextModel& m) { m.Replace(1, 8, "X"); },
         "aX\r\nghi", 2},
        {"Replace inserting breaks", "ab", [](TextModel& m) { m.Replace(1, 0, "1\r\n2\r\n"); }, "a1\r\n2\r\nb", 3},
        {"Replace removing a break", "ab\r\ncd", [](TextModel& m) { m.Replace(2, 2, ""); }, "abcd", 1},
        {"Replace from inside a CR LF", "ab\r\ncd", [](TextModel& m) { m.Replace(3, 2, "X"); }, "abXd", 1},
        {"Replace clamps to the text", "ab", [](TextModel& m) { m.Replace(5, 9, "X"); }, "abX", 1},
        {"SetText splits at CR LF only", "", [](TextModel& m) { m.SetText("a\rb\r\nc"); }, "a\rb\r\nc", 2},
        {"LoadText splits at every break", "", [](TextModel& m) { m.LoadText("a\rb\nc\r\n\n"); },
         "a\r\nb\r\nc\r\n\r\n", 4},
    };
    for (const auto& c : cases) {
        TextModel m(c.before);
        c.edit(m);
        EXPECT_EQ(m.Text(), c.after) << c.name;
        EXPECT_EQ(m.Count(), c.count) << c.name;
        EXPECT_EQ(m.Length(), static_cast<int64_t>(c.after.size())) << c.name;
    }
}

TEST(TextModel, ReadingLinesAndOffsets) {
    const TextModel m("ab\r\n\r\ncde");
    EXPECT_EQ(m.Line(0), "ab");
    EXPECT_EQ(m.Line(1), "");
    EXPECT_EQ(m.Line(2), "cde");
    EXPECT_EQ(m.Line(3), "");  // past the rows reads as empty
    EXPECT_EQ(m.Line(-1), "");

    struct OffsetCase {
        int64_t offset;
        int row;
    };
    const OffsetCase rows[] = {
        {-5, 0}, {0, 0}, {2, 0},  // the end of a row is in the row
        {3, 0},                   // so is the middle of its CR LF
        {4, 1}, {5, 1}, {6, 2}, {9, 2}, {100, 2},
    };
    for (const auto& c : rows) EXPECT_EQ(m.RowFromOffset(c.offset), c.row) << c.offset;
    EXPECT_EQ(m.RowOffset(0), 0);
    EXPECT_EQ(m.RowOffset(1), 4);
    EXPECT_EQ(m.RowOffset(2), 6);
    EXPECT_EQ(m.RowOffset(3), -1);

    EXPECT_EQ(m.Range(1, 4), "b\r\n\r");
    EXPECT_EQ(m.Range(3, 4), "\n\r\nc");  // starting inside a break
    EXPECT_EQ(m.Range(7, 50), "de");
    EXPECT_EQ(m.Range(-3, 2), "ab");
}

// Two views of one model follow every edit; one that leaves while it is told does not keep the other
// from being told, and is told nothing after.
TEST(TextModel, SeveralObserversFollowOneModel) {
    TextModel m("abc\r\ndef");
    MirrorObserver first(m), second(m);
    struct Leaver : MirrorObserver {
        using MirrorObserver::MirrorObserver;
        TextModel* model = nullptr;
        void RowsReplaced(int f, int removed, int added) override {
            MirrorObserver::RowsReplaced(f, removed, added);
            model->RemoveObserver(this);
        }
    } leaver(m);
    leaver.model = &m;
    m.AddObserver(&first);
    m.AddObserver(&leaver);
    m.AddObserver(&second);
    m.AddObserver(&first);  // once only

    m.Replace(1, 1, "X\r\nY");
    m.Replace(0, 0, "Z");
    for (const MirrorObserver* o : {&first, &second}) {
        EXPECT_EQ(o->rows, (std::vector<std::string>{"ZaX", "Yc", "def"}));
        EXPECT_EQ(o->changes, 2);
    }
    EXPECT_EQ(leaver.changes, 1);

    m.RemoveObserver(&first);
    m.SetText("q");
    EXPECT_EQ(first.rows, (std::vector<std::string>{"ZaX", "Yc", "def"}));
    EXPECT_EQ(second.rows, (std::vector<std::string>{"q"}));
}

// A naive model on one string: what every operation must give.
struct Reference {
    std::string text;

    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        size_t start = 0;
        for (;;) {
            const size_t p = text.find("\r\n", start);
            if (p == std::string::npos) break;
            rows.push_back(text.substr(start, p - start));
            start = p + 2;
        }
        rows.push_back(text.substr(start));
        return rows;
    }
    // Where each line break starts; row i runs from RowStart(i) to RowEnd(i).
    std::vector<size_t> Breaks() const {
        std::vector<size_t> breaks;
        for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) breaks.push_back(p);
        return breaks;
    }
    static size_t RowStart(const std::vector<size_t>& breaks, size_t i) { return i == 0 ? 0 : breaks[i - 1] + 2; }
    size_t RowEnd(const std::vector<size_t>& breaks, size_t i) const {
        return i < breaks.size() ? breaks[i] : text.size();
    }
    static std::vector<size_t> Offsets(const std::vector<std::string>& rows) {
        std::vector<size_t> offsets;
        size_t off = 0;
        for (const auto& r : rows) {
            offsets.push_back(off);
            off += r.size() + 2;
        }
        return offsets;
    }
    // An offset inside a CR LF pair counts as the end of its row.
    size_t Snap(size_t offset) const {
        if (offset == 0 || offset >= text.size()) return offset;
        // the LF of a break: the CR before it ends a row, unless that CR is itself the LF's row's byte
        if (text[offset - 1] == '\r' && text[offset] == '\n') {
            // CR LF always breaks, and the first CR LF from the row start is the break
            return offset - 1;
        }
        return offset;
    }
    void Replace(size_t offset, size_t length, const std::string& s) {
        offset = std::min(offset, text.size());
        length = std::min(length, text.size() - offset);
        const size_t a = Snap(offset), b = Snap(offset + length);
        text = text.substr(0, a) + s + text.substr(b);
    }
};

void ExpectSame(const TextModel& m, const Reference& ref, const char* what) {
    ASSERT_EQ(m.Text(), ref.text) << what;
    const auto rows = ref.Rows();
    const auto offs = Reference::Offsets(rows);
    ASSERT_EQ(m.RowCount(), static_cast<int>(rows.size())) << what;
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(m.RowOffset(static_cast<int>(i)), static_cast<int64_t>(offs[i])) << what << " row " << i;
        ASSERT_EQ(m.RowFromOffset(static_cast<int64_t>(offs[i] + rows[i].size())), static_cast<int>(i)) << what;
    }
}

// Edits whose ends fall on the first and last rows of the model's blocks of 512 rows.
TEST(TextModel, EditsAtBlockBoundaries) {
    struct Case {
        const char* name;
        int from_row, to_row;  // Replace from the start of from_row to the start of to_row (-1: the end)
        int new_rows;          // rows in the replacement text
    };
    const Case cases[] = {
        {"a whole block", 512, 1024, 0},
        {"the first block", 0, 512, 0},
        {"the last blocks", 1024, -1, 0},
        {"everything", 0, -1, 0},
        {"a whole block by many rows", 512, 1024, 1500},
        {"at a block start, many rows", 512, 512, 1500},
        {"a block and a row", 511, 1025, 3},
    };
    std::string start;
    for (int i = 0; i < 2048; ++i) start += std::to_string(i) + "\r\n";
    for (const auto& c : cases) {
        TextModel m(start);
        MirrorObserver mirror(m);
        m.AddObserver(&mirror);
        Reference ref{start};
        std::string repl;
        for (int k = 0; k < c.new_rows; ++k) repl += "new" + std::to_string(k) + "\r\n";
        const int64_t from = m.RowOffset(c.from_row);
        const int64_t to = c.to_row < 0 ? m.Length() : m.RowOffset(c.to_row);
        m.Replace(from, to - from, repl);
        ref.Replace(static_cast<size_t>(from), static_cast<size_t>(to - from), repl);
        ExpectSame(m, ref, c.name);
        ASSERT_EQ(mirror.rows, ref.Rows()) << c.name;
        // and the model still edits well around the seam
        m.Insert(c.from_row, "x");
        m.Delete(c.from_row > 0 ? c.from_row - 1 : 0);
        m.Put(0, "y");
        std::vector<std::string> rows = ref.Rows();
        rows.insert(rows.begin() + c.from_row, "x");
        rows.erase(rows.begin() + (c.from_row > 0 ? c.from_row - 1 : 0));
        rows[0] = "y";
        ref.text.clear();
        for (size_t k = 0; k < rows.size(); ++k) ref.text += (k ? "\r\n" : "") + rows[k];
        ExpectSame(m, ref, c.name);
    }
}

TEST(TextModel, RandomEditsMatchAPlainString) {
    std::mt19937 rng(20240);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* pieces[] = {"a", "bc", "\x82\xa0", "\r", "\n", "\r\n", "", "xyz"};
    auto random_text = [&](int parts) {
        std::string s;
        for (int k = 0; k < parts; ++k) s += pieces[pick(8)];
        return s;
    };

    // Enough rows for several blocks, kept at about that size by the edits below.
    std::string start;
    for (int i = 0; i < 1500; ++i) start += "row" + std::to_string(i) + "\r\n";
    Reference ref{start};
    TextModel m(start);
    MirrorObserver mirror(m);
    m.AddObserver(&mirror);
    TextSelection sel(m);

    for (int step = 0; step < 600; ++step) {
        const auto breaks = ref.Breaks();
        const int rows = m.RowCount();
        ASSERT_EQ(rows, static_cast<int>(breaks.size()) + 1);
        const int len = static_cast<int>(m.Length());
        // every 25th step inserts many rows and every 40th removes many: blocks split and merge
        const int op = step % 25 == 0 || step % 40 == 0 ? 5 : pick(7);
        if (op == 0) {  // Put
            const int i = pick(rows);
            const int own = pick(4) == 0 ? pick(rows) : -1;  // sometimes a view of one of its own rows
            std::string s = own >= 0 ? std::string(m.Line(own)) : random_text(3);
            m.Put(i, own >= 0 ? m.Line(own) : std::string_view(s));
            const size_t a = Reference::RowStart(breaks, i), e = ref.RowEnd(breaks, i);
            ref.text.replace(a, e - a, s);
        } else if (op == 1) {  // Insert
            const int i = pick(rows + 1);
            const int own = pick(4) == 0 ? pick(rows) : -1;
            std::string s = own >= 0 ? std::string(m.Line(own)) : random_text(3);
            m.Insert(i, own >= 0 ? m.Line(own) : std::string_view(s));
            if (i < rows) ref.text.insert(Reference::RowStart(breaks, i), s + "\r\n");
            else ref.text += "\r\n" + s;
        } else if (op == 2 || op == 3) {  // Delete, sometimes a run of them
            const int run = op == 3 ? 1 + pick(40) : 1;
            const int i = pick(rows);
            for (int k = 0; k < run; ++k) m.Delete(i);
            // the rows from i go, up to the last one, which is only emptied
            const int gone = std::min(run, rows - 1 - i);
            const size_t a = Reference::RowStart(breaks, i);
            ref.text.erase(a, Reference::RowStart(breaks, i + gone) - a);
            if (gone < run) ref.text.erase(a);
        } else if (op == 4) {  // Add
            std::string s = random_text(2);
            m.Add(s);
            if (ref.text.empty() || ref.text.ends_with("\r\n")) ref.text += s + "\r\n";
            else ref.text += "\r\n" + s;
        } else if (op == 5) {  // Replace
            const int off = pick(len + 3);
            const int length = pick(step % 40 == 0 ? 5000 : 40);
            std::string s = random_text(pick(4));
            if (step % 25 == 0) {
                for (int k = 0; k < 300; ++k) s += "n" + std::to_string(k) + "\r\n";
            }
            m.Replace(off, length, s);
            ref.Replace(static_cast<size_t>(off), static_cast<size_t>(length), s);
        } else {  // SetSelText over a random selection
            sel.Select(pick(len + 1), pick(30));
            const int64_t sel_start = sel.SelStart(), sel_len = sel.SelLength();
            std::string s = random_text(3);
            const int64_t before = static_cast<int64_t>(ref.text.size());
            sel.SetSelText(s);
            ref.Replace(static_cast<size_t>(sel_start), static_cast<size_t>(sel_len), s);
            EXPECT_EQ(sel.SelStart(), sel_start + static_cast<int64_t>(ref.text.size()) - before + sel_len);
        }

        if (step % 5 == 0) {
            ASSERT_EQ(m.Text(), ref.text) << "step " << step << " op " << op;
        }
        ASSERT_EQ(m.Length(), static_cast<int64_t>(ref.text.size()));
        // Rows and offsets at a few places each step; everything, notifications included, now and then.
        const auto now = ref.Breaks();
        const int now_rows = static_cast<int>(now.size()) + 1;
        ASSERT_EQ(m.RowCount(), now_rows) << "step " << step;
        const bool full = step % 100 == 0;
        for (int probe = 0; probe < (full ? now_rows : 8); ++probe) {
            const int i = full ? probe : pick(now_rows);
            const size_t a = Reference::RowStart(now, i), e = ref.RowEnd(now, i);
            ASSERT_EQ(m.Line(i), std::string_view(ref.text).substr(a, e - a)) << "step " << step;
            ASSERT_EQ(m.RowOffset(i), static_cast<int64_t>(a)) << "step " << step;
            ASSERT_EQ(m.RowFromOffset(static_cast<int64_t>(a)), i) << "step " << step;
            ASSERT_EQ(m.RowFromOffset(static_cast<int64_t>(e + 1)), i) << "step " << step;  // inside the break
        }
        if (step % 10 == 0) {
            ASSERT_EQ(mirror.rows, ref.Rows()) << "step " << step;  // the notifications were exact
        }
        const size_t from = static_cast<size_t>(pick(static_cast<int>(ref.text.size()) + 1));
        const size_t count = static_cast<size_t>(pick(3000));
        ASSERT_EQ(m.Range(static_cast<int64_t>(from), static_cast<int64_t>(count)), ref.text.substr(from, count));
    }
}

// The trivial model: a vector of rows. Every operation in terms of rows, so that it shares no code with
// the offsets and splits it checks.
struct RowsReference {
    std::vector<std::string> rows{""};

    static std::vector<std::string> Split(std::string_view s) {
        std::vector<std::string> out;
        for (size_t from = 0;;) {
            const size_t p = s.find("\r\n", from);
            out.emplace_back(s.substr(from, p == std::string_view::npos ? std::string_view::npos : p - from));
            if (p == std::string_view::npos) return out;
            from = p + 2;
        }
    }
    void Splice(size_t at, size_t removed, const std::vector<std::string>& added) {
        rows.erase(rows.begin() + static_cast<long>(at), rows.begin() + static_cast<long>(at + removed));
        rows.insert(rows.begin() + static_cast<long>(at), added.begin(), added.end());
    }
    std::string Joined() const {
        std::string out;
        for (size_t k = 0; k < rows.size(); ++k) out += (k ? "\r\n" : "") + rows[k];
        return out;
    }
    // The row and column of an offset; an offset inside a CR LF counts as its row's end.
    std::pair<size_t, size_t> At(size_t offset) const {
        size_t k = 0;
        while (k + 1 < rows.size() && offset >= rows[k].size() + 2) offset -= rows[k++].size() + 2;
        return {k, std::min(offset, rows[k].size())};
    }
};

// One edit, applied alike to the model and the reference.
struct Edit {
    enum Kind { kPut, kInsert, kDelete, kAdd, kReplace, kPutOwnRow } kind;
    int64_t a = 0;  // the row, or the offset
    int64_t b = 0;  // the length of a Replace, or the row a kPutOwnRow copies
    std::string text;
};

void Apply(const Edit& e, TextModel& m, RowsReference& ref) {
    const size_t n = ref.rows.size();
    switch (e.kind) {
        case Edit::kPut:
            m.Put(static_cast<int>(e.a), e.text);
            if (static_cast<size_t>(e.a) < n) ref.Splice(static_cast<size_t>(e.a), 1, RowsReference::Split(e.text));
            break;
        case Edit::kPutOwnRow: {  // a view of the model's own row, which the edit itself may move
            const std::string copy = ref.rows[static_cast<size_t>(e.b)];
            const size_t cut = std::min(copy.size(), e.text.size() % 3);
            m.Put(static_cast<int>(e.a), m.Line(static_cast<int>(e.b)).substr(cut));
            ref.rows[static_cast<size_t>(e.a)] = copy.substr(cut);
            break;
        }
        case Edit::kInsert:
            m.Insert(static_cast<int>(e.a), e.text);
            if (static_cast<size_t>(e.a) <= n) ref.Splice(static_cast<size_t>(e.a), 0, RowsReference::Split(e.text));
            break;
        case Edit::kDelete:
            m.Delete(static_cast<int>(e.a));
            if (static_cast<size_t>(e.a) + 1 < n) ref.Splice(static_cast<size_t>(e.a), 1, {});
            else if (static_cast<size_t>(e.a) + 1 == n) ref.rows.back().clear();
            break;
        case Edit::kAdd: {
            m.Add(e.text);
            auto parts = RowsReference::Split(e.text);
            if (ref.rows.back().empty()) {
                parts.emplace_back();
                ref.Splice(n - 1, 1, parts);
            } else {
                ref.Splice(n, 0, parts);
            }
            break;
        }
        case Edit::kReplace: {
            m.Replace(e.a, e.b, e.text);
            const size_t len = ref.Joined().size();
            const size_t from = std::min<size_t>(static_cast<size_t>(e.a), len);
            const size_t to = std::min<size_t>(from + static_cast<size_t>(e.b), len);
            const auto [r0, c0] = ref.At(from);
            const auto [r1, c1] = ref.At(to);
            const std::string joined = ref.rows[r0].substr(0, c0) + e.text + ref.rows[r1].substr(c1);
            ref.Splice(r0, r1 - r0 + 1, RowsReference::Split(joined));
            break;
        }
    }
}

void ExpectRows(const TextModel& m, const RowsReference& ref, const std::string& what) {
    ASSERT_EQ(m.RowCount(), static_cast<int>(ref.rows.size())) << what;
    int64_t offset = 0;
    for (size_t k = 0; k < ref.rows.size(); ++k) {
        const int row = static_cast<int>(k);
        ASSERT_EQ(m.Line(row), ref.rows[k]) << what << " row " << k;
        ASSERT_EQ(m.RowOffset(row), offset) << what << " row " << k;
        ASSERT_EQ(m.RowFromOffset(offset + static_cast<int64_t>(ref.rows[k].size()) + 1), row) << what;
        offset += static_cast<int64_t>(ref.rows[k].size()) + 2;
    }
    ASSERT_EQ(m.Length(), offset - 2) << what;
    ASSERT_EQ(m.Count(), ref.rows.back().empty() ? m.RowCount() - 1 : m.RowCount()) << what;
    std::string written;
    ASSERT_TRUE(m.WriteText([&](std::string_view piece) {
        written += piece;
        return true;
    }));
    ASSERT_EQ(written, ref.Joined()) << what;
}

// Texts loaded from a buffer the model adopts, then edited: the rows stay those of the reference whether
// their bytes are in the loaded buffer or in the areas that edits write.
TEST(TextModel, LoadedTextEditsMatchAVectorOfRows) {
    const std::string long_row(300'000, 'L');
    struct Start {
        const char* name;
        std::function<std::string()> make;
    };
    const Start starts[] = {
        {"CR LF rows", [] {
             std::string s;
             for (int i = 0; i < 1500; ++i) s += "row" + std::to_string(i) + "\r\n";
             return s;
         }},
        {"lone CR and LF breaks, no final break", [] {
             std::string s;
             for (int i = 0; i < 1500; ++i) s += "r" + std::to_string(i) + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r" : "\r\n");
             return s + "tail";
         }},
        {"very long rows among short ones", [&] {
             return "a\r\n" + long_row + "\r\nb\r\n" + long_row + "x\n\n\r\rc";
         }},
        {"empty", [] { return std::string(); }},
    };
    // Edits that have gone wrong in storages like this one: in-place shrinking of a written row, a row
    // replaced by a part of itself, joins of loaded and written rows, and removing everything.
    const std::vector<Edit> table = {
        {Edit::kPut, 0, 0, "grown well past its old length"},
        {Edit::kPut, 0, 0, "short"},
        {Edit::kPutOwnRow, 0, 0, "x"},
        {Edit::kPutOwnRow, 1, 1, "xy"},
        {Edit::kReplace, 3, 4, "\r\n\r\n"},
        {Edit::kReplace, 1, 9, "joined"},
        {Edit::kInsert, 2, 0, "a\rb\nc\r\nd"},
        {Edit::kDelete, 0, 0, ""},
        {Edit::kAdd, 0, 0, "added"},
        {Edit::kReplace, 0, 1 << 30, "all gone"},
        {Edit::kDelete, 0, 0, ""},
    };
    const char* pieces[] = {"a", "bc", "\x82\xa0", "\r", "\n", "\r\n", "", "xyz", "\r\r\n\n"};
    for (const auto& start : starts) {
        for (const bool from_table : {true, false}) {
            std::string bytes = start.make();
            const std::string what = std::string(start.name) + (from_table ? ", table" : ", random");
            TextModel m;
            m.LoadText(std::move(bytes));
            RowsReference ref;
            ref.rows.clear();
            {
                // the loading rule, written out: CR LF, CR and LF each end a row
                const std::string b = start.make();
                std::string row;
                for (size_t k = 0; k < b.size(); ++k) {
                    if (b[k] == '\r' || b[k] == '\n') {
                        ref.rows.push_back(row);
                        row.clear();
                        if (b[k] == '\r' && k + 1 < b.size() && b[k + 1] == '\n') ++k;
                    } else {
                        row += b[k];
                    }
                }
                ref.rows.push_back(row);
            }
            ExpectRows(m, ref, what + " loaded");
            MirrorObserver mirror(m);
            m.AddObserver(&mirror);

            std::mt19937 rng(977);
            auto pick = [&](size_t n) { return static_cast<int64_t>(rng() % n); };
            const int steps = from_table ? static_cast<int>(table.size()) : 700;
            for (int step = 0; step < steps; ++step) {
                Edit e;
                const size_t rows = ref.rows.size();
                if (from_table) {
                    e = table[static_cast<size_t>(step)];
                    if (e.kind != Edit::kReplace) e.a = std::min<int64_t>(e.a, static_cast<int64_t>(rows) - 1);
                    e.b = std::min<int64_t>(e.b, e.kind == Edit::kReplace ? e.b : static_cast<int64_t>(rows) - 1);
                } else {
                    e.kind = static_cast<Edit::Kind>(pick(6));
                    for (int64_t k = pick(step % 50 == 0 ? 400 : 4); k >= 0; --k) e.text += pieces[pick(9)];
                    if (step % 97 == 0) e.text += long_row;
                    e.a = e.kind == Edit::kReplace ? pick(static_cast<size_t>(m.Length()) + 3) : pick(rows + 1);
                    if (e.kind == Edit::kPutOwnRow) e.a = pick(rows);
                    e.b = e.kind == Edit::kReplace ? pick(step % 40 == 0 ? 20000 : 60) : pick(rows);
                }
                Apply(e, m, ref);
                const std::string at = what + " step " + std::to_string(step);
                ASSERT_EQ(m.RowCount(), static_cast<int>(ref.rows.size())) << at;
                if (from_table || step % 20 == 0) ExpectRows(m, ref, at);
                for (int probe = 0; probe < 4; ++probe) {
                    const size_t k = static_cast<size_t>(pick(ref.rows.size()));
                    ASSERT_EQ(m.Line(static_cast<int>(k)), ref.rows[k]) << at;
                }
            }
            ExpectRows(m, ref, what + " at the end");
            ASSERT_EQ(mirror.rows, ref.rows) << what;  // the notifications were exact
        }
    }
}

// Rows of megabytes: blocks split by their bytes as well as by their rows, and the rows, offsets and
// text stay right through inserts, puts and deletes.
TEST(TextModel, RowsOfMegabytes) {
    RowsReference ref;
    TextModel m;
    m.LoadText(std::string(3 << 20, 'x') + "\r\n" + std::string(5 << 20, 'y'));
    ref.rows = {std::string(3 << 20, 'x'), std::string(5 << 20, 'y')};
    for (int k = 0; k < 40; ++k) {
        const Edit e{k % 4 == 3 ? Edit::kPut : Edit::kInsert, (k * 7) % static_cast<int64_t>(ref.rows.size()), 0,
                     std::string(static_cast<size_t>(1 << 20) * (1 + k % 3), static_cast<char>('a' + k % 26))};
        Apply(e, m, ref);
    }
    // one insert larger than a block may hold goes in piece by piece
    std::string many;
    for (int k = 0; k < 40; ++k) many += std::string(1 << 20, static_cast<char>('A' + k % 26)) + "\r\n";
    Apply({Edit::kInsert, 3, 0, many}, m, ref);
    Apply({Edit::kDelete, 5, 0, ""}, m, ref);
    Apply({Edit::kReplace, 10, 9 << 20, "cut"}, m, ref);
    ExpectRows(m, ref, "rows of megabytes");
}

// A text written row by row near its end, as a conversion writes its output (each row put in before the
// two empty rows that close the text, then an empty row inserted after it): the blocks split near the
// end of the last block, and the line count follows the last block as blocks come and go.
TEST(TextModel, WritingRowByRowNearTheEnd) {
    TextModel m;
    RowsReference ref;
    Apply({Edit::kAdd, 0, 0, "\r\n"}, m, ref);
    const auto check = [&](const std::string& what) {
        ASSERT_EQ(m.Count(), ref.rows.back().empty() ? static_cast<int>(ref.rows.size()) - 1
                                                       : static_cast<int>(ref.rows.size()))
            << what;
    };
    for (int k = 0; k < 3000; ++k) {
        Apply({Edit::kPut, k, 0, "row " + std::to_string(k)}, m, ref);
        Apply({Edit::kInsert, k + 1, 0, ""}, m, ref);
        if (k % 97 == 0) check("row " + std::to_string(k));
    }
    ExpectRows(m, ref, "written row by row");
    // the last rows and blocks go again, a row at a time from the end, then the last one gets bytes
    for (int k = 0; k < 1200; ++k) {
        Apply({Edit::kDelete, static_cast<int64_t>(ref.rows.size()) - 2, 0, ""}, m, ref);
        if (k % 89 == 0) check("deleted " + std::to_string(k));
    }
    Apply({Edit::kPut, static_cast<int64_t>(ref.rows.size()) - 1, 0, "last"}, m, ref);
    check("last row with bytes");
    Apply({Edit::kInsert, static_cast<int64_t>(ref.rows.size()), 0, ""}, m, ref);
    Apply({Edit::kInsert, 5, 0, "a row\r\nin two"}, m, ref);
    ExpectRows(m, ref, "after deleting at the end");
}

// AddRows gives the model, the rows and the notifications that Add gives for the same text, and the
// blocks it makes edit like any others afterwards.
TEST(TextModel, AddRowsMatchesAdd) {
    using Batch = std::vector<std::string>;
    const auto numbered = [](int n, const std::string& stem) {
        Batch rows;
        for (int k = 0; k < n; ++k) rows.push_back(stem + std::to_string(k));
        return rows;
    };
    struct Case {
        const char* name;
        std::string start;
        std::vector<Batch> batches;
    };
    const std::string big(12 << 20, 'b');
    const Case cases[] = {
        {"into an empty text", "", {{"a", "bc"}, {"d"}}},
        {"after a final break", "x\r\ny\r\n", {{"a"}, {"b", "c"}}},
        {"after a last row without a break", "x\r\ny", {{"a", "b"}, {"c"}}},
        {"empty rows", "", {{""}, {"", "", ""}, {"z", ""}}},
        {"lone CR and LF at the rows' ends", "\r", {{"a\r", "\nb", "\r", "\n"}, {"\n\r"}}},
        {"double-byte rows", "", {{"\x82\xa0\x82\xa2", "\x83\x5c"}}},
        {"batches over many blocks", "row\r\n", {numbered(1000, "n"), numbered(5, "s"), numbered(4096, "m")}},
        {"rows over a block's bytes", "", {{big, big, "small", big}}},
    };
    for (const auto& c : cases) {
        TextModel bulk(c.start), plain(c.start);
        Recorder bulk_seen, plain_seen;
        bulk.AddObserver(&bulk_seen);
        plain.AddObserver(&plain_seen);
        for (const Batch& rows : c.batches) {
            std::string text;
            std::vector<uint32_t> lengths;
            for (const std::string& r : rows) {
                text += (lengths.empty() ? "" : "\r\n") + r;
                lengths.push_back(static_cast<uint32_t>(r.size()));
            }
            bulk.AddRows(text, lengths);
            plain.Add(text);
        }
        Reference ref{plain.Text()};
        ExpectSame(bulk, ref, c.name);
        ASSERT_EQ(bulk.Count(), plain.Count()) << c.name;
        for (int i = 0; i < plain.RowCount(); ++i) ASSERT_EQ(bulk.Line(i), plain.Line(i)) << c.name << " row " << i;
        EXPECT_TRUE(bulk.Modified()) << c.name;
        EXPECT_TRUE(bulk_seen.changes == plain_seen.changes) << c.name;
        // edits across the appended rows, and one more batch taken from the model's own last row
        for (TextModel* m : {&bulk, &plain}) {
            const int rows = m->RowCount();
            m->Insert(rows / 2, "inserted");
            m->Delete(rows / 3);
            m->Put(rows - 1, "last");
            m->Replace(m->Length() / 4, m->Length() / 2, "cut\r\nhere");
        }
        const std::string_view own = bulk.Line(bulk.RowCount() - 1);
        const uint32_t own_size[] = {static_cast<uint32_t>(own.size())};
        bulk.AddRows(own, own_size);
        plain.Add(std::string(plain.Line(plain.RowCount() - 1)));
        ref.text = plain.Text();
        ExpectSame(bulk, ref, c.name);
        EXPECT_TRUE(bulk_seen.changes == plain_seen.changes) << c.name;
    }
    // lengths that do not fit the text: the text's own rows, as Add makes them
    TextModel m("x");
    const uint32_t wrong[] = {1, 1};
    m.AddRows("ab\r\nc", wrong);
    EXPECT_EQ(m.Text(), "x\r\nab\r\nc");
    EXPECT_EQ(m.RowCount(), 3);
}

// InsertInRow and SplitRow give the text, the notifications and the Modified flag of the Put and Insert
// that they stand for, wherever the row's bytes are and whatever breaks the edit makes.
TEST(TextModel, RowEditsMatchPutAndInsert) {
    struct Step {
        bool split;  // SplitRow, else InsertInRow
        int row;
        size_t at;
        std::string text;
        bool first_row = false;  // the text inserted is a view of the text's first row
    };
    // The same edit through Put and Insert.
    const auto as_put = [](TextModel& m, const Step& s) {
        if (s.row < 0 || s.row >= m.RowCount()) return;
        const std::string row(m.Line(s.row));
        const size_t at = std::min(s.at, row.size());
        if (!s.split) {
            m.Put(s.row, row.substr(0, at) + (s.first_row ? std::string(m.Line(0)) : s.text) + row.substr(at));
        } else if (at == row.size()) {
            m.Insert(s.row + 1, {});
        } else {
            m.Put(s.row, row.substr(0, at));
            m.Insert(s.row + 1, row.substr(at));
        }
    };
    const auto insert = [](int row, size_t at, std::string text) { return Step{false, row, at, std::move(text)}; };
    const auto split = [](int row, size_t at) { return Step{true, row, at, {}}; };
    // a conversion loop's shape over several blocks: a line built in two pieces, a break after it
    std::vector<Step> loop;
    for (int k = 0; k < 1500; ++k) {
        loop.push_back(insert(k, 0, "line " + std::to_string(k)));
        loop.push_back(insert(k, 99, k % 7 == 0 ? "" : ",tail"));
        loop.push_back(k % 100 == 5 ? split(k, 3) : split(k, size_t{1} << 40));
    }
    struct Case {
        const char* name;
        std::string start;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"into the empty row a break left", "a\r\n\r\n", {insert(1, 0, "xyz"), split(1, 3), insert(2, 0, "w")}},
        {"into the middle of a loaded row", "abcdef\r\ngh", {insert(0, 3, "XY"), insert(0, 1, "-")}},
        {"past the row's end", "abc", {insert(0, 99, "d"), insert(0, 4, "e")}},
        {"nothing inserted", "ab", {insert(0, 1, "")}},
        {"into an empty text", "", {insert(0, 0, "x")}},
        {"a CR before the row's LF breaks it", "a\nb", {insert(0, 1, "\r")}},
        {"an LF after the row's CR breaks it", "a\r", {insert(0, 2, "\nb")}},
        {"a CR at the end of the text before the row's LF", "ab\ncd", {insert(0, 2, "x\r")}},
        {"text holding a break", "ab\r\ncd", {insert(1, 1, "1\r\n2\r\n"), insert(0, 0, "\r\n")}},
        {"a row of the text itself", "abc\r\ndef", {Step{false, 1, 1, {}, true}, Step{false, 0, 1, {}, true}}},
        {"split at and past the end", "ab\r\ncd", {split(0, 2), split(2, 7)}},
        {"split in the middle", "abcd\r\nef", {split(0, 2), split(2, 1)}},
        {"split at the start", "ab", {split(0, 0)}},
        {"split a row written last", "", {insert(0, 0, "abcdef"), split(0, 2), insert(1, 2, "Z"), split(1, 1)}},
        {"split an empty text", "", {split(0, 0)}},
        {"rows outside the text", "ab\r\ncd", {insert(2, 0, "x"), insert(-1, 0, "x"), split(2, 0), split(-1, 0)}},
        {"written line by line", "\r\n\r\n", loop},
    };
    for (const auto& c : cases) {
        TextModel rows(c.start), plain(c.start);
        Recorder rows_seen, plain_seen;
        rows.AddObserver(&rows_seen);
        plain.AddObserver(&plain_seen);
        for (const Step& s : c.steps) {
            if (s.split) {
                rows.SplitRow(s.row, s.at);
            } else if (s.first_row) {
                rows.InsertInRow(s.row, s.at, rows.Line(0));
            } else {
                rows.InsertInRow(s.row, s.at, s.text);
            }
            as_put(plain, s);
        }
        ExpectSame(rows, Reference{plain.Text()}, c.name);
        EXPECT_EQ(rows.Count(), plain.Count()) << c.name;
        EXPECT_EQ(rows.Modified(), plain.Modified()) << c.name;
        EXPECT_TRUE(rows_seen.changes == plain_seen.changes) << c.name;
    }
}

// Rows written in place in the room the model gives are taken where they are; the room stays the
// writer's through a Clear, a second room and other edits, and rows added after a Clear go to the
// emptied stores without mixing with the old rows.
TEST(TextModel, RowsWrittenInTheRoom) {
    const auto write = [](std::span<char> room, const std::vector<std::string>& rows,
                          std::vector<uint32_t>& lengths) {
        std::string text;
        for (const std::string& r : rows) {
            text += (lengths.empty() ? "" : "\r\n") + r;
            lengths.push_back(static_cast<uint32_t>(r.size()));
        }
        EXPECT_GE(room.size(), text.size());
        std::copy(text.begin(), text.end(), room.data());
        return std::string_view(room.data(), text.size());
    };
    TextModel m("head");
    std::vector<uint32_t> la, lb;
    const auto a = m.RowRoom(10);
    const std::string_view ta = write(a, {"a1", "a2"}, la);
    const auto b = m.RowRoom(1 << 20);  // a second room while the first is held
    EXPECT_TRUE(b.data() + b.size() <= a.data() || b.data() >= a.data() + a.size());
    const std::string_view tb = write(b, {"b1"}, lb);
    m.Insert(0, "edit");
    m.AddRows(tb, lb);
    m.AddRows(ta, la);
    EXPECT_EQ(m.Text(), "edit\r\nhead\r\nb1\r\na1\r\na2");

    // held through a Clear
    std::vector<uint32_t> lc;
    const auto c = m.RowRoom(16);
    const std::string_view tc = write(c, {"c1", "", "c3"}, lc);
    m.Clear();
    m.AddRows(tc, lc);
    EXPECT_EQ(m.Text(), "c1\r\n\r\nc3\r\n");  // as Add into an empty text

    // refilled after a Clear, over many stores' worth of rows: the rows are the new ones
    for (int round = 0; round < 2; ++round) {
        m.Clear();
        std::string expected;
        for (int batch = 0; batch < 40; ++batch) {
            std::vector<std::string> rows;
            for (int k = 0; k < 3000; ++k) rows.push_back(std::to_string(round) + "-" + std::to_string(batch * 3000 + k));
            std::vector<uint32_t> lengths;
            const std::string_view t = write(m.RowRoom(64 << 10), rows, lengths);
            m.AddRows(t, lengths);
            expected += std::string(t) + "\r\n";
        }
        ASSERT_EQ(m.Text(), expected) << round;
        EXPECT_EQ(m.Line(m.Count() - 1), std::to_string(round) + "-119999");
    }
}

// Saving writes the text in few large pieces; an edited row changes only its own bytes of the file.
TEST(TextModel, SaveRoundTripChangesOnlyTheEditedRow) {
    std::string file;
    for (int i = 0; i < 200'000; ++i) file += "line " + std::to_string(i) + " \x82\xa0\x82\xa2 text\r\n";
    TextModel m;
    m.LoadText(std::string(file));
    const int row = 123'456;
    const int64_t at = m.RowOffset(row);
    const std::string old_row(m.Line(row));
    m.Put(row, "edited");

    std::string saved;
    int pieces = 0;
    ASSERT_TRUE(m.WriteText([&](std::string_view piece) {
        saved += piece;
        ++pieces;
        return true;
    }));
    const auto off = static_cast<size_t>(at);
    EXPECT_EQ(saved.size(), file.size() - old_row.size() + 6);
    EXPECT_EQ(saved.compare(0, off, file, 0, off), 0);
    EXPECT_EQ(saved.substr(off, 6), "edited");
    EXPECT_EQ(saved.compare(off + 6, std::string::npos, file, off + old_row.size(), std::string::npos), 0);
    EXPECT_LE(pieces, static_cast<int>(file.size() / 500'000) + 1);

    // a sink that fails stops the writing at once
    int calls = 0;
    EXPECT_FALSE(m.WriteText([&](std::string_view) { return ++calls > 1 ? true : false; }));
    EXPECT_EQ(calls, 1);
}

// A memo saved as lines: each line followed by CR LF, the last one too; the empty row after a final
// break is no line, and a lone CR or LF stays a byte of its line.
TEST(TextModel, WriteLinesEndsEveryLine) {
    struct Case {
        const char* text;
        const char* file;
    } cases[] = {
        {"", ""},                            // no line at all
        {"abc", "abc\r\n"},                  // the last line gets its break
        {"abc\r\n", "abc\r\n"},              // it has one already
        {"\r\n", "\r\n"},                    // one empty line
        {"\r\n\r\n", "\r\n\r\n"},            // two empty lines (an Output after Clear)
        {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},      // an empty line inside
        {"a\rb\n", "a\rb\n\r\n"},              // lone breaks put in by a program are bytes of the line
    };
    for (const Case& c : cases) {
        TextModel m;
        m.SetText(c.text);
        std::string saved;
        ASSERT_TRUE(m.WriteLines([&](std::string_view piece) {
            saved += piece;
            return true;
        }));
        EXPECT_EQ(saved, c.file) << c.text;
    }
    // a sink that fails stops the writing, the final break included
    TextModel m("abc");
    int calls = 0;
    EXPECT_FALSE(m.WriteLines([&](std::string_view) { return ++calls > 1; }));
    EXPECT_EQ(calls, 1);
}

// The rows of a text read one byte at a time by the model's rules: CR LF ends a row, and for a loaded
// file a lone CR or a lone LF too.
std::vector<std::string_view> RowsByteByByte(std::string_view t, bool any_break) {
    std::vector<std::string_view> rows;
    size_t start = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const bool pair = t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n';
        if (pair || (any_break && (t[i] == '\r' || t[i] == '\n'))) {
            rows.push_back(t.substr(start, i - start));
            i += pair ? 1 : 0;
            start = i + 1;
        }
    }
    rows.push_back(t.substr(start));
    return rows;
}

// A large text is split in runs at the same time, cut at a fraction of its size. Repeating a unit a
// multiple of 840 times (divisible by every count of runs) puts every cut at the start of a unit, so
// each unit below puts the cuts where a run's split could go wrong: between the CR and the LF of a pair,
// right after a lone CR or LF, inside a row, in a text of one row. Then rows are inserted into and
// deleted from the loaded blocks, whose first row entries the model keeps apart from the heap.
TEST(TextModel, LargeTextsSplitInRunsAsInOnePass) {
    const std::string units[] = {
        "\n" + std::string(60, 'a') + "\r",  // cuts between CR and LF
        std::string(61, 'b') + "\r",        // cuts just after a lone CR
        "\r\n" + std::string(60, 'c'),      // cuts at a pair
        "\n\r" + std::string(60, 'd'),      // LF CR: two lone breaks, cut right after the CR
        std::string(62, 'e'),               // one row of all the bytes
    };
    test::TempDir dir;
    for (const std::string& unit : units) {
        std::string text;
        const size_t times = 840 * (((16u << 20) / unit.size()) / 840 + 1);  // past two runs' worth
        text.reserve(unit.size() * times);
        for (size_t k = 0; k < times; ++k) text += unit;
        for (const bool loaded : {true, false}) {
            SCOPED_TRACE(std::string(loaded ? "loaded: " : "set: ") + unit.substr(0, 3));
            TextModel m;
            if (loaded) {
                const std::string path = dir.path() + "/large.txt";
                std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
                ByteBuffer bytes;
                ASSERT_TRUE(ReadNativeFile(path, bytes));
                m.LoadText(std::move(bytes));
            } else {
                m.SetText(std::string(text));
            }
            std::vector<std::string_view> want = RowsByteByByte(text, loaded);
            const auto expect_rows = [&](const char* when) {
                ASSERT_EQ(m.RowCount(), static_cast<int>(want.size())) << when;
                int64_t offset = 0;
                for (size_t k = 0; k < want.size(); ++k) {
                    ASSERT_EQ(m.Line(static_cast<int>(k)), want[k]) << when << " row " << k;
                    ASSERT_EQ(m.RowOffset(static_cast<int>(k)), offset) << when << " row " << k;
                    offset += static_cast<int64_t>(want[k].size()) + 2;
                }
                ASSERT_EQ(m.Length(), offset - 2) << when;
            };
            expect_rows("as split");
            const int middle = m.RowCount() / 2;
            for (int k = 0; k < 600; ++k) m.Insert(middle, "new");
            want.insert(want.begin() + middle, 600, "new");
            m.Delete(1);
            if (want.size() > 1) want.erase(want.begin() + 1);
            else want[0] = "";
            expect_rows("after edits");
        }
    }
}

// Typing in a long row costs its bytes once: the edits change the row where it is instead of writing
// it again each time, so the storage stays a small multiple of the row however many edits come.
TEST(TextModel, EditsOfALongRowKeepItsStorageNearItsSize) {
    constexpr size_t kRow = 4 << 20;
    std::string expected(kRow, 'x');
    for (size_t i = 0; i < kRow; i += 4096) expected[i] = static_cast<char>('a' + i / 4096 % 26);
    TextModel m;
    TextSelection sel(m);
    m.LoadText(std::string("head\r\n") + expected + "\r\ntail");
    m.Replace(6, 0, "w");  // the first edit writes the row once
    expected.insert(0, "w");
    g_in_use = g_peak = 0;
    g_counting = true;
    std::mt19937 random(7);
    for (int k = 0; k < 300; ++k) {
        const size_t at = random() % (expected.size() + 1);
        const int64_t offset = 6 + static_cast<int64_t>(at);
        if (k % 3 == 2 && at < expected.size()) {  // a deleted character
            m.Replace(offset, 1, {});
            expected.erase(at, 1);
        } else {  // a typed one, through the selection as a memo types
            sel.Select(offset, 0);
            sel.SetSelText(k % 2 == 0 ? "y" : "zz");
            expected.insert(at, k % 2 == 0 ? "y" : "zz");
            ASSERT_EQ(sel.SelStart(), offset + (k % 2 == 0 ? 1 : 2)) << k;
        }
        // the loaded text (which still holds the row as it was) and the row written once, with room
        ASSERT_LE(m.StorageBytes(), 3 * kRow + (64 << 10)) << k;
    }
    g_counting = false;
    // the edits allocated no copy of the row for each one: at most the row's area grown once
    EXPECT_LE(g_peak, 2 * static_cast<int64_t>(kRow) + (kRow / 2));
    m.Put(1, m.Line(1).substr(1));  // a row set to a part of itself
    expected.erase(0, 1);
    EXPECT_EQ(m.RowCount(), 3);
    EXPECT_EQ(m.Line(0), "head");
    EXPECT_TRUE(m.Line(1) == expected);
    EXPECT_EQ(m.Line(2), "tail");
    // a CR typed before an LF of the row breaks the row there
    m.Replace(7, 0, "\n");
    m.Replace(7, 0, "\r");
    EXPECT_EQ(m.RowCount(), 4);
    EXPECT_TRUE(m.Line(1) == expected.substr(0, 1));
    EXPECT_TRUE(m.Line(2) == expected.substr(1));
}

// Rows written one at a time (a program filling a pane line by line) cost about their bytes and a
// row entry each: the blocks they leave behind keep neither doubled areas nor doubled entries.
TEST(TextModel, RowsAddedOneAtATimeCostAboutTheirBytes) {
    const std::string row(30, 'r');
    const std::vector<std::pair<const char*, std::function<void(TextModel&)>>> writers = {
        {"Add", [&](TextModel& m) { m.Add(row); }},                       // a text ending with a break
        {"Insert", [&](TextModel& m) { m.Insert(m.RowCount(), row); }},  // rows after a last row
        {"AddRows", [&](TextModel& m) {                                   // one row at a time in bulk form
             const uint32_t length = static_cast<uint32_t>(row.size());
             m.AddRows(row, std::span(&length, 1));
         }},
    };
    constexpr size_t kRows = 200'000;
    for (const auto& [name, write] : writers) {
        TextModel m;
        for (size_t k = 0; k < kRows; ++k) write(m);
        ASSERT_GE(m.Count(), static_cast<int>(kRows)) << name;
        EXPECT_LE(m.StorageBytes(), kRows * (row.size() + 10) + (256 << 10)) << name;
    }
}

}  // namespace
}  // namespace platform
