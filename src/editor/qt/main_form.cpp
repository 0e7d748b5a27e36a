#include "editor/qt/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include "editor/document_files.h"
#include "editor/qt/srch_word_get_form.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt/qt_memo.h"
#include "platform/shell.h"
#include "shared/qt/check_form.h"
#include "shared/qt/document_tab_widget.h"
#include "shared/qt/info_form.h"
#include "shared/qt/qt_text.h"
#include "shared/qt/replace_form.h"

namespace editor {

namespace {

using shared::FromQ;
using shared::ToQ;

// The editor's filter list in the form of a Qt file dialog: "全て (*.*)", "txt (*.txt)", ...
QStringList NameFilters() {
    QStringList out;
    const QStringList parts = ToQ(kFileFilter).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    }
    return out;
}

QFileDialog* MakeFileDialog(QWidget* parent, const char* name) {
    auto* d = new QFileDialog(parent);
    d->setObjectName(name);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setNameFilters(NameFilters());
    return d;
}

QString DialogFolder(const std::string& dir) { return QString::fromStdString(NativePath(dir)); }

}  // namespace

TMainForm::TMainForm(QWidget* parent) : TMainForm(platform::CurrentUserRegistry(), parent) {}

TMainForm::TMainForm(platform::RegistryStore& registry, QWidget* parent) : QMainWindow(parent) {
    // FormCreate: the settings are read as the model is made.
    EditorUi& ui = *this;
    model_ = std::make_unique<TEditorModel>(ui, clipboard_, registry);
    Build();
}

TMainForm::~TMainForm() {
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
    WMemo = new platform::QtMemo(model_->WMemo, Panel1);
    WMemo->setObjectName("WMemo");
    WMemo->setReadOnly(true);
    WMemo->setFrameShape(QFrame::NoFrame);
    WMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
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

    // The dialog forms, created once and kept hidden until they are needed.
    SrchWordGetForm = new TSrchWordGetForm(clipboard_, this);
    HelpForm = new THelpForm(this);
    info = new shared::Tinfo(shared::ScrivantInfoTexts(), this);
    ReplaceForm = new shared::TReplaceForm(clipboard_, this);
    CheckForm = new shared::TCheckForm(this);

    BuildMenus();
    resize(615, 450);
}

QAction* TMainForm::AddItem(QMenu* menu, const char* name, const char* caption, void (TEditorModel::*handler)()) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, handler] { (model_.get()->*handler)(); });
    return a;
}

void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QString::fromUtf8("ファイル"));
    file->setObjectName("FileMenu");
    AddItem(file, "NewMenu", "新規", &TEditorModel::NewMenuClick);
    AddItem(file, "FileOpenMenu", "開く", &TEditorModel::FileOpenMenuClick);
    file->addSeparator();
    AddItem(file, "FileSaveMenu", "保存", &TEditorModel::FileSaveMenuClick);
    AddItem(file, "RenameSaveMenu", "名前を付けて保存", &TEditorModel::RenameSaveMenuClick);
    AddItem(file, "AllFileSaveMenu", "全てのファイルを保存", &TEditorModel::AllFileSaveMenuClick);
    file->addSeparator();
    AddItem(file, "CloseFileMenu", "閉じる", &TEditorModel::CloseFileMenuClick);
    AddItem(file, "FileAllClearMenu", "全て閉じる", &TEditorModel::FileAllClearMenuClick);
    file->addSeparator();
    QAction* quit = file->addAction(QString::fromUtf8("終了"));
    quit->setObjectName("CloseNemu");
    connect(quit, &QAction::triggered, this, &TMainForm::CloseNemuClick);

    QMenu* edit = bar->addMenu(QString::fromUtf8("編集"));
    edit->setObjectName("EditMenu");
    AddItem(edit, "AddStringMenu", "検索BOXへ追加", &TEditorModel::AddStringMenuClick);
    AddItem(edit, "FileNameCopyMenu", "ファイル名コピー", &TEditorModel::FileNameCopyMenuClick);
    AddItem(edit, "FilePathCopy", "FilePathコピー", &TEditorModel::FilePathCopyClick);

    QMenu* search = bar->addMenu(QString::fromUtf8("検索"));
    search->setObjectName("SearchMenu");
    AddItem(search, "SearchStrMenu", "検索", &TEditorModel::SearchStrMenuClick);
    AddItem(search, "ChangeStrMenu", "置換", &TEditorModel::ChangeStrMenuClick);

    QMenu* help = bar->addMenu(QString::fromUtf8("ヘルプ"));
    help->setObjectName("HelpMenu");
    QAction* topics = help->addAction(QString::fromUtf8("トピックス"));
    topics->setObjectName("TopicsMenu");
    connect(topics, &QAction::triggered, this, &TMainForm::TopicsMenuClick);
    QAction* support = help->addAction(QString::fromUtf8("製品情報"));
    support->setObjectName("SupportMenu");
    connect(support, &QAction::triggered, this, &TMainForm::SupportMenuClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    AddItem(PopupMenu1, "N8", "保存", &TEditorModel::FileSaveMenuClick);
    AddItem(PopupMenu1, "N9", "保存して閉じる", &TEditorModel::N9Click);
    AddItem(PopupMenu1, "N10", "閉じる", &TEditorModel::CloseFileMenuClick);
}

