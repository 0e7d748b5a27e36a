// Tinfo: the about box. The code is the same in every program; the texts and the set of labels
// differ, so each program hands its own.
#pragma once

#include <QDialog>
#include <QLabel>

namespace shared {

struct InfoTexts {
    QString caption;         // the form caption
    int client_height = 168;
    QString product;         // product name label
    int product_px = 27;
    bool product_italic = true;
    QString version;         // version (and date) label
    QString date;            // a separate date label; empty: none
    QString price;
    QString brand;           // the brand in full-width letters
};

// The about box texts of Scrivant.
InfoTexts ScrivantInfoTexts();

// A label that reports clicks.
class TClickLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class Tinfo : public QDialog {
    Q_OBJECT

public:
    explicit Tinfo(const InfoTexts& texts, QWidget* parent = nullptr);

    // Opens exactly what the address label shows, whatever it holds.
    void Label4Click();

    QLabel* ProductLabel;
    QLabel* VersionLabel;
    QLabel* DateLabel;  // null when the program has none
    QLabel* PriceLabel;
    QLabel* Label3;     // the brand
    TClickLabel* Label4;  // the web address
};

}  // namespace shared
