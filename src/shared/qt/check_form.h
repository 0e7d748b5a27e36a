// TCheckForm: the replace confirmation. Its four buttons answer 1 (replace), 5 (skip), 8 (replace
// all) and 2 (cancel). None of them is the default or the cancel button, so Enter and Escape answer
// nothing. It has no close box; closing it through the window system answers cancel, so a dismissed
// question can never replace anything.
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
    void reject() override;  // the window system's close

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Answer(int value);
    int answer_ = 0;
};

}  // namespace shared
