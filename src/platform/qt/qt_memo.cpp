#include "platform/qt/qt_memo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "platform/cp932.h"

namespace platform {
namespace {

// A lone CR or LF inside a row is shown as the codec's stand-in for a byte of its own.
constexpr char16_t kRawBase = 0xF700;
constexpr char16_t kShownCr = kRawBase + '\r';
constexpr char16_t kShownLf = kRawBase + '\n';


QString ToQString(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

int ViewLength(std::string_view bytes) { return static_cast<int>(cp932::Decode(bytes).size()); }

}  // namespace

QString QtMemo::RowToView(std::string_view row) {
    std::u16string text = cp932::Decode(row);
    for (char16_t& c : text) {
        if (c == u'\r') c = kShownCr;
        else if (c == u'\n') c = kShownLf;
    }
    return ToQString(text);
}

std::string QtMemo::RowFromView(const QString& text) {
    // the stand-ins encode back to their bytes by themselves
    return cp932::Encode(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<size_t>(text.size())));
}

QtMemo::QtMemo(QWidget* parent)
    : QPlainTextEdit(parent), own_model_(std::make_unique<TextModel>()), model_(own_model_.get()) {
    Init();
}

QtMemo::QtMemo(TextModel& model, QWidget* parent) : QPlainTextEdit(parent), model_(&model) { Init(); }

QtMemo::~QtMemo() {
    // Signals and events may still come while the base class tears the widget down: nothing is
    // pending any more, so none of them reaches the model.
    disconnect(document(), nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);
    flush_timer_.stop();
    hunks_.clear();
    selection_dirty_ = false;
    applying_ = true;
    model_->SetObserver(nullptr);
}

void QtMemo::Init() {
    flush_timer_.setSingleShot(true);
    flush_timer_.setInterval(0);
    connect(&flush_timer_, &QTimer::timeout, this, &QtMemo::Flush);
    connect(document(), &QTextDocument::contentsChange, this, &QtMemo::OnContentsChange);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &QtMemo::OnCursorChanged);
    connect(this, &QPlainTextEdit::selectionChanged, this, &QtMemo::OnCursorChanged);
    model_->SetObserver(this);
    ResetView();
    ApplySelection();
}

// ---- model to view

void QtMemo::RowsReplaced(int first, int removed, int added) {
    if (pushing_) return;  // our own change from the view; OnContentsChange checks the outcome
    AddHunk(first, removed, added);
    ScheduleFlush();
}

void QtMemo::SelectionChanged() {
    if (pushing_) return;
    selection_dirty_ = true;
    ScheduleFlush();
}

void QtMemo::ScheduleFlush() {
    if (!flush_timer_.isActive()) flush_timer_.start();
}

void QtMemo::AddHunk(int first, int removed, int added) {
    if (removed == 0 && added == 0) return;
    const int delta = added - removed;
    const int s = first;
    const int e = first + removed;
    // hunks that overlap or touch [s, e] in the current numbering
    auto lo = std::lower_bound(hunks_.begin(), hunks_.end(), s,
                               [](const Hunk& h, int v) { return h.start + h.new_len < v; });
    auto hi = lo;
    while (hi != hunks_.end() && hi->start <= e) ++hi;
    Hunk merged{s, removed, added};
    if (lo != hi) {
        const int ms = std::min(s, lo->start);
        const int me = std::max(e, (hi - 1)->start + (hi - 1)->new_len);
        int sum_old = 0, sum_new = 0;
        for (auto it = lo; it != hi; ++it) sum_old += it->old_len, sum_new += it->new_len;
        // rows of [ms, me) outside the hunks are unchanged rows of the view, one for one
        merged = Hunk{ms, (me - ms) - sum_new + sum_old, (me - ms) - removed + added};
    }
    auto pos = hunks_.erase(lo, hi);
    pos = hunks_.insert(pos, merged);
    for (auto it = pos + 1; it != hunks_.end(); ++it) it->start += delta;

    if (hunks_.size() > range_limit_) {
        size_t best = 0;
        int best_gap = -1;
        for (size_t i = 0; i + 1 < hunks_.size(); ++i) {
            const int gap = hunks_[i + 1].start - (hunks_[i].start + hunks_[i].new_len);
            if (best_gap < 0 || gap < best_gap) best = i, best_gap = gap;
        }
        Hunk& a = hunks_[best];
        const Hunk& b = hunks_[best + 1];
        a.old_len += best_gap + b.old_len;
        a.new_len += best_gap + b.new_len;
        hunks_.erase(hunks_.begin() + static_cast<long>(best) + 1);
    }
}

