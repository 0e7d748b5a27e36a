#include "platform/qt/qt_memo.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLine>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <limits>
#include <cmath>

#include "platform/cp932.h"
#include "platform/incoming_text.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_paths.h"

namespace platform {
namespace {

constexpr size_t kMaxViews = 256;         // laid-out rows kept: a few screens full
constexpr size_t kUndoSteps = 100;        // levels of undo
constexpr size_t kUndoBytes = 64 << 20;   // bytes the undo history may hold; a larger edit clears it
constexpr qreal kLineWidth = 4'000'000;   // wider than any row is laid out (rows never wrap)
constexpr int kAutoScrollMs = 40;
constexpr int kLongRow = 4096;        // a longer row is cut into pieces, and only those in sight laid out
constexpr int kPieceBytes = 256;      // a piece's length (a piece ends at the first unit boundary past it)
constexpr size_t kMaxGeoms = 8;       // long rows whose pieces are kept
// What the input method is told again whenever the caret, the composition or the view changes (the
// selection's text is left out: it may be the whole text)
constexpr Qt::InputMethodQueries kImChanges = Qt::ImCursorRectangle | Qt::ImAnchorRectangle | Qt::ImCursorPosition |
                                              Qt::ImAnchorPosition | Qt::ImSurroundingText | Qt::ImEnabled |
                                              Qt::ImHints | Qt::ImFont;

// A unit that reads as no character, or as a control character, is shown as a placeholder.
bool IsPlaceholder(char16_t c) { return c == 0 || (c < 0x20 && c != u'\t') || c == 0x7F; }

// Classes of characters for moving and selecting by words: a run of one class is a word.
struct ClassRange {
    char16_t from, to;
    int word_class;
};
const ClassRange kWordClasses[] = {
    {u' ', u' ', 0},          // blank
    {u'\t', u'\t', 0},        // tab
    {0x3000, 0x3000, 0},      // full-width blank
    {u'0', u'9', 1},          // ASCII letters, digits and the underscore
    {u'A', u'Z', 1},
    {u'a', u'z', 1},
    {u'_', u'_', 1},
    {0x21, 0x7E, 2},          // other ASCII: punctuation (after the rows above)
    {0xFF61, 0xFF9F, 3},      // half-width katakana
    {0x3041, 0x309F, 4},      // hiragana
    {0x30A1, 0x30FF, 5},      // katakana and the prolonged sound mark
    {0x3005, 0x3005, 6},      // the ideographic iteration mark
    {0x4E00, 0x9FFF, 6},      // kanji
    {0xF900, 0xFAFF, 6},      // compatibility kanji
    {0xFF10, 0xFF19, 7},      // full-width digits and letters
    {0xFF21, 0xFF3A, 7},
    {0xFF41, 0xFF5A, 7},
};
constexpr int kPlaceholderClass = 9;
constexpr int kOtherClass = 8;  // symbols and everything else

int WordClass(char16_t c) {
    if (IsPlaceholder(c)) return kPlaceholderClass;
    for (const ClassRange& r : kWordClasses) {
        if (c >= r.from && c <= r.to) return r.word_class;
    }
    return kOtherClass;
}

// The units of one row: start byte and word class of each.
struct Unit {
    int start;
    int word_class;
};
// The units of bytes[from, to), from being a unit boundary.
std::vector<Unit> UnitsOf(std::string_view bytes, int from, int to) {
    std::vector<Unit> units;
    units.reserve(static_cast<size_t>(to - from));
    for (size_t i = static_cast<size_t>(from); i < static_cast<size_t>(to);) {
        const cp932::ShownUnit u = cp932::ShowUnit(bytes, i);
        units.push_back({static_cast<int>(i), WordClass(u.character)});
        i += static_cast<size_t>(u.length);
    }
    return units;
}

// The start of the unit that holds column col (col itself when it starts a unit or ends the row),
// scanning from from, a unit boundary at or before col.
int UnitStart(std::string_view bytes, int from, int col) {
    int i = from;
    while (i < col) {
        const int len = cp932::ShowUnit(bytes, static_cast<size_t>(i)).length;
        if (i + len > col) return i;
        i += len;
    }
    return i;
}

QString HexByte(unsigned char b) {
    static const char kDigits[] = "0123456789ABCDEF";
    const QChar digits[2] = {QChar(kDigits[b >> 4]), QChar(kDigits[b & 15])};
    return QString(digits, 2);
}

// A row as it is shown: its text, its unit boundaries in bytes and in the text, the placeholders'
// places in the text; the preedit text of an input method stands at byte column preedit_at.
struct Shown {
    QString text;
    std::vector<int> unit_byte;
    std::vector<int> unit_shown;
    std::vector<int> placeholders;  // text index of each placeholder (two characters long)
    int preedit_index = -1;
};

void ShowRow(std::string_view bytes, int preedit_at, const QString& preedit, Shown& out) {
    out.text.clear();
    out.text.reserve(static_cast<qsizetype>(bytes.size() + preedit.size()));
    out.unit_byte.clear();
    out.unit_shown.clear();
    out.placeholders.clear();
    out.preedit_index = -1;
    const size_t n = bytes.size();
    size_t i = 0;
    for (;;) {
        out.unit_byte.push_back(static_cast<int>(i));
        out.unit_shown.push_back(static_cast<int>(out.text.size()));
        if (static_cast<int>(i) == preedit_at) {
            out.preedit_index = static_cast<int>(out.text.size());
            out.text += preedit;
        }
        if (i >= n) break;
        const cp932::ShownUnit u = cp932::ShowUnit(bytes, i);
        if (u.character == u'\t') {
            out.text += QChar(u'\t');
        } else if (IsPlaceholder(u.character)) {
            out.placeholders.push_back(static_cast<int>(out.text.size()));
            out.text += HexByte(static_cast<unsigned char>(bytes[i]));
        } else {
            out.text += QChar(u.character);
        }
        i += static_cast<size_t>(u.length);
    }
}

// Eight bytes that are all printable ASCII (0x20 to 0x7E), tested at once.
bool AllPrintableAscii(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    if ((w & kHigh) != 0) return false;
    const bool below_space = ((w - kOnes * 0x20) & ~w & kHigh) != 0;
    const uint64_t del = w ^ (kOnes * 0x7F);
    const bool has_del = ((del - kOnes) & ~del & kHigh) != 0;
    return !below_space && !has_del;
}

Clipboard& SystemClipboard() {
    static QtClipboard clipboard;
    return clipboard;
}

}  // namespace

QtMemo::QtMemo(QWidget* parent)
    : QAbstractScrollArea(parent),
      own_model_(std::make_unique<TextModel>()),
      model_(own_model_.get()),
      own_selection_(std::make_unique<TextSelection>(*model_)),
      selection_(own_selection_.get()) {
    Init();
}

QtMemo::QtMemo(TextModel& model, QWidget* parent)
    : QAbstractScrollArea(parent),
      model_(&model),
      own_selection_(std::make_unique<TextSelection>(model)),
      selection_(own_selection_.get()) {
    Init();
}

QtMemo::QtMemo(TextSelection& selection, QWidget* parent)
    : QAbstractScrollArea(parent), model_(&selection.Model()), selection_(&selection) {
    Init();
}

QtMemo::~QtMemo() {
    pending_ = false;
    pending_timer_.stop();
    selection_->SetListener({});
    model_->RemoveObserver(this);
}

void QtMemo::Init() {
    clipboard_ = &SystemClipboard();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    viewport()->setAcceptDrops(true);
    pending_timer_.setSingleShot(true);
    pending_timer_.setInterval(0);
    connect(&pending_timer_, &QTimer::timeout, this, &QtMemo::Flush);
    // the selection watches the model before the memo does, so the memo finds it where the edit left it
    model_->AddObserver(this);
    selection_->SetListener([this] { SelectionChanged(); });
    anchor_ = selection_->SelStart();
    caret_ = anchor_ + selection_->SelLength();
    UpdateMetrics();
    UpdateScrollBars();
}

void QtMemo::SetClipboard(Clipboard* clipboard) { clipboard_ = clipboard != nullptr ? clipboard : &SystemClipboard(); }

// ---- program changes of the model

void QtMemo::RowsReplaced(int first, int removed, int added) {
    DropViews(first, removed, added);
    if (!pushing_) {
        // An edit by program code: the user's history no longer fits the text.
        ClearHistory();
        selection_dirty_ = true;
    }
    scroll_dirty_ = true;
    SchedulePending();
}

void QtMemo::SelectionChanged() {
    if (pushing_) return;
    selection_dirty_ = true;
    ensure_caret_ = true;
    SchedulePending();
}

void QtMemo::SchedulePending() {
    if (pending_) return;
    pending_ = true;
    pending_timer_.start();
}

void QtMemo::Flush() {
    if (!pending_) return;
    pending_ = false;
    pending_timer_.stop();
    if (scroll_dirty_) {
        scroll_dirty_ = false;
        UpdateScrollBars();
        UpdateWidest();
        viewport()->update();
    }
    if (selection_dirty_) {
        selection_dirty_ = false;
        SyncFromSelection();
    }
    if (ensure_caret_) {
        ensure_caret_ = false;
        EnsureVisible(caret_);
    }
}

void QtMemo::SyncFromSelection() {
    const int64_t start = selection_->SelStart();
    const int64_t length = selection_->SelLength();
    if (std::min(anchor_, caret_) == start && std::abs(caret_ - anchor_) == length) return;
    anchor_ = start;
    caret_ = start + length;
    goal_x_ = -1;
    viewport()->update();
    emit CaretMoved();
}

// ---- metrics and laid-out rows

void QtMemo::UpdateMetrics() {
    const QFontMetricsF fm(font());
    // Fallback fonts (the kana and kanji of a Latin font) may reach higher and lower than the font
    // itself: the row holds the tallest of them, so nothing (an underscore) is cut off.
    QTextLayout sample(QString::fromUtf8("Ag_|\xE3\x81\x82\xE6\xBC\xA2"), font());
    sample.beginLayout();
    const QTextLine line = sample.createLine();
    sample.endLayout();
    ascent_ = static_cast<int>(std::ceil(std::max(fm.ascent(), line.ascent())));
    const int descent = static_cast<int>(std::ceil(std::max(fm.descent(), line.descent())));
    row_height_ = std::max(1, ascent_ + descent + static_cast<int>(std::max<qreal>(0, std::round(fm.leading()))));
    char_width_ = std::max<qreal>(1, fm.averageCharWidth());
    // the layouts count in 64ths of a pixel: a tab stop that is one lands where the pieces expect it
    tab_width_ = std::max<qreal>(1, std::round(8 * char_width_ * 64) / 64);
    views_.clear();
    geoms_.clear();
    widest_ = 0;

    // Long rows are measured by adding up advances, which holds when nothing is kerned.
    piece_font_ = font();
    piece_font_.setKerning(false);
    advances_.assign(0x10000, std::numeric_limits<float>::quiet_NaN());
    placeholder_advances_.assign(256, std::numeric_limits<float>::quiet_NaN());
    single_advances_.assign(256, std::numeric_limits<float>::quiet_NaN());
    pair_advances_.clear();  // made when a long row is first measured
    ascii_advance_ = -2;
    for (int b = 0x20; b < 0x7F; ++b) {
        const char byte = static_cast<char>(b);
        ascii_advances_[b] = Advance(cp932::ShowUnit(std::string_view(&byte, 1), 0).character);
        if (ascii_advance_ == -2) ascii_advance_ = ascii_advances_[b];
        if (ascii_advances_[b] != ascii_advance_) ascii_advance_ = -1;
    }
}

double QtMemo::Advance(char16_t c) const {
    float& a = advances_[c];
    if (std::isnan(a)) a = static_cast<float>(QFontMetricsF(piece_font_).horizontalAdvance(QString(QChar(c))));
    return a;
}

double QtMemo::PlaceholderAdvance(unsigned char b) const {
    float& a = placeholder_advances_[b];
    if (std::isnan(a)) a = static_cast<float>(QFontMetricsF(piece_font_).horizontalAdvance(HexByte(b)));
    return a;
}

int QtMemo::VisibleRows() const { return std::max(1, viewport()->height() / row_height_); }

int QtMemo::TopRow() const { return verticalScrollBar()->value(); }

void QtMemo::UpdateScrollBars() {
    const int visible = VisibleRows();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, model_->RowCount() - visible));
    v->setPageStep(visible);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    const double needed_px = std::ceil(widest_ + char_width_) + 2 * margin_ - viewport()->width();
    const int needed = static_cast<int>(std::min<double>(needed_px, std::numeric_limits<int>::max() / 2));
    // never less than where it stands, so a scrolled view does not jump when long rows leave sight
    h->setRange(0, std::max({0, needed, h->value()}));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(std::max(1, static_cast<int>(char_width_) * 2));
}

