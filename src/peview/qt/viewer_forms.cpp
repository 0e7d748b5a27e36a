/*
 * Implements the viewer's small modal dialogs. In those with a Run method, Run loads the widgets
 * from the caller's data, blocks in exec() and then hands results back. Where input needs
 * checking, the Ok handler passes the texts to a Check function, stores the converted values in
 * members and only then accepts, so Run can read them after exec() returns. The list dialogs take
 * their choice from mouse releases caught in the list's viewport. TMapForm works through a
 * TMapFormModel that lives only while its Run is active, and it reuses one TRenameForm as a
 * prompt.
 */
#include "peview/qt/viewer_forms.h"

#include <functional>

#include <QCheckBox>
#include <QMenu>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/qt/one_line_edit.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_paths.h"
#include "shared/qt/qt_text.h"

namespace peview {

using shared::FromQ;
using shared::ToQ;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QLineEdit* Edit(QWidget* parent, const char* name, const QString& text = {}) {
    auto* e = new platform::OneLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// An "編集" menu with the one item "貼り付け".
void AddPasteMenu(QDialog* dialog, QLayout* layout, const std::function<void()>& paste) {
    auto* bar = new QMenuBar(dialog);
    QMenu* edit = bar->addMenu(U("編集"));
    QAction* item = edit->addAction(U("貼り付け"));
    item->setObjectName("N2");
    // The dialog is the context object, so the connection ends with it and the callback never runs
    // on a destroyed form.
    QObject::connect(item, &QAction::triggered, dialog, paste);
    // The layout places the menu bar above its cells, so the grid's row numbers are unaffected.
    layout->setMenuBar(bar);
}

// The clipboard's text up to its first line break: the boxes it is pasted into hold one line.
QString ClipboardText() {
    platform::QtClipboard clipboard;
    return platform::FirstLine(ToQ(clipboard.GetText()));
}

// The list row under a release in a list's viewport; -1 below the last line.
int RowAt(QListWidget* list, QEvent* event) {
    // The cast holds because both callers test for MouseButtonRelease first. The event's position
    // is in viewport coordinates, which is what itemAt expects.
    auto* me = static_cast<QMouseEvent*>(event);
    QListWidgetItem* item = list->itemAt(me->position().toPoint());
    return item ? list->row(item) : -1;
}

// Adds one item per line in order, so a list row is also the index into lines. Clearing first lets
// the same dialog be run again.
void FillList(QListWidget* list, const std::vector<std::string>& lines) {
    list->clear();
    for (const auto& line : lines) list->addItem(ToQ(line));
}

}  // namespace

// ---- TIAsmForm

TIAsmForm::TIAsmForm(QWidget* parent) : QDialog(parent) {
    setObjectName("IAsmForm");
    setWindowTitle(U("逆アセンブラ"));
    auto* grid = new QGridLayout(this);
    AddressEdit = Edit(this, "AddressEdit", "00000000");
    SizeEdit = Edit(this, "SizeEdit", "100");
    ErrText = Label(this, "ErrText", U("エラー表示"));
    grid->addWidget(new QLabel(U("16進仮想アドレス"), this), 0, 0);
    grid->addWidget(AddressEdit, 0, 1);
    grid->addWidget(new QLabel(U("アセンブルサイズ(Byte)"), this), 1, 0);
    grid->addWidget(SizeEdit, 1, 1);
    grid->addWidget(ErrText, 2, 0, 1, 2);
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("OkBtn");
    // Enter in either box then presses Ok.
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelBtn");
    grid->addWidget(ok, 3, 0);
    grid->addWidget(cancel, 3, 1);
    connect(ok, &QPushButton::clicked, this, &TIAsmForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    AddPasteMenu(this, grid, [this] { N2Click(); });
}

// Returns true only after Ok. The two output values are left untouched on Cancel, so a caller must
// test the result before using them.
bool TIAsmForm::Run(TIAsmFields& fields, int32_t* address, int32_t* size) {
    AddressEdit->setText(ToQ(fields.Address));
    SizeEdit->setText(ToQ(fields.Size));
    ErrText->clear();
    AddressEdit->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    // The texts are stored before the result is tested, so what was typed is kept after Cancel too
    // and can be offered again.
    fields.Address = FromQ(AddressEdit->text());
    fields.Size = FromQ(SizeEdit->text());
    if (!ok) return false;
    *address = Address;
    *size = Size;
    return true;
}

void TIAsmForm::OkBtnClick() {
    ErrText->clear();
    // The check converts both texts in one call: first is the address and second the size. On
    // failure its focus value says which box to return to, 0 meaning the address, and the dialog
    // stays open.
    const TDialogCheck c = CheckIAsm(FromQ(AddressEdit->text()), FromQ(SizeEdit->text()));
    if (!c.ok) {
        ErrText->setText(ToQ(c.message));
        (c.focus == 0 ? AddressEdit : SizeEdit)->setFocus();
        return;
    }
    // Both members must be set before accept(), as Run copies them once exec() has returned.
    Address = c.first;
    Size = c.second;
    accept();
}

void TIAsmForm::N2Click() {
    // The dialog's focus widget: the menu the item came from does not take it.
    QWidget* focus = focusWidget();
    QLineEdit* target = focus == AddressEdit ? AddressEdit : focus == SizeEdit ? SizeEdit : nullptr;
    // With the focus on a button there is no box to paste into, and nothing changes.
    if (!target) return;
    // Clearing first makes the paste replace the whole text; with an empty clipboard the box is
    // left empty.
    target->clear();
    target->insert(ClipboardText());
}

// ---- TExportsForm, TMapAsmForm

TListSizeForm::TListSizeForm(const QString& caption, bool negative_size_allowed, QWidget* parent)
    : QDialog(parent), negative_size_allowed_(negative_size_allowed) {
    setWindowTitle(caption);
    auto* column = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    // The list's mouse events go to its viewport, so the filter has to be there to see the
    // releases.
    ListBox1->viewport()->installEventFilter(this);
    column->addWidget(ListBox1, 1);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(U("表示サイズ"), this));
    // Run does not reset this box, so a size typed once is still there the next time the same
    // dialog object is run.
    Edit1 = Edit(this, "Edit1", "100");
    // The size box keeps room for any 32-bit number; the chosen line's label beside it takes what is
    // left and never squeezes the box.
    Edit1->setFixedWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("-2147483648")) + 16);
    row->addWidget(Edit1);
    row->addWidget(new QLabel("Byte", this));
    Selected = Label(this, "Selected", "Label");
    // Ignoring the text's own width keeps a long line from widening the dialog.
    Selected->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(Selected, 1);
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("Button1");
    row->addWidget(ok);
    column->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TListSizeForm::Button1Click);
    // wide enough for the chosen line beside the size box
    resize(440, 260);
}

