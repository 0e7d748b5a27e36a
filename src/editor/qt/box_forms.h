// The small dialogs of box editing, string exchange and related execution. Each is created once at
// start-up and keeps its controls' contents between uses.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace editor {

// TFixedStringForm: the text and the number of lines of the fixed-string paste. OK accepts; any
// other close cancels.
class TFixedStringForm : public QDialog {
    Q_OBJECT

public:
    explicit TFixedStringForm(QWidget* parent = nullptr);

    QLineEdit* Edit1;      // 貼り付け文字
    QSpinBox* SpinEdit1;   // 回数, 0 to 100, kept between uses
    QPushButton* OkButton;
};

// TStringExchangeForm: the delimiter and the end text of the string exchange.
class TStringExchangeForm : public QDialog {
    Q_OBJECT

public:
    explicit TStringExchangeForm(QWidget* parent = nullptr);

    QLineEdit* Edit1;  // 交換区切り文字
    QLineEdit* Edit2;  // 交換終了文字
    QPushButton* OkButton;
};

// TBatchForm: the question of related execution. "保存" accepts; "いいえ" and any other close answer no.
class TBatchForm : public QDialog {
    Q_OBJECT

public:
    explicit TBatchForm(QWidget* parent = nullptr);

    QLabel* FileLabel;
    QPushButton* SaveButton;
    QPushButton* NoButton;
};

}  // namespace editor
