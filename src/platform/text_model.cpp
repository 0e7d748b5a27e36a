#include "platform/text_model.h"

#include <algorithm>

#include "platform/clipboard.h"

namespace platform {

namespace {

constexpr size_t kMaxBlockRows = 512;                   // a block that grows past this is split
constexpr size_t kMinBlockRows = kMaxBlockRows / 4;     // a block that shrinks below this is merged

int64_t SizeOf(const std::string& row) { return static_cast<int64_t>(row.size()); }

struct Block {
    std::vector<std::string> rows;
    int64_t bytes = 0;  // the rows' bytes, breaks not counted

    int64_t Chars() const { return bytes + 2 * static_cast<int64_t>(rows.size()); }

    // Offsets of the rows from the block's start, rebuilt on the first lookup after a change.
    const std::vector<int64_t>& Starts() const {
        if (!starts_valid) {
            starts.resize(rows.size());
            int64_t offset = 0;
            for (size_t k = 0; k < rows.size(); ++k) {
                starts[k] = offset;
                offset += SizeOf(rows[k]) + 2;
            }
            starts_valid = true;
        }
        return starts;
    }
    void Touch() { starts_valid = false; }

private:
    mutable std::vector<int64_t> starts;
    mutable bool starts_valid = false;
};

}  // namespace

// The rows in blocks of at most a few hundred, with a table of where each block starts (in rows and in
// characters). An edit changes one or a few blocks and marks the table stale from the first of them;
// the table is brought up to date, block by block, when a position is next looked up. So an edit or a
// lookup costs the rows of a block plus the number of blocks, never the whole text.
//
// Each row is followed by a line break except the text's last row; character counts below include a
// break after every row, and the total takes the last one off.
struct TextModel::Rows {
    std::vector<Block> blocks;  // never empty; a block is empty only when it is the only one
    int rows = 1;
    int64_t bytes = 0;

    mutable std::vector<int> row_start{0};       // row_start[b]: rows before block b
    mutable std::vector<int64_t> char_start{0};  // char_start[b]: characters before block b
    mutable size_t valid = 0;                    // the entries [0, valid] are up to date
    mutable size_t last = 0;                     // the block of the last lookup: runs of lookups stay near

    Rows() { blocks.emplace_back().rows.emplace_back(); }

    void Invalidate(size_t block) { valid = std::min(valid, block); }

    void BuildIndex() const {
        const size_t n = blocks.size();
        if (valid >= n && row_start.size() == n + 1) return;
        row_start.resize(n + 1);
        char_start.resize(n + 1);
        for (size_t b = std::min(valid, n); b < n; ++b) {
            row_start[b + 1] = row_start[b] + static_cast<int>(blocks[b].rows.size());
            char_start[b + 1] = char_start[b] + blocks[b].Chars();
        }
        valid = n;
    }

    int64_t Length() const { return bytes + 2 * static_cast<int64_t>(rows) - 2; }

    // The block and index in it of row r (0 <= r <= rows); r == rows is the end of the last block.
    std::pair<size_t, size_t> Locate(int r) const {
        BuildIndex();
        if (r >= rows) return {blocks.size() - 1, blocks.back().rows.size()};
        size_t b = last;
        if (b >= blocks.size() || r < row_start[b] || r >= row_start[b + 1]) {
            const auto end = row_start.begin() + static_cast<long>(blocks.size());
            b = static_cast<size_t>(std::upper_bound(row_start.begin(), end, r) - row_start.begin()) - 1;
            last = b;
        }
        return {b, static_cast<size_t>(r - row_start[b])};
    }

    const std::string& Row(int r) const {
        const auto [b, i] = Locate(r);
        return blocks[b].rows[i];
    }

    int64_t Offset(int r) const {
        const auto [b, i] = Locate(r);
        return char_start[b] + (i < blocks[b].rows.size() ? blocks[b].Starts()[i] : blocks[b].Chars());
    }