bool TListSizeForm::Run(const std::vector<std::string>& lines, int32_t* index, int32_t* size) {
    FillList(ListBox1, lines);
    Selected->clear();
    // A row chosen in an earlier run means nothing in the new list. Without the reset, Ok could
    // return an index that the new lines do not have.
    SelectedIndex = -1;
    if (exec() != QDialog::Accepted) return false;
    *index = SelectedIndex;
    *size = Size;
    return true;
}

void TListSizeForm::ListBox1MouseUp(int row) {
    // Only a mouse release sets the choice; moving through the list with the keyboard does not. A
    // release below the last line sets -1, which withdraws the choice, and the test below keeps
    // item() from being asked for such a row.
    SelectedIndex = row;
    if (row >= 0) Selected->setText(ListBox1->item(row)->text());
}

void TListSizeForm::Button1Click() {
    // Ok without a chosen line closes the dialog as a cancel, so Run returns false and never hands
    // out an index of -1.
    if (SelectedIndex < 0) {
        reject();
        return;
    }
    // Whether a negative size passes depends on the flag given to the constructor, the one rule in
    // which the export and label listings differ here.
    const TDialogCheck c = CheckListingSize(FromQ(Edit1->text()), negative_size_allowed_);
    if (!c.ok) {
        // a size that is not a number keeps the dialog open for correction
        Edit1->setFocus();
        return;
    }
    Size = c.first;
    accept();
}

bool TListSizeForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonRelease)
        ListBox1MouseUp(RowAt(ListBox1, event));
    // The release is passed on after it has been noted, so the list still does its own handling of
    // the click.
    return QDialog::eventFilter(watched, event);
}

// ---- TLabelForm

