#include "platform/text_model.h"

#include <algorithm>

#include "platform/clipboard.h"

namespace platform {

// Rows with a lazily rebuilt table of row offsets. (Simple first form; see the header's promise.)
struct TextModel::Rows {
    std::vector<std::string> rows{std::string()};
    mutable std::vector<int64_t> offsets;  // offsets[i] = offset of row i, valid below `valid`
    mutable size_t valid = 0;

    void Invalidate(size_t from) { valid = std::min(valid, from); }
    void Build(size_t upto) const {  // makes offsets valid for rows [0, upto]
        if (offsets.size() < rows.size() + 1) offsets.resize(rows.size() + 1);
        if (valid == 0) {
            offsets[0] = 0;
            valid = 1;
        }
        while (valid <= upto && valid <= rows.size()) {
            offsets[valid] = offsets[valid - 1] + static_cast<int64_t>(rows[valid - 1].size()) + 2;
            ++valid;
        }
    }
    int64_t Length() const {
        Build(rows.size());
        return offsets[rows.size()] - 2;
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
    for (size_t i = 0; i < rows_->rows.size(); ++i) {
        if (i != 0) out += "\r\n";
        out += rows_->rows[i];
    }
    return out;
}

void TextModel::SetText(std::string_view text) {
    const int old = RowCount();
    rows_->rows = SplitAtCrLf(text);
    rows_->Invalidate(0);
    sel_start_ = sel_length_ = 0;
    modified_ = false;
    Notify(0, old, RowCount());
}

void TextModel::LoadText(std::string_view bytes) {
    const int old = RowCount();
    rows_->rows = SplitAtAnyBreak(bytes);
    rows_->Invalidate(0);
    sel_start_ = sel_length_ = 0;
    modified_ = false;
    Notify(0, old, RowCount());
}

int64_t TextModel::Length() const { return rows_->Length(); }

int TextModel::RowCount() const { return static_cast<int>(rows_->rows.size()); }

int TextModel::Count() const {
    const int n = RowCount();
    return rows_->rows.back().empty() ? n - 1 : n;
}

std::string_view TextModel::Line(int i) const {
    if (i < 0 || i >= RowCount()) return {};
    return rows_->rows[static_cast<size_t>(i)];
}

void TextModel::Put(int i, std::string_view s) {
    if (i < 0 || i >= RowCount()) return;
    auto parts = SplitAtCrLf(s);
    auto& rows = rows_->rows;
    const int added = static_cast<int>(parts.size());
    rows[static_cast<size_t>(i)] = std::move(parts[0]);
    rows.insert(rows.begin() + i + 1, std::make_move_iterator(parts.begin() + 1),
                std::make_move_iterator(parts.end()));
    rows_->Invalidate(static_cast<size_t>(i));
    modified_ = true;
    ClampSelection();
    Notify(i, 1, added);
}

void TextModel::Add(std::string_view s) {
    auto& rows = rows_->rows;
    if (rows.back().empty()) {
        // empty text or a final break: s and a break go into the empty last row
        const int last = RowCount() - 1;
        auto parts = SplitAtCrLf(s);
        parts.emplace_back();
        const int added = static_cast<int>(parts.size());
        rows.pop_back();
        rows.insert(rows.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
        rows_->Invalidate(static_cast<size_t>(last));
        modified_ = true;
        Notify(last, 1, added);
    } else {
        Insert(RowCount(), s);
    }
}

void TextModel::Insert(int i, std::string_view s) {
    if (i < 0 || i > RowCount()) return;
    auto parts = SplitAtCrLf(s);
    const int added = static_cast<int>(parts.size());
    auto& rows = rows_->rows;
    rows.insert(rows.begin() + i, std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    rows_->Invalidate(static_cast<size_t>(i));
    modified_ = true;
    ClampSelection();
    Notify(i, 0, added);
}

void TextModel::Delete(int i) {
    if (i < 0 || i >= RowCount()) return;
    auto& rows = rows_->rows;
    if (i == RowCount() - 1) {
        if (rows.back().empty()) return;
        rows.back().clear();
        rows_->Invalidate(static_cast<size_t>(i));
        modified_ = true;
        ClampSelection();
        Notify(i, 1, 1);
        return;
    }
    rows.erase(rows.begin() + i);
    rows_->Invalidate(static_cast<size_t>(i));
    modified_ = true;
    ClampSelection();
    Notify(i, 1, 0);
}

void TextModel::Clear() {
    const int old = RowCount();
    rows_->rows.assign(1, std::string());
    rows_->Invalidate(0);
    modified_ = true;
    sel_start_ = sel_length_ = 0;
    Notify(0, old, 1);
}

int64_t TextModel::RowOffset(int row) const {
    if (row < 0 || row >= RowCount()) return -1;
    rows_->Build(static_cast<size_t>(row));
    return rows_->offsets[static_cast<size_t>(row)];
}

int TextModel::RowFromOffset(int64_t offset) const {
    const size_t n = rows_->rows.size();
    rows_->Build(n);
    if (offset <= 0) return 0;
    // the last row whose offset is <= offset
    auto it = std::upper_bound(rows_->offsets.begin(), rows_->offsets.begin() + static_cast<long>(n), offset);
    return static_cast<int>(it - rows_->offsets.begin()) - 1;
}

std::string TextModel::Range(int64_t offset, int64_t length) const {
    const int64_t len = Length();
    offset = std::clamp<int64_t>(offset, 0, len);
    length = std::clamp<int64_t>(length, 0, len - offset);
    std::string out;
    if (length == 0) return out;
    out.reserve(static_cast<size_t>(length));
    const int64_t end = offset + length;
    int row = RowFromOffset(offset);
    int64_t pos = offset;
    while (pos < end && row < RowCount()) {
        const int64_t row_start = RowOffset(row);
        const std::string& r = rows_->rows[static_cast<size_t>(row)];
        const int64_t row_end = row_start + static_cast<int64_t>(r.size());
        if (pos < row_end) {
            const int64_t take = std::min(end, row_end) - pos;
            out.append(r, static_cast<size_t>(pos - row_start), static_cast<size_t>(take));
            pos += take;
        }
        if (pos >= end) break;
        // the line break: two characters
        const int64_t brk = std::min<int64_t>(end, row_end + 2);
        if (pos <= row_end) out += "\r\n";
        if (pos == row_end + 1) out += "\n";
        pos = brk;
        ++row;
    }
    return out;
}

void TextModel::Replace(int64_t offset, int64_t length, std::string_view text) {
    const int64_t len = Length();
    offset = std::clamp<int64_t>(offset, 0, len);
    length = std::clamp<int64_t>(length, 0, len - offset);
    const int first = RowFromOffset(offset);
    const int last = RowFromOffset(offset + length);
    auto& rows = rows_->rows;
    const int64_t first_start = RowOffset(first);
    const int64_t last_start = RowOffset(last);
    const std::string& fr = rows[static_cast<size_t>(first)];
    const std::string& lr = rows[static_cast<size_t>(last)];
    const size_t head_len = static_cast<size_t>(std::min<int64_t>(offset - first_start, static_cast<int64_t>(fr.size())));
    const size_t tail_from = static_cast<size_t>(std::min<int64_t>(offset + length - last_start, static_cast<int64_t>(lr.size())));
    std::string joined;
    joined.reserve(head_len + text.size() + (lr.size() - tail_from));
    joined.append(fr, 0, head_len);
    joined.append(text);
    joined.append(lr, tail_from, std::string::npos);
    auto parts = SplitAtCrLf(joined);
    const int removed = last - first + 1;
    const int added = static_cast<int>(parts.size());
    rows.erase(rows.begin() + first, rows.begin() + last + 1);
    rows.insert(rows.begin() + first, std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    rows_->Invalidate(static_cast<size_t>(first));
    modified_ = true;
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
    const int64_t before = Length();
    Replace(sel_start_, sel_length_, text);
    // the caret goes after the new text, whatever the split did to CR LF pairs
    sel_start_ = sel_start_ + (Length() - before) + sel_length_;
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
