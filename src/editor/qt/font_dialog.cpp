#include "editor/qt/font_dialog.h"

#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/font_choice.h"

namespace editor {
namespace {

// The basic colours the system's font dialog offers, in its order.
struct NamedColor {
    const char* name;
    QRgb rgb;
};
constexpr NamedColor kColors[] = {
    {"黒", 0x000000},        // black
    {"マルーン", 0x800000},  // maroon
    {"緑", 0x008000},        // green
    {"オリーブ", 0x808000},  // olive
    {"ネイビー", 0x000080},  // navy
    {"紫", 0x800080},        // purple
    {"ティール", 0x008080},  // teal
    {"灰色", 0x808080},      // gray
    {"シルバー", 0xC0C0C0},  // silver
    {"赤", 0xFF0000},        // red
    {"ライム", 0x00FF00},    // lime
    {"黄", 0xFFFF00},        // yellow
    {"青", 0x0000FF},        // blue
    {"フクシア", 0xFF00FF},  // fuchsia
    {"水色", 0x00FFFF},      // aqua
    {"白", 0xFFFFFF},        // white
};

QIcon Swatch(const QColor& color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

}  // namespace

TFontDialog::TFontDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("FontDialog1");
    setWindowTitle(QString::fromUtf8("フォント"));
    font_ = QFont(QString::fromUtf8("ＭＳ Ｐゴシック"));
    font_.setPixelSize(12);
    color_ = QColor(Qt::black);

    FontPicker = new QFontDialog(this);
    FontPicker->setObjectName("FontPicker");
    FontPicker->setWindowFlags(Qt::Widget);
    FontPicker->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    ColorBox = new QComboBox(this);
    ColorBox->setObjectName("ColorBox");
    for (const NamedColor& c : kColors) ColorBox->addItem(Swatch(QColor(c.rgb)), QString::fromUtf8(c.name), QColor(c.rgb));
    OkButton = new QPushButton("OK", this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QString::fromUtf8("キャンセル"), this);
    CancelButton->setObjectName("CancelButton");
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* effects = new QHBoxLayout;
    effects->addWidget(new QLabel(QString::fromUtf8("色"), this));
    effects->addWidget(ColorBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FontPicker, 1);
    layout->addLayout(effects);
    layout->addLayout(buttons);
}

bool TFontDialog::Execute() {
    FontPicker->setCurrentFont(platform::PickerFont(font_));
    platform::FitToScreen(*this);
    int index = ColorBox->findData(color_);
    if (index < 0) {
        ColorBox->addItem(Swatch(color_), color_.name(), color_);
        index = ColorBox->count() - 1;
    }
    ColorBox->setCurrentIndex(index);
    if (exec() != QDialog::Accepted) return false;
    font_ = FontPicker->currentFont();
    color_ = ColorBox->currentData().value<QColor>();
    return true;
}

}  // namespace editor
