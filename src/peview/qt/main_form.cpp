#include "peview/qt/main_form.h"

#include <QApplication>
#include <functional>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStyle>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "peview/qt/resource_form.h"
#include "peview/qt/viewer_forms.h"
#include "platform/incoming_text.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/qt/jpeg.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_memo.h"
#include "platform/qt/qt_paths.h"
#include "platform/qt/shipped_files.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "shared/qt/info_form.h"
#include "shared/qt/qt_text.h"

namespace peview {

using shared::FromQ;
using shared::ToQ;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }


// The stacked page of each view mode: greeting, start page, sections, code.
constexpr int kModePages = 4;

shared::InfoTexts ViewerInfoTexts() {
    shared::InfoTexts t;
    t.caption = "Information";
    t.product = U(" Cv Palvero ");
    t.version = U("Ｖeｒ　5.0  2009.10");
    t.price = U("価格1,000円");
    t.brand = U("Ｃｏｒｖａｎｅ");
    return t;
}

// F12 reaches the window whichever widget has the focus, so it is looked for in every event of the
// application. That filter is an object of its own: Qt calls an application's filters for the
// events of every object and then the object's own filters, so were the window both, each event of
// its panes (a release in the tree: a pick) would reach its filter twice.
class KeyPreview final : public QObject {
public:
    explicit KeyPreview(std::function<bool(QObject*, QKeyEvent*)> on_release) : on_release_(std::move(on_release)) {
        qApp->installEventFilter(this);
    }
    ~KeyPreview() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::KeyRelease && on_release_(watched, static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QObject*, QKeyEvent*)> on_release_;
};

}  // namespace

TMain::TMain(QWidget* parent) : TMain(platform::CurrentUserRegistry(), parent) {}

TMain::TMain(platform::RegistryStore& registry, QWidget* parent) : QMainWindow(parent), registry_(registry) {
    // FormCreate
    setObjectName("Main");
    setWindowTitle(QString::fromUtf8("Corvane Palvero ver5.0"));
    resize(983, 683);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ProgramFolder = platform::ProgramFolder();
    std::string error;
    Settings.Load(registry_, &error);
    if (!error.empty()) {
        // a value of the wrong type: the error box once the window is up; the program runs on
        QTimer::singleShot(0, this, [error] { platform::MessageDlg(error, platform::MsgDlgType::mtError, platform::mbOK); });
    }
    TViewerUi& ui = *this;
    controller_ = std::make_unique<TViewerController>(ui, Settings, registry_, ProgramFolder);
    // The printer object, kept for the printer setup and every printout.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Build();
    controller_->Panes().SetObserver(this);
    platform::SetLostCharactersHandler([this] { controller_->Panes().SetStatus(1, std::string(platform::kLostCharacters)); });
    key_preview_ = std::make_unique<KeyPreview>([this](QObject* watched, QKeyEvent* ke) {
        if (ke->key() != Qt::Key_F12 || ke->isAutoRepeat() || QApplication::activeModalWidget() != nullptr) return false;
        if (watched != this && !(watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this))
            return false;
        controller_->F12();
        return true;
    });
}

TMain::~TMain() {
    platform::SetLostCharactersHandler({});
    key_preview_.reset();
    // The panes go one after another below: none of them may reach the filter, which looks at the
    // others, while it is being taken down.
    StructTree->viewport()->removeEventFilter(this);
    AssembleOut->viewport()->removeEventFilter(this);
    AssembleOut->removeEventFilter(this);
    tree_viewport_ = listing_viewport_ = listing_ = nullptr;
    controller_->Panes().SetObserver(nullptr);
    // The memos let go of the models before the controller (which owns them) goes.
    delete centralWidget();
}

QAction* TMain::Item(const char* name) const {
    const auto it = actions_.find(QString::fromLatin1(name));
    return it == actions_.end() ? nullptr : it->second;
}