TLabelForm::TLabelForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LabelForm");
    setWindowTitle(U("ラベル登録"));
    auto* grid = new QGridLayout(this);
    Address = Edit(this, "Address");
    RegLabel = Edit(this, "RegLabel");
    ErrLabel = Label(this, "ErrLabel", U("エラー"));
    grid->addWidget(new QLabel(U("アドレス"), this), 0, 0);
    grid->addWidget(Address, 0, 1);
    grid->addWidget(new QLabel(U("ラベル"), this), 1, 0);
    grid->addWidget(RegLabel, 1, 1);
    grid->addWidget(ErrLabel, 2, 0, 1, 2);
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    grid->addWidget(ok, 3, 1);
    connect(ok, &QPushButton::clicked, this, &TLabelForm::Button1Click);
    AddPasteMenu(this, grid, [this] { N2Click(); });
}

// Works like TIAsmForm::Run: the typed texts go back into fields whatever the outcome, the outputs
// are set only after Ok. The address comes from the checked value, the name is the text as typed.
bool TLabelForm::Run(TLabelFields& fields, int32_t* address, std::string* name) {
    Address->setText(ToQ(fields.Address));
    RegLabel->setText(ToQ(fields.Name));
    ErrLabel->clear();
    Address->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    fields.Address = FromQ(Address->text());
    fields.Name = FromQ(RegLabel->text());
    if (!ok) return false;
    *address = LabelAddress;
    *name = fields.Name;
    return true;
}

void TLabelForm::Button1Click() {
    ErrLabel->clear();
    // Only the address is converted to a number; a focus value other than 0 sends the user back to
    // the name box.
    const TDialogCheck c = CheckLabel(FromQ(Address->text()), FromQ(RegLabel->text()));
    if (!c.ok) {
        ErrLabel->setText(ToQ(c.message));
        (c.focus == 0 ? Address : RegLabel)->setFocus();
        return;
    }
    LabelAddress = c.first;
    accept();
}

void TLabelForm::N2Click() {
    QWidget* focus = focusWidget();
    QLineEdit* target = focus == Address ? Address : focus == RegLabel ? RegLabel : nullptr;
    // Nothing is cleared first, unlike in TIAsmForm: the text goes in at the caret and replaces
    // just the selected part, so an address or name can be pieced together.
    if (target) target->insert(ClipboardText());
}

// ---- TRenameForm, TMapForm

