#include "platform/qt/font_choice.h"

#include <QDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QScreen>
#include <QWindow>

namespace platform {

QFont PickerFont(const QFont& font) {
    QFont shown = font;
    const QFontInfo actual(font);
    shown.setFamily(actual.family());
    shown.setPointSizeF(actual.pointSizeF());
    return shown;
}

void FitToScreen(QDialog& dialog) {
    QWidget* parent = dialog.parentWidget();
    QScreen* screen = parent != nullptr ? parent->screen() : dialog.screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    (void)dialog.winId();  // the window exists, so its frame is known
    const QMargins margins = dialog.windowHandle() != nullptr ? dialog.windowHandle()->frameMargins() : QMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize room = area.size() - frame;
    dialog.setMaximumSize(room);
    // A dialog no larger than its window, as far as its own least size allows: it then covers the
    // window it belongs to, not the screen around it.
    QSize size = dialog.sizeHint().boundedTo(room);
    if (parent != nullptr) size = size.boundedTo(parent->window()->frameGeometry().size() - frame);
    dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
}

QFont GetFont(bool* ok, const QFont& initial, QWidget* parent) {
    QFontDialog dialog(PickerFont(initial), parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    FitToScreen(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok != nullptr) *ok = accepted;
    return accepted ? dialog.selectedFont() : initial;
}

}  // namespace platform