    // The last row whose offset is at or before `offset`.
    int RowAt(int64_t offset) const {
        if (offset <= 0) return 0;
        BuildIndex();
        const auto end = char_start.begin() + static_cast<long>(blocks.size());
        const size_t b = static_cast<size_t>(std::upper_bound(char_start.begin(), end, offset) - char_start.begin()) - 1;
        // the last row of the block that starts at or before the offset (past the text's end: its last row)
        const auto& starts = blocks[b].Starts();
        const size_t k = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset - char_start[b]) -
                                             starts.begin()) - 1;
        return row_start[b] + static_cast<int>(k);
    }

    // Replaces the text by these rows (at least one).
    void Assign(std::vector<std::string> all) {
        blocks.clear();
        rows = static_cast<int>(all.size());
        bytes = 0;
        for (size_t from = 0; from < all.size(); from += kMaxBlockRows) {
            Block& block = blocks.emplace_back();
            const size_t to = std::min(all.size(), from + kMaxBlockRows);
            block.rows.reserve(to - from);
            for (size_t k = from; k < to; ++k) {
                block.bytes += SizeOf(all[k]);
                block.rows.push_back(std::move(all[k]));
            }
            bytes += block.bytes;
        }
        Invalidate(0);
    }

    // Rows [first, first + removed) are replaced by `added`; the text keeps at least one row.
    void Splice(int first, int removed, std::vector<std::string> added) {
        auto [b, i] = Locate(first);
        size_t at_block = b;
        size_t at = i;
        // Remove: the tail of block b from i, then whole blocks, then the head of the next one.
        int left = removed;
        size_t cur = b;
        size_t from = i;
        bool block_b_erased = false;
        while (left > 0) {
            Block& block = blocks[cur];
            const size_t take = std::min(static_cast<size_t>(left), block.rows.size() - from);
            for (size_t k = from; k < from + take; ++k) block.bytes -= SizeOf(block.rows[k]);
            for (size_t k = from; k < from + take; ++k) bytes -= SizeOf(block.rows[k]);
            block.Touch();
            block.rows.erase(block.rows.begin() + static_cast<long>(from),
                             block.rows.begin() + static_cast<long>(from + take));
            left -= static_cast<int>(take);
            rows -= static_cast<int>(take);
            if (block.rows.empty() && blocks.size() > 1) {
                if (cur == b) block_b_erased = true;
                blocks.erase(blocks.begin() + static_cast<long>(cur));
            } else {
                ++cur;
            }
            from = 0;
        }
        if (block_b_erased) {
            // block b went away: insert at the start of the block that took its place, or at the end
            if (at_block < blocks.size()) {
                at = 0;
            } else {
                at_block = blocks.size() - 1;
                at = blocks[at_block].rows.size();
            }
        }
        // Insert.
        Block& block = blocks[at_block];
        for (const std::string& row : added) block.bytes += SizeOf(row);
        for (const std::string& row : added) bytes += SizeOf(row);
        rows += static_cast<int>(added.size());
        block.Touch();
        block.rows.insert(block.rows.begin() + static_cast<long>(at), std::make_move_iterator(added.begin()),
                          std::make_move_iterator(added.end()));
        Rebalance(at_block);
        Invalidate(b > 0 ? b - 1 : 0);
    }

    // One row without a line break goes in before row `at` (at == rows appends).
    void InsertRow(int at, std::string_view row) {
        const auto [b, i] = Locate(at);
        Block& block = blocks[b];
        block.rows.emplace(block.rows.begin() + static_cast<long>(i), row);
        block.bytes += static_cast<int64_t>(row.size());
        bytes += static_cast<int64_t>(row.size());
        ++rows;
        block.Touch();
        Rebalance(b);
        Invalidate(b > 0 ? b - 1 : 0);
    }

    // Splits an overfull block, drops an empty one and merges a small one into a neighbour.
    void Rebalance(size_t b) {
        Block& block = blocks[b];
        const size_t n = block.rows.size();
        if (n > kMaxBlockRows) {
            // pieces about half full, so that the next inserts do not split them again at once
            const size_t pieces = (n + kMaxBlockRows / 2 - 1) / (kMaxBlockRows / 2);
            std::vector<Block> split(pieces);
            size_t from = 0;
            for (size_t p = 0; p < pieces; ++p) {
                const size_t to = n * (p + 1) / pieces;
                Block& piece = split[p];
                piece.rows.reserve(to - from);
                for (size_t k = from; k < to; ++k) {
                    piece.bytes += SizeOf(block.rows[k]);
                    piece.rows.push_back(std::move(block.rows[k]));
                }
                from = to;
            }
            blocks.erase(blocks.begin() + static_cast<long>(b));
            blocks.insert(blocks.begin() + static_cast<long>(b), std::make_move_iterator(split.begin()),
                          std::make_move_iterator(split.end()));
            return;
        }
        if (n == 0) {
            if (blocks.size() > 1) blocks.erase(blocks.begin() + static_cast<long>(b));
            return;
        }
        if (n >= kMinBlockRows) return;
        if (b + 1 < blocks.size() && n + blocks[b + 1].rows.size() <= kMaxBlockRows) {
            Merge(b);
        } else if (b > 0 && n + blocks[b - 1].rows.size() <= kMaxBlockRows) {
            Merge(b - 1);
        }
    }

    // Moves block b + 1's rows to the end of block b.
    void Merge(size_t b) {
        Block& into = blocks[b];
        Block& from = blocks[b + 1];
        into.Touch();
        into.rows.insert(into.rows.end(), std::make_move_iterator(from.rows.begin()),
                         std::make_move_iterator(from.rows.end()));
        into.bytes += from.bytes;
        blocks.erase(blocks.begin() + static_cast<long>(b + 1));
    }

    // Calls fn(row) for the rows from `first` on until it returns false.
    template <class Fn>
    void ForRows(int first, Fn fn) const {
        auto [b, i] = Locate(first);
        for (; b < blocks.size(); ++b, i = 0) {
            for (; i < blocks[b].rows.size(); ++i) {
                if (!fn(blocks[b].rows[i])) return;
            }
        }
    }
};

