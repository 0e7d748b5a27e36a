/*
 * Builds the workbench's small dialogs: debug options, search text, quick script, folder choice,
 * running a program, and the question about a file that is already open. The constructors create
 * the controls, connect the buttons and lay everything out; the buttons end a dialog through
 * accept, reject or done with a result code, and the entered values stay in the controls.
 * TDebugForm also checks its input before it closes and gathers it into a DebugOptions. The
 * helpers at the top make the named controls, which belong to the form passed as parent, so no
 * form deletes its own.
 */
#include "workbench/qt/forms.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/clipboard.h"
#include "platform/qt/one_line_edit.h"
#include "shared/qt/qt_text.h"
#include "shared/qt/replace_form.h"

namespace workbench {

namespace {

using shared::FromQ;
using shared::ToQ;

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* e = new platform::OneLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    // QDialog would otherwise make one of its buttons the default by itself, and Enter in a box
    // would press it. With this off, a form names its default button through setDefault or has
    // none.
    b->setAutoDefault(false);
    return b;
}

// A row of a label and an edit box.
QHBoxLayout* Row(QWidget* label, QWidget* edit) {
    // The row has no parent yet; the layout it is added to takes it over.
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    // The stretch of 1 gives the box all the spare width, while the label keeps its own size.
    row->addWidget(edit, 1);
    return row;
}

// The browse button of a path box: an open dialog for one existing file, whose choice goes into the
// box; a cancel leaves the box as it is.
void BrowseInto(QWidget* parent, const char* name, const char* filter, QLineEdit* box) {
    QFileDialog dialog(parent, QString(), QString(), QString::fromUtf8(filter));
    dialog.setObjectName(name);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // exec blocks until the dialog closes. The list is tested first because front() must not be
    // called on an empty one.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) box->setText(dialog.selectedFiles().front());
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TDebugForm::TDebugForm(QWidget* parent) : QDialog(parent) {
    setObjectName("DebugForm");
    setWindowTitle(QString::fromUtf8("デバッグ"));
    // CustomizeWindowHint drops the usual title bar buttons and only the title is asked for, so
    // the form has no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    LineCheck = new QCheckBox(QString::fromUtf8("ラインスタックを表示する"), this);
    StrCheck = new QCheckBox(QString::fromUtf8("文字スタックを表示する"), this);
    NumCheck = new QCheckBox(QString::fromUtf8("数値スタックを表示する"), this);
    ValCheck = new QCheckBox(QString::fromUtf8("変数を表示する"), this);
    LineCheck->setObjectName("LineCheck");
    StrCheck->setObjectName("StrCheck");
    NumCheck->setObjectName("NumCheck");
    ValCheck->setObjectName("ValCheck");
    // The order of the items sets the number that Controls reports as kind: 0 for ライン, 1 for 数値, 2
    // for 文字.
    RadioGroup1 = new shared::TRadioGroup(QString::fromUtf8("変数の型"),
                                          {QString::fromUtf8("ライン"), QString::fromUtf8("数値"), QString::fromUtf8("文字")}, this);
    RadioGroup1->setObjectName("RadioGroup1");
    // A TRadioGroup starts with item 0 chosen. Here no type is chosen until the user picks one,
    // and kind is -1 until then.
    RadioGroup1->SetItemIndex(-1);
    Edit1 = MakeEdit(this, "Edit1");
    Edit2 = MakeEdit(this, "Edit2");
    Edit2->setText("0");
    ErrMes = new QLabel(this);
    ErrMes->setObjectName("ErrMes");
    ErrMes->setStyleSheet("color: red");
    Button1 = MakeButton(this, "Button1", "OK");
    connect(Button1, &QPushButton::clicked, this, &TDebugForm::Button1Click);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : {static_cast<QWidget*>(LineCheck), static_cast<QWidget*>(StrCheck),
                       static_cast<QWidget*>(NumCheck), static_cast<QWidget*>(ValCheck)}) {
        layout->addWidget(w);
    }
    layout->addWidget(RadioGroup1);
    layout->addLayout(Row(MakeLabel(this, "Label1", "変数名"), Edit1));
    layout->addLayout(Row(MakeLabel(this, "Label2", "配列インデックス"), Edit2));
    layout->addWidget(ErrMes);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    resize(443, 242);
}

DebugOptions TDebugForm::Controls() const {
    DebugOptions o;
    o.line_stack = LineCheck->isChecked();
    o.string_stack = StrCheck->isChecked();
    o.num_stack = NumCheck->isChecked();
    o.watch = ValCheck->isChecked();
    o.kind = RadioGroup1->ItemIndex();
    o.name = FromQ(Edit1->text());
    o.index = FromQ(Edit2->text());
    // Not read from a box: this is the value kept from the last press of OK. The index as typed
    // travels beside it as text in o.index.
    o.array_index = array_index_;
    return o;
}

void TDebugForm::Button1Click() {
    // The check works on a fresh copy of the controls. Its array index is kept whether or not the
    // check passes, so that Controls can hand it out later. The form stays open with the message
    // in red until the result says it may close.
    DebugOptions o = Controls();
    const DebugCheckResult r = DebugOkCheck(o);
    array_index_ = o.array_index;
    ErrMes->setText(ToQ(r.message));
    if (r.closes) accept();
}

// options is only written, never read: the settings live in the controls from one run to the next.
// The result of exec is not looked at, so the options are taken over however the form was closed.
// They must be read after exec, because Button1Click sets the array index while it runs.
void TDebugForm::Execute(DebugOptions& options) {
    ErrMes->clear();
    exec();
    options = Controls();
}

// ---------------------------------------------------------------------------------------------

TSearchForm::TSearchForm(platform::Clipboard& clipboard, QWidget* parent) : QDialog(parent), clipboard_(clipboard) {
    setObjectName("SearchForm");
    setWindowTitle(QString::fromUtf8("検索文字設定"));
    auto* bar = new QMenuBar(this);
    QMenu* edit = bar->addMenu(QString::fromUtf8("編集"));
    N2 = edit->addAction(QString::fromUtf8("貼り付け"));
    N2->setObjectName("N2");
    // The indexes follow this order, from 0 for Source to 3 for Trace.
    RadioGroup1 = new shared::TRadioGroup(QString(), {"Source", "Output", "Script", "Trace"}, this);
    RadioGroup1->setObjectName("RadioGroup1");
    // Nothing is chosen at first, so a reader of the group must expect -1 from ItemIndex.
    RadioGroup1->SetItemIndex(-1);
    Edit1 = MakeEdit(this, "Edit1");
    // The box holds one line: a pasted text is cut at its first line break.
    connect(N2, &QAction::triggered, this, [this] { Edit1->insert(platform::FirstLine(ToQ(clipboard_.GetText()))); });
    Button1 = MakeButton(this, "Button1", "設定");
    Button2 = MakeButton(this, "Button2", "キャンセル");
    // MakeButton turned auto-default off, so this line alone makes Enter in the box accept the
    // form.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(RadioGroup1);
    layout->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MakeLabel(this, "Label1", "検索 F3 キー"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    resize(302, 139);
}

// ---------------------------------------------------------------------------------------------

TQuickScriptForm::TQuickScriptForm(QWidget* parent) : QDialog(parent) {
    setObjectName("QuickScriptForm");
    setWindowTitle(QString::fromUtf8("Quick スクリプト"));
    HintEdit = MakeEdit(this, "HintEdit");
    ScriptFileEdit = MakeEdit(this, "ScriptFileEdit");
    ScriptFileEdit->setMinimumWidth(377);
    BitBtn1 = MakeButton(this, "BitBtn1", "...");
    Button1 = MakeButton(this, "Button1", "Ok");
    Button1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TQuickScriptForm::BitBtn1Click);
    // Accepting is the only thing a button here does to close the form. The boxes keep their text
    // however it closes, so only the dialog's result tells whether the input was confirmed.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeLabel(this, "Label1", "ヒント"), 0, 0);
    layout->addWidget(HintEdit, 0, 1);
    layout->addWidget(MakeLabel(this, "Label2", "スクリプト"), 1, 0);
    layout->addWidget(ScriptFileEdit, 1, 1);
    layout->addWidget(BitBtn1, 1, 2);
    layout->addWidget(Button1, 2, 2);
    resize(495, 118);
}

// The filter limits only what the file dialog lists. The box can also be typed into, so its path
// need not exist or end in .txt.
void TQuickScriptForm::BitBtn1Click() { BrowseInto(this, "QuickOpen", "Script (*.txt)", ScriptFileEdit); }

// ---------------------------------------------------------------------------------------------

TReferenceForm::TReferenceForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ReferenceForm");
    setWindowTitle(QString::fromUtf8("Pathの参照"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName("ShellTreeView1");
    ShellTreeView1->setRootIsDecorated(false);
    ShellTreeView1->setHeaderHidden(true);
    PathEdit = MakeEdit(this, "PathEdit");
    // Never seen by the user: the box only holds the path of the chosen folder. In this code it is
    // filled by a press on a row of the tree and by nothing else.
    PathEdit->hide();
    // A press with any button selects, the right one included.
    connect(ShellTreeView1, &QTreeView::pressed, this, [this](const QModelIndex& index) {
        // The model is made at the first show; before that there is nothing to ask for a path.
        if (folders_ == nullptr) return;
        ShellTreeView1->setCurrentIndex(index);
        PathEdit->setText(folders_->filePath(index));
    });
    PathOkBtn = MakeButton(this, "PathOkBtn", "Copy　Ok");
    CanBtn = MakeButton(this, "CanBtn", "Cancel");
    connect(PathOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CanBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ShellTreeView1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PathOkBtn);
    buttons->addWidget(CanBtn);
    layout->addLayout(buttons);
    resize(243, 332);
}

void TReferenceForm::showEvent(QShowEvent* e) {
    // The tree reads the file system only once it is first shown: a model made with the window would
    // keep a thread busy reading and watching folders all the while.
    if (folders_ == nullptr) {
        // Made once and owned by the form. Later shows skip this block, so the tree keeps its
        // selection and its open folders.
        folders_ = new QFileSystemModel(this);
        // Folders only: files never show, so only a folder can be chosen.
        folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        // From here on the model reads and watches folders in a thread of its own, so rows can
        // appear after the form is already on screen.
        folders_->setRootPath(QDir::rootPath());
        ShellTreeView1->setModel(folders_);
        ShellTreeView1->setRootIndex(folders_->index(QDir::rootPath()));
        // Column 0 is the name. The model has four columns, so 1 to 3, with size, type and date,
        // are hidden.
        for (int column = 1; column < folders_->columnCount(); ++column) ShellTreeView1->hideColumn(column);
        // The tree starts at the user's home folder; scrollTo also opens the folders above it,
        // without which the row could not be seen.
        const QModelIndex home = folders_->index(QDir::homePath());
        ShellTreeView1->setCurrentIndex(home);
        ShellTreeView1->scrollTo(home);
    }
    QDialog::showEvent(e);
}

// ---------------------------------------------------------------------------------------------

TUtilityForm::TUtilityForm(platform::Clipboard& clipboard, QWidget* parent) : QDialog(parent), clipboard_(clipboard) {
    setObjectName("UtilityForm");
    setWindowTitle(QString::fromUtf8("ＥＸＥの実行"));
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QString::fromUtf8("ファイル"));
    N2 = file->addAction(QString::fromUtf8("閉じる"));
    N2->setObjectName("N2");
    N2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    // The menu's 閉じる ends the form just as the キャンセル button does. The button that is also
    // captioned 閉じる ends it with kUtilityKeep instead.
    connect(N2, &QAction::triggered, this, [this] { done(kUtilityCancel); });
    QMenu* edit = bar->addMenu(QString::fromUtf8("編集"));
    edit->setObjectName("EditSet");
    EditPaste = edit->addAction(QString::fromUtf8("貼り付け"));
    EditPaste->setObjectName("EditPaste");
    EditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Tested each time the menu opens, so the item matches what the clipboard holds at that
    // moment.
    connect(edit, &QMenu::aboutToShow, this, [this] { EditPaste->setEnabled(!clipboard_.GetText().empty()); });
    // The paste goes into ExePath whichever control has the focus. Only the first line is taken,
    // as a path box holds a single line.
    connect(EditPaste, &QAction::triggered, this,
            [this] { ExePath->insert(platform::FirstLine(ToQ(clipboard_.GetText()))); });
    // The paste handler above was connected before this box existed. It reaches ExePath through
    // this when it runs, so the order does no harm.
    ExePath = MakeEdit(this, "ExePath");
    ExePath->setMinimumWidth(441);
    BitBtn1 = MakeButton(this, "BitBtn1", "...");
    connect(BitBtn1, &QPushButton::clicked, this, &TUtilityForm::BitBtn1Click);
    Button2 = MakeButton(this, "Button2", "実行");
    Button1 = MakeButton(this, "Button1", "閉じる");
    Button3 = MakeButton(this, "Button3", "キャンセル");
    // The code given to done becomes the result of exec, which lets the caller tell running,
    // keeping and cancelling apart. Accepted and Rejected alone could not express three outcomes.
    connect(Button2, &QPushButton::clicked, this, [this] { done(kUtilityRun); });
    connect(Button1, &QPushButton::clicked, this, [this] { done(kUtilityKeep); });
    connect(Button3, &QPushButton::clicked, this, [this] { done(kUtilityCancel); });
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(MakeLabel(this, "Label1", "ＥＸＥへのＰａｔｈパス"));
    auto* row = new QHBoxLayout;
    row->addWidget(ExePath, 1);
    row->addWidget(BitBtn1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    layout->addLayout(buttons);
    resize(498, 110);
}

void TUtilityForm::BitBtn1Click() {
    // The box is emptied before the dialog opens, so a cancelled choice leaves it empty. The quick
    // script form does not do this and keeps its old path.
    ExePath->clear();
    // Programs here have no ".exe": the filter shows every file under its usual caption.
    BrowseInto(this, "OpenDialog1", "exe File (*)", ExePath);
}

// ---------------------------------------------------------------------------------------------

TLoadConformForm::TLoadConformForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LoadConformForm");
    setWindowTitle(QString::fromUtf8("確認"));
    // Without a close box the title bar offers no way around the question.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Yes = MakeButton(this, "Yes", "Yes");
    No = MakeButton(this, "No", "No");
    // Yes gives 1, which is also QDialog's Accepted. No gives 2 and not 0, which keeps it apart
    // from Rejected.
    connect(Yes, &QPushButton::clicked, this, [this] { done(1); });
    connect(No, &QPushButton::clicked, this, [this] { done(2); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeLabel(this, "Label1", "このファイルは、すでに開いています。"));
    layout->addWidget(MakeLabel(this, "Label2", "スタートスクリプトに設定しますか？"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Yes);
    buttons->addWidget(No);
    layout->addLayout(buttons);
    resize(235, 106);
}

}  // namespace workbench