platform::QtMemo* TMain::MakeMemo(platform::QtMemo* memo, const char* name, bool fixed_pitch) {
    memo->setObjectName(name);
    QFont font(fixed_pitch ? U("ＭＳ ゴシック") : U("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    if (fixed_pitch) font.setStyleHint(QFont::TypeWriter);
    memo->setFont(font);
    return memo;
}

QWidget* TMain::BuildGreeting() {
    auto* page = new QWidget();
    auto* center = new QVBoxLayout(page);
    GreetPanel = new QWidget(page);
    GreetPanel->setObjectName("GreetPanel");
    GreetPanel->setFixedSize(518, 392);
    GreetPanel->setAutoFillBackground(true);
    QPalette pal = GreetPanel->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    GreetPanel->setPalette(pal);
    auto* midashi = new QLabel(GreetPanel);
    midashi->setObjectName("Midashi");
    midashi->setPixmap(QPixmap::fromImage(platform::GreetingPicture()));
    midashi->setGeometry(9, 8, 500, 375);
    auto label = [&](const QString& text, const char* color, int px, bool italic, int x, int y) {
        auto* l = new QLabel(text, GreetPanel);
        QFont f = l->font();
        f.setPixelSize(px);
        f.setBold(true);
        f.setItalic(italic);
        l->setFont(f);
        l->setStyleSheet(QString("color: %1; background: transparent").arg(color));
        l->move(x, y);
        l->adjustSize();
    };
    label(" Cv Palvero ", "red", 64, true, 20, 150);
    label("Corvane ", "fuchsia", 19, false, 30, 120);
    label("R 5.0", "white", 24, false, 400, 240);
    center->addWidget(GreetPanel, 0, Qt::AlignCenter);
    return page;
}

void TMain::Build() {
    QFont font(U("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);
    TViewerPanes& panes = controller_->Panes();

    auto* columns = new QSplitter(Qt::Horizontal, this);
    columns->setObjectName("Splitter1");
    StructTree = new QTreeWidget(columns);
    StructTree->setObjectName("StructTree");
    StructTree->setHeaderHidden(true);
    StructTree->setRootIsDecorated(false);
    StructTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The deepest node ("ResourceDetail", five levels down) fits the tree's width as the window opens:
    // a level is indented as little as the branch arrows allow. A text that still does not fit is
    // reached by scrolling, never cut short.
    StructTree->setIndentation(14);
    StructTree->setTextElideMode(Qt::ElideNone);
    StructTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    StructTree->header()->setStretchLastSection(false);
    tree_viewport_ = StructTree->viewport();
    tree_viewport_->installEventFilter(this);

    CenterPanel = new QStackedWidget(columns);
    CenterPanel->setObjectName("CenterPanel");
    CenterPanel->addWidget(BuildGreeting());
    WebBrowser1 = new QTextBrowser();
    WebBrowser1->setObjectName("WebBrowser1");
    WebBrowser1->setOpenLinks(false);
    // Links open in the user's browser; nothing from the network is loaded here.
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { controller_->OpenPage(url.toString().toStdString()); });
    CenterPanel->addWidget(WebBrowser1);
    Page = new QTabWidget();
    Page->setObjectName("Page");
    for (int i = 0; i < 16; ++i) {
        auto* sheet = new QWidget(Page);
        sheet->setObjectName(QString("Seg%1").arg(i + 1));
        auto* fill = new QVBoxLayout(sheet);
        fill->setContentsMargins(0, 0, 0, 0);
        const std::string name = "Segm" + std::to_string(i + 1);
        auto* memo = new platform::QtMemo(panes.Segm[static_cast<size_t>(i)], sheet);
        Segm[static_cast<size_t>(i)] = MakeMemo(memo, name.c_str(), i < 8);
        fill->addWidget(Segm[static_cast<size_t>(i)]);
        Page->addTab(sheet, QString());
    }
    CenterPanel->addWidget(Page);
    AssembleOut = MakeMemo(new platform::QtMemo(panes.AssembleOutSel), "AssembleOut", true);
    AssembleOut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // PopupMenu2 takes the place of the memo's own menu; it opens on the right button's release.
    AssembleOut->setContextMenuPolicy(Qt::NoContextMenu);
    listing_ = AssembleOut;
    listing_viewport_ = AssembleOut->viewport();
    listing_viewport_->installEventFilter(this);
    listing_->installEventFilter(this);
    CenterPanel->addWidget(AssembleOut);

    auto* right = new QSplitter(Qt::Vertical, columns);
    right->setObjectName("RightPanel");
    Struct = MakeMemo(new platform::QtMemo(panes.Struct, right), "Struct", true);
    EtcMemo = MakeMemo(new platform::QtMemo(panes.EtcMemo, right), "EtcMemo", true);
    columns->addWidget(StructTree);
    columns->addWidget(CenterPanel);
    columns->addWidget(right);
    columns->setSizes({193, 983 - 193 - 248, 248});
    right->setSizes({683 - 285, 285});
    columns->setStretchFactor(1, 1);
    setCentralWidget(columns);

    for (int i = 0; i < 2; ++i) {
        StatusPanel[i] = new QLabel(this);
        StatusPanel[i]->setObjectName(QString("StatusPanel%1").arg(i));
    }
    StatusPanel[0]->setFixedWidth(200);
    statusBar()->addWidget(StatusPanel[0]);
    statusBar()->addWidget(StatusPanel[1], 1);

    BuildMenus();
    // PopupMenu1 on the structure, notes and segment panes (not Segm10).
    std::vector<platform::QtMemo*> with_menu1 = {Struct, EtcMemo};
    for (int i = 0; i < 16; ++i)
        if (i != 9) with_menu1.push_back(Segm[static_cast<size_t>(i)]);
    for (platform::QtMemo* memo : with_menu1) {
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint& pos) {
            memo->setFocus();
            PopupMenu1->popup(memo->mapToGlobal(pos));
        });
    }

    IAsmForm = new TIAsmForm(this);
    ExportsForm = new TListSizeForm(U("エクスポート"), false, this);
    ExportsForm->setObjectName("ExportsForm");
    MapAsmForm = new TListSizeForm(U("Map逆アセンブル"), true, this);
    MapAsmForm->setObjectName("MapAsmForm");
    LabelForm = new TLabelForm(this);
    MapForm = new TMapForm(this);
    Param = new TParam(this);
    ResourceForm = new TResourceForm(this);

    Timer1.setInterval(3000);
    Timer1.setSingleShot(false);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        Timer1.stop();
        controller_->Timer1Timer();
    });
}

