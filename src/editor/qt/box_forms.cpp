#include "editor/qt/box_forms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

#include "platform/qt/one_line_edit.h"

namespace editor {
namespace {

// A single-line edit that takes any length of text, as the pasted clipboard text may be long; a paste
// keeps the text up to its first line break.
QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* e = new platform::OneLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(std::numeric_limits<int>::max());
    return e;
}

QPushButton* MakeButton(QDialog* dialog, const QString& caption, const char* name, int result) {
    auto* b = new QPushButton(caption, dialog);
    b->setObjectName(name);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
    return b;
}

// The buttons in a row at the bottom right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace

TFixedStringForm::TFixedStringForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("FixedStringForm");
    setWindowTitle(QString::fromUtf8("固定文字貼り付け"));
    Edit1 = MakeEdit(this, "Edit1");
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName("SpinEdit1");
    SpinEdit1->setRange(0, 100);
    SpinEdit1->setValue(0);
    // A count field left without a number is read as 0 (the nearest value to zero in the range),
    // not as the last number it held.
    SpinEdit1->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    OkButton = MakeButton(this, "OK", "OkButton", QDialog::Accepted);
    OkButton->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QString::fromUtf8("貼り付け文字"), this), Edit1);
    form->addRow(new QLabel(QString::fromUtf8("回数"), this), SpinEdit1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow({OkButton}));
    resize(300, 110);
}

TStringExchangeForm::TStringExchangeForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("StringExchangeForm");
    setWindowTitle(QString::fromUtf8("文字列交換"));
    Edit1 = MakeEdit(this, "Edit1");
    Edit2 = MakeEdit(this, "Edit2");
    OkButton = MakeButton(this, "OK", "OkButton", QDialog::Accepted);
    OkButton->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QString::fromUtf8("交換区切り文字"), this), Edit1);
    form->addRow(new QLabel(QString::fromUtf8("交換終了文字"), this), Edit2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow({OkButton}));
    resize(300, 110);
}

TBatchForm::TBatchForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("BatchForm");
    setWindowTitle(QString::fromUtf8("関連実行"));
    FileLabel = new QLabel(this);
    FileLabel->setObjectName("FileLabel");
    SaveButton = MakeButton(this, QString::fromUtf8("保存"), "SaveButton", QDialog::Accepted);
    SaveButton->setDefault(true);
    NoButton = MakeButton(this, QString::fromUtf8("いいえ"), "NoButton", QDialog::Rejected);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FileLabel);
    layout->addLayout(ButtonRow({SaveButton, NoButton}));
    resize(320, 90);
}

}  // namespace editor