QAction* TMainForm::Item(const char* name) const {
    for (QAction* a : findChildren<QAction*>()) {
        if (a->objectName() == QLatin1String(name)) return a;
    }
    return nullptr;
}

void TMainForm::SetUpMemo(platform::QtMemo& memo) {
    QFont font(QString::fromUtf8("ＭＳ ゴシック"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(9);
    memo.setFont(font);
    // Files dropped on a document open like files dropped on the tab row.
    memo.viewport()->installEventFilter(this);
}

// ---- start and end

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (shown_) return;
    shown_ = true;
    if (!args_) {
        std::vector<std::string> args;
        const QStringList list = QCoreApplication::arguments();
        for (int i = 1; i < list.size(); ++i) args.push_back(FromQ(list[i]));
        args_ = std::move(args);
    }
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
        WMemo->setTextCursor(WMemo->cursorForPosition(me->position().toPoint()));
        model_->WMemoDblClick();
        return false;
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
        auto* de = static_cast<QDragMoveEvent*>(event);
        if (de->mimeData()->hasUrls()) {
            de->acceptProposedAction();
            return true;
        }
    } else if (type == QEvent::Drop) {
        auto* de = static_cast<QDropEvent*>(event);
        if (de->mimeData()->hasUrls()) {
            QStringList files;
            for (const QUrl& url : de->mimeData()->urls()) {
                if (url.isLocalFile()) files << url.toLocalFile();
            }
            de->setDropAction(DropFileTarget1Drop(files, de->proposedAction()));
            de->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

Qt::DropAction TMainForm::DropFileTarget1Drop(const QStringList& files, Qt::DropAction proposed) {
    std::vector<std::string> paths;
    for (const QString& f : files) paths.push_back(FromQ(f));
    // Drop effects and Qt's drop actions share their values: copy 1, move 2, link 4.
    const int effect = model_->DropFiles(paths, static_cast<int>(proposed));
    return static_cast<Qt::DropAction>(effect);
}

// ---- help

void TMainForm::TopicsMenuClick() {
    model_->SetStatus(1, "");
    const std::string file = platform::ProgramFolder() + "\\Scrivant.chm";
    if (platform::FileExists(file)) {
        platform::ShellOpen(file);
    } else {
        HelpForm->exec();
    }
}

void TMainForm::SupportMenuClick() {
    model_->SetStatus(1, "");
    info->exec();
}

// ---- EditorUi

void TMainForm::StatusChanged(int panel) { StatusPanel[panel]->setText(ToQ(model_->Status(panel))); }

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
    for (const QString& f : OpenDialog1->selectedFiles()) out.push_back(FromQ(f));
    return out;
}

std::optional<SaveChoice> TMainForm::SaveFileAs(const std::string& file_name) {
    SaveDialog1->selectFile(ToQ(file_name));
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) return std::nullopt;
    SaveChoice choice;
    choice.name = FromQ(SaveDialog1->selectedFiles().front());
    choice.filter_index = static_cast<int>(NameFilters().indexOf(SaveDialog1->selectedNameFilter())) + 1;
    return choice;
}

std::optional<std::string> TMainForm::ChoosePathFile(const std::string& initial_dir) {
    PathOpenDialog->setDirectory(DialogFolder(initial_dir));
    if (PathOpenDialog->exec() != QDialog::Accepted || PathOpenDialog->selectedFiles().isEmpty()) return std::nullopt;
    return FromQ(PathOpenDialog->selectedFiles().front());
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

void TMainForm::AddSearchWord(const std::string& word) { SrchWordGetForm->ComboBox1->addItem(ToQ(word)); }

}  // namespace editor
