// TStepForm: the step window, which shows the current script line and the watched variable before
// each step; TExecSaveForm: the question before a run whether to save a modified script tab.
#pragma once

#include <QDialog>

#include "engine/engine.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace engine {

class TStepForm : public QDialog {
    Q_OBJECT

public:
    explicit TStepForm(QWidget* parent = nullptr);

    // Fills the labels, shows the window modally and returns the state of "再表示".
    bool ShowStep(const TStepView& view);

    QLabel* Label1;       // "位置"
    QLabel* Variable;     // "変数"
    QLabel* Value;        // "値"
    QLabel* Label2;       // "状態"
    QLabel* Position;
    QLabel* VName;
    QLabel* VValue;
    QLabel* StatusLabel;
    QCheckBox* Redisp;    // "再表示"
    QPushButton* OKButton;
};

class TExecSaveForm : public QDialog {
    Q_OBJECT

public:
    explicit TExecSaveForm(QWidget* parent = nullptr);

    // Shows the question modally: 1 "保存", 2 "いいえ" (also when closed), 8 "全て保存".
    int Ask(std::string_view tabLabel, std::string_view messLabel);

    QLabel* Image1;
    QLabel* TabLabel;
    QLabel* MessLabel;
    QPushButton* Button1;  // "いいえ"
    QPushButton* Button2;  // "保存"
    QPushButton* Button3;  // "全て保存"

public slots:
    void reject() override;  // Escape and closing the window answer "いいえ"
};

}  // namespace engine