void QtMemo::DropViews(int first, int removed, int added) {
    const int shift = added - removed;
    for (auto& v : views_) {
        if (v->row < first) continue;
        if (v->row < first + removed) {
            v->row = -1;
        } else {
            v->row += shift;
        }
    }
    for (auto& g : geoms_) {
        if (g->row < first) continue;
        if (g->row < first + removed) {
            // the memo's own edit of one row mends its pieces (PatchGeom); any other change drops them
            if (!(g->row == patch_row_ && removed == 1 && added == 1)) g->row = -1;
        } else {
            g->row += shift;
        }
    }
}

// ---- long rows in pieces

void QtMemo::MeasurePieces(std::string_view bytes, int from, std::vector<Piece>& out, const std::vector<int>& sync,
                           size_t* synced) const {
    // Cuts bytes from `from` (a unit boundary) into pieces and measures each, until the end or
    // until a cut lands on a column of sync (ascending): the pieces from there on are known.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (pair_advances_.empty()) pair_advances_.assign(0x10000, std::numeric_limits<float>::quiet_NaN());
    size_t s = 0;
    size_t i = static_cast<size_t>(from);
    Piece piece{from, false, 0, 0};
    double cur = 0;  // the advance so far, from the piece's start
    const auto close = [&] {
        piece.a = cur;
        out.push_back(piece);
    };
    for (;;) {
        while (s < sync.size() && static_cast<size_t>(sync[s]) < i) ++s;
        if (s < sync.size() && static_cast<size_t>(sync[s]) == i && (static_cast<int>(i) > piece.start || !out.empty())) {
            if (static_cast<int>(i) > piece.start) close();
            *synced = s;
            return;
        }
        if (i >= n) {
            // a row that ends with a tab ends with an empty piece, where its end is shown
            if (static_cast<int>(i) > piece.start || out.empty() || out.back().tab) close();
            *synced = sync.size();
            return;
        }
        if (static_cast<int>(i) - piece.start >= kPieceBytes) {
            close();
            piece = Piece{static_cast<int>(i), false, 0, 0};
            cur = 0;
        }
        // printable ASCII eight bytes at a time (never past a column where the pieces may join up)
        uint64_t w;
        if (i + 8 <= n && (s >= sync.size() || static_cast<size_t>(sync[s]) >= i + 8) &&
            (std::memcpy(&w, p + i, 8), AllPrintableAscii(w))) {
            if (ascii_advance_ >= 0) {
                cur += 8 * ascii_advance_;
            } else {
                for (size_t k = 0; k < 8; ++k) cur += ascii_advances_[p[i + k]];
            }
            i += 8;
            continue;
        }
        // a character of two bytes, by the advance kept for its code
        if (cp932::IsLeadByte(p[i]) && i + 1 < n) {
            float& a = pair_advances_[static_cast<size_t>(p[i]) << 8 | p[i + 1]];
            if (std::isnan(a)) {
                const cp932::ShownUnit u = cp932::ShowUnit(bytes, i);
                a = u.length == 2 ? static_cast<float>(IsPlaceholder(u.character) ? 2 * PlaceholderAdvance(p[i])
                                                                                   : Advance(u.character))
                                  : -1.0f;
            }
            if (a >= 0) {
                cur += a;
                i += 2;
                continue;
            }
        }
        if (p[i] == '\t') {
            // a tab is a piece of its own, whose width is where it begins
            if (static_cast<int>(i) > piece.start) close();
            out.push_back(Piece{static_cast<int>(i), true, 0, 0});
            piece = Piece{static_cast<int>(i) + 1, false, 0, 0};
            cur = 0;
        } else {
            float& a = single_advances_[p[i]];
            if (std::isnan(a)) {
                const cp932::ShownUnit u = cp932::ShowUnit(bytes.substr(i, 1), 0);
                a = static_cast<float>(IsPlaceholder(u.character) ? PlaceholderAdvance(p[i]) : Advance(u.character));
            }
            cur += a;
        }
        ++i;
    }
}