void QtMemo::Flush() {
    if (applying_) return;  // a paint or input event during the flush itself
    flush_timer_.stop();
    if (!hunks_.empty()) {
        applying_ = true;
        QTextDocument* doc = document();
        if (hunks_.size() == 1 && hunks_[0].start == 0 && hunks_[0].old_len == doc->blockCount() &&
            hunks_[0].new_len == model_->RowCount()) {
            ResetView();  // the whole text changed
        } else {
            // Program edits are not the user's to undo; dropping the history also keeps its memory
            // from growing with every program change.
            // Each range goes in as its own change (one edit block each): one edit block over them
            // all would make the layout redo everything between the first and the last range, and
            // a removal apart from its insertion would let the layout see a row shrink and look for
            // the widest row again through the whole text.
            doc->setUndoRedoEnabled(false);
            for (const Hunk& h : hunks_) ApplyHunk(h);
            doc->setUndoRedoEnabled(true);
        }
        hunks_.clear();
        applying_ = false;
        selection_dirty_ = true;
    }
    if (selection_dirty_) ApplySelection();
}

void QtMemo::ResetView() {
    const bool was = applying_;
    applying_ = true;
    QString text;
    const int n = model_->RowCount();
    for (int i = 0; i < n; ++i) {
        if (i != 0) text += QChar(u'\n');
        text += RowToView(model_->Line(i));
    }
    setPlainText(text);
    applying_ = was;
}

