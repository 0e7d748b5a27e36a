/*
 * Two modal dialogs of the script run, each built once in its constructor and then filled and
 * shown by a single method. ShowStep reports the check box and ignores how the window was closed;
 * Ask reports a button code. The texts arrive as code page 932 bytes and are decoded just before
 * they go into the labels.
 */
#include "engine/qt/step_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/cp932.h"
#include "platform/qt/qt_paths.h"

namespace engine {

namespace {

QString ToQ(std::string_view bytes) { return QString::fromStdU16String(platform::cp932::Decode(bytes)); }

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

TStepForm::TStepForm(QWidget* parent) : QDialog(parent) {
    setObjectName("StepForm");
    setWindowTitle(QString::fromUtf8("ステップ　変数の表示"));
    Label1 = MakeLabel(this, "Label1", QString::fromUtf8("位置"));
    Variable = MakeLabel(this, "Variable", QString::fromUtf8("変数"));
    Value = MakeLabel(this, "Value", QString::fromUtf8("値"));
    Label2 = MakeLabel(this, "Label2", QString::fromUtf8("状態"));
    Position = MakeLabel(this, "Position");
    VName = MakeLabel(this, "VName");
    VValue = MakeLabel(this, "VValue");
    StatusLabel = MakeLabel(this, "StatusLabel");
    // These labels show text from the script. With the default format Qt would guess, and a value
    // such as "<b>x</b>" would be drawn as markup instead of as it stands.
    for (QLabel* l : {Position, VName, VValue, StatusLabel}) l->setTextFormat(Qt::PlainText);
    Redisp = new QCheckBox(QString::fromUtf8("再表示"), this);
    Redisp->setObjectName("Redisp");
    Redisp->setChecked(true);
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    // The code 1 only closes the window, as ShowStep does not read it.
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Position, 0, 1);
    grid->addWidget(Variable, 1, 0);
    grid->addWidget(VName, 1, 1);
    grid->addWidget(Value, 2, 0);
    grid->addWidget(VValue, 2, 1);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(StatusLabel, 3, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Redisp);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(420, 160);
}

// The answer is the check box alone, so closing the window by Escape counts the same as OK. The
// box is ticked only in the constructor; its state then carries over from one step to the next.
bool TStepForm::ShowStep(const TStepView& view) {
    Position->setText(ToQ(view.Position));
    VName->setText(ToQ(view.VName));
    VValue->setText(ToQ(view.VValue));
    StatusLabel->setText(ToQ(view.StatusLabel));
    exec();
    return Redisp->isChecked();
}

TExecSaveForm::TExecSaveForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("ExecSaveForm");
    setWindowTitle(QString::fromUtf8("実行確認"));
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(41, 41));
    Image1->setFixedSize(41, 41);
    TabLabel = MakeLabel(this, "TabLabel");
    MessLabel = MakeLabel(this, "MessLabel");
    for (QLabel* l : {TabLabel, MessLabel}) {
        l->setTextFormat(Qt::PlainText);
        l->setStyleSheet("color: red");
    }
    // Makes a button that closes the dialog with its own code. The code is captured by value
    // because the click comes long after this call has ended.
    auto make = [this](const char* name, const char* caption, int result) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    // The codes must match those that Ask lets through: a new button with another code would be
    // reported as 2.
    Button1 = make("Button1", "いいえ", 2);
    Button2 = make("Button2", "保存", 1);
    Button3 = make("Button3", "全て保存", 8);

    auto* texts = new QVBoxLayout;
    texts->addWidget(TabLabel);
    texts->addWidget(MessLabel);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The window follows the size its contents need, so it fits label texts of different lengths,
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The base class would close with 0; going through done(2) gives Escape and the window's close
// button the same code as Button1.
void TExecSaveForm::reject() { done(2); }

// Only 1 and 8 are passed on. Any other result of exec, such as 0 when the dialog ends without a
// button, becomes 2, so nothing is saved without a clear answer.
int TExecSaveForm::Ask(std::string_view tabLabel, std::string_view messLabel) {
    TabLabel->setText(platform::LabelToQ(tabLabel));  // names the script tab
    MessLabel->setText(ToQ(messLabel));
    const int result = exec();
    return result == 1 || result == 8 ? result : 2;
}

}  // namespace engine
