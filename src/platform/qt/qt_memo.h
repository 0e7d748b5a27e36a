// A memo: a text box that shows one TextModel, painting only the rows in sight straight from the
// model's bytes. It keeps no copy of the text.
//
// What windows use (all positions are offsets of the model: bytes, two per CR LF):
//   Model()                             the TextModel shown (the memo's own, or one given to it)
//   Selection()                         the memo's TextSelection of it (its own, or one given to it),
//                                       through which logic reads and sets the selection
//   Anchor(), Caret(), HasSelection()   the selection; the anchor may lie after the caret
//   SetSelection(anchor, caret), SetCaret(offset)
//                                       moves it (to the nearest character start) and scrolls the
//                                       caret into view; Selection().Select() does the same from logic
//   OffsetAt(viewport point)            the caret position nearest a point of viewport()
//   OffsetRect(offset), CaretRect()     where a caret position is shown, in viewport()
//   ScrollToRow(row), EnsureVisible(offset), TopRow()
//   setReadOnly(bool), isReadOnly(), SetAcceptsReturn(bool) (Enter breaks the line; on by default)
//   setFont(), setPalette() (Text, Base, Highlight, HighlightedText), setFrameShape(),
//   setHorizontalScrollBarPolicy(), setVerticalScrollBarPolicy()
//   Copy(), Cut(), Paste(), DeleteSelection(), SelectAll(), Undo(), Redo(), CanUndo(), CanRedo()
//                                       through the platform clipboard (SetClipboard for another)
//   Model().Modified() / SetModified()  the Modified flag
//   RowToView(bytes), ShownRow(row)     a row's text as the memo shows it (for printing)
//   Flush(), Pending()                  apply waiting program changes now (done before any event)
//   Events: mouse press, release and double click arrive at viewport() (install an event filter
//   there), key press and release at the memo itself; a context menu through contextMenuPolicy as on
//   any widget (the default is the standard edit menu); files dropped on the memo come as the signal
//   FilesDropped (only while something is connected to it, and always as a copy, never a move);
//   CaretMoved() after every change of caret or selection.
//
// What the user types goes into the model at once, as a replacement of the bytes it covers, so rows
// that the user did not edit keep their bytes exactly. Program changes of the model only mark rows
// for painting again: nothing the memo does costs in proportion to the size of the text. Undo and
// Redo cover the user's own edits, up to 100 of them; an edit by program code ends that history,
// whose steps would no longer fit the text.
//
// Each row is decoded when it is painted (a few hundred laid-out rows are kept). A long row (over
// 4 KB) is cut into pieces of about 256 bytes at character boundaries, measured once by the font's
// advances (without kerning, so that they add up) and mended piece by piece as it is edited: its
// width, the caret's x and a click's column cost a search, and only the pieces in sight are laid out. Every character
// unit of code page 932 is shown as its character, the NEC and IBM duplicates included; a byte that
// reads as no character (and a control byte, a lone CR or LF inside a row among them) is shown as a
// placeholder of two hexadecimal digits in inverted colours, stepped over as one unit and copied as
// the byte itself (a lone CR or LF reaches the clipboard as a line break, by the clipboard's rule).
// The caret never stops inside a unit.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QInputMethodEvent>
#include <QTextLayout>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_model.h"
#include "platform/text_selection.h"

class QDropEvent;

namespace platform {

class Clipboard;

class QtMemo : public QAbstractScrollArea, private TextObserver {
    Q_OBJECT

public:
    // A memo with a model of its own, like a memo that owns its Lines.
    explicit QtMemo(QWidget* parent = nullptr);
    // A memo bound to a model kept elsewhere, with a selection of its own; the model must outlive
    // the memo.
    explicit QtMemo(TextModel& model, QWidget* parent = nullptr);
    // A memo that shows a selection kept elsewhere (by the logic of its window) and its model; both
    // must outlive the memo.
    explicit QtMemo(TextSelection& selection, QWidget* parent = nullptr);
    ~QtMemo() override;

    TextModel& Model() const { return *model_; }
    TextSelection& Selection() const { return *selection_; }

    // Applies waiting program changes of the model (row count, selection) to the view now.
    void Flush();
    // True while program changes wait to reach the view.
    bool Pending() const { return pending_; }

