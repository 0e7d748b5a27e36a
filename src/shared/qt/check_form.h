// TCheckForm: the replace confirmation. Its four buttons answer 1 (replace), 5 (skip), 8 (replace
// all) and 2 (cancel). It has no close box, and Escape or closing it any other way answers cancel,
// so a dismissed question can never replace anything.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace shared {

class TCheckForm : public QDialog {
    Q_OBJECT

public:
    explicit TCheckForm(QWidget* parent = nullptr);

    // Shows the question modally and returns the answer.
    int Ask(const QString& question);
    int Answer() const { return answer_; }

    QLabel* Label1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;

public slots:
    void reject() override;  // Escape and the window system's close

private:
    void Answer(int value);
    int answer_ = 0;
};

}  // namespace shared