void QtMemo::Place(RowGeom& g, size_t first) const {
    // where each piece begins, from `first` on (the pieces before it are in place)
    double x = first < g.pieces.size() ? g.pieces[first].x : g.width;
    for (size_t k = first; k < g.pieces.size(); ++k) {
        Piece& piece = g.pieces[k];
        piece.x = x;
        // the composed text widens the piece that shows it (before a tab, the tab then stops after it)
        const double advance = static_cast<int>(k) == g.preedit_piece ? View(g.row, SpanOfPiece(g, k)).width : piece.a;
        x = piece.tab ? Stop(x + advance) : x + advance;
    }
    g.width = x;
}

QtMemo::RowGeom* QtMemo::Geom(int row) const {
    const std::string_view bytes = model_->Line(row);
    if (bytes.size() <= static_cast<size_t>(kLongRow)) return nullptr;
    RowGeom* g = nullptr;
    for (auto& each : geoms_) {
        if (each->row == row) {
            g = each.get();
            break;
        }
    }
    if (g == nullptr) {
        if (geoms_.size() < kMaxGeoms) {
            geoms_.push_back(std::make_unique<RowGeom>());
            g = geoms_.back().get();
        } else {
            g = std::min_element(geoms_.begin(), geoms_.end(), [](const auto& a, const auto& b) {
                    return a->used < b->used;
                })->get();
        }
        g->row = row;
        g->length = static_cast<int>(bytes.size());
        g->pieces.clear();
        g->preedit_piece = -1;
        size_t synced = 0;
        MeasurePieces(bytes, 0, g->pieces, {}, &synced);
        Place(*g, 0);
    }
    g->used = ++geom_clock_;
    // the piece that shows the composed text follows the caret
    int preedit_piece = -1;
    if (!preedit_.isEmpty() && model_->RowFromOffset(caret_) == row) {
        const int64_t col = caret_ - model_->RowOffset(row);
        const auto it = std::upper_bound(g->pieces.begin(), g->pieces.end(), col,
                                         [](int64_t c, const Piece& piece) { return c < piece.start; });
        preedit_piece = static_cast<int>(it - g->pieces.begin()) - 1;
    }
    if (preedit_piece != g->preedit_piece) {
        const int first = std::max(0, std::min(preedit_piece < 0 ? g->preedit_piece : preedit_piece,
                                               g->preedit_piece < 0 ? preedit_piece : g->preedit_piece));
        g->preedit_piece = preedit_piece;
        for (auto& v : views_) {
            if (v->row == row) v->row = -1;  // laid out for the old places
        }
        Place(*g, static_cast<size_t>(first));
    }
    return g;
}

void QtMemo::PatchGeom(int row, int col, int removed, int inserted) {
    // The memo's own edit of one row: the pieces before the edit stay, the pieces after it move by
    // the change of length and are measured again only until a cut lands where an old one was.
    RowGeom* g = nullptr;
    for (auto& each : geoms_) {
        if (each->row == row) g = each.get();
    }
    if (g == nullptr) return;
    const std::string_view bytes = model_->Line(row);
    if (bytes.size() <= static_cast<size_t>(kLongRow)) {
        g->row = -1;
        return;
    }
    const int delta = inserted - removed;
    auto it = std::upper_bound(g->pieces.begin(), g->pieces.end(), col,
                               [](int c, const Piece& piece) { return c < piece.start; });
    const size_t k = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - g->pieces.begin()) - 1);
    std::vector<int> sync;  // old cuts after the edit, where they now are
    size_t old_next = k + 1;
    while (old_next < g->pieces.size() && g->pieces[old_next].start <= col + removed) ++old_next;
    for (size_t j = old_next; j < g->pieces.size(); ++j) sync.push_back(g->pieces[j].start + delta);
    std::vector<Piece> fresh;
    size_t synced = 0;
    MeasurePieces(bytes, g->pieces[k].start, fresh, sync, &synced);
    std::vector<Piece> pieces;
    pieces.reserve(k + fresh.size() + (sync.size() - synced));
    pieces.insert(pieces.end(), g->pieces.begin(), g->pieces.begin() + static_cast<std::ptrdiff_t>(k));
    pieces.insert(pieces.end(), fresh.begin(), fresh.end());
    for (size_t j = old_next + synced; j < g->pieces.size(); ++j) {
        pieces.push_back(g->pieces[j]);
        pieces.back().start += delta;
    }
    pieces[k].x = k > 0 ? g->pieces[k].x : 0;
    g->pieces = std::move(pieces);
    g->length = static_cast<int>(bytes.size());
    g->preedit_piece = -1;
    Place(*g, k);
}

QtMemo::Span QtMemo::SpanOfPiece(const RowGeom& g, size_t k) const {
    const int to = k + 1 < g.pieces.size() ? g.pieces[k + 1].start : g.length;
    return {g.pieces[k].start, to, g.pieces[k].x};
}

QtMemo::Span QtMemo::SpanAt(int row, int col) const {
    const RowGeom* g = Geom(row);
    if (g == nullptr) return {0, static_cast<int>(model_->Line(row).size()), 0};
    const auto it = std::upper_bound(g->pieces.begin(), g->pieces.end(), col,
                                     [](int c, const Piece& piece) { return c < piece.start; });
    return SpanOfPiece(*g, static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - g->pieces.begin()) - 1));
}

int QtMemo::BoundaryBefore(int row, int col) const {
    const RowGeom* g = Geom(row);
    if (g == nullptr) return 0;
    return SpanAt(row, col).from;
}

// ---- laid-out stretches of rows

int QtMemo::PreeditColumn(int row, const Span& span) const {
    if (preedit_.isEmpty() || model_->RowFromOffset(caret_) != row) return -1;
    const int col = static_cast<int>(std::min<int64_t>(caret_ - model_->RowOffset(row), model_->Line(row).size()));
    return SpanAt(row, col).from == span.from ? col : -1;
}