void QtMemo::ApplyHunk(const Hunk& h) {
    if (h.old_len == 0 && h.new_len == 0) return;  // rows added and taken away again
    QTextDocument* doc = document();
    const int blocks = doc->blockCount();
    QString text;
    for (int i = 0; i < h.new_len; ++i) {
        if (i != 0) text += QChar(u'\n');
        text += RowToView(model_->Line(h.start + i));
    }
    auto block_end = [](const QTextBlock& b) { return b.position() + b.length() - 1; };
    QTextCursor c(doc);
    c.beginEditBlock();
    if (h.old_len > 0 && h.new_len > 0) {
        c.setPosition(doc->findBlockByNumber(h.start).position());
        c.setPosition(block_end(doc->findBlockByNumber(h.start + h.old_len - 1)), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        if (!text.isEmpty()) c.insertText(text);
    } else if (h.old_len == 0) {
        if (h.start < blocks) {
            c.setPosition(doc->findBlockByNumber(h.start).position());
            c.insertText(text + QChar(u'\n'));
        } else {
            c.setPosition(block_end(doc->lastBlock()));
            c.insertText(QChar(u'\n') + text);
        }
    } else if (h.start + h.old_len < blocks) {
        c.setPosition(doc->findBlockByNumber(h.start).position());
        c.setPosition(doc->findBlockByNumber(h.start + h.old_len).position(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    } else if (h.start > 0) {
        c.setPosition(block_end(doc->findBlockByNumber(h.start - 1)));
        c.setPosition(block_end(doc->lastBlock()), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
}

void QtMemo::ApplySelection() {
    selection_dirty_ = false;
    const int64_t start = model_->SelStart();
    const int64_t end = start + model_->SelLength();
    const QTextCursor now = textCursor();
    const int64_t a = OffsetFromPosition(now.anchor());
    const int64_t p = OffsetFromPosition(now.position());
    if (std::min(a, p) == start && std::max(a, p) == end) return;
    QTextCursor c(document());
    c.setPosition(PositionFromOffset(start));
    c.setPosition(PositionFromOffset(end), QTextCursor::KeepAnchor);
    const bool was = applying_;
    applying_ = true;
    setTextCursor(c);
    applying_ = was;
}

// ---- view to model

void QtMemo::OnContentsChange(int position, int /*removed*/, int added) {
    if (applying_ || pushing_) return;
    if (!hunks_.empty()) {
        // The document was changed directly while program changes were still on their way: the
        // model is the text that counts, so show it again.
        hunks_.clear();
        applying_ = true;
        ResetView();
        applying_ = false;
        ApplySelection();
        return;
    }
    QTextDocument* doc = document();
    const int last_pos = doc->characterCount() - 1;
    position = std::clamp(position, 0, last_pos);
    const int end = std::clamp(position + added, position, last_pos);
    const int first = doc->findBlock(position).blockNumber();
    const int new_last = doc->findBlock(end).blockNumber();
    // The text after the change is the same before and after it, so the blocks behind the changed
    // ones are the model's last rows, one for one.
    const int tail = doc->blockCount() - 1 - new_last;
    const int old_rows = model_->RowCount();
    const int old_last = std::max(old_rows - 1 - tail, first - 1);

    std::vector<std::string> rows;
    bool same = old_last - first == new_last - first;
    bool lossy = false;
    for (QTextBlock b = doc->findBlockByNumber(first); b.isValid() && b.blockNumber() <= new_last; b = b.next()) {
        const QString shown = b.text();
        rows.push_back(RowFromView(shown));
        if (same && model_->Line(b.blockNumber()) != rows.back()) same = false;
        // a character outside the code page (or half of one) is written as a replacement: show it
        if (!lossy && RowToView(rows.back()) != shown) lossy = true;
    }
    if (same) return;  // a format change or a change undone within itself

    std::string joined;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i != 0) joined += "\r\n";
        joined += rows[i];
    }
    const int64_t offset = model_->RowOffset(first);
    int64_t length = 0;
    if (old_last >= first)
        length = model_->RowOffset(old_last) + static_cast<int64_t>(model_->Line(old_last).size()) - offset;
    pushing_ = true;
    if (old_last < first) {
        // rows only inserted (cannot happen with a block of its own, but keep the counts right)
        model_->Insert(first, joined);
    } else {
        model_->Replace(offset, length, joined);
    }
    pushing_ = false;

    const int view_rows = new_last - first + 1;
    const int model_rows = model_->RowCount() - (old_rows - (old_last - first + 1));
    if (lossy || model_rows != view_rows) {
        // The model split a row at a CR LF that the user joined from two lone bytes, or holds a
        // replacement the view does not show: bring the view round to the model.
        hunks_.push_back(Hunk{first, view_rows, model_rows});
        ScheduleFlush();
    }
}

void QtMemo::OnCursorChanged() {
    if (applying_ || pushing_ || Pending()) return;
    const QTextCursor c = textCursor();
    const int64_t a = OffsetFromPosition(c.anchor());
    const int64_t p = OffsetFromPosition(c.position());
    pushing_ = true;
    model_->Select(std::min(a, p), std::max(a, p) - std::min(a, p));
    pushing_ = false;
}

// ---- mapping

int64_t QtMemo::OffsetFromPosition(int position) const {
    const QTextDocument* doc = document();
    position = std::clamp(position, 0, doc->characterCount() - 1);
    const QTextBlock b = doc->findBlock(position);
    const int row = b.blockNumber();
    const int64_t row_offset = model_->RowOffset(row);
    if (row_offset < 0) return model_->Length();
    const int col = position - b.position();
    if (col == 0) return row_offset;
    return row_offset + static_cast<int64_t>(RowFromView(b.text().left(col)).size());
}

int QtMemo::PositionFromOffset(int64_t offset) const {
    offset = std::clamp<int64_t>(offset, 0, model_->Length());
    const int row = model_->RowFromOffset(offset);
    const std::string_view line = model_->Line(row);
    const auto col = static_cast<size_t>(std::min<int64_t>(offset - model_->RowOffset(row),
                                                           static_cast<int64_t>(line.size())));
    const QTextBlock b = document()->findBlockByNumber(row);
    if (!b.isValid()) return document()->characterCount() - 1;
    return b.position() + (col == 0 ? 0 : ViewLength(line.substr(0, col)));
}

// ---- events

bool QtMemo::event(QEvent* e) {
    if (Pending() && !applying_) Flush();
    return QPlainTextEdit::event(e);
}

bool QtMemo::viewportEvent(QEvent* e) {
    if (Pending() && !applying_) Flush();
    return QPlainTextEdit::viewportEvent(e);
}

void QtMemo::keyPressEvent(QKeyEvent* e) {
    // Shift+Enter would put a line separator inside a row; a memo breaks the line as Enter does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, e->text(),
                        e->isAutoRepeat(), static_cast<ushort>(e->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        e->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void QtMemo::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) return;
    if (isReadOnly()) return;
    QString text = source->text();
    // line and paragraph separators break lines as CR LF, LF and CR do
    text.replace(QChar::LineSeparator, QChar(u'\n'));
    text.replace(QChar::ParagraphSeparator, QChar(u'\n'));
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
}

}  // namespace platform
