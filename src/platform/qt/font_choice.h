// Font dialogs that start from the font a window asks for and fit the screen.
//
// The windows name fonts this system only stands in for ("ＭＳ Ｐゴシック", see application.h); a font
// picker lists the families found here, so handed such a font it would start from the toolkit's
// default instead. It starts from the family that stands in, at the same size.
#pragma once

#include <QFont>

class QDialog;
class QWidget;

namespace platform {

// The font as a picker can show it: the family that stands in for the asked one, the size in points.
QFont PickerFont(const QFont& font);

// Keeps a dialog (its frame included) within the free area of its screen and, as far as its least size
// allows, no larger than the window it belongs to; its showing places it there.
void FitToScreen(QDialog& dialog);

// The standard font dialog, started from PickerFont(initial) and fitted to the screen. Returns the
// chosen font with *ok true, or initial with *ok false when cancelled.
QFont GetFont(bool* ok, const QFont& initial, QWidget* parent);

}  // namespace platform
