// The checks and list texts of the viewer's small dialogs, toolkit-free: the Qt forms show what these
// decide, and the tests run them headlessly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pe/label_map.h"

namespace peview {

// The framework's string-to-integer conversion: leading blanks, an optional sign, then decimal digits
// or "$" and hexadecimal digits; nothing may follow. Decimal values must fit 32 signed bits;
// hexadecimal ones 32 bits (so "$FFFFFFFF" is -1).
std::optional<int32_t> StrToInt(std::string_view text);

// A check's outcome: the message for the dialog's error label and the field that gets the focus, or
// success with the values.
struct TDialogCheck {
    bool ok = false;
    std::string message;  // empty on success or when the dialog shows none
    int focus = 0;        // the field to correct, numbered as each check says
    int32_t first = 0;    // the values on success
    int32_t second = 0;
};

// The address dialog (fields: 0 address, 1 size): both hexadecimal; the size must be at least 10 as an
// unsigned number.
TDialogCheck CheckIAsm(std::string_view address, std::string_view size);
// The decimal size of the export and label listing dialogs (field 0): a failed conversion keeps the
// dialog open without a message; a negative number does so in the export dialog only (the label
// listing takes it, and the listing then stops at the end of the file).
TDialogCheck CheckListingSize(std::string_view size, bool negative_allowed);
// The label dialog (fields: 0 address, 1 name): the address hexadecimal, the name not empty; `second`
// is unused, the name is the text itself.
TDialogCheck CheckLabel(std::string_view address, std::string_view name);

// "%8.8X  %s" of every user label in entry order (the label lists of two dialogs).
std::vector<std::string> LabelListLines(const TMap& labels);
std::string LabelListLine(int32_t address, std::string_view name);

// The label maintenance dialog: the list, the clicked line, rename and save-as.
class TMapFormModel {
public:
    TMapFormModel(TMap& labels, const std::string& map_file);

    const std::vector<std::string>& Lines() const { return lines_; }
    // A release over line `index` (-1 when below the last line); returns the status text to show.
    std::string Click(int index);
    int SelectedIndex() const { return selected_; }
    bool CanRename() const { return selected_ >= 0; }
    const std::string& SelectedName() const;
    void Rename(std::string name);
    // Writes the labels to `path`. The flag that drives the automatic save to the label file keeps
    // its value: a copy under another name does not stand for the label file. Returns the status
    // message, or sets `error`.
    bool SaveAs(const std::string& path, std::string* message);

    std::string MapPath;

private:
    TMap& labels_;
    std::vector<std::string> lines_;
    int selected_ = -1;
};

}  // namespace peview