    // ---- caret and selection
    int64_t Anchor() const { return anchor_; }
    int64_t Caret() const { return caret_; }
    bool HasSelection() const { return anchor_ != caret_; }
    void SetSelection(int64_t anchor, int64_t caret);
    void SetCaret(int64_t offset) { SetSelection(offset, offset); }
    int64_t OffsetAt(QPoint viewport_pos) const;
    // The caret's rectangle in viewport coordinates, and where the caret would stand at an offset.
    QRect CaretRect() const;
    QRect OffsetRect(int64_t offset) const;

    // ---- scrolling
    int TopRow() const;
    void ScrollToRow(int row);  // the row becomes the top row, as far as the text allows
    void EnsureVisible(int64_t offset);

    // ---- behaviour
    void setReadOnly(bool read_only);
    bool isReadOnly() const { return read_only_; }
    void SetAcceptsReturn(bool accepts) { accepts_return_ = accepts; }
    bool AcceptsReturn() const { return accepts_return_; }
    // The clipboard that Copy, Cut and Paste use; the system clipboard unless set. Not owned.
    void SetClipboard(Clipboard* clipboard);

    // ---- editing commands (do nothing where read-only, except Copy and SelectAll)
    void Copy();
    void Cut();
    void Paste();
    void DeleteSelection();
    void SelectAll();
    void Undo();
    void Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

    // The text a row shows (tabs as tabs, placeholders as their two digits), as printing wants it.
    QString ShownRow(int row) const { return RowToView(model_->Line(row)); }
    static QString RowToView(std::string_view row);