std::vector<std::string> SplitAtCrLf(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t p = text.find("\r\n", start);
        if (p == std::string_view::npos) break;
        out.emplace_back(text.substr(start, p - start));
        start = p + 2;
    }
    out.emplace_back(text.substr(start));
    return out;
}

std::vector<std::string> SplitAtAnyBreak(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.emplace_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    out.emplace_back(text.substr(start));
    return out;
}

TextModel::TextModel() : rows_(std::make_unique<Rows>()) {}
TextModel::TextModel(std::string_view text) : TextModel() { SetText(text); }
TextModel::~TextModel() = default;

void TextModel::Notify(int first, int removed, int added) {
    if (observer_ != nullptr) observer_->RowsReplaced(first, removed, added);
}

void TextModel::ClampSelection() {
    const int64_t len = Length();
    sel_start_ = std::clamp<int64_t>(sel_start_, 0, len);
    sel_length_ = std::clamp<int64_t>(sel_length_, 0, len - sel_start_);
}

std::string TextModel::Text() const {
    std::string out;
    out.reserve(static_cast<size_t>(Length()));
    bool first = true;
    rows_->ForRows(0, [&](const std::string& row) {
        if (!first) out += "\r\n";
        first = false;
        out += row;
        return true;
    });
    return out;
}

void TextModel::SetText(std::string_view text) {
    const int old = RowCount();
    rows_->Assign(SplitAtCrLf(text));
    sel_start_ = sel_length_ = 0;
    modified_ = false;
    Notify(0, old, RowCount());
}

void TextModel::LoadText(std::string_view bytes) {
    const int old = RowCount();
    rows_->Assign(SplitAtAnyBreak(bytes));
    sel_start_ = sel_length_ = 0;
    modified_ = false;
    Notify(0, old, RowCount());
}

int64_t TextModel::Length() const { return rows_->Length(); }

int TextModel::RowCount() const { return rows_->rows; }

int TextModel::Count() const {
    const int n = RowCount();
    return rows_->blocks.back().rows.back().empty() ? n - 1 : n;
}

std::string_view TextModel::Line(int i) const {
    if (i < 0 || i >= RowCount()) return {};
    return rows_->Row(i);
}

void TextModel::Put(int i, std::string_view s) {
    if (i < 0 || i >= RowCount()) return;
    int added = 1;
    if (s.find("\r\n") == std::string_view::npos) {
        // one row changes in place: only its block's byte total and the index after it move
        const auto [b, k] = rows_->Locate(i);
        std::string& row = rows_->blocks[b].rows[k];
        const int64_t delta = static_cast<int64_t>(s.size()) - SizeOf(row);
        rows_->blocks[b].bytes += delta;
        rows_->bytes += delta;
        row.assign(s);  // keeps the row's buffer when it is large enough (s may be a view of the row)
        rows_->blocks[b].Touch();
        rows_->Invalidate(b);
    } else {
        auto parts = SplitAtCrLf(s);
        added = static_cast<int>(parts.size());
        rows_->Splice(i, 1, std::move(parts));
    }
    modified_ = true;
    ClampSelection();
    Notify(i, 1, added);
}