void TMain::BuildMenus() {
    struct Row {
        const char* name;  // empty: a separator
        const char* caption;
        std::function<void()> action;
    };
    TViewerController& c = *controller_;
    auto add = [this](QMenu* menu, std::initializer_list<Row> rows) {
        for (const Row& row : rows) {
            if (!*row.name) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(U(row.caption));
            a->setObjectName(row.name);
            connect(a, &QAction::triggered, this, row.action);
            actions_[QString::fromLatin1(row.name)] = a;
        }
    };
    QMenuBar* bar = menuBar();
    auto top = [bar](const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(U(caption));
        menu->setObjectName(name);
        return menu;
    };
    add(top("N1", "ファイル"), {
        {"OpenExeFile", "開く", [&c] { c.OpenExeFileClick(); }},
        {"", "", {}},
        {"Analize", "逆アセンブル", [&c] { c.AnalizeClick(); }},
        {"Scrivant", "Scrivant", [&c] { c.ScrivantClick(); }},
        {"QuendrixMenu1", "Quendrix", [&c] { c.QuendrixMenu1Click(); }},
        {"", "", {}},
        {"N17", "プリンタの設定", [this] {
             QPageSetupDialog dialog(printer_.get(), this);
             dialog.exec();
         }},
        {"", "", {}},
        {"N6", "閉じる", [this] { close(); }},
    });
    add(top("N10", "Map編集"), {
        {"LabelRegistMenu", "登録", [&c] { c.RegistLabelClick(); }},
        {"", "", {}},
        {"LabelShowMenu", "メンテナンス", [&c] { c.LabelShowMenuClick(); }},
        {"", "", {}},
        {"MapAsm", "逆アセンブル", [&c] { c.MapAsmClick(); }},
    });
    QMenu* view = top("GamenDisp", "表示");
    connect(view, &QMenu::aboutToShow, this, [&c] { c.GamenDispClick(); });
    add(view, {
        {"SectionMenu", "セクション", [&c] { c.SectionMenuClick(); }},
        {"CodeMenu", "コード", [&c] { c.CodeMenuClick(); }},
    });
    Item("SectionMenu")->setCheckable(true);
    Item("CodeMenu")->setCheckable(true);
    add(top("N7", "設定"), {{"N8", "パラメータ", [&c] { c.N8Click(); }}});
    add(top("N16", "ヘルプ"), {
        {"CvPalvero1", "トピック", [&c] { c.CvPalvero1Click(); }},
        {"", "", {}},
        {"N32", "ネット　ヘルプ", [&c] { c.N32Click(); }},
        {"", "", {}},
        {"N20", "インフォメーション", [this] {
             shared::Tinfo info(ViewerInfoTexts(), this);
             info.exec();
         }},
        {"N4", "サポート", [&c] { c.N21Click(); }},
    });

    auto copy = [this, &c] { c.PopCopyClick(FocusedMemo()->Selection(), clipboard_); };
    auto all = [this, &c] { c.PopAllClick(FocusedMemo()->Selection()); };
    auto save = [this, &c] { c.PopSaveClick(FocusedMemo()->Model()); };
    auto print = [this, &c] { c.PopPrnClick(FocusedMemo()->Model()); };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    add(PopupMenu1, {
        {"PopCopy", "コピー", copy}, {"", "", {}}, {"PopAll", "全て選択", all}, {"", "", {}},
        {"PopSave", "保存", save}, {"", "", {}}, {"PopPrn", "印刷", print},
    });
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    add(PopupMenu2, {
        {"RegistLabel", "ラベル登録", [&c] { c.RegistLabelClick(); }}, {"", "", {}},
        {"N30", "逆アセンブル", [&c] { c.AnalizeClick(); }}, {"", "", {}},
        {"N3", "コピー", copy}, {"", "", {}}, {"N25", "全て選択", all}, {"", "", {}},
        {"N26", "保存", save}, {"", "", {}}, {"N27", "印刷", print},
    });
}