void QtMemo::BuildView(RowView& v, int row, const Span& span) const {
    const bool long_row = Geom(row) != nullptr;
    const std::string_view bytes = model_->Line(row).substr(static_cast<size_t>(span.from),
                                                              static_cast<size_t>(span.to - span.from));
    const int preedit_col = PreeditColumn(row, span);
    v.row = row;
    v.from = span.from;
    v.with_preedit = preedit_col >= 0;
    const int preedit_at = v.with_preedit ? UnitStart(bytes, 0, preedit_col - span.from) : -1;
    // A tab of a long row is a piece of its own that shows nothing (but a composed text before it):
    // the pieces' measure, not the layout, says where it stops.
    const bool tab_piece = long_row && bytes == "\t";
    Shown shown;
    ShowRow(tab_piece ? std::string_view() : bytes, preedit_at, preedit_, shown);
    if (tab_piece) {
        shown.unit_byte.push_back(1);
        shown.unit_shown.push_back(static_cast<int>(shown.text.size()));
    }
    v.tab = tab_piece;
    v.unit_byte = std::move(shown.unit_byte);
    for (int& b : v.unit_byte) b += span.from;
    v.unit_shown = std::move(shown.unit_shown);

    QList<QTextLayout::FormatRange> formats;
    QTextCharFormat inverted;
    inverted.setForeground(palette().color(QPalette::Base));
    inverted.setBackground(palette().color(QPalette::Text));
    for (int at : shown.placeholders) formats.append({at, 2, inverted});
    if (shown.preedit_index >= 0) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        formats.append({shown.preedit_index, static_cast<int>(preedit_.size()), underline});
        for (const QInputMethodEvent::Attribute& a : preedit_attributes_) {
            const QTextCharFormat f = a.value.value<QTextFormat>().toCharFormat();
            if (f.isValid()) formats.append({shown.preedit_index + a.start, a.length, f});
        }
    }

    v.layout.clearLayout();
    v.layout.setText(shown.text);
    v.layout.setFont(long_row ? piece_font_ : font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tab_width_);
    v.layout.setTextOption(option);
    v.layout.setFormats(formats);
    v.layout.setCacheEnabled(true);
    v.layout.beginLayout();
    QTextLine line = v.layout.createLine();
    line.setLineWidth(kLineWidth);
    line.setPosition(QPointF(0, 0));
    v.layout.endLayout();
    v.width = line.naturalTextWidth();
}

const QtMemo::RowView& QtMemo::View(int row, const Span& span) const {
    const bool preedit_here = PreeditColumn(row, span) >= 0;
    RowView* slot = nullptr;
    for (auto& v : views_) {
        if (v->row == row && v->from == span.from) {
            if (v->with_preedit == preedit_here) return *v;
            slot = v.get();
            break;
        }
    }
    if (slot == nullptr) {
        for (auto& v : views_) {
            if (v->row < 0) {
                slot = v.get();
                break;
            }
        }
    }
    if (slot == nullptr && views_.size() < kMaxViews) {
        views_.push_back(std::make_unique<RowView>());
        slot = views_.back().get();
    }
    if (slot == nullptr) {
        // the row farthest from sight makes room
        const int top = TopRow();
        auto far = std::max_element(views_.begin(), views_.end(), [top](const auto& a, const auto& b) {
            return std::abs(a->row - top) < std::abs(b->row - top);
        });
        slot = far->get();
    }
    BuildView(*slot, row, span);
    return *slot;
}

int QtMemo::UnitAtByte(const RowView& v, int64_t column) const {
    const auto it = std::upper_bound(v.unit_byte.begin(), v.unit_byte.end(), column);
    return static_cast<int>(std::max<std::ptrdiff_t>(0, (it - v.unit_byte.begin()) - 1));
}

qreal QtMemo::ColumnX(int row, int col, int preedit_chars) const {
    const Span span = SpanAt(row, col);
    const RowView& v = View(row, span);
    int index = v.unit_shown[UnitAtByte(v, col)];
    if (v.with_preedit && model_->RowOffset(row) + col == caret_) index += preedit_chars;
    return span.x + v.layout.lineAt(0).cursorToX(index);
}

int QtMemo::ColumnAtX(int row, qreal x, bool on_character) const {
    Span span{0, static_cast<int>(model_->Line(row).size()), 0};
    if (const RowGeom* g = Geom(row)) {
        const auto it = std::upper_bound(g->pieces.begin(), g->pieces.end(), x,
                                         [](qreal at, const Piece& piece) { return at < piece.x; });
        span = SpanOfPiece(*g, static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - g->pieces.begin()) - 1));
    }
    const RowView& v = View(row, span);
    const QTextLine line = v.layout.lineAt(0);
    x -= span.x;
    if (v.tab && !on_character) {
        // the nearer end of the tab
        return x - v.width > (Stop(span.x + v.width) - span.x - v.width) / 2 ? span.to : span.from;
    }
    if (on_character) {
        const int index = line.xToCursor(x, QTextLine::CursorOnCharacter);
        const auto it = std::upper_bound(v.unit_shown.begin(), v.unit_shown.end(), index);
        return v.unit_byte[static_cast<size_t>(std::max<std::ptrdiff_t>(0, (it - v.unit_shown.begin()) - 1))];
    }
    const int index = line.xToCursor(x, QTextLine::CursorBetweenCharacters);
    // the nearest unit boundary (a placeholder is two characters of the shown text)
    auto it = std::upper_bound(v.unit_shown.begin(), v.unit_shown.end(), index);
    int k = static_cast<int>(std::max<std::ptrdiff_t>(0, (it - v.unit_shown.begin()) - 1));
    if (k + 1 < static_cast<int>(v.unit_shown.size()) && v.unit_shown[k] != index) {
        if (std::abs(line.cursorToX(v.unit_shown[k + 1]) - x) < std::abs(line.cursorToX(v.unit_shown[k]) - x)) ++k;
    }
    return v.unit_byte[k];
}

qreal QtMemo::RowWidth(int row) const {
    if (const RowGeom* g = Geom(row)) return g->width;
    return View(row, {0, static_cast<int>(model_->Line(row).size()), 0}).width;
}

QString QtMemo::RowToView(std::string_view row) {
    Shown shown;
    ShowRow(row, -1, QString(), shown);
    return shown.text;
}

// ---- positions

int64_t QtMemo::RowEnd(int row) const {
    return model_->RowOffset(row) + static_cast<int64_t>(model_->Line(row).size());
}

int64_t QtMemo::Snap(int64_t offset) const {
    offset = std::clamp<int64_t>(offset, 0, model_->Length());
    const int row = model_->RowFromOffset(offset);
    const std::string_view bytes = model_->Line(row);
    const int col = static_cast<int>(std::min<int64_t>(offset - model_->RowOffset(row), static_cast<int64_t>(bytes.size())));
    return model_->RowOffset(row) + UnitStart(bytes, BoundaryBefore(row, col), col);
}

int64_t QtMemo::NextPosition(int64_t offset) const {
    offset = Snap(offset);
    const int row = model_->RowFromOffset(offset);
    const std::string_view bytes = model_->Line(row);
    const int64_t col = offset - model_->RowOffset(row);
    if (col >= static_cast<int64_t>(bytes.size())) {
        return row + 1 < model_->RowCount() ? model_->RowOffset(row + 1) : offset;
    }
    return offset + cp932::ShowUnit(bytes, static_cast<size_t>(col)).length;
}

int64_t QtMemo::PrevPosition(int64_t offset) const {
    offset = Snap(offset);
    const int row = model_->RowFromOffset(offset);
    const int64_t row_start = model_->RowOffset(row);
    if (offset == row_start) return row > 0 ? RowEnd(row - 1) : 0;
    const int col = static_cast<int>(offset - row_start - 1);
    return row_start + UnitStart(model_->Line(row), BoundaryBefore(row, col), col);
}