void TextModel::Add(std::string_view s) {
    if (rows_->blocks.back().rows.back().empty()) {
        // empty text or a final break: s and a break go into the empty last row
        const int last = RowCount() - 1;
        auto parts = SplitAtCrLf(s);
        parts.emplace_back();
        const int added = static_cast<int>(parts.size());
        rows_->Splice(last, 1, std::move(parts));
        modified_ = true;
        Notify(last, 1, added);
    } else {
        Insert(RowCount(), s);
    }
}

void TextModel::Insert(int i, std::string_view s) {
    if (i < 0 || i > RowCount()) return;
    int added = 1;
    if (s.find("\r\n") == std::string_view::npos) {
        rows_->InsertRow(i, s);
    } else {
        auto parts = SplitAtCrLf(s);
        added = static_cast<int>(parts.size());
        rows_->Splice(i, 0, std::move(parts));
    }
    modified_ = true;
    ClampSelection();
    Notify(i, 0, added);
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
    ClampSelection();
    Notify(i, 1, 0);
}

void TextModel::Clear() {
    const int old = RowCount();
    rows_->Assign({std::string()});
    modified_ = true;
    sel_start_ = sel_length_ = 0;
    Notify(0, old, 1);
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
    rows_->ForRows(first, [&](const std::string& r) {
        const int64_t row_end = row_start + SizeOf(r);
        if (pos < row_end) {
            const int64_t take = std::min(end, row_end) - pos;
            out.append(r, static_cast<size_t>(pos - row_start), static_cast<size_t>(take));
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
    const std::string& fr = rows_->Row(first);
    const std::string& lr = rows_->Row(last);
    // An offset inside a CR LF pair counts as the end of its row.
    const size_t head_len = static_cast<size_t>(std::min<int64_t>(offset - first_start, SizeOf(fr)));
    const size_t tail_from = static_cast<size_t>(std::min<int64_t>(offset + length - last_start, SizeOf(lr)));
    std::string joined;
    joined.reserve(head_len + text.size() + (lr.size() - tail_from));
    joined.append(fr, 0, head_len);
    joined.append(text);
    joined.append(lr, tail_from, std::string::npos);
    auto parts = SplitAtCrLf(joined);
    const int removed = last - first + 1;
    const int added = static_cast<int>(parts.size());
    rows_->Splice(first, removed, std::move(parts));
    modified_ = true;
    ClampSelection();
    Notify(first, removed, added);
}

void TextModel::SetSelStart(int64_t start) {
    sel_start_ = start;
    sel_length_ = 0;
    ClampSelection();
    if (observer_ != nullptr) observer_->SelectionChanged();
}

void TextModel::SetSelLength(int64_t length) {
    sel_length_ = length;
    ClampSelection();
    if (observer_ != nullptr) observer_->SelectionChanged();
}

void TextModel::Select(int64_t start, int64_t length) {
    sel_start_ = start;
    sel_length_ = length;
    ClampSelection();
    if (observer_ != nullptr) observer_->SelectionChanged();
}

void TextModel::SelectAll() { Select(0, Length()); }

std::string TextModel::SelText() const { return Range(sel_start_, sel_length_); }

void TextModel::SetSelText(std::string_view text) {
    const int64_t start = sel_start_;
    const int64_t length = sel_length_;
    const int64_t before = Length();
    Replace(start, length, text);
    // the caret goes after the new text, whatever the split did to CR LF pairs
    sel_start_ = start + (Length() - before) + length;
    sel_length_ = 0;
    ClampSelection();
    if (observer_ != nullptr) observer_->SelectionChanged();
}

void TextModel::CopyToClipboard(Clipboard& clipboard) const {
    if (sel_length_ > 0) clipboard.SetText(SelText());
}

void TextModel::CutToClipboard(Clipboard& clipboard) {
    if (sel_length_ == 0) return;
    clipboard.SetText(SelText());
    SetSelText({});
}

void TextModel::PasteFromClipboard(const Clipboard& clipboard) { SetSelText(clipboard.GetText()); }

}  // namespace platform
