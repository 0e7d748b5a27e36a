// The selection of one view of a TextModel: where the caret stands and what is selected, with the
// operations a memo does on its selection (typing over it, the clipboard's copy, cut and paste).
//
// The text belongs to the model and the selection to the view: several views of one model each keep
// their own. A selection watches its model's edits and keeps itself inside the text: an edit that
// shortens the text pulls it in (start first, then the length), an edit by program code does not
// otherwise move it, and setting the whole text anew (SetText, LoadText, Clear) puts the caret at 0.
//
// Positions are the model's offsets (bytes, two per line break). SelStart() <= Length() and
// SelStart() + SelLength() <= Length() always.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text_model.h"

namespace platform {

class Clipboard;

class TextSelection : private TextObserver {
public:
    // The model must outlive the selection.
    explicit TextSelection(TextModel& model);
    ~TextSelection() override;
    TextSelection(const TextSelection&) = delete;
    TextSelection& operator=(const TextSelection&) = delete;

    TextModel& Model() const { return *model_; }

    int64_t SelStart() const { return start_; }
    int64_t SelLength() const { return length_; }
    void SetSelStart(int64_t start);  // also empties the selection (the caret moves there)
    void SetSelLength(int64_t length);
    void Select(int64_t start, int64_t length);
    void SelectAll();
    std::string SelText() const;
    void SetSelText(std::string_view text);  // replaces the selection; the caret after the new text

    // ---- the clipboard's operations on the selection (copy and cut do nothing without one)
    void CopyToClipboard(Clipboard& clipboard) const;
    void CutToClipboard(Clipboard& clipboard);
    void PasteFromClipboard(const Clipboard& clipboard);

    // Called after program code sets the selection (not when an edit pulls it in): the view that
    // shows it follows. One listener; an empty function removes it.
    void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    void RowsReplaced(int first, int removed, int added) override;
    void TextReset() override;
    void Clamp();
    void Changed();

    TextModel* model_;
    int64_t start_ = 0;
    int64_t length_ = 0;
    std::function<void()> listener_;
};

}  // namespace platform