TRenameForm::TRenameForm(QWidget* parent) : QDialog(parent) {
    setObjectName("RenameForm");
    setWindowTitle(U("ラベル名変更"));
    auto* grid = new QGridLayout(this);
    OldNameLbl = Label(this, "OldNameLbl", {});
    NewNameEdit = Edit(this, "NewNameEdit");
    grid->addWidget(new QLabel(U("以前の名前"), this), 0, 0);
    grid->addWidget(OldNameLbl, 0, 1);
    grid->addWidget(new QLabel(U("新しい名前"), this), 1, 0);
    grid->addWidget(NewNameEdit, 1, 1);
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    grid->addWidget(ok, 2, 1);
    // Accepts without any check. TMapForm sets the old name and reads the new one straight from
    // the widgets.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

TMapForm::TMapForm(QWidget* parent) : QDialog(parent) {
    setObjectName("MapForm");
    setWindowTitle(U("Mapメンテナンス"));
    resize(420, 360);
    auto* column = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(U("ファイル"));
    MapSaveMenu = file->addAction(U("名前を付けて保存"));
    MapSaveMenu->setObjectName("MapSaveMenu");
    QMenu* edit = bar->addMenu(U("編集"));
    edit->setObjectName("EditMenu");
    MapRenameMenu = edit->addAction(U("名前の変更"));
    MapRenameMenu->setObjectName("MapRenameMenu");
    // Asks the model again whenever the menu is about to open, so the item matches the current
    // choice. Model is null outside Run, hence the test before the call.
    connect(edit, &QMenu::aboutToShow, this, [this] { MapRenameMenu->setEnabled(Model && Model->CanRename()); });
    connect(MapSaveMenu, &QAction::triggered, this, &TMapForm::MapSaveMenuClick);
    connect(MapRenameMenu, &QAction::triggered, this, &TMapForm::MapRenameMenuClick);
    column->setMenuBar(bar);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->viewport()->installEventFilter(this);
    column->addWidget(ListBox1, 1);
    auto* status = new QHBoxLayout();
    for (int i = 0; i < 2; ++i) {
        StatusPanel[i] = new QLabel(this);
        StatusPanel[i]->setObjectName(QString("StatusPanel%1").arg(i));
        // The index doubles as the stretch factor: panel 0 gets 0 and stays as wide as its text,
        // panel 1 gets 1 and takes the remaining width.
        status->addWidget(StatusPanel[i], i);
    }
    column->addLayout(status);
    // Created once as a child and reused for each rename, so it goes away with this dialog.
    RenameForm = new TRenameForm(this);
}

void TMapForm::Run(TMap& labels, const std::string& map_file) {
    // The model has to exist before exec(), because the click and menu handlers do nothing without
    // it.
    Model = std::make_unique<TMapFormModel>(labels, map_file);
    FillList(ListBox1, Model->Lines());
    exec();
    // Ends the model's use of the caller's labels; handlers called later return at their null
    // test.
    Model.reset();
}

void TMapForm::ListBox1MouseUp(int row) {
    if (!Model) return;
    StatusPanel[1]->clear();
    // The row goes to the model even when it is -1, and its answer becomes the status text.
    // CanRename is asked only afterwards, so that it speaks for the row just clicked.
    StatusPanel[1]->setText(ToQ(Model->Click(row)));
    MapRenameMenu->setEnabled(Model->CanRename());
}

void TMapForm::MapRenameMenuClick() {
    // Repeats the test behind the menu item's enabled state, since this method is public and can
    // be called without the menu.
    if (!Model || !Model->CanRename()) return;
    RenameForm->OldNameLbl->setText(ToQ(Model->SelectedName()));
    if (RenameForm->exec() != QDialog::Accepted) return;
    Model->Rename(FromQ(RenameForm->NewNameEdit->text()));
    // Lines() is read after Rename so that it gives the new text. Only the one row is rewritten,
    // which keeps the list's scroll position; the index fits both because FillList added the lines
    // in order.
    ListBox1->item(Model->SelectedIndex())->setText(ToQ(Model->Lines()[static_cast<size_t>(Model->SelectedIndex())]));
}

void TMapForm::MapSaveMenuClick() {
    if (!Model) return;
    StatusPanel[0]->clear();
    StatusPanel[1]->clear();
    QFileDialog dialog(this, QString(), QString(), "Map (*.map)");
    dialog.setObjectName("SaveDialog1");
    // Qt's own dialog is used on every platform, rather than the system's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Only the file name of the current map path is proposed, without its directory.
    dialog.selectFile(QFileInfo(platform::QtFromNative(Model->MapPath)).fileName());
    // The emptiness test guards first() below, which needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    std::string message;
    const std::string path = platform::NativeFromQt(dialog.selectedFiles().first());
    // The message is used either way: in the status line after a save, in an error box after a
    // failure.
    if (Model->SaveAs(path, &message)) {
        StatusPanel[1]->setText(ToQ(message));
    } else {
        platform::MessageDlg(message, platform::MsgDlgType::mtError, platform::mbOK);
    }
}

bool TMapForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonRelease)
        ListBox1MouseUp(RowAt(ListBox1, event));
    return QDialog::eventFilter(watched, event);
}

// ---- TParam

TParam::TParam(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    // No buttons: the close box is the way out.
    setObjectName("Param");
    setWindowTitle(U("設定"));
    setFixedSize(390, 229);
    auto* column = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    pages->setObjectName("PageCs");
    auto* sheet = new QWidget(pages);
    sheet->setObjectName("TabSheet4");
    auto* boxes = new QVBoxLayout(sheet);
    // Creates a check box on the sheet and adds it to the layout, so the order of the calls below
    // is the order on screen.
    auto box = [&](const char* name, const char* text) {
        auto* c = new QCheckBox(U(text), sheet);
        c->setObjectName(name);
        boxes->addWidget(c);
        return c;
    };
    FilterMode = box("FilterMode", "ソースを見やすくする処理をする");
    LongWord = box("LongWord", "４バイト毎に区切って１６進表示する。");
    CommentMode = box("CommentMode", "コメントを表示する");
    UpperMode = box("UpperMode", "逆アセンブルリストを大文字で出力");
    boxes->addStretch();
    pages->addTab(sheet, U("パラメータ"));
    column->addWidget(pages);
}

void TParam::Run(TParamFields& f) {
    FilterMode->setChecked(f.FilterMode);
    LongWord->setChecked(f.LongWord);
    CommentMode->setChecked(f.CommentMode);
    UpperMode->setChecked(f.UpperMode);
    // The result of exec() is ignored because there is no Ok or Cancel: however the dialog is
    // closed, Escape included, the four settings are taken over.
    exec();
    f.FilterMode = FilterMode->isChecked();
    f.LongWord = LongWord->isChecked();
    f.CommentMode = CommentMode->isChecked();
    f.UpperMode = UpperMode->isChecked();
}

}  // namespace peview