platform::QtMemo* TMain::FocusedMemo() const {
    const QWidget* focus = focusWidget();
    std::vector<platform::QtMemo*> candidates = {AssembleOut, EtcMemo};
    candidates.insert(candidates.end(), Segm.begin(), Segm.end());
    for (platform::QtMemo* memo : candidates)
        if (focus && (focus == memo || focus == memo->viewport())) return memo;
    return Struct;
}

// ---- start-up and close

void TMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (e->spontaneous() || shown_) return;
    shown_ = true;
    // FormShow
    controller_->FormShow();
    WebBrowser1->setHtml(QString::fromUtf8(platform::ReadShippedFile("corvane/CorvexPalvero/start_page.html")));
    // A file named on the command line (the desktop's "open with") opens as the open command opens
    // the file chosen in its dialog.
    if (!platform::ProgramArguments().empty()) controller_->OpenPath(platform::ProgramArguments().front());
    Timer1.start();
}

void TMain::closeEvent(QCloseEvent* e) {
    Timer1.stop();
    if (!controller_->FormClose()) {
        // A listing or dump runs: it has been told to stop; the close completes once it returned.
        e->ignore();
        return;
    }
    closing_ = true;
    e->accept();
}

// ---- the controller's questions

void TMain::StateChanged() {
    const TViewerController& c = *controller_;
    const int mode = c.ViewMode();
    if (mode >= 0 && mode < kModePages) CenterPanel->setCurrentIndex(mode);
    QAction* section = Item("SectionMenu");
    QAction* code = Item("CodeMenu");
    section->setEnabled(c.SectionMenuEnabled());
    section->setChecked(c.SectionChecked());
    code->setChecked(c.CodeChecked());
    const bool pe = c.PeCommandsEnabled();
    for (const char* name : {"Analize", "LabelRegistMenu", "LabelShowMenu", "MapAsm", "RegistLabel", "N30"})
        Item(name)->setEnabled(pe);
    Item("OpenExeFile")->setEnabled(!c.Busy());
    // While work runs, the nodes that start a dump or a listing are shown disabled.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]) items_[i]->setDisabled(!c.TreePickEnabled(static_cast<TNode>(i)));
    if (c.CloseRequested() && !c.Busy() && !closing_) QTimer::singleShot(0, this, [this] { close(); });
}