// Words are runs of one class of characters. The moves forward read on from the caret; the moves
// backward read the row a piece at a time towards its start, so a long row is never read whole.

int64_t QtMemo::NextWord(int64_t offset) const {
    offset = Snap(offset);
    const int row = model_->RowFromOffset(offset);
    const int64_t row_start = model_->RowOffset(row);
    const std::string_view bytes = model_->Line(row);
    size_t i = static_cast<size_t>(offset - row_start);
    if (i >= bytes.size()) return NextPosition(offset);
    const auto class_at = [&](size_t at) { return WordClass(cp932::ShowUnit(bytes, at).character); };
    const int cls = class_at(i);
    if (cls != 0) {
        while (i < bytes.size() && class_at(i) == cls) i += static_cast<size_t>(cp932::ShowUnit(bytes, i).length);
    }
    while (i < bytes.size() && class_at(i) == 0) i += static_cast<size_t>(cp932::ShowUnit(bytes, i).length);
    return row_start + static_cast<int64_t>(i);
}

int64_t QtMemo::WordEnd(int64_t offset) const {
    const int row = model_->RowFromOffset(offset);
    const int64_t row_start = model_->RowOffset(row);
    const std::string_view bytes = model_->Line(row);
    size_t i = static_cast<size_t>(offset - row_start);
    if (i >= bytes.size()) return offset;
    const int cls = WordClass(cp932::ShowUnit(bytes, i).character);
    while (i < bytes.size()) {
        const cp932::ShownUnit u = cp932::ShowUnit(bytes, i);
        if (WordClass(u.character) != cls) break;
        i += static_cast<size_t>(u.length);
    }
    return row_start + static_cast<int64_t>(i);
}

int64_t QtMemo::WordBack(int row, int col, bool skip_blanks, int cls) const {
    // From col backwards: the blanks first when asked, then the run of one class (the class of the
    // unit before col when cls < 0); the start of that run.
    const std::string_view bytes = model_->Line(row);
    int hi = col;
    while (hi > 0) {
        const int lo = BoundaryBefore(row, hi - 1);
        const std::vector<Unit> units = UnitsOf(bytes, lo, hi);
        for (size_t k = units.size(); k > 0; --k) {
            const int c = units[k - 1].word_class;
            if (skip_blanks && c == 0) continue;
            skip_blanks = false;
            if (cls < 0) cls = c;
            if (c != cls) return k < units.size() ? units[k].start : hi;
        }
        hi = lo;
    }
    return 0;
}

int64_t QtMemo::PrevWord(int64_t offset) const {
    offset = Snap(offset);
    const int row = model_->RowFromOffset(offset);
    const int64_t row_start = model_->RowOffset(row);
    const int col = static_cast<int>(offset - row_start);
    if (col == 0) return PrevPosition(offset);
    return row_start + WordBack(row, col, true, -1);
}

int64_t QtMemo::WordStart(int64_t offset) const {
    // offset is the start of a unit of the word; the run of its class around it is the word
    const int row = model_->RowFromOffset(offset);
    const int64_t row_start = model_->RowOffset(row);
    const std::string_view bytes = model_->Line(row);
    const int col = static_cast<int>(offset - row_start);
    if (col >= static_cast<int>(bytes.size())) return offset;
    return row_start + WordBack(row, col, false, WordClass(cp932::ShowUnit(bytes, static_cast<size_t>(col)).character));
}

int64_t QtMemo::OffsetAtRowX(int row, qreal x) const { return model_->RowOffset(row) + ColumnAtX(row, x, false); }

int64_t QtMemo::OffsetAt(QPoint pos) const {
    const int row = std::clamp(TopRow() + static_cast<int>(std::floor(pos.y() / static_cast<qreal>(row_height_))), 0,
                               model_->RowCount() - 1);
    return OffsetAtRowX(row, pos.x() + horizontalScrollBar()->value() - margin_);
}

QRect QtMemo::CaretRect() const { return OffsetRect(caret_); }

QRect QtMemo::OffsetRect(int64_t offset) const {
    offset = std::clamp<int64_t>(offset, 0, model_->Length());
    const int row = model_->RowFromOffset(offset);
    const qreal x = ColumnX(row, static_cast<int>(offset - model_->RowOffset(row)), preedit_cursor_);
    const int left = static_cast<int>(std::floor(x)) + margin_ - horizontalScrollBar()->value();
    return QRect(left, RowY(row), 1, row_height_);
}

// ---- caret, selection and scrolling

void QtMemo::SetSelection(int64_t anchor, int64_t caret) {
    Flush();
    anchor_ = Snap(anchor);
    MoveCaret(Snap(caret), true);
}

void QtMemo::MoveCaret(int64_t offset, bool extend, bool keep_goal) {
    caret_ = offset;
    if (!extend) anchor_ = offset;
    if (!keep_goal) goal_x_ = -1;
    pushing_ = true;
    selection_->Select(std::min(anchor_, caret_), std::abs(caret_ - anchor_));
    pushing_ = false;
    EnsureVisible(caret_);
    ShowCaretNow();
    viewport()->update();
    UpdateInputMethod();
    emit CaretMoved();
}

void QtMemo::ScrollToRow(int row) {
    if (scroll_dirty_) UpdateScrollBars();
    verticalScrollBar()->setValue(row);
}

void QtMemo::EnsureVisible(int64_t offset) {
    if (scroll_dirty_) {
        scroll_dirty_ = false;
        UpdateScrollBars();
    }
    offset = std::clamp<int64_t>(offset, 0, model_->Length());
    const int row = model_->RowFromOffset(offset);
    const int top = TopRow();
    const int visible = VisibleRows();
    if (row < top) {
        verticalScrollBar()->setValue(row);
    } else if (row >= top + visible) {
        verticalScrollBar()->setValue(row - visible + 1);
    }
    // the whole of the composed text comes into view
    const qreal x = ColumnX(row, static_cast<int>(offset - model_->RowOffset(row)), static_cast<int>(preedit_.size()));
    QScrollBar* h = horizontalScrollBar();
    const int width = viewport()->width() - 2 * margin_;
    const int left = h->value();
    if (x < left) {
        h->setValue(std::max(0, static_cast<int>(x) - width / 4));
    } else if (x + char_width_ > left + width) {
        const int want = static_cast<int>(std::ceil(x + char_width_)) - width + width / 4;
        if (want > h->maximum()) h->setMaximum(want);
        h->setValue(want);
    }
}

void QtMemo::UpdateInputMethod() {
    if (hasFocus()) QGuiApplication::inputMethod()->update(kImChanges);
}

void QtMemo::ShowCaretNow() {
    caret_on_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) blink_.start(flash / 2, this);
}

void QtMemo::UpdateRow(int row) {
    const int y = RowY(row);
    viewport()->update(QRect(0, y, viewport()->width(), row_height_));
}

void QtMemo::UpdateCaret() { viewport()->update(CaretRect().adjusted(-1, 0, 1, 0)); }

// ---- painting

