/*
 * Builds an about box from a set of texts and makes its address label work as a link. The texts
 * arrive as an InfoTexts, such as the one ScrivantInfoTexts fills, and the constructor turns them
 * into labels stacked from top to bottom. A click on the address label runs Label4Click, which
 * hands the label's text to the system and shows an error box when that fails.
 */
#include "shared/qt/info_form.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/shell.h"
#include "shared/launchers.h"
#include "shared/qt/qt_text.h"

namespace shared {

InfoTexts ScrivantInfoTexts() {
    InfoTexts t;
    t.caption = QString::fromUtf8("情報");
    t.client_height = 186;
    t.product = QString::fromUtf8("Ｓｃｒｉｖａｎｔ");
    t.product_px = 24;
    t.product_italic = false;
    t.version = QString::fromUtf8("Ｖａｒ　3.0");
    t.date = QStringLiteral("2009.3");
    t.price = QString::fromUtf8("価格2,000円");
    t.brand = QString::fromUtf8("Ｃｏｒｖａｎｅ");
    return t;
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // The click counts on release and only with the pointer still inside, so a press dragged off
    // the label does nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

Tinfo::Tinfo(const InfoTexts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("info");
    setWindowTitle(texts.caption);
    QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::cyan);  // aqua
    setPalette(pal);

    auto label = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    ProductLabel = label(texts.product, "ProductLabel");
    // The larger fonts are copies of the dialog font, so changing them leaves the other labels
    // alone.
    QFont pf = font;
    pf.setPixelSize(texts.product_px);
    pf.setBold(true);
    pf.setItalic(texts.product_italic);
    ProductLabel->setFont(pf);
    VersionLabel = label(texts.version, "Label2");
    // An empty date makes no label at all. DateLabel is then null and must be tested before use,
    // as the layout code below does.
    DateLabel = texts.date.isEmpty() ? nullptr : label(texts.date, "Label5");
    PriceLabel = label(texts.price, "PriceLabel");
    Label3 = label(texts.brand, "Label3");
    QFont bf = font;
    bf.setPixelSize(16);
    bf.setBold(true);
    Label3->setFont(bf);
    Label4 = new TClickLabel(ToQ(kHomePageAddress), this);  // the home page
    Label4->setObjectName("Label4");
    QFont lf = font;
    lf.setUnderline(true);
    Label4->setFont(lf);
    Label4->setCursor(Qt::PointingHandCursor);
    connect(Label4, &TClickLabel::clicked, this, &Tinfo::Label4Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProductLabel);
    layout->addWidget(VersionLabel);
    if (DateLabel != nullptr) layout->addWidget(DateLabel);
    layout->addWidget(PriceLabel);
    layout->addWidget(Label3);
    layout->addWidget(Label4);
    // Only the height comes from the texts: Scrivant's box is 340 by 186, and the user cannot
    // resize it.
    setFixedSize(340, texts.client_height);
}

void Tinfo::Label4Click() {
    const std::string address = FromQ(Label4->text());
    if (!platform::ShellOpen(address))
        platform::MessageDlg(OpenFailedMessage(address), platform::MsgDlgType::mtError, platform::mbOK);
}

}  // namespace shared