void TMain::ProcessMessages() { platform::ProcessMessages(); }

bool TMain::EscapeHeld() { return platform::KeyHeld(platform::Key::Escape); }

// The key state keeps a tap until it is asked about: asking now uses up a tap from before the work.
// A key still held down stays held.
void TMain::ForgetEscape() { platform::KeyHeld(platform::Key::Escape); }

void TMain::ErrorBox(std::string_view message) {
    platform::MessageDlg(message, platform::MsgDlgType::mtError, platform::mbOK);
}

std::optional<TOpenChoice> TMain::OpenExeDialog(const std::string& path, int32_t filter) {
    QFileDialog dialog(this);
    dialog.setObjectName("OpenDialog1");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = {U("実行ファイル (*.exe *.EXE)"), U("ライブラリ (*.dll *.DLL)"), U("全てのファイル (*)")};
    dialog.setNameFilters(filters);
    // The stored index counts from 1 as the open dialog's filter index does; 0 is the first.
    const int index = filter >= 1 && filter <= filters.size() ? filter - 1 : 0;
    dialog.selectNameFilter(filters[index]);
    if (!path.empty()) dialog.selectFile(platform::QtFromNative(path));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return TOpenChoice{platform::NativeFromQt(dialog.selectedFiles().first()),
                       static_cast<int32_t>(filters.indexOf(dialog.selectedNameFilter()) + 1)};
}

bool TMain::IAsmDialog(TIAsmFields& fields, int32_t* address, int32_t* size) {
    return IAsmForm->Run(fields, address, size);
}

bool TMain::ExportsDialog(const std::vector<std::string>& lines, int32_t* index, int32_t* size) {
    return ExportsForm->Run(lines, index, size);
}

bool TMain::MapAsmDialog(const std::vector<std::string>& lines, int32_t* index, int32_t* size) {
    return MapAsmForm->Run(lines, index, size);
}

bool TMain::LabelDialog(TLabelFields& fields, int32_t* address, std::string* name) {
    return LabelForm->Run(fields, address, name);
}

void TMain::MapDialog(TMap& labels, const std::string& map_file) { MapForm->Run(labels, map_file); }

void TMain::ResourceDialog(int32_t offset, uint32_t rva) {
    // The tree's build polls Escape and keeps the window painted, like the dumps.
    struct WindowHost final : TViewerHost {
        bool EscapeHeld() override { return platform::KeyHeld(platform::Key::Escape); }
        void ProcessMessages() override { platform::ProcessMessages(); }
    } host;
    ResourceForm->Run(controller_->CodeView().Stream, offset, rva, host);
}

void TMain::ParamDialog(TParamFields& fields) { Param->Run(fields); }

std::optional<std::string> TMain::SavePaneDialog() {
    QFileDialog dialog(this);
    dialog.setObjectName("SaveDialog1");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return platform::NativeFromQt(dialog.selectedFiles().first());
}

