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
    const QSize room = area.size() - QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    dialog.setMaximumSize(room);
    dialog.resize(dialog.sizeHint().boundedTo(room));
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