    // The caret's place for the input method's candidate window, the row around it, ...
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The dropped files as native paths (the system's bytes), in the drop's order.
    void FilesDropped(const std::vector<std::string>& native_paths);
    void CaretMoved();

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // A stretch of one row laid out for painting: a whole row, or one piece of a long row. Its
    // shown text and where each character unit begins in the row's bytes and in the shown text.
    // unit_byte and unit_shown have one entry per unit boundary of the stretch (the first is its
    // start, the last its end), so caret positions are exactly these entries.
    struct RowView {
        int row = -1;
        int from = 0;  // the stretch's first byte column in the row
        bool with_preedit = false;
        QTextLayout layout;
        std::vector<int> unit_byte;
        std::vector<int> unit_shown;
        qreal width = 0;
        bool tab = false;  // a tab of a long row, which the layout does not show
    };
    // A long row cut into pieces of about 256 bytes at character boundaries, each measured once
    // from the font's advances, so the row's width, the caret's x and a click's column are found
    // without laying out the row; only the pieces in sight are laid out. A tab is a piece of its
    // own that ends at the next tab stop; a row that ends with a tab ends with an empty piece.
    struct Piece {
        int start;     // byte column of the piece's first unit
        bool tab;      // a tab
        double a;      // the advance of the piece (of a tab: 0)
        double x;      // where the piece begins in the row
    };
    struct RowGeom {
        int row = -1;
        int length = 0;
        std::vector<Piece> pieces;
        double width = 0;
        int preedit_piece = -1;  // the piece that shows the preedit text, whose end the layout gives
        uint64_t used = 0;
    };
    // A stretch of a row as the views cut it: [from, to) beginning at x.
    struct Span {
        int from, to;
        qreal x;
    };
    // One user edit as the model saw it, to be taken back or done again.
    struct UndoStep {
        int64_t offset;
        std::string removed;
        std::string inserted;
        int64_t anchor_before, caret_before;
        bool typing;  // typed characters, which a following typed character joins
    };

    void Init();
    bool TakesDrop(QDropEvent& e) const;  // answers the drag as a copy when it carries files for us
    void RowsReplaced(int first, int removed, int added) override;
    void SelectionChanged();  // set by program code
    void SchedulePending();

    // metrics and layout
    void UpdateMetrics();
    void UpdateScrollBars();
    void UpdateWidest();
    int VisibleRows() const;  // rows that fit wholly in the viewport, at least 1
    void DropViews(int first, int removed, int added);
    int RowY(int row) const { return (row - TopRow()) * row_height_; }
    const RowView& View(int row, const Span& span) const;
    void BuildView(RowView& v, int row, const Span& span) const;
    int PreeditColumn(int row, const Span& span) const;  // the caret's column when the span shows the preedit, else -1
    int UnitAtByte(const RowView& v, int64_t column) const;  // the boundary at or before a column
    // the pieces of a long row, or null for a row laid out whole
    RowGeom* Geom(int row) const;
    void MeasurePieces(std::string_view bytes, int from, std::vector<Piece>& out, const std::vector<int>& sync,
                       size_t* synced) const;
    void Place(RowGeom& g, size_t first) const;
    void PatchGeom(int row, int col, int removed, int inserted);
    double Advance(char16_t c) const;
    double PlaceholderAdvance(unsigned char b) const;
    double Stop(double x) const { return (std::floor(x / tab_width_) + 1) * tab_width_; }
    Span SpanAt(int row, int col) const;  // the stretch that shows the unit boundary col
    Span SpanOfPiece(const RowGeom& g, size_t k) const;
    int BoundaryBefore(int row, int col) const;  // a unit boundary at or before col, near it
    // x of a unit boundary in the row; at the caret, preedit_chars characters into the composed text
    qreal ColumnX(int row, int col, int preedit_chars) const;
    int ColumnAtX(int row, qreal x, bool on_character) const;
    qreal RowWidth(int row) const;

    // positions
    void DropPreedit();  // the composed text goes, and the rows it was shown in are laid out again
    void CommitPreedit();  // a composition left unfinished by a click is committed where it was typed
    void UpdateInputMethod();  // tells the input method where the caret is now
    int64_t OffsetAtRowX(int row, qreal x) const;  // x in row coordinates
    int64_t Snap(int64_t offset) const;  // back to the start of the unit holding offset
    int64_t NextPosition(int64_t offset) const;
    int64_t PrevPosition(int64_t offset) const;
    int64_t WordEnd(int64_t offset) const;
    int64_t WordStart(int64_t offset) const;
    int64_t NextWord(int64_t offset) const;
    int64_t PrevWord(int64_t offset) const;
    int64_t WordBack(int row, int col, bool skip_blanks, int cls) const;
    int64_t RowEnd(int row) const;
    void MoveCaret(int64_t offset, bool extend, bool keep_goal = false);
    void SyncFromSelection();

    // editing
    void ReplaceRange(int64_t from, int64_t to, std::string_view bytes, bool typing);
    void InsertTyped(std::string_view bytes);
    void ApplyStep(const UndoStep& step, bool undo);
    void ClearHistory();

    void UpdateRow(int row);
    void UpdateCaret();
    void ShowCaretNow();
    void AutoScroll();

    std::unique_ptr<TextModel> own_model_;
    TextModel* model_;
    std::unique_ptr<TextSelection> own_selection_;  // after the model: it leaves the model first
    TextSelection* selection_;
    Clipboard* clipboard_;

    int64_t anchor_ = 0;
    int64_t caret_ = 0;
    qreal goal_x_ = -1;  // the x that Up and Down keep, or -1
    bool read_only_ = false;
    bool accepts_return_ = true;
    bool pushing_ = false;  // the model is being changed by the memo itself
    bool pending_ = false;
    bool scroll_dirty_ = false;
    bool selection_dirty_ = false;
    bool ensure_caret_ = false;

    // metrics of the font
    int row_height_ = 1;
    int ascent_ = 0;
    qreal tab_width_ = 8;
    qreal char_width_ = 1;
    int margin_ = 2;
    qreal widest_ = 0;  // widest row painted so far, for the horizontal range
    // advances of the font for measuring long rows (NaN until asked): per character, per placeholder
    // byte, and of every printable ASCII character when they all have one (else -1)
    mutable std::vector<float> advances_;
    mutable std::vector<float> placeholder_advances_;
    mutable std::vector<float> single_advances_;  // of a one-byte unit by its byte
    mutable std::vector<float> pair_advances_;    // of a two-byte unit by its code; -1: no such unit
    double ascii_advance_ = -1;
    double ascii_advances_[128] = {};
    QFont piece_font_;  // the font of long rows' pieces: no kerning, so advances add up

    // laid-out rows, few and reused
    mutable std::vector<std::unique_ptr<RowView>> views_;
    mutable std::vector<std::unique_ptr<RowGeom>> geoms_;
    mutable uint64_t geom_clock_ = 0;
    int patch_row_ = -1;  // the row whose pieces the memo's own edit mends instead of dropping

    // input method
    QString preedit_;
    int preedit_cursor_ = 0;
    QList<QInputMethodEvent::Attribute> preedit_attributes_;

    // caret blinking, drag selection and its auto-scroll
    QBasicTimer blink_;
    bool caret_on_ = false;
    bool dragging_ = false;
    bool word_drag_ = false;
    int64_t word_anchor_start_ = 0, word_anchor_end_ = 0;
    QPoint drag_pos_;
    QBasicTimer auto_scroll_;
    QTimer pending_timer_;

    std::vector<UndoStep> undo_;
    std::vector<UndoStep> redo_;
    size_t undo_bytes_ = 0;
};

}  // namespace platform
