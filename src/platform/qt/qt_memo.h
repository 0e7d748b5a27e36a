// A memo widget that shows one TextModel through the code page 932 codec.
//
// The model holds the truth. What the user types flows into the model at once, re-encoding only the
// rows that the edit touched, so rows the user did not edit keep their bytes exactly. What program
// code does to the model reaches the view when window messages are processed: changed rows are
// collected as a few row ranges and applied together, before the next paint or input event or from a
// zero timer, at a cost proportional to what changed.
//
// View positions and model offsets map exactly: a model offset counts bytes and two per CR LF, a view
// position counts UTF-16 units and one per block break. A lone CR or LF byte inside a row is shown
// as the private-use character that the codec gives an undecodable byte, so it never becomes a view
// line break and it encodes back to the same byte.
//
// Editing the widget's document directly (setPlainText, insertPlainText) is treated like a user edit;
// call Flush() first when program code has changed the model since messages were last processed.
#pragma once

#include <QPlainTextEdit>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_model.h"

class QMimeData;

namespace platform {

class QtMemo : public QPlainTextEdit, private TextObserver {
    Q_OBJECT

public:
    // A memo with a model of its own, like a memo that owns its Lines.
    explicit QtMemo(QWidget* parent = nullptr);
    // A memo bound to a model kept elsewhere; the model must outlive the memo.
    explicit QtMemo(TextModel& model, QWidget* parent = nullptr);
    ~QtMemo() override;

    TextModel& Model() const { return *model_; }

    // Applies pending program changes of the model (rows and selection) to the view now.
    void Flush();
    // True while program changes wait to reach the view.
    bool Pending() const { return !hunks_.empty() || selection_dirty_; }
    // Changed rows wait as separate ranges; past this many, the two nearest are merged (redrawing the
    // rows between them), so recording a change never walks a long list.
    void SetRangeLimit(size_t limit) { range_limit_ = limit < 1 ? 1 : limit; }

    // Position mapping; both need the view in step with the model (no pending changes).
    int64_t OffsetFromPosition(int position) const;
    int PositionFromOffset(int64_t offset) const;

    // A model row as the view shows it, and back.
    static QString RowToView(std::string_view row);
    static std::string RowFromView(const QString& text);

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Rows [start, start + new_len) of the model (current numbering) replace the view's rows
    // [start, start + old_len) once the hunks before it have been applied.
    struct Hunk {
        int start;
        int old_len;
        int new_len;
    };

    void Init();
    void RowsReplaced(int first, int removed, int added) override;
    void SelectionChanged() override;
    void AddHunk(int first, int removed, int added);
    void ScheduleFlush();
    void ApplyHunk(const Hunk& h);
    void ApplySelection();
    void ResetView();
    void OnContentsChange(int position, int removed, int added);
    void OnCursorChanged();

    std::unique_ptr<TextModel> own_model_;
    TextModel* model_;
    std::vector<Hunk> hunks_;  // sorted, apart from one another
    size_t range_limit_ = 4096;
    bool selection_dirty_ = false;
    bool applying_ = false;  // the view is being changed from the model
    bool pushing_ = false;   // the model is being changed from the view
    int push_view_rows_ = 0;  // rows the view holds where the model is being changed
    bool push_mismatch_ = false;
    QTimer flush_timer_;
};

}  // namespace platform