void QtMemo::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRect dirty = e->rect();
    p.fillRect(dirty, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));  // the text's colour: the layouts draw with the pen
    const int rows = model_->RowCount();
    const int top = TopRow();
    const int last = std::min(rows - 1, top + viewport()->height() / row_height_ + 1);
    const qreal x0 = margin_ - horizontalScrollBar()->value();
    const int64_t sel_from = std::min(anchor_, caret_);
    const int64_t sel_to = std::max(anchor_, caret_);
    const int caret_row = model_->RowFromOffset(caret_);
    const bool show_caret = caret_on_ && hasFocus();
    // the selection stays shown, in the active colours, when the memo does not have the focus
    QTextCharFormat selected;
    selected.setBackground(palette().color(QPalette::Active, QPalette::Highlight));
    selected.setForeground(palette().color(QPalette::Active, QPalette::HighlightedText));
    const qreal left = horizontalScrollBar()->value() - margin_;
    const qreal right = left + viewport()->width() + margin_;
    int64_t next_start = top < rows ? model_->RowOffset(top) : 0;
    for (int row = top; row <= last; ++row) {
        const int y = (row - top) * row_height_;
        const int64_t start = next_start;
        const int64_t end = start + static_cast<int64_t>(model_->Line(row).size());
        next_start = end + 2;
        if (y + row_height_ <= dirty.top() || y > dirty.bottom()) continue;
        // the stretches of the row in sight: the whole row, or the pieces of a long one
        std::vector<Span> spans;
        if (const RowGeom* g = Geom(row)) {
            auto it = std::upper_bound(g->pieces.begin(), g->pieces.end(), left,
                                       [](qreal at, const Piece& piece) { return at < piece.x; });
            for (size_t k = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - g->pieces.begin()) - 1);
                 k < g->pieces.size() && g->pieces[k].x < right; ++k) {
                spans.push_back(SpanOfPiece(*g, k));
            }
        } else {
            spans.push_back({0, static_cast<int>(end - start), 0});
        }
        for (const Span& span : spans) {
            const RowView& v = View(row, span);
            QList<QTextLayout::FormatRange> selections;
            const int64_t a_col = std::max(sel_from, start + span.from) - start;
            const int64_t b_col = std::min(sel_to, start + span.to) - start;
            if (b_col > a_col) {
                const int a = UnitAtByte(v, a_col);
                int b = UnitAtByte(v, b_col);
                if (v.unit_byte[b] < b_col) ++b;  // a unit cut by the end counts whole
                if (b > a) selections.append({v.unit_shown[a], v.unit_shown[b] - v.unit_shown[a], selected});
            }
            const QTextLine line = v.layout.lineAt(0);
            v.layout.draw(&p, QPointF(x0 + span.x, y + ascent_ - line.ascent()), selections);
            if (v.tab && b_col > a_col) {
                const qreal from = span.x + v.width;
                p.fillRect(QRectF(x0 + from, y, Stop(from) - from, row_height_), selected.background());
            }
        }
        if (sel_from < sel_to && sel_from <= end && sel_to > end) {
            // the line break is selected too
            p.fillRect(QRectF(x0 + RowWidth(row), y, char_width_, row_height_), selected.background());
        }
        if (show_caret && row == caret_row) {
            const qreal x = x0 + ColumnX(row, static_cast<int>(caret_ - start), preedit_cursor_);
            p.fillRect(QRectF(std::floor(x), y, 1, row_height_), palette().color(QPalette::Text));
        }
    }
}

void QtMemo::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
    UpdateWidest();
}

void QtMemo::scrollContentsBy(int /*dx*/, int dy) {
    if (dy != 0) UpdateWidest();
    viewport()->update();
    UpdateInputMethod();
}

void QtMemo::UpdateWidest() {
    // The horizontal range follows the longest row in sight. It is set before painting (the rows
    // laid out here are the ones the paint uses), so a scroll bar that comes or goes never shows
    // one frame of the old layout.
    // The rows counted are those in sight without the horizontal bar: were the bar's own height
    // taken off, a wide row at the bottom edge would call for the bar, the bar would hide the row
    // and so go away, the row would call for it again, and so on, each swing posting the next.
    const int top = TopRow();
    const int last = std::min(model_->RowCount() - 1, top + maximumViewportSize().height() / row_height_ + 1);
    qreal widest = 0;
    for (int row = top; row <= last; ++row) widest = std::max(widest, RowWidth(row));
    if (std::abs(widest - widest_) < 1) return;
    widest_ = widest;
    UpdateScrollBars();
}

void QtMemo::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        UpdateMetrics();
        UpdateScrollBars();
        UpdateWidest();
        viewport()->update();
    } else if (e->type() == QEvent::PaletteChange) {
        views_.clear();  // placeholders are drawn in the text colours
        viewport()->update();
    }
}

// ---- events

bool QtMemo::event(QEvent* e) {
    if (pending_) Flush();
    if (e->type() == QEvent::ShortcutOverride) {
        // The keys a text box handles itself win over the window's shortcuts, as in any text box.
        auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        const bool ctrl = mods & Qt::ControlModifier;
        if (!(mods & Qt::AltModifier)) {
            bool own = false;  // a read-only memo takes only the keys that move or copy
            switch (k->key()) {
                case Qt::Key_C: case Qt::Key_A: case Qt::Key_Insert:
                    own = ctrl;
                    break;
                case Qt::Key_X: case Qt::Key_V: case Qt::Key_Z: case Qt::Key_Y:
                    own = ctrl && !read_only_;
                    break;
                case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
                case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
                    own = true;
                    break;
                case Qt::Key_Backspace: case Qt::Key_Delete:
                    own = !read_only_;
                    break;
                default:
                    own = !read_only_ && !ctrl && !k->text().isEmpty() && k->text().at(0).isPrint();
            }
            if (own) {
                e->accept();
                return true;
            }
        }
    } else if (e->type() == QEvent::KeyPress) {
        // Tab is a character here, not a move to the next control
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !read_only_) {
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool QtMemo::viewportEvent(QEvent* e) {
    if (pending_) Flush();
    return QAbstractScrollArea::viewportEvent(e);
}

void QtMemo::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const int key = e->key();
    e->accept();
    if (!alt) {
        // clipboard and history
        if ((ctrl && !shift && key == Qt::Key_C) || (ctrl && !shift && key == Qt::Key_Insert)) return Copy();
        if ((ctrl && !shift && key == Qt::Key_X) || (shift && !ctrl && key == Qt::Key_Delete)) return Cut();
        if ((ctrl && !shift && key == Qt::Key_V) || (shift && !ctrl && key == Qt::Key_Insert)) return Paste();
        if (ctrl && !shift && key == Qt::Key_Z) return Undo();
        if ((ctrl && !shift && key == Qt::Key_Y) || (ctrl && shift && key == Qt::Key_Z)) return Redo();
        if (ctrl && !shift && key == Qt::Key_A) return SelectAll();
    }
    const int row = model_->RowFromOffset(caret_);
    switch (key) {
        case Qt::Key_Left:
            if (HasSelection() && !shift) return MoveCaret(std::min(anchor_, caret_), false);
            return MoveCaret(ctrl ? PrevWord(caret_) : PrevPosition(caret_), shift);
        case Qt::Key_Right:
            if (HasSelection() && !shift) return MoveCaret(std::max(anchor_, caret_), false);
            return MoveCaret(ctrl ? NextWord(caret_) : NextPosition(caret_), shift);
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            if (goal_x_ < 0) goal_x_ = ColumnX(row, static_cast<int>(caret_ - model_->RowOffset(row)), 0);
            const int page = VisibleRows();
            const int step = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : key == Qt::Key_PageUp ? -page : page;
            const int target = std::clamp(row + step, 0, model_->RowCount() - 1);
            if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
                verticalScrollBar()->setValue(TopRow() + step);
            }
            if (target == row && (key == Qt::Key_Up || key == Qt::Key_Down)) return;
            return MoveCaret(OffsetAtRowX(target, goal_x_), shift, true);
        }
        case Qt::Key_Home:
            return MoveCaret(ctrl ? 0 : model_->RowOffset(row), shift);
        case Qt::Key_End:
            return MoveCaret(ctrl ? model_->Length() : RowEnd(row), shift);
        default:
            break;
    }
    if (read_only_) {
        e->ignore();
        return;
    }
    switch (key) {
        case Qt::Key_Backspace:
            if (HasSelection()) return DeleteSelection();
            return ReplaceRange(PrevPosition(caret_), caret_, {}, false);
        case Qt::Key_Delete:
            if (HasSelection()) return DeleteSelection();
            return ReplaceRange(caret_, NextPosition(caret_), {}, false);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!accepts_return_ || ctrl || alt) break;
            return InsertTyped("\r\n");
        case Qt::Key_Tab:
            if (ctrl || alt) break;
            return InsertTyped("\t");
        default: {
            const QString text = e->text();
            if (ctrl || text.isEmpty() || !text.at(0).isPrint()) break;
            return InsertTyped(TakeIncoming(
                std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()))));
        }
    }
    e->ignore();
}

