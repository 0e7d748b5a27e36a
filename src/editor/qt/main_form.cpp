#include "editor/qt/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include "editor/document_files.h"
#include "editor/qt/box_forms.h"
#include "editor/qt/font_dialog.h"
#include "editor/qt/srch_word_get_form.h"
#include "platform/incoming_text.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt/qt_memo.h"
#include "platform/qt/qt_paths.h"
#include "platform/shell.h"
#include "shared/qt/check_form.h"
#include "shared/qt/document_tab_widget.h"
#include "shared/launchers.h"
#include "shared/qt/info_form.h"
#include "shared/qt/menu_rows.h"
#include "shared/qt/qt_text.h"
#include "shared/qt/replace_form.h"

namespace editor {

namespace {

using shared::FromQ;
using shared::ToQ;

// The editor's file dialogs share the filter list "全て (*.*)", "txt (*.txt)", ...
QFileDialog* MakeFileDialog(QWidget* parent, const char* name) {
    auto* d = new QFileDialog(parent);
    d->setObjectName(name);
    platform::SetNameFilters(*d, kFileFilter);
    return d;
}

// A dialog folder from the settings: a native path, or the "C:\" form of the first start.
QString DialogFolder(const std::string& dir) {
    const bool drive = dir.size() >= 3 && dir[1] == ':' && dir[2] == '\\';
    return platform::QtFromNative(drive ? platform::ToNativePath(dir) : dir);
}

// The one file a single-choice dialog returns, as the system's bytes.
std::optional<std::string> ChosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return platform::NativeFromQt(dialog.selectedFiles().front());
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : TMainForm(platform::CurrentUserRegistry(), parent) {}

TMainForm::TMainForm(platform::RegistryStore& registry, QWidget* parent) : QMainWindow(parent) {
    // FormCreate: the settings are read as the model is made.
    EditorUi& ui = *this;
    model_ = std::make_unique<TEditorModel>(ui, clipboard_, registry);
    platform::SetLostCharactersHandler([this] { model_->SetStatus(1, platform::kLostCharacters); });
    Build();
}

TMainForm::~TMainForm() {
    platform::SetLostCharactersHandler({});
    wmemo_viewport_ = nullptr;
    // The tab widget lets go of the model's tabs before the model goes.
    delete PageControl1;
    PageControl1 = nullptr;
    delete WMemo;
    WMemo = nullptr;
}

void TMainForm::Build() {
    setObjectName("MainForm");
    setWindowTitle("Corvane Scrivant3");
    QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PageControl1 = new shared::TDocumentTabWidget(model_->PageControl1, central);
    PageControl1->SetMemoSetup([this](platform::QtMemo& memo) { SetUpMemo(memo); });
    PageControl1->setAcceptDrops(true);
    PageControl1->installEventFilter(this);
    connect(PageControl1, &shared::TDocumentTabWidget::TabMousePressed, this,
            [this](Qt::MouseButton button, QPoint pos, QPoint global_pos) {
                if (button == Qt::LeftButton) {
                    model_->TabMouseDown(true, pos.x());
                } else {
                    // The pop-up menu opens where the pointer is.
                    PopupMenu1->popup(global_pos);
                }
            });
    connect(PageControl1, &shared::TDocumentTabWidget::TabMouseMoved, this,
            [this](QPoint pos) { PageControl1->ShowCursor(model_->TabMouseMove(pos.x())); });
    connect(PageControl1, &shared::TDocumentTabWidget::TabMouseReleased, this,
            [this](Qt::MouseButton button, QPoint pos, int hit) {
                PageControl1->ShowCursor(model_->TabMouseUp(button == Qt::LeftButton, pos.x(), hit));
            });
    column->addWidget(PageControl1, 1);

    Panel1 = new QWidget(central);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(150);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* panel2 = new QWidget(Panel1);
    panel2->setObjectName("Panel2");
    panel2->setFixedWidth(15);
    auto* panel2_layout = new QVBoxLayout(panel2);
    panel2_layout->setContentsMargins(0, 0, 0, 0);
    auto* close_label = new shared::TClickLabel(QString::fromUtf8("×"), panel2);
    Label1 = close_label;
    Label1->setObjectName("Label1");
    panel2_layout->addWidget(Label1);
    panel2_layout->addStretch();
    connect(close_label, &shared::TClickLabel::clicked, this, [this] { model_->Label1Click(); });
    row->addWidget(panel2);
    WMemo = new platform::QtMemo(model_->WMemoSel, Panel1);
    WMemo->setObjectName("WMemo");
    WMemo->setReadOnly(true);
    WMemo->setFrameShape(QFrame::NoFrame);
    WMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    WMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QString::fromUtf8("ＭＳ ゴシック"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    WMemo->setFont(mono);
    wmemo_viewport_ = WMemo->viewport();
    wmemo_viewport_->installEventFilter(this);
    row->addWidget(WMemo, 1);
    Panel1->hide();
    column->addWidget(Panel1);
    setCentralWidget(central);

    for (int i = 0; i < 2; ++i) {
        StatusPanel[i] = new QLabel(this);
        StatusPanel[i]->setObjectName(i == 0 ? "StatusPanel0" : "StatusPanel1");
    }
    StatusPanel[0]->setFixedWidth(120);
    statusBar()->addWidget(StatusPanel[0]);
    statusBar()->addWidget(StatusPanel[1], 1);

    OpenDialog1 = MakeFileDialog(this, "OpenDialog1");
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    SaveDialog1 = MakeFileDialog(this, "SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setDefaultSuffix("txt");
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    PathOpenDialog = MakeFileDialog(this, "PathOpenDialog");
    PathOpenDialog->setFileMode(QFileDialog::ExistingFile);
    BatchSaveDialog = MakeFileDialog(this, "BatchSaveDialog");
    BatchSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    BatchSaveDialog->setDefaultSuffix("bat");
    BatchSaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
    FontDialog1 = new TFontDialog(this);
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName("ColorDialog1");
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);
    last_color_ = QColor(Qt::black);

    // The dialog forms, created once and kept hidden until they are needed.
    SrchWordGetForm = new TSrchWordGetForm(clipboard_, this);
    HelpForm = new THelpForm(this);
    info = new shared::Tinfo(shared::ScrivantInfoTexts(), this);
    ReplaceForm = new shared::TReplaceForm(clipboard_, this);
    CheckForm = new shared::TCheckForm(this);
    BatchForm = new TBatchForm(this);
    FixedStringForm = new TFixedStringForm(this);
    StringExchangeForm = new TStringExchangeForm(this);

    BuildMenus();
    resize(615, 450);
}

void TMainForm::AddItems(QMenu* menu, std::initializer_list<MenuRow> rows) {
    shared::AddMenuRows(menu, rows, items_, model_.get(), this);
}

void TMainForm::ApplyStates(const std::vector<MenuItemState>& states) {
    for (const MenuItemState& state : states) {
        if (QAction* a = Item(std::string(state.name).c_str())) a->setEnabled(state.enabled);
    }
}

void TMainForm::BuildMenus() {
    using M = TEditorModel;
    using W = TMainForm;
    const MenuRow separator{nullptr, nullptr};
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QString::fromUtf8("ファイル"));
    file->setObjectName("FileMenu");
    AddItems(file, {
        {"NewMenu", "新規", &M::NewMenuClick},
        {"FileOpenMenu", "開く", &M::FileOpenMenuClick},
        separator,
        {"FileSaveMenu", "保存", &M::FileSaveMenuClick},
        {"RenameSaveMenu", "名前を付けて保存", &M::RenameSaveMenuClick},
        {"AllFileSaveMenu", "全てのファイルを保存", &M::AllFileSaveMenuClick},
        separator,
        {"CloseFileMenu", "閉じる", &M::CloseFileMenuClick},
        {"FileAllClearMenu", "全て閉じる", &M::FileAllClearMenuClick},
        separator,
        {"CreatNewFile", "起動時に新規を作成", &M::CreatNewFileClick},
        separator,
        {"CloseNemu", "終了", nullptr, &W::CloseNemuClick},
    });
    QAction* creat_new = Item("CreatNewFile");
    creat_new->setCheckable(true);
    creat_new->setChecked(model_->CreatNewFileChecked);
    // The model keeps the check mark; the action shows it after every toggle.
    connect(creat_new, &QAction::triggered, this, [this, creat_new] { creat_new->setChecked(model_->CreatNewFileChecked); });
    connect(file, &QMenu::aboutToShow, this, [this, creat_new] {
        ApplyStates(model_->FileMenuClick());
        creat_new->setChecked(model_->CreatNewFileChecked);
    });

    QMenu* edit = bar->addMenu(QString::fromUtf8("編集"));
    edit->setObjectName("EditMenu");
    AddItems(edit, {
        {"CopyMenu", "コピー", &M::CopyMenuClick},
        {"AddStringMenu", "検索BOXへ追加", &M::AddStringMenuClick},
        {"FileNameCopyMenu", "ファイル名コピー", &M::FileNameCopyMenuClick},
        {"FilePathCopy", "FilePathコピー", &M::FilePathCopyClick},
        separator,
        {"CutMenu", "切り取り", &M::CutMenuClick},
        separator,
        {"PasteMenu", "貼り付け", &M::PasteMenuClick},
        separator,
        {"AllSelectMenu", "全て選択", &M::AllSelectMenuClick},
        separator,
        {"SquareCopy", "枠　コピー", &M::SquareCopyClick},
        {"SquareCut", "枠　切り取り", &M::SquareCutClick},
        {"SquarePaste", "枠　貼り付け", &M::SquarePasteClick},
        {"SquareString", "枠　文字貼り付け", &M::SquareStringClick},
        separator,
        {"StringExchange", "文字列交換コピー", &M::StringExchangeClick},
    });
    connect(edit, &QMenu::aboutToShow, this, [this] { ApplyStates(model_->EditMenuClick()); });

    QMenu* search = bar->addMenu(QString::fromUtf8("検索"));
    search->setObjectName("SearchMenu");
    AddItems(search, {
        {"SearchStrMenu", "検索", &M::SearchStrMenuClick},
        {"ChangeStrMenu", "置換", &M::ChangeStrMenuClick},
    });
    connect(search, &QMenu::aboutToShow, this, [this] { ApplyStates(model_->SearchMenuClick()); });

    // A command on the menu bar itself, always enabled; the command checks for a tab.
    QAction* rel_exec = bar->addAction(QString::fromUtf8("関連実行"));
    rel_exec->setObjectName("RelExecMenu");
    items_[rel_exec->objectName()] = rel_exec;
    connect(rel_exec, &QAction::triggered, this, [this] { model_->RelExecMenuClick(); });

    QMenu* display = bar->addMenu(QString::fromUtf8("表示"));
    display->setObjectName("N5");
    AddItems(display, {
        {"DisplayString", "文字", nullptr, &W::DisplayStringClick},
        {"DisplayPanel", "パネル", nullptr, &W::DisplayPanelClick},
        separator,
        {"DisplayAllString", "全ての文字", nullptr, &W::DisplayAllStringClick},
        {"DisplayAllPanel", "全てのパネル", nullptr, &W::DisplayAllPanelClick},
    });
    connect(display, &QMenu::aboutToShow, this, [this] { ApplyStates(model_->N5Click()); });

    QMenu* help = bar->addMenu(QString::fromUtf8("ヘルプ"));
    help->setObjectName("HelpMenu");
    AddItems(help, {
        {"TopicsMenu", "トピックス", nullptr, &W::TopicsMenuClick},
        {"SupportMenu", "製品情報", nullptr, &W::SupportMenuClick},
    });
    connect(help, &QMenu::aboutToShow, this, [this] { model_->HelpMenuClick(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    AddItems(PopupMenu1, {
        {"N8", "保存", &M::FileSaveMenuClick},
        {"N9", "保存して閉じる", &M::N9Click},
        {"N10", "閉じる", &M::CloseFileMenuClick},
    });
}

QAction* TMainForm::Item(const char* name) const {
    const auto it = items_.find(QString::fromLatin1(name));
    return it == items_.end() ? nullptr : it->second;
}

QMenu* TMainForm::Menu(const char* name) const {
    return menuBar()->findChild<QMenu*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void TMainForm::SetUpMemo(platform::QtMemo& memo) {
    QFont font(QString::fromUtf8("ＭＳ ゴシック"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(9);
    memo.setFont(font);
    // Files dropped on a document open like files dropped on the tab row; the mouse and key events
    // also give the box corners.
    memo.viewport()->installEventFilter(this);
    memo.installEventFilter(this);
    connect(&memo, &platform::QtMemo::FilesDropped, this,
            [this](const std::vector<std::string>& paths) { DropFileTarget1Drop(paths, Qt::CopyAction); });
}

// ---- start and end

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (shown_) return;
    shown_ = true;
    // The command line's file names with their own bytes, whatever characters they hold.
    if (!args_) args_ = platform::ProgramArguments();
    model_->FormShow(*args_);
    PlaceCheckForm();
}

void TMainForm::PlaceCheckForm() {
    // At the bottom edge of the main window, centred; not moved again.
    const QRect main = frameGeometry();
    const QSize check = CheckForm->frameGeometry().size();
    CheckForm->move(main.left() + (main.width() - check.width()) / 2, main.top() + main.height() - check.height());
}

void TMainForm::closeEvent(QCloseEvent* e) {
    if (!model_->CloseQuery()) {
        e->ignore();
        return;
    }
    model_->FormClose();
    e->accept();
}

// ---- mouse and drops

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == wmemo_viewport_ && event->type() == QEvent::MouseButtonDblClick) {
        // The caret goes to the clicked line first, as the press of the double click does.
        auto* me = static_cast<QMouseEvent*>(event);
        WMemo->SetCaret(WMemo->OffsetAt(me->position().toPoint()));
        model_->WMemoDblClick();
        return false;
    }
    const QEvent::Type type = event->type();
    if (!forwarding_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                         type == QEvent::MouseButtonRelease)) {
        if (platform::QtMemo* memo = MemoOf(watched, true)) return MemoMouseEvent(*memo, watched, event);
    } else if (type == QEvent::KeyRelease) {
        if (platform::QtMemo* memo = MemoOf(watched, false)) model_->OnMemoKeyUp(memo->Selection());
        return false;
    }
    // Drops on a document memo are the memo's: it answers them as copies and hands the files over.
    if (watched != PageControl1) return QMainWindow::eventFilter(watched, event);
    // Files dropped on the tab row are taken as a copy (or a link) from the enter to the drop,
    // whatever the source proposes: a source told "moved" would delete them.
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
        if (platform::AcceptFileDrop(*static_cast<QDropEvent*>(event))) return true;
    } else if (type == QEvent::Drop) {
        auto* de = static_cast<QDropEvent*>(event);
        if (platform::AcceptFileDrop(*de)) {
            de->setDropAction(DropFileTarget1Drop(platform::NativePathsFromMime(*de->mimeData()), de->dropAction()));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

platform::QtMemo* TMainForm::MemoOf(QObject* watched, bool viewport) const {
    // Looked up among the open tabs, so an object on its way out is never taken for a memo.
    if (PageControl1 == nullptr) return nullptr;
    for (int i = 0; i < PageControl1->count(); ++i) {
        platform::QtMemo* memo = PageControl1->MemoWidget(i);
        if (memo != nullptr && (viewport ? memo->viewport() : static_cast<QObject*>(memo)) == watched) return memo;
    }
    return nullptr;
}

bool TMainForm::MemoMouseEvent(platform::QtMemo& memo, QObject* viewport, QEvent* event) {
    forwarding_ = true;
    QCoreApplication::sendEvent(viewport, event);
    forwarding_ = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        model_->OnMouseUpClick(memo.Selection());
        PageControl1->ShowCursor(shared::TTabDrag::Cursor::HandPoint);
    } else {
        model_->OnMouseDownClick(memo.Selection());
    }
    return true;
}

Qt::DropAction TMainForm::DropFileTarget1Drop(const std::vector<std::string>& files, Qt::DropAction proposed) {
    // Drop effects and Qt's drop actions share their values: copy 1, move 2, link 4.
    const int effect = model_->DropFiles(files, static_cast<int>(proposed));
    return static_cast<Qt::DropAction>(effect);
}

// ---- help

void TMainForm::TopicsMenuClick() {
    model_->SetStatus(1, "");
    const std::string file = platform::ProgramFolder() + "\\Scrivant.chm";
    if (platform::FileExists(file)) {
        if (!platform::CurrentShell().OpenDocument(platform::ToNativePath(file)))
            model_->SetStatus(1, shared::OpenFailedMessage("Scrivant.chm"));
    } else {
        HelpForm->exec();
    }
}

void TMainForm::SupportMenuClick() {
    model_->SetStatus(1, "");
    info->exec();
}

// ---- display: nothing of it is stored, and new tabs start with the standard font and colours

bool TMainForm::ChooseFont() { return FontDialog1->Execute(); }

bool TMainForm::ChooseColor() {
    ColorDialog1->setCurrentColor(last_color_);
    if (ColorDialog1->exec() != QDialog::Accepted) return false;
    last_color_ = ColorDialog1->selectedColor();
    return true;
}

void TMainForm::ApplyFont(platform::QtMemo& memo) const {
    memo.setFont(FontDialog1->Font());
    QPalette palette = memo.palette();
    palette.setColor(QPalette::Text, FontDialog1->Color());
    memo.setPalette(palette);
}

void TMainForm::ApplyBackground(platform::QtMemo& memo) const {
    QPalette palette = memo.palette();
    palette.setColor(QPalette::Base, last_color_);
    memo.setPalette(palette);
}

void TMainForm::DisplayStringClick() {
    if (!ChooseFont()) return;
    const int index = PageControl1->currentIndex();
    if (platform::QtMemo* memo = index >= 0 ? PageControl1->MemoWidget(index) : nullptr) ApplyFont(*memo);
}

void TMainForm::DisplayPanelClick() {
    if (!ChooseColor()) return;
    const int index = PageControl1->currentIndex();
    if (platform::QtMemo* memo = index >= 0 ? PageControl1->MemoWidget(index) : nullptr) ApplyBackground(*memo);
}

void TMainForm::DisplayAllStringClick() {
    if (!ChooseFont()) return;
    for (int i = 0; i < PageControl1->count(); ++i) {
        if (platform::QtMemo* memo = PageControl1->MemoWidget(i)) ApplyFont(*memo);
    }
}

void TMainForm::DisplayAllPanelClick() {
    if (!ChooseColor()) return;
    for (int i = 0; i < PageControl1->count(); ++i) {
        if (platform::QtMemo* memo = PageControl1->MemoWidget(i)) ApplyBackground(*memo);
    }
}

// ---- EditorUi

void TMainForm::StatusChanged(int panel) { StatusPanel[panel]->setText(platform::LabelToQ(model_->Status(panel))); }

void TMainForm::ResultPaneShown(bool shown) { Panel1->setVisible(shown); }

void TMainForm::ProcessMessages() { QCoreApplication::processEvents(); }

bool TMainForm::AskYesNo(std::string_view question) {
    return platform::MessageDlg(question, platform::MsgDlgType::mtConfirmation, platform::mbYes | platform::mbNo) ==
           platform::mrYes;
}

void TMainForm::ErrorBox(std::string_view message) {
    platform::MessageDlg(message, platform::MsgDlgType::mtError, platform::mbOK);
}

std::optional<std::vector<std::string>> TMainForm::OpenFiles(const std::string& initial_dir) {
    OpenDialog1->setDirectory(DialogFolder(initial_dir));
    if (OpenDialog1->exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> out;
    for (const QString& f : OpenDialog1->selectedFiles()) out.push_back(platform::NativeFromQt(f));
    return out;
}

std::optional<SaveChoice> TMainForm::SaveFileAs(const std::string& file_name) {
    SaveDialog1->selectFile(platform::QtFromNative(file_name));
    const std::optional<std::string> chosen = ChosenFile(*SaveDialog1);
    if (!chosen) return std::nullopt;
    SaveChoice choice;
    choice.name = *chosen;
    choice.filter_index =
        static_cast<int>(platform::NameFilters(kFileFilter).indexOf(SaveDialog1->selectedNameFilter())) + 1;
    return choice;
}

std::optional<std::string> TMainForm::ChoosePathFile(const std::string& initial_dir) {
    PathOpenDialog->setDirectory(DialogFolder(initial_dir));
    return ChosenFile(*PathOpenDialog);
}

std::optional<SearchChoice> TMainForm::AskSearch(const std::string* preset) {
    if (preset != nullptr) SrchWordGetForm->ComboBox1->setEditText(ToQ(*preset));
    if (SrchWordGetForm->exec() != QDialog::Accepted) return std::nullopt;
    return SearchChoice{FromQ(SrchWordGetForm->ComboBox1->currentText()), SrchWordGetForm->TargetText->ItemIndex(),
                        SrchWordGetForm->Distinct->ItemIndex()};
}

std::optional<ReplaceChoice> TMainForm::AskReplace(const std::string* preset) {
    if (preset != nullptr) ReplaceForm->Edit1->setText(ToQ(*preset));
    if (ReplaceForm->exec() != QDialog::Accepted) return std::nullopt;
    return ReplaceChoice{FromQ(ReplaceForm->Edit1->text()), FromQ(ReplaceForm->Edit2->text()),
                         ReplaceForm->TargetText->ItemIndex(), ReplaceForm->Distinct->ItemIndex()};
}

int TMainForm::ConfirmReplace(const std::string& question) {
    // The occurrence stands selected in the view while the question waits.
    const int index = model_->PageControl1.ActiveIndex();
    if (platform::QtMemo* memo = index >= 0 ? PageControl1->MemoWidget(index) : nullptr) memo->Flush();
    return CheckForm->Ask(ToQ(question));
}

void TMainForm::AddSearchWord(const std::string& word) {
    // The box keeps its text: the first item added to an empty list would otherwise become it.
    const QString text = SrchWordGetForm->ComboBox1->currentText();
    SrchWordGetForm->ComboBox1->addItem(ToQ(word));
    SrchWordGetForm->ComboBox1->setEditText(text);
}

std::optional<FixedStringChoice> TMainForm::AskFixedString(const std::string& text) {
    FixedStringForm->Edit1->setText(ToQ(text));
    if (FixedStringForm->exec() != QDialog::Accepted) return std::nullopt;
    // The count as it stands in the field, also when OK was pressed without leaving it.
    FixedStringForm->SpinEdit1->interpretText();
    return FixedStringChoice{FromQ(FixedStringForm->Edit1->text()), FixedStringForm->SpinEdit1->value()};
}

std::optional<ExchangeChoice> TMainForm::AskStringExchange(const ExchangeChoice& shown) {
    StringExchangeForm->Edit1->setText(ToQ(shown.delimiter));
    StringExchangeForm->Edit2->setText(ToQ(shown.end_text));
    if (StringExchangeForm->exec() != QDialog::Accepted) return std::nullopt;
    return ExchangeChoice{FromQ(StringExchangeForm->Edit1->text()), FromQ(StringExchangeForm->Edit2->text())};
}

bool TMainForm::AskSaveAndRun(const std::string& question) {
    BatchForm->FileLabel->setText(platform::LabelToQ(question));
    return BatchForm->exec() == QDialog::Accepted;
}

std::optional<std::string> TMainForm::ChooseExecFile(const std::string& initial_dir) {
    BatchSaveDialog->setDirectory(DialogFolder(initial_dir));
    return ChosenFile(*BatchSaveDialog);
}

void TMainForm::AbortBox(std::string_view message) {
    platform::MessageDlg(message, platform::MsgDlgType::mtError, platform::mbAbort);
}

}  // namespace editor
