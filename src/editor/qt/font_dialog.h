// FontDialog1: the font dialog of the display commands. Like the system's font dialog it chooses the
// face, size and style and, in its effects, the text colour. It starts from the font and colour it was
// last accepted with (at first "ＭＳ Ｐゴシック" 12 pixels in black, shown as the family that stands in
// for it here), never from a memo's font, and it never grows past the screen's free area or the window.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;
class QPushButton;

namespace editor {

class TFontDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFontDialog(QWidget* parent = nullptr);

    // Shows the dialog from the last choice; true when accepted, and Font() and Color() are then the
    // new choice. A cancel leaves the last choice as it was.
    bool Execute();
    QFont Font() const { return font_; }
    QColor Color() const { return color_; }

    QFontDialog* FontPicker;
    QComboBox* ColorBox;  // the text colour, from the system's sixteen basic colours
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    QFont font_;
    QColor color_;
};

}  // namespace editor