void QtMemo::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        // a right click leaves the selection alone
        e->accept();
        return;
    }
    // an unfinished composition is committed where it was typed before the caret moves
    if (!preedit_.isEmpty()) CommitPreedit();
    setFocus(Qt::MouseFocusReason);
    MoveCaret(OffsetAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
    word_drag_ = false;
    drag_pos_ = e->position().toPoint();
    e->accept();
}

void QtMemo::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
    drag_pos_ = e->position().toPoint();
    if (viewport()->rect().contains(drag_pos_)) {
        auto_scroll_.stop();
    } else if (!auto_scroll_.isActive()) {
        auto_scroll_.start(kAutoScrollMs, this);
    }
    AutoScroll();
}

void QtMemo::AutoScroll() {
    // the drag goes on past the edge: scroll towards the pointer, faster the farther it is
    const QRect r = viewport()->rect();
    if (drag_pos_.y() < r.top()) {
        verticalScrollBar()->setValue(TopRow() - 1 - (r.top() - drag_pos_.y()) / row_height_);
    } else if (drag_pos_.y() > r.bottom()) {
        verticalScrollBar()->setValue(TopRow() + 1 + (drag_pos_.y() - r.bottom()) / row_height_);
    }
    if (drag_pos_.x() < r.left()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - static_cast<int>(char_width_) * 2);
    } else if (drag_pos_.x() > r.right()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + static_cast<int>(char_width_) * 2);
    }
    const QPoint inside(std::clamp(drag_pos_.x(), r.left(), r.right()), std::clamp(drag_pos_.y(), r.top(), r.bottom()));
    int64_t to = OffsetAt(inside);
    const int64_t anchor = anchor_;
    if (word_drag_) {
        // a drag that began with a double click selects whole words
        if (to < word_anchor_start_) {
            anchor_ = word_anchor_end_;
            to = WordStart(to);
        } else {
            anchor_ = word_anchor_start_;
            to = to > word_anchor_end_ ? std::max(word_anchor_end_, WordEnd(PrevPosition(to))) : word_anchor_end_;
        }
    }
    if (to != caret_ || anchor != anchor_) MoveCaret(to, true);
}

void QtMemo::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = false;
        auto_scroll_.stop();
    }
    e->accept();
}

void QtMemo::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    // the word under the pointer: the unit the pointer is on, and the run of its class
    const QPoint pos = e->position().toPoint();
    const int row = std::clamp(TopRow() + pos.y() / row_height_, 0, model_->RowCount() - 1);
    const int64_t at = model_->RowOffset(row) + ColumnAtX(row, pos.x() + horizontalScrollBar()->value() - margin_, true);
    word_anchor_start_ = WordStart(at);
    word_anchor_end_ = WordEnd(at);
    anchor_ = word_anchor_start_;
    MoveCaret(word_anchor_end_, true);
    dragging_ = true;
    word_drag_ = true;
    e->accept();
}

void QtMemo::contextMenuEvent(QContextMenuEvent* e) {
    // the standard menu of a text box
    QMenu menu(this);
    const bool editable = !read_only_;
    menu.addAction(QString::fromUtf8("元に戻す(&U)"), this, &QtMemo::Undo)->setEnabled(editable && CanUndo());
    menu.addAction(QString::fromUtf8("やり直し(&R)"), this, &QtMemo::Redo)->setEnabled(editable && CanRedo());
    menu.addSeparator();
    menu.addAction(QString::fromUtf8("切り取り(&T)"), this, &QtMemo::Cut)->setEnabled(editable && HasSelection());
    menu.addAction(QString::fromUtf8("コピー(&C)"), this, &QtMemo::Copy)->setEnabled(HasSelection());
    menu.addAction(QString::fromUtf8("貼り付け(&P)"), this, &QtMemo::Paste)->setEnabled(editable);
    menu.addAction(QString::fromUtf8("削除(&D)"), this, &QtMemo::DeleteSelection)->setEnabled(editable && HasSelection());
    menu.addSeparator();
    menu.addAction(QString::fromUtf8("すべて選択(&A)"), this, &QtMemo::SelectAll);
    menu.exec(e->globalPos());
}

void QtMemo::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    ShowCaretNow();
    UpdateCaret();
    // the input method still holds the place of the caret of the window that had the focus
    UpdateInputMethod();
}

void QtMemo::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    caret_on_ = false;
    UpdateCaret();
}

void QtMemo::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blink_.timerId()) {
        caret_on_ = !caret_on_;
        UpdateCaret();
    } else if (e->timerId() == auto_scroll_.timerId()) {
        AutoScroll();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

// ---- input methods

void QtMemo::inputMethodEvent(QInputMethodEvent* e) {
    if (read_only_) {
        e->ignore();
        return;
    }
    // The old composition goes first, so that the caret's move by the commit makes no room for
    // text that is no longer there.
    DropPreedit();
    const QString commit = e->commitString();
    if (!commit.isEmpty() || e->replacementLength() > 0) {
        int64_t from = std::min(anchor_, caret_);
        int64_t to = std::max(anchor_, caret_);
        if (e->replacementLength() > 0 && from == to) {
            for (int i = 0; i < -e->replacementStart(); ++i) from = PrevPosition(from);
            for (int i = 0; i < e->replacementStart(); ++i) from = NextPosition(from);
            to = from;
            for (int i = 0; i < e->replacementLength(); ++i) to = NextPosition(to);
        }
        ReplaceRange(from, to,
                     TakeIncoming(std::u16string_view(reinterpret_cast<const char16_t*>(commit.utf16()),
                                                      static_cast<size_t>(commit.size()))),
                     true);
    } else if (!e->preeditString().isEmpty() && HasSelection()) {
        // composing over a selection takes the selection away at once; the commit goes in its place
        ReplaceRange(std::min(anchor_, caret_), std::max(anchor_, caret_), {}, true);
    }
    preedit_ = e->preeditString();
    preedit_cursor_ = static_cast<int>(preedit_.size());
    preedit_attributes_.clear();
    for (const QInputMethodEvent::Attribute& a : e->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) preedit_cursor_ = std::clamp(a.start, 0, static_cast<int>(preedit_.size()));
        if (a.type == QInputMethodEvent::TextFormat) preedit_attributes_.append(a);
    }
    if (!preedit_.isEmpty()) {
        // the caret row is laid out again with the preedit text
        const int row = model_->RowFromOffset(caret_);
        for (auto& v : views_) {
            if (v->row == row) v->row = -1;
        }
        EnsureVisible(caret_);
        UpdateRow(row);
    }
    UpdateInputMethod();
    e->accept();
}

void QtMemo::DropPreedit() {
    if (preedit_.isEmpty()) return;
    const int row = model_->RowFromOffset(caret_);
    preedit_.clear();
    preedit_cursor_ = 0;
    preedit_attributes_.clear();
    for (auto& v : views_) {
        if (v->row == row) v->row = -1;
    }
    UpdateRow(row);
}