TPrintResult TMain::PrintMemo(const platform::TextModel& memo) {
    QPrinter& printer = *printer_;
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer: the user may print into a PDF file instead.
        QFileDialog dialog(this, QString(), QString(), "PDF (*.pdf)");
        dialog.setObjectName("PrintToFileDialog");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("pdf");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return TPrintResult::NoPrinter;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dialog.selectedFiles().first());
    }
    printer.setDocName("Cv Palvero");
    // The memo's font at the size it has on the screen, measured in the printer's own units.
    const platform::QtMemo* shown = FocusedMemo();
    QFont font = shown->font();
    const double screen_dpi = shown->logicalDpiY() > 0 ? shown->logicalDpiY() : 96.0;
    if (font.pixelSize() > 0) font.setPointSizeF(font.pixelSize() * 72.0 / screen_dpi);
    QPainter painter;
    if (!painter.begin(&printer)) return TPrintResult::NoPrinter;
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const int count = memo.Count();
    const auto places = PrintLayout(count, metrics.height(), printer.height());
    int page = 0;
    for (int i = 0; i < count; ++i) {
        const TPrintPlace& at = places[static_cast<size_t>(i)];
        if (at.page != page) {
            printer.newPage();
            page = at.page;
        }
        painter.drawText(200, at.y + metrics.ascent(), platform::QtMemo::RowToView(memo.Line(i)));
    }
    painter.end();
    return TPrintResult::Printed;
}

// ---- the panes' observer

void TMain::CaptionChanged(int tab) { Page->setTabText(tab, ToQ(controller_->Panes().TabCaption(tab))); }

void TMain::ActiveTabChanged(int tab) { Page->setCurrentIndex(tab); }

void TMain::StatusChanged(int panel) { StatusPanel[panel]->setText(platform::LabelToQ(controller_->Panes().Status(panel))); }

void TMain::TreeNodeAdded(TNode node) {
    const TStructTree::Node* n = controller_->Panes().Tree.Get(node);
    if (!n) return;
    QTreeWidgetItem* parent = n->parent ? TreeItem(*n->parent) : nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(StructTree);
    item->setText(0, node == TNode::Root ? platform::LabelToQ(n->text) : ToQ(n->text));  // the root names the file
    // The tree's three pictures: directory dumps, entry lists and sections.
    static constexpr QStyle::StandardPixmap kImages[] = {QStyle::SP_DirIcon, QStyle::SP_FileDialogContentsView,
                                                         QStyle::SP_DriveHDIcon};
    if (n->image >= 1 && n->image <= 3) item->setIcon(0, style()->standardIcon(kImages[n->image - 1]));
    item->setData(0, Qt::UserRole, static_cast<int>(node));
    items_[static_cast<size_t>(node)] = item;
    item->setDisabled(!controller_->TreePickEnabled(node));
    if (parent) parent->setExpanded(true);
}

void TMain::TreeNodeRemoved(TNode node) {
    delete items_[static_cast<size_t>(node)];
    items_[static_cast<size_t>(node)] = nullptr;
}

// ---- mouse and keys

void TMain::TreeRelease(QEvent* event) {
    // A pick happens where the pointer is released, with any button.
    auto* me = static_cast<QMouseEvent*>(event);
    QTreeWidgetItem* item = StructTree->itemAt(me->position().toPoint());
    if (!item) return;
    controller_->TreeMouseUp(static_cast<TNode>(item->data(0, Qt::UserRole).toInt()));
}

void TMain::ListingMouse(QObject* viewport, QEvent* event) {
    // The memo moves its caret and selection first; the fields are read from them afterwards.
    forwarding_ = true;
    QCoreApplication::sendEvent(viewport, event);
    forwarding_ = false;
    AssembleOut->Flush();
    auto* me = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // A double click is the second press of its pair: the selection now starts at the word the
        // memo selected, not where that press put the caret.
        controller_->AssembleOutMouseDown();
    } else if (me->button() == Qt::RightButton) {
        StateChanged();
        PopupMenu2->popup(me->globalPosition().toPoint());
    } else {
        controller_->AssembleOutMouseUp();
    }
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Compared as pointers only: events still arrive while the widgets are being destroyed.
    if (watched == tree_viewport_ && type == QEvent::MouseButtonRelease) {
        TreeRelease(event);
        return false;
    }
    if (watched == listing_viewport_ && !forwarding_ &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseButtonRelease)) {
        ListingMouse(watched, event);
        return true;
    }
    if (watched == listing_ && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;  // the listing takes no line breaks
    }
    return false;
}

}  // namespace peview
