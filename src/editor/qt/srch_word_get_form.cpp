/*
 * Builds two small fixed-size dialogs in code: one that collects a search word with its options,
 * and one that shows a fixed help note. The search dialog does no searching itself: its buttons
 * only end it with accepted or rejected, and the choices stay in its public widgets for the caller
 * to read. Two menu commands change the word list, one adding the first clipboard line and the
 * other emptying list and text.
 */
#include "editor/qt/srch_word_get_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/clipboard.h"
#include "platform/qt/one_line_edit.h"
#include "shared/qt/qt_text.h"
#include "shared/qt/replace_form.h"

namespace editor {

// The clipboard is held by reference, so it must outlive every use of the paste command.
TSrchWordGetForm::TSrchWordGetForm(platform::Clipboard& clipboard, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), clipboard_(clipboard) {
    setObjectName("SrchWordGetForm");
    setWindowTitle(QString::fromUtf8("検索"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);  // searching never changes the list
    platform::MakeOneLine(ComboBox1);                  // a paste keeps its first line only
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    // An explicit hide keeps the edit hidden when the dialog is shown, and a hidden widget takes
    // no space in the layout.
    Edit1->hide();
    TargetText = new shared::TRadioGroup(QString::fromUtf8("検索範囲"),
                                         {QString::fromUtf8("現在のテキスト"), QString::fromUtf8("全てのファイル")}, this);
    TargetText->setObjectName("TargetText");
    Distinct = new shared::TRadioGroup(QString::fromUtf8("大/小文字"),
                                       {QString::fromUtf8("区別する"), QString::fromUtf8("区別しない")}, this);
    Distinct->setObjectName("Distinct");
    OkButton = new QPushButton("OK", this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    // done() hides the dialog and sets its result but destroys no widgets, so text, range and case
    // choice can still be read afterwards.
    connect(OkButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto* bar = new QMenuBar(this);
    EditMenu = bar->addMenu(QString::fromUtf8("編集"));
    QAction* paste = EditMenu->addAction(QString::fromUtf8("貼り付け"));
    paste->setObjectName("N2");
    EditMenu->addSeparator();
    QAction* clear = EditMenu->addAction(QString::fromUtf8("Boxクリア"));
    clear->setObjectName("Box1");
    connect(paste, &QAction::triggered, this, &TSrchWordGetForm::N2Click);
    connect(clear, &QAction::triggered, this, &TSrchWordGetForm::Box1Click);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QString::fromUtf8("検索文字"), this), ComboBox1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(TargetText);
    groups->addWidget(Distinct);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    // A QDialog has no menu bar area of its own; the layout reserves the space above its contents.
    layout->setMenuBar(bar);
    layout->addLayout(form);
    layout->addWidget(Edit1);
    layout->addLayout(groups);
    layout->addLayout(buttons);
}

void TSrchWordGetForm::N2Click() {
    Edit1->clear();
    // A single-line edit keeps the text up to its first line break.
    std::string text = clipboard_.GetText();
    const size_t brk = text.find_first_of("\r\n");
    // Cuts before the conversion to QString: "ab\r\ncd" has its first break at 2 and becomes "ab".
    // Text without a break stays whole.
    if (brk != std::string::npos) text.resize(brk);
    Edit1->setText(shared::ToQ(text));
    // NoInsert governs only what the user types, so this explicit call still extends the list.
    ComboBox1->addItem(Edit1->text());
    // Adding an item to a filled list does not select it, so the text is set separately.
    ComboBox1->setEditText(Edit1->text());
}

void TSrchWordGetForm::Box1Click() {
    ComboBox1->clear();
    // The typed text need not be a list entry, so it is emptied in its own step.
    ComboBox1->setEditText(QString());
}

THelpForm::THelpForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("HelpForm");
    setWindowTitle(QString::fromUtf8("ヘルプ"));
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName("Memo1");
    memo->setReadOnly(true);
    memo->setPlainText(QString::fromUtf8("\n"
                                         "　最新のペルプファイルは、ホームページより\n"
                                         "　ダウンロードができます。\n"
                                         "　ホームページは、メニューのサポートに表示\n"
                                         "　しています。\n"
                                         "　アドレスクリックでアクセスができます。"));
    auto* layout = new QVBoxLayout(this);
    // Without margins the read-only note fills the whole dialog.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    resize(320, 140);
}

}  // namespace editor