void QtMemo::CommitPreedit() {
    // The platform's input method commits what it composes; one that does not (none is running)
    // leaves the text as shown.
    QGuiApplication::inputMethod()->commit();
    if (preedit_.isEmpty()) return;
    QInputMethodEvent commit;
    commit.setCommitString(preedit_);
    inputMethodEvent(&commit);
}

QVariant QtMemo::inputMethodQuery(Qt::InputMethodQuery query) const {
    const int row = model_->RowFromOffset(caret_);
    switch (query) {
        case Qt::ImEnabled:
            return !read_only_;
        case Qt::ImReadOnly:
            return read_only_;
        case Qt::ImCursorRectangle:
        case Qt::ImAnchorRectangle:
            // the candidate window opens at the caret
            return QRect(CaretRect().translated(viewport()->pos()));
        case Qt::ImFont:
            return font();
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        case Qt::ImSurroundingText:
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition: {
            // the caret's row, or of a long row the pieces around the caret
            const std::string_view bytes = model_->Line(row);
            const int64_t row_start = model_->RowOffset(row);
            const int col = static_cast<int>(std::min<int64_t>(caret_ - row_start, static_cast<int64_t>(bytes.size())));
            Span around = SpanAt(row, col);
            if (around.to - around.from < static_cast<int>(bytes.size())) {
                around.from = BoundaryBefore(row, std::max(0, around.from - 1));
                around.to = SpanAt(row, around.to).to;
            }
            Shown shown;
            ShowRow(bytes.substr(static_cast<size_t>(around.from), static_cast<size_t>(around.to - around.from)), -1,
                    QString(), shown);
            if (query == Qt::ImSurroundingText) return shown.text;
            int64_t at = query == Qt::ImCursorPosition ? caret_ : anchor_;
            at = std::clamp<int64_t>(at - row_start, around.from, around.to) - around.from;
            const auto it = std::upper_bound(shown.unit_byte.begin(), shown.unit_byte.end(), at);
            return shown.unit_shown[static_cast<size_t>(std::max<std::ptrdiff_t>(0, (it - shown.unit_byte.begin()) - 1))];
        }
        case Qt::ImCurrentSelection: {
            const std::string bytes = model_->Range(std::min(anchor_, caret_), std::abs(caret_ - anchor_));
            const std::u16string text = cp932::Decode(bytes);
            return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
        }
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- file drops: taken as a copy (or a link), never as a move, from the first moment

bool QtMemo::TakesDrop(QDropEvent& e) const {
    return isSignalConnected(QMetaMethod::fromSignal(&QtMemo::FilesDropped)) && e.mimeData() != nullptr &&
           !NativePathsFromMime(*e.mimeData()).empty() && AcceptFileDrop(e);
}

void QtMemo::dragEnterEvent(QDragEnterEvent* e) {
    if (!TakesDrop(*e)) e->ignore();
}

void QtMemo::dragMoveEvent(QDragMoveEvent* e) {
    if (!TakesDrop(*e)) e->ignore();
}

void QtMemo::dropEvent(QDropEvent* e) {
    if (!TakesDrop(*e)) {
        e->ignore();
        return;
    }
    emit FilesDropped(NativePathsFromMime(*e->mimeData()));
}

// ---- editing

void QtMemo::setReadOnly(bool read_only) {
    read_only_ = read_only;
    setAttribute(Qt::WA_InputMethodEnabled, !read_only);
    preedit_.clear();
}

void QtMemo::ReplaceRange(int64_t from, int64_t to, std::string_view bytes, bool typing) {
    if (read_only_) return;
    if (from == to && bytes.empty()) return;
    const size_t size = static_cast<size_t>(to - from) + bytes.size();
    // an edit too large to keep (a whole text replaced) is not copied into the history: it ends it
    UndoStep step{from, size > kUndoBytes ? std::string() : model_->Range(from, to - from),
                  size > kUndoBytes ? std::string() : std::string(bytes), anchor_, caret_, typing};
    // an edit inside one row mends the pieces of a long row instead of measuring it again
    const int row = model_->RowFromOffset(from);
    const int64_t row_start = model_->RowOffset(row);
    patch_row_ = model_->RowFromOffset(to) == row ? row : -1;
    pushing_ = true;
    model_->Replace(from, to - from, bytes);
    pushing_ = false;
    if (patch_row_ >= 0) PatchGeom(row, static_cast<int>(from - row_start), static_cast<int>(to - from), static_cast<int>(bytes.size()));
    patch_row_ = -1;
    redo_.clear();
    const bool joins = typing && step.removed.empty() && bytes != "\r\n" && !undo_.empty() && undo_.back().typing &&
                       undo_.back().offset + static_cast<int64_t>(undo_.back().inserted.size()) == from;
    if (size > kUndoBytes) {
        ClearHistory();
    } else if (joins) {
        undo_.back().inserted += bytes;
        undo_bytes_ += size;
    } else {
        undo_.push_back(std::move(step));
        undo_bytes_ += size;
    }
    while (!undo_.empty() && (undo_.size() > kUndoSteps || undo_bytes_ > kUndoBytes)) {
        undo_bytes_ -= undo_.front().removed.size() + undo_.front().inserted.size();
        undo_.erase(undo_.begin());
    }
    UpdateWidest();
    // (a CR typed before an LF makes a break: the caret stays before it)
    MoveCaret(Snap(from + static_cast<int64_t>(bytes.size())), false);
}

void QtMemo::InsertTyped(std::string_view bytes) {
    ReplaceRange(std::min(anchor_, caret_), std::max(anchor_, caret_), bytes, true);
}

void QtMemo::ApplyStep(const UndoStep& step, bool undo) {
    const std::string& now = undo ? step.inserted : step.removed;
    const std::string& then = undo ? step.removed : step.inserted;
    pushing_ = true;
    model_->Replace(step.offset, static_cast<int64_t>(now.size()), then);
    pushing_ = false;
    if (undo) {
        anchor_ = step.anchor_before;
        MoveCaret(step.caret_before, true);
    } else {
        MoveCaret(Snap(step.offset + static_cast<int64_t>(then.size())), false);
    }
}

void QtMemo::Undo() {
    Flush();
    if (read_only_ || undo_.empty()) return;
    UndoStep step = std::move(undo_.back());
    undo_.pop_back();
    ApplyStep(step, true);
    redo_.push_back(std::move(step));
}

void QtMemo::Redo() {
    Flush();
    if (read_only_ || redo_.empty()) return;
    UndoStep step = std::move(redo_.back());
    redo_.pop_back();
    ApplyStep(step, false);
    step.typing = false;  // a redone step is not joined by what is typed next
    undo_.push_back(std::move(step));
}

void QtMemo::ClearHistory() {
    undo_.clear();
    redo_.clear();
    undo_bytes_ = 0;
}

void QtMemo::Copy() {
    Flush();
    if (!HasSelection()) return;
    clipboard_->SetText(model_->Range(std::min(anchor_, caret_), std::abs(caret_ - anchor_)));
}

void QtMemo::Cut() {
    Flush();
    if (read_only_ || !HasSelection()) return;
    Copy();
    DeleteSelection();
}

void QtMemo::Paste() {
    Flush();
    if (read_only_) return;
    ReplaceRange(std::min(anchor_, caret_), std::max(anchor_, caret_), clipboard_->GetText(), false);
}

void QtMemo::DeleteSelection() {
    Flush();
    if (read_only_ || !HasSelection()) return;
    ReplaceRange(std::min(anchor_, caret_), std::max(anchor_, caret_), {}, false);
}

void QtMemo::SelectAll() {
    Flush();
    anchor_ = 0;
    MoveCaret(model_->Length(), true);
}

}  // namespace platform
