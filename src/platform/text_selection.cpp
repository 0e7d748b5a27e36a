#include "platform/text_selection.h"

#include <algorithm>

#include "platform/clipboard.h"

namespace platform {

TextSelection::TextSelection(TextModel& model) : model_(&model) { model_->AddObserver(this); }

TextSelection::~TextSelection() { model_->RemoveObserver(this); }

// Any edit may have shortened the text; one that lengthens it leaves the selection as it was.
void TextSelection::RowsReplaced(int /*first*/, int /*removed*/, int /*added*/) { Clamp(); }

void TextSelection::TextReset() { start_ = length_ = 0; }

void TextSelection::Clamp() {
    const int64_t len = model_->Length();
    start_ = std::clamp<int64_t>(start_, 0, len);
    length_ = std::clamp<int64_t>(length_, 0, len - start_);
}

void TextSelection::Changed() {
    if (listener_) listener_();
}

void TextSelection::SetSelStart(int64_t start) { Select(start, 0); }

void TextSelection::SetSelLength(int64_t length) { Select(start_, length); }

void TextSelection::Select(int64_t start, int64_t length) {
    start_ = start;
    length_ = length;
    Clamp();
    Changed();
}

void TextSelection::SelectAll() { Select(0, model_->Length()); }

std::string TextSelection::SelText() const { return model_->Range(start_, length_); }

void TextSelection::SetSelText(std::string_view text) {
    const int64_t start = start_;
    const int64_t length = length_;
    const int64_t before = model_->Length();
    model_->Replace(start, length, text);
    // the caret goes after the new text, whatever the splice did to CR LF pairs around it
    Select(start + (model_->Length() - before) + length, 0);
}

void TextSelection::CopyToClipboard(Clipboard& clipboard) const {
    if (length_ > 0) clipboard.SetText(SelText());
}

void TextSelection::CutToClipboard(Clipboard& clipboard) {
    if (length_ == 0) return;
    clipboard.SetText(SelText());
    SetSelText({});
}

void TextSelection::PasteFromClipboard(const Clipboard& clipboard) { SetSelText(clipboard.GetText()); }

}  // namespace platform
