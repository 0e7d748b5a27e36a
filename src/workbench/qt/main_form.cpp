/*
 * Builds the program's main window and joins its widgets to one TWorkbench controller, which owns
 * the settings, the text models and the decisions. User input runs inward: menu rows, tool buttons
 * and an application-wide event filter call the controller. The controller answers outward through
 * the WorkbenchUi methods, where short notices make the window read the new state back and the
 * dialog methods return the user's choice. The controller has to exist before any pane or menu is
 * built, because those bind to its models and methods, and the panes have to be deleted before it
 * goes. The splitter sizes are set again on each resize after the first show until the user drags
 * a splitter.
 */
#include "workbench/qt/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

#include "engine/qt/engine_events.h"
#include "engine/qt/input_form.h"
#include "engine/qt/step_form.h"
#include "platform/incoming_text.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt/font_choice.h"
#include "platform/qt/jpeg.h"
#include "platform/qt/qt_memo.h"
#include "platform/qt/qt_paths.h"
#include "platform/qt/shipped_files.h"
#include "platform/shell.h"
#include "shared/launchers.h"
#include "shared/qt/check_form.h"
#include "shared/qt/document_tab_widget.h"
#include "shared/qt/info_form.h"
#include "shared/qt/menu_rows.h"
#include "shared/qt/qt_text.h"
#include "shared/qt/replace_form.h"
#include "workbench/qt/forms.h"

namespace workbench {

namespace {

using shared::FromQ;
using shared::ToQ;

// How long Timer1 waits before the controller's Timer1Timer runs. The count starts at the first
// showEvent, not when the window is built.
constexpr int kGreetingMs = 3000;

// Key codes as the engine and the Execute menu name them.
struct KeyCode {
    // A Qt::Key value, as QKeyEvent::key() reports it.
    int qt;
    // The Windows virtual-key number of the same key, for example 121 for F10.
    int vk;
};
// A key missing from this table counts as an ordinary key: VirtualKey gives 0 for it and
// KeyPreview leaves it to the focused widget, except for F1.
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Escape, 27}, {Qt::Key_F3, 114}, {Qt::Key_F7, 118}, {Qt::Key_F8, 119}, {Qt::Key_F9, 120},
    {Qt::Key_F10, 121}, {Qt::Key_F11, 122}, {Qt::Key_F12, 123},
};

// Scans the table for the Qt key: Key_F8 gives 119, a letter gives 0. No row uses 0, so 0 can
// stand for "not one of ours".
int VirtualKey(int qt_key) {
    for (const KeyCode& k : kKeyCodes) {
        if (k.qt == qt_key) return k.vk;
    }
    return 0;
}

// The dialogs' folders and files are native paths. A folder that is not there (the first start's
// "C:\") opens the dialog in the home folder.
QString DialogFolder(std::string_view native) {
    // Convert first, since QFileInfo needs Qt's form of the path. A path that names a file instead
    // of a folder also ends in the home folder.
    const QString folder = platform::QtFromNative(native);
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}
// The way back from platform::QtFromNative. The forms with a path field use it too, so what
// reaches the controller is a native path again.
std::string FromDialog(const QString& path) { return platform::NativeFromQt(path); }

// The order counts: the controller speaks of filters by a number starting at 1, which is turned
// into a position in this list and back. The list is a local static so that kFileDialogs can call
// this during its own start-up initialisation.
const QStringList& TextFilters() {
    static const QStringList filters{QString::fromUtf8("テキスト (*.txt)"), QString::fromUtf8("全てのファイル (*)")};
    return filters;
}

// The file dialogs of the window, one row each.
struct FileDialogSpec {
    // Both the key that Prepared searches for and the object name of the dialog, so it has to be
    // unique among the rows.
    const char* name;
    QStringList filters;
    // ExistingFiles lets several files be picked at once, AnyFile also accepts a name that does
    // not exist yet.
    QFileDialog::FileMode mode;
    bool save;  // a save dialog: the suffix ".txt" is added, an existing file is not asked about
};

// A new dialog needs a row here, a pointer member in the window and the same name in its call to
// Prepared.
const FileDialogSpec kFileDialogs[] = {
    {"SourceOpenDialog", TextFilters(), QFileDialog::ExistingFile, false},  // the source text
    {"OutputDialog", TextFilters(), QFileDialog::AnyFile, true},            // the result text
    {"ScriptLoadDialog", {"Script (*.txt)", QString::fromUtf8("全て (*)")}, QFileDialog::ExistingFile, false},  // the start script
    {"ScriptOpenDialog", {QString::fromUtf8("テキスト (*.txt)")}, QFileDialog::ExistingFiles, false},  // scripts into tabs
    {"ScriptSaveDialog", {"Script (*.txt)"}, QFileDialog::AnyFile, true},   // save a tab as
    {"LoadDialog", TextFilters(), QFileDialog::ExistingFile, false},        // the engine's Load command
    {"SaveDialog", TextFilters(), QFileDialog::AnyFile, true},              // the engine's Save command
};

// A file dialog is made when it is first used: each one reads and watches its folder from then on.
QFileDialog* Prepared(QFileDialog*& dialog, QWidget* parent, const char* name) {
    // The pointer is the window's own member, passed by reference, so the dialog made below is
    // found again by the next call and keeps its state between uses.
    if (dialog != nullptr) return dialog;
    // The callers use the result at once, so the name must match a row; for an unknown name no
    // dialog is made and the result is null.
    for (const FileDialogSpec& spec : kFileDialogs) {
        // The string_view makes this a comparison of characters; two plain char pointers would be
        // compared by address.
        if (std::string_view(spec.name) != name) continue;
        dialog = new QFileDialog(parent);
        dialog->setObjectName(name);
        // Set before the other properties, since Qt wants this option settled before the dialog is
        // configured or shown.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setNameFilters(spec.filters);
        dialog->setFileMode(spec.mode);
        if (spec.save) {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            // A typed "notes" comes back as "notes.txt", while a name that already has a suffix
            // keeps it.
            dialog->setDefaultSuffix("txt");
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
        }
    }
    return dialog;
}

// The size is in pixels, not points, so it does not change with the screen's DPI setting as a
// point size would.
QFont PaneFont(const QString& family, int px) {
    QFont font(family);
    font.setPixelSize(px);
    return font;
}

// The ten quick-button pictures: the button's number on a coloured square.
QIcon QuickPicture(int i) {
    QPixmap pixmap(16, 16);
    // Steps of 36 degrees spread ten buttons evenly round the 360-degree hue circle: button 0 has
    // hue 0, button 3 has 108 and button 9 has 324.
    pixmap.fill(QColor::fromHsv(i * 36, 160, 200));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(i));
    return QIcon(pixmap);
}

shared::InfoTexts QuendrixInfoTexts() {
    shared::InfoTexts t;
    t.caption = QStringLiteral("Information");
    t.client_height = 168;
    t.product = QStringLiteral("Quendrix  ");
    t.product_px = 27;
    t.product_italic = true;
    t.version = QString::fromUtf8("Ｖeｒ　3.0  2009.7");
    t.price = QString::fromUtf8("価格3,800円");
    t.brand = QString::fromUtf8("Ｃｏｒｖａｎｅ");
    return t;
}

}  // namespace

// The ordinary way in, with the current user's registry as the settings store. The other
// constructor accepts any RegistryStore.
TMainForm::TMainForm(QWidget* parent) : TMainForm(platform::CurrentUserRegistry(), parent) {}

// The store is held by reference and used again in closeEvent, so it has to outlive the window.
TMainForm::TMainForm(platform::RegistryStore& registry, QWidget* parent) : QMainWindow(parent), registry_(registry) {
    // FormCreate: the settings and the engine's objects, kept for the window's life.
    WorkbenchUi& ui = *this;
    // Comes before Build because the panes, the tab widget and the menu rows are all bound to
    // objects inside the controller. During FormCreate no pane, menu or status label exists yet.
    wb_ = std::make_unique<TWorkbench>(ui, clipboard_, platform::ProgramFolder());
    wb_->FormCreate(registry_);
    // The handler captures this window and uses its controller, which is why the destructor
    // replaces it with an empty one before anything else.
    platform::SetLostCharactersHandler([this] { wb_->SetStatus(platform::kLostCharacters); });
    Build();
    // Adds the maximised flag to the present state. It takes effect when the window is shown, and
    // the resizes that follow are handled by resizeEvent.
    setWindowState(windowState() | Qt::WindowMaximized);
    // The key preview sees the keys of every widget of this window before the widget does. The one
    // filter of the application is also how the window watches its buttons, panes and greeting:
    // Qt would call it a second time for an object that had the window as a filter of its own.
    qApp->installEventFilter(this);
}

// The order matters here: first the outside callers are cut off, then the widgets that refer to
// the controller's models go, and after this body the members, the controller among them.
TMainForm::~TMainForm() {
    platform::SetLostCharactersHandler({});
    // From here on no application event enters eventFilter, which would otherwise look at panes
    // that are being deleted.
    qApp->removeEventFilter(this);
    // The widgets let go of the models before the controller that owns them goes.
    delete PageControl1;
    // Cleared so that no later lookup in this object finds the deleted widget.
    PageControl1 = nullptr;
    // Left as children, these would be deleted by the base class destructor, which runs after the
    // members are gone; the memos would then outlive the selections in the controller that they
    // were built on.
    delete Source;
    delete Output;
    delete Trace;
    Source = Output = Trace = nullptr;
}

// BuildCentre has to come before BuildPopups, which copies the pane pointers and connects to them.
// Everything here needs the controller, so this runs once, after it has been created.
void TMainForm::Build() {
    setObjectName("MainForm");
    setWindowTitle(QString::fromUtf8("Corvane Quendrix 3.0 RC版"));
    setFont(PaneFont(QString::fromUtf8("ＭＳ Ｐゴシック"), 12));
    const QFont dialog_font = PaneFont(QString::fromUtf8("ＭＳ Ｐゴシック"), 12);
    // These are the fonts the font dialogs open with the first time. The panes get their starting
    // fonts in MakePane and follow a kept font only after the user has chosen one.
    sur_font_ = out_font_ = scr_font_ = trs_font_ = set_font_ = dialog_font;

    BuildToolBar();
    BuildCentre();
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName("StatusBar1");
    // Without this a label guesses the format, and a status text containing something like a tag
    // could be drawn as rich text.
    StatusBar1->setTextFormat(Qt::PlainText);
    QFont status_font = PaneFont(QString::fromUtf8("ＭＳ ゴシック"), 12);
    // If the named font is not installed, the hint asks Qt for a fixed-width substitute, so
    // columns in the text still line up.
    status_font.setStyleHint(QFont::Monospace);
    StatusBar1->setFont(status_font);
    statusBar()->addWidget(StatusBar1, 1);
    BuildMenus();
    BuildPopups();
    BuildDialogs();

    // Single shot, so the greeting's end is reported once. The timer is only prepared here;
    // showEvent starts it.
    Timer1.setSingleShot(true);
    Timer1.setInterval(kGreetingMs);
    connect(&Timer1, &QTimer::timeout, this, [this] { wb_->Timer1Timer(); });
    // The size for the unmaximised window; the constructor asks for the maximised state straight
    // afterwards.
    resize(1000, 700);
}

void TMainForm::BuildToolBar() {
    ControlBar1 = addToolBar("ControlBar1");
    ControlBar1->setObjectName("ControlBar1");
    ControlBar1->setMovable(false);
    for (int i = 0; i < 10; ++i) {
        // Splits the ten buttons into 0 to 4 and 5 to 9.
        if (i == 5) ControlBar1->addSeparator();
        auto* b = new QToolButton(ControlBar1);
        b->setObjectName(QString("QScript%1").arg(i));
        b->setIcon(QuickPicture(i));
        b->setFixedSize(26, 23);
        b->setAutoRaise(true);
        // Both buttons act on release (eventFilter); the press alone does nothing.
        ControlBar1->addWidget(b);
        // The position in this array is the button number given to the controller by eventFilter
        // and received from it by QuickHintChanged, which also sets the tool tip.
        QScript[static_cast<size_t>(i)] = b;
    }
    ControlBar1->addSeparator();
    // Makes one captioned button. The click argument takes a method of this window; null means
    // that the caller connects the button itself, as is done for ToolButton1, whose handler
    // belongs to the controller.
    auto tool = [this](const char* name, const char* hint, const char* text, void (TMainForm::*click)()) {
        auto* b = new QToolButton(ControlBar1);
        b->setObjectName(name);
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(text));
        b->setAutoRaise(true);
        if (click != nullptr) connect(b, &QToolButton::clicked, this, click);
        ControlBar1->addWidget(b);
        return b;
    };
    ToolButton1 = tool("ToolButton1", "ファイルを指定して実行", "EXE", nullptr);
    connect(ToolButton1, &QToolButton::clicked, this, [this] { wb_->ToolButton1Click(); });
    ControlBar1->addSeparator();
    WidthGetBtn = tool("WidthGetBtn", "幅保存", "幅保存", &TMainForm::WidthGetBtnClick);
    WidthSetBtn = tool("WidthSetBtn", "幅設定", "幅設定", &TMainForm::WidthSetBtnClick);
}

// Makes a pane over one of the controller's selections. The memo has no parent yet: it gets one
// when the caller puts it into a layout. The selection is held elsewhere and has to outlive the
// memo.
platform::QtMemo* TMainForm::MakePane(platform::TextSelection& selection, const char* name, const QString& family) {
    auto* memo = new platform::QtMemo(selection);
    memo->setObjectName(name);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = PaneFont(family, 12);
    font.setStyleHint(QFont::Monospace);
    memo->setFont(font);
    // The memo then shows no menu of its own and emits customContextMenuRequested, which
    // BuildPopups connects to the pane's pop-up.
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    return memo;
}

void TMainForm::BuildCentre() {
    // A splitter numbers its children in the order they are created. LeftPanel is 0, Splitter3 is
    // 1 and RightPanel is 2, and ApplyWidths and OutputDisplayClick rely on that order.
    LeftSplitter = new QSplitter(Qt::Horizontal, this);
    LeftSplitter->setObjectName("LeftSplitter");
    // A drag can then shrink a pane no further than its minimum size, which is set to one pixel
    // for the side panes below.
    LeftSplitter->setChildrenCollapsible(false);

    LeftPanel = new QWidget(LeftSplitter);
    LeftPanel->setObjectName("LeftPanel");
    Source = MakePane(wb_->SourceSel, "Source", QString::fromUtf8("ＭＳ ゴシック"));
    Source->setReadOnly(true);
    auto* left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(Source);

    // Inside this one MidPanel is 0 and TracePanel is 1, the order in which ApplyWidths gives the
    // heights.
    Splitter3 = new QSplitter(Qt::Vertical, LeftSplitter);
    Splitter3->setObjectName("Splitter3");
    Splitter3->setChildrenCollapsible(false);
    MidPanel = new QStackedWidget(Splitter3);
    MidPanel->setObjectName("MidPanel");

    // The greeting: the picture and the two titles on lime, centred in the panel.
    GreetPanel = new QWidget(MidPanel);
    GreetPanel->setObjectName("GreetPanel");
    // Without the automatic fill a plain child widget does not paint its window colour, and the
    // lime set below would not show.
    GreetPanel->setAutoFillBackground(true);
    QPalette lime = GreetPanel->palette();
    lime.setColor(QPalette::Window, QColor(0, 255, 0));
    GreetPanel->setPalette(lime);
    auto* midashi_panel = new QWidget(GreetPanel);
    midashi_panel->setObjectName("MidashiPanel");
    midashi_panel->setFixedSize(497, 376);
    auto* midashi = new QLabel(midashi_panel);
    midashi->setObjectName("Midashi");
    midashi->setPixmap(QPixmap::fromImage(platform::GreetingPicture()));
    // The label is three pixels wider than its 497-pixel parent, which cuts it at the right edge,
    // and one pixel shorter than the parent's 376.
    midashi->setGeometry(0, 0, 500, 375);
    auto title = [midashi_panel](const char* name, const char* text, int px, bool italic, const char* colour, int top) {
        auto* l = new QLabel(QString::fromUtf8(text), midashi_panel);
        l->setObjectName(name);
        QFont f = l->font();
        f.setPixelSize(px);
        f.setBold(true);
        f.setItalic(italic);
        l->setFont(f);
        l->setStyleSheet(QString("color: %1; background: transparent").arg(colour));
        l->move(16, top);
        // Last, because the size depends on the text and on the font set above; a size taken
        // earlier would cut the enlarged title.
        l->adjustSize();
    };
    title("Label1", "Quendrix ", 37, true, "white", 16);
    title("Label2", "Corvane ", 19, false, "aqua", 64);
    // Centred by hand (GreetPanelResize, from eventFilter), so the picture never widens the centre pane.
    MidPanel->addWidget(GreetPanel);

    // The start page: a page shipped with the program, shown read-only; its links go to the browser.
    WebBrowser1 = new QTextBrowser(MidPanel);
    WebBrowser1->setObjectName("WebBrowser1");
    // A click then only emits anchorClicked. Otherwise the text browser would try to load the
    // target into itself and replace the start page.
    WebBrowser1->setOpenLinks(false);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const std::string address = url.toString().toStdString();
        if (!platform::CurrentShell().OpenDocument(address)) wb_->SetStatus(shared::OpenFailedMessage(address));
    });
    WebBrowser1->setHtml(QString::fromUtf8(platform::ReadShippedFile("corvane/Quendrix/start_page.html")));
    MidPanel->addWidget(WebBrowser1);

    // Two objects share this name: the window's PageControl1 is the widget, and the controller's
    // PageControl1 is the model with the tabs that the widget shows. The model has to outlive the
    // widget.
    PageControl1 = new shared::TDocumentTabWidget(wb_->PageControl1, MidPanel);
    PageControl1->setFont(PaneFont(QString::fromUtf8("ＭＳ Ｐゴシック"), 12));
    // Script memos belong to the tab widget and do not pass through MakePane, so their font and
    // context menu are set by this hook.
    PageControl1->SetMemoSetup([this](platform::QtMemo& memo) { SetUpScriptMemo(memo); });
    connect(PageControl1, &shared::TDocumentTabWidget::TabMousePressed, this,
            [this](Qt::MouseButton button, QPoint pos, QPoint global_pos) {
                if (button == Qt::LeftButton) {
                    // A left press hands the position to the controller's Drag, and the move and
                    // release handlers below carry it on. A press with another button, the middle
                    // one included, opens the script pop-up instead.
                    wb_->Drag.MouseDown(true, pos.x(), wb_->PageControl1);
                } else {
                    PopupScrMenu->popup(global_pos);
                }
            });
    // Drag answers a move, and later the release, with the cursor to show, and that answer goes
    // straight to the tab widget.
    connect(PageControl1, &shared::TDocumentTabWidget::TabMouseMoved, this,
            [this](QPoint pos) { PageControl1->ShowCursor(wb_->Drag.MouseMove(pos.x())); });
    connect(PageControl1, &shared::TDocumentTabWidget::TabMouseReleased, this,
            [this](Qt::MouseButton button, QPoint pos, int hit) {
                if (button == Qt::LeftButton) PageControl1->ShowCursor(wb_->Drag.MouseUp(pos.x(), hit, wb_->PageControl1));
            });
    MidPanel->addWidget(PageControl1);

    // Created after MidPanel so that it becomes the lower part of Splitter3.
    TracePanel = new QWidget(Splitter3);
    TracePanel->setObjectName("TracePanel");
    Trace = MakePane(wb_->TraceSel, "Trace", QString::fromUtf8("ＭＳ Ｐゴシック"));
    auto* trace = new QVBoxLayout(TracePanel);
    trace->setContentsMargins(0, 0, 0, 0);
    trace->addWidget(Trace);

    // Created after Splitter3 so that it becomes the third, rightmost part of LeftSplitter.
    RightPanel = new QWidget(LeftSplitter);
    RightPanel->setObjectName("RightPanel");
    Output = MakePane(wb_->OutputSel, "Output", QString::fromUtf8("ＭＳ ゴシック"));
    auto* right = new QVBoxLayout(RightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(Output);

    // The stored sizes rule the panes, not what their contents would like: a hidden Output pane is
    // one pixel wide, not the width of its scroll bars.
    LeftPanel->setMinimumWidth(1);
    RightPanel->setMinimumWidth(1);
    TracePanel->setMinimumHeight(1);

    // A splitter the user drags ends the start-up's width setting.
    connect(LeftSplitter, &QSplitter::splitterMoved, this, [this] { widths_pending_ = false; });
    // Sizes set by the program through setSizes do not emit splitterMoved, so ApplyWidths does not
    // end the pending state by itself.
    connect(Splitter3, &QSplitter::splitterMoved, this, [this] { widths_pending_ = false; });
    // With factor 1 on the middle child alone, width gained or lost in a resize goes to the centre
    // while the side panes keep theirs. Splitter3 does the same for the height of the Trace pane.
    LeftSplitter->setStretchFactor(0, 0);
    LeftSplitter->setStretchFactor(1, 1);
    LeftSplitter->setStretchFactor(2, 0);
    Splitter3->setStretchFactor(0, 1);
    Splitter3->setStretchFactor(1, 0);
    setCentralWidget(LeftSplitter);
}

void TMainForm::SetUpScriptMemo(platform::QtMemo& memo) {
    // A new script (a tab without a file yet) takes the script font dialog's font, an opened file
    // the fixed script font.
    bool fresh = false;
    // A memo does not say which tab it belongs to, so the tab is found by comparing the address of
    // its model. If no tab matches, the memo is treated like one with an opened file.
    for (int i = 0; i < wb_->PageControl1.Count(); ++i) {
        const shared::TDocumentTab& tab = wb_->PageControl1.Tab(i);
        if (tab.Memo() == &memo.Model()) fresh = tab.Path().empty();
    }
    if (fresh) {
        memo.setFont(scr_font_);
    } else {
        QFont font(QString::fromUtf8("ＭＳ ゴシック"));
        font.setStyleHint(QFont::Monospace);
        font.setPointSize(9);
        memo.setFont(font);
    }
    memo.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&memo, &QWidget::customContextMenuRequested, this,
            [this, m = &memo](QPoint pos) { PopupScrMenu->popup(m->mapToGlobal(pos)); });
}

// Works in two ways. Without a menu it adds a new one to the menu bar; with a menu it only appends
// the rows, and name and caption go unused, as for PopupScrMenu. The actions are kept in items_ by
// name, so a row name must not be repeated in another menu.
QMenu* TMainForm::AddMenu(const char* name, const char* caption, std::initializer_list<MenuRow> rows, QMenu* menu) {
    if (menu == nullptr) {
        menu = menuBar()->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(name);
    }
    shared::AddMenuRows(menu, rows, items_, wb_.get(), this);
    return menu;
}

void TMainForm::BuildMenus() {
    using B = TWorkbench;
    using W = TMainForm;
    // A row with neither name nor caption stands for a dividing line.
    const MenuRow separator{nullptr, nullptr};
    // Rows without a handler, such as EndMenu, are looked up with Item after the menu is made and
    // connected there by hand.
    AddMenu("FileMenu", "ファイル", {
        {"LoadMenu", "ソースの読み込み", &B::LoadClick},
        {"SaveMenu", "結果の保存", &B::SaveClick},
        separator,
        {"EndMenu", "閉じる"},
    });
    // Goes through close() so that closeEvent can still ask its question and refuse.
    connect(Item("EndMenu"), &QAction::triggered, this, [this] { close(); });
    AddMenu("ScriptMenu", "スクリプト", {
        {"ScriptLoad", "実行開始スクリプトの読み込み", &B::ScriptLoadClick},
        separator,
        {"ScriptNew", "新規", &B::ScriptNewClick},
        {"ScriptOpen", "開く", &B::ScriptOpenClick},
        {"ScriptSave", "保存"},
        {"ScriptRename", "名前を付けて保存", &B::ScriptRenameClick},
        {"ScriptAllSave", "全て保存"},
        separator,
        {"ScriptClose", "閉じる", &B::ScriptCloseClick},
        {"ScriptAllClose", "全て閉じる", &B::ScriptAllCloseClick},
    });
    connect(Item("ScriptSave"), &QAction::triggered, this, [this] { wb_->ScriptSaveClick(); });
    connect(Item("ScriptAllSave"), &QAction::triggered, this, [this] { wb_->ScriptAllSaveClick(); });

    // The Edit menu's items act on the pane that had the focus when the menu opened.
    QMenu* edit = AddMenu("EditMenu", "編集", {
        {"EditCopy", "コピー"},
        {"EditCut", "切り取り"},
        {"EditPaste", "貼り付け"},
        separator,
        {"EditAll", "全て選択"},
        separator,
        {"Reference1", "Path の参照", &B::Reference1Click},
        separator,
        {"ScrivantMenu", "Scrivant", &B::ScrivantMenuClick},
    });
    // Shared by the lambdas below, which keep it alive after this method returns. The pane is
    // noted when the menu opens, and an item that is triggered later reads the latest note.
    auto focus = std::make_shared<Pane>(Pane::None);
    connect(edit, &QMenu::aboutToShow, this, [this, focus] {
        *focus = FocusedPane();
        // The controller decides what is enabled for that pane and returns names with states. A
        // name without an action in items_ is passed over.
        for (const MenuItemState& s : wb_->EditMenuClick(*focus)) {
            if (QAction* a = Item(std::string(s.name).c_str())) a->setEnabled(s.enabled);
        }
    });
    connect(Item("EditCopy"), &QAction::triggered, this, [this, focus] { wb_->EditCopyClick(*focus); });
    connect(Item("EditCut"), &QAction::triggered, this, [this, focus] { wb_->EditCutClick(*focus); });
    connect(Item("EditPaste"), &QAction::triggered, this, [this, focus] { wb_->EditPasteClick(*focus); });
    connect(Item("EditAll"), &QAction::triggered, this, [this, focus] { wb_->EditAllClick(*focus); });

    AddMenu("DisplayMenu", "表示", {
        {"DisplayFont", "フォント", nullptr, &W::DisplayFontClick},
        {"OutputDisplay", "Outputを表示する。", nullptr, &W::OutputDisplayClick},
        {"QuickBar", "Quick表示をする", nullptr, &W::QuickBarClick},
    });
    // Both handlers take the check mark as the wanted state after the click. Starting checked, the
    // first click hides the Output pane or the button bar.
    for (const char* name : {"OutputDisplay", "QuickBar"}) {
        Item(name)->setCheckable(true);
        Item(name)->setChecked(true);
    }
    AddMenu("SearchMenu", "検索", {
        {"SearchStr", "文字検索", &B::PopSrchClick},
        {"Exchange", "置換", &B::ExchangeClick},
    });

    // The Execute menu's keys are not Qt shortcuts: the key preview gates them (ExecMenuKey), and
    // the captions show them.
    QMenu* exec = AddMenu("ExecMenu", "実行", {
        {"RunCmd", "実行開始\tF10", &B::RunCmdClick},
        separator,
        {"BreakCmd", "中断\tF12", &B::BreakCmdClick},
        separator,
        {"StepONMenu", "ステップ実行　開始\tF7", &B::StepONMenuClick},
        {"StepOFFMenu", "ステップ実行　停止\tF9", &B::StepOFFMenuClick},
        separator,
        {"DebugMenu", "デバッグ\tF11", &B::DebugMenuClick},
    });
    connect(exec, &QMenu::aboutToShow, this, [this] {
        // The names the controller returns here must all be rows of a menu made by AddMenu, since
        // the action is used directly.
        for (const MenuItemState& s : wb_->ExecMenuClick()) Item(std::string(s.name).c_str())->setEnabled(s.enabled);
    });
    AddMenu("InfoMenu", "情報", {{"Information1", "ソフト情報"}});
    connect(Item("Information1"), &QAction::triggered, this, [this] { ShowInfo(); });
    AddMenu("HelpMenu", "ヘルプ", {
        {"N8", "トピックス\tF1", &B::HelpTopicsClick},
        separator,
        {"N2", "ホームページ", &B::HomePageClick},
    });
}

void TMainForm::BuildPopups() {
    using B = TWorkbench;
    // One row for each of the three fixed panes. The menu, font and colour are pointers to members
    // of the window, so they stay valid after this local table is gone.
    struct PanePopup {
        QMenu** menu;
        const char* name;
        Pane pane;
        platform::QtMemo* memo;
        // Adds the cut and paste entries. Of the three rows only Output sets it.
        bool editable;
        QFont* font;
        QColor* colour;
    };
    const PanePopup popups[] = {
        {&PopupSurMenu, "PopupSurMenu", Pane::Source, Source, false, &sur_font_, &sur_color_},
        {&PopupTrsMenu, "PopupTrsMenu", Pane::Trace, Trace, false, &trs_font_, &trs_color_},
        {&PopupOutMenu, "PopupOutMenu", Pane::Output, Output, true, &out_font_, &out_color_},
    };
    for (const PanePopup& p : popups) {
        QMenu* menu = new QMenu(this);
        menu->setObjectName(p.name);
        *p.menu = menu;
        // Copied because the lambdas below run long after the table and its row have gone; a
        // captured reference to the row would dangle.
        const Pane pane = p.pane;
        // Adds one entry. The menu is the connection's context, so the connection ends with the
        // menu.
        auto add = [menu](const char* caption, auto&& run) {
            QAction* a = menu->addAction(QString::fromUtf8(caption));
            QObject::connect(a, &QAction::triggered, menu, run);
        };
        add("コピー", [this, pane] { wb_->PopCopy(pane); });
        if (p.editable) {
            add("切り取り", [this, pane] { wb_->PopCut(pane); });
            add("貼り付け", [this, pane] { wb_->PopPaste(pane); });
        }
        add("全て選択", [this, pane] { wb_->PopSelectAll(pane); });
        add("検索", [this] { wb_->PopSrchClick(); });
        // Captures the pointer to the window's kept font, so that the choice is remembered for the
        // next time the dialog opens.
        add("フォント", [this, pane, font = p.font] { ChoosePaneFont(pane, *font); });
        add("カラー", [this, pane, colour = p.colour] { ChoosePaneColor(pane, *colour); });
        connect(p.memo, &QWidget::customContextMenuRequested, this,
                [menu, memo = p.memo](QPoint pos) { menu->popup(memo->mapToGlobal(pos)); });
    }

    PopupScrMenu = new QMenu(this);
    PopupScrMenu->setObjectName("PopupScrMenu");
    const MenuRow separator{nullptr, nullptr};
    // The script pop-up is filled through AddMenu because its actions are looked up by name below.
    // It differs from the other pop-ups in having no fixed memo: Pane::Script stands for whichever
    // tab is active when the entry is chosen.
    AddMenu(nullptr, nullptr, {
        {"PopScrOpen", "開く", &B::ScriptOpenClick},
        {"PopScrClose", "閉じる", &B::ScriptCloseClick},
        {"PopScrAllClose", "全て閉じる", &B::ScriptAllCloseClick},
        {"PopScrSave", "保存"},
        {"PopScrRename", "名前を付けて保存", &B::ScriptRenameClick},
        {"PopScrAllSave", "全て保存"},
        separator,
        {"PopScrCopy", "コピー"},
        {"PopScrCut", "切り取り"},
        {"PopScrPaste", "貼り付け"},
        {"ScrAllSel", "全て選択"},
        separator,
        {"PopScrSrch", "検索", &B::PopSrchClick},
        {"PopScrExch", "置換", &B::ExchangeClick},
        {"PopScrivant", "Scrivant", &B::PopScrivantClick},
        separator,
        {"PopScrFont", "フォント"},
        {"PopScrColor", "カラー"},
    }, PopupScrMenu);
    connect(Item("PopScrSave"), &QAction::triggered, this, [this] { wb_->ScriptSaveClick(); });
    connect(Item("PopScrAllSave"), &QAction::triggered, this, [this] { wb_->ScriptAllSaveClick(); });
    connect(Item("PopScrCopy"), &QAction::triggered, this, [this] { wb_->PopCopy(Pane::Script); });
    connect(Item("PopScrCut"), &QAction::triggered, this, [this] { wb_->PopCut(Pane::Script); });
    connect(Item("PopScrPaste"), &QAction::triggered, this, [this] { wb_->PopPaste(Pane::Script); });
    connect(Item("ScrAllSel"), &QAction::triggered, this, [this] { wb_->PopSelectAll(Pane::Script); });
    connect(Item("PopScrFont"), &QAction::triggered, this, [this] { ChoosePaneFont(Pane::Script, scr_font_); });
    connect(Item("PopScrColor"), &QAction::triggered, this, [this] { ChoosePaneColor(Pane::Script, scr_color_); });
}

void TMainForm::BuildDialogs() {
    // The dialog forms, in the program's order of creation, hidden until they are needed.
    Input = new engine::TInput(this);
    // The dialogs are children of this window, so Qt deletes them along with it.
    info = new shared::Tinfo(QuendrixInfoTexts(), this);
    ReferenceForm = new TReferenceForm(this);
    QuickScriptForm = new TQuickScriptForm(this);
    UtilityForm = new TUtilityForm(clipboard_, this);
    SearchForm = new TSearchForm(clipboard_, this);
    DebugForm = new TDebugForm(this);
    StepForm = new engine::TStepForm(this);
    LoadConformForm = new TLoadConformForm(this);
    ReplaceForm = new shared::TReplaceForm(clipboard_, this);
    CheckForm = new shared::TCheckForm(this);
    CheckForm->move(736, 478);  // where Quendrix has always shown it
    ExecSaveForm = new engine::TExecSaveForm(this);
}

// Gives null for a name that was never added. Several callers use the result directly, so a
// renamed row has to be renamed in its lookups as well.
QAction* TMainForm::Item(const char* name) const {
    const auto it = items_.find(QString::fromLatin1(name));
    return it == items_.end() ? nullptr : it->second;
}

// Finds the menus that AddMenu put on the menu bar. The pop-ups are children of the window, not of
// the bar, and are not found here.
QMenu* TMainForm::Menu(const char* name) const {
    return menuBar()->findChild<QMenu*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// For the fixed panes the answer stays the same, but for Pane::Script it follows the active tab
// and is null when there is none. Callers therefore ask again each time and test the result.
platform::QtMemo* TMainForm::PaneWidget(Pane pane) const {
    switch (pane) {
    case Pane::Source: return Source;
    case Pane::Output: return Output;
    case Pane::Trace: return Trace;
    case Pane::Script: {
        const int index = wb_->PageControl1.ActiveIndex();
        // The index comes from the controller's tab model and is used in the tab widget, which
        // relies on both keeping the tabs in the same order.
        return index >= 0 ? PageControl1->MemoWidget(index) : nullptr;
    }
    case Pane::None: break;
    }
    return nullptr;
}

// Walks from the focused widget up through its parents, so focus on a child of a memo still counts
// as that pane. Focus elsewhere, or none at all, gives Pane::None.
Pane TMainForm::FocusedPane() const {
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        if (w == Source) return Pane::Source;
        if (w == Output) return Pane::Output;
        if (w == Trace) return Pane::Trace;
        if (w == PaneWidget(Pane::Script) && w != nullptr) return Pane::Script;
    }
    return Pane::None;
}

// ---- start and end

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Qt sends a show event each time the window appears, for example after being minimised. The
    // start-up below must run the first time only.
    if (shown_) return;
    shown_ = true;
    wb_->FormShow();
    // Set before the widths are applied, because the window may not have its maximised size yet;
    // resizeEvent repeats the setting while this holds.
    widths_pending_ = true;
    WidthSetBtnClick();
    Timer1.start();
}

// The menu entry, the title bar and CloseWindow all end here. Ignoring the event keeps the window
// open, and the settings store is handed to FormClose only once closing has been agreed.
void TMainForm::closeEvent(QCloseEvent* e) {
    if (!wb_->CloseQuery()) {
        e->ignore();
        return;
    }
    wb_->FormClose(registry_);
    e->accept();
}

void TMainForm::CloseWindow() {
    // Called once the run has returned: the close goes through the usual question.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// ---- keys, quick buttons and memo clicks

bool TMainForm::KeyPreview(QObject* watched, QEvent* event) {
    // Keys of this window only, and each key once: at the widget that has the focus (the window
    // itself when nothing does). A modal dialog keeps its keys.
    auto* widget = qobject_cast<QWidget*>(watched);
    // An open menu is a window of its own, so its keys fail the window() test and stay with the
    // menu.
    if (widget == nullptr || widget->window() != this || QApplication::activeModalWidget() != nullptr) return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != this) focus = this;
    // A key that a widget does not take is passed on to its parent and comes through the filter
    // again. Counting it only at the focused widget prevents one press from acting several times.
    if (watched != focus) return false;
    // The cast holds because eventFilter calls this for key presses and releases only.
    auto* ke = static_cast<QKeyEvent*>(event);
    const int vk = VirtualKey(ke->key());
    if (vk == 0) {
        // F1 has no virtual key in the table, so it is dealt with here. Its press is used up,
        // while its release goes on to the widget.
        if (event->type() == QEvent::KeyPress && ke->key() == Qt::Key_F1) {
            wb_->HelpTopicsClick();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        // A held key makes Qt send repeated releases as well; only the real one is reported.
        if (!ke->isAutoRepeat()) wb_->FormKeyUp(vk);
        return false;
    }
    // Escape, F8 and F3 reach the engine and go on to the pane as well.
    if (vk == 27 || vk == 119 || vk == 114) {
        // Auto-repeat is not filtered out here, so a held key calls FormKeyDown again with each
        // repeat.
        wb_->FormKeyDown(vk);
        return false;
    }
    // What remains is F7, F9, F10, F11 and F12. A held key acts once, yet its repeats are still
    // swallowed by the return below and do not reach the pane.
    if (!ke->isAutoRepeat()) wb_->ExecMenuKey(vk);
    return true;
}

void TMainForm::GreetPanelResize() {
    auto* midashi = GreetPanel->findChild<QWidget*>("MidashiPanel");
    // In a panel of 800 by 600 the 497 by 376 picture goes to 151, 112. In a panel 400 wide the
    // offset is -48, so both sides are cut about equally.
    midashi->move((GreetPanel->width() - midashi->width()) / 2, (GreetPanel->height() - midashi->height()) / 2);
}

// Sees the events of the whole application, so it compares the watched object first and lets go of
// what it does not know. Only KeyPreview can use up an event; the mouse and resize branches return
// false so that the widgets still get theirs.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter is installed after Build, so the greeting's inner panel already exists when the
    // first resize arrives here.
    if (watched == GreetPanel && type == QEvent::Resize) GreetPanelResize();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) return KeyPreview(watched, event);
    if (type != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    for (size_t i = 0; i < QScript.size(); ++i) {
        if (watched == QScript[i]) {
            // Any button other than the left one is reported as not left, the middle one included.
            const bool left = me->button() == Qt::LeftButton;
            // After the button has taken its release, so the run does not start inside it.
            QMetaObject::invokeMethod(this, [this, i, left] { wb_->ToolButtonMouseUp(static_cast<int>(i), left); },
                                      Qt::QueuedConnection);
            // False lets the tool button handle its own release and spring back up.
            return false;
        }
    }
    const Pane panes[] = {Pane::Source, Pane::Output, Pane::Trace, Pane::Script};
    for (const Pane pane : panes) {
        platform::QtMemo* memo = PaneWidget(pane);
        // A scrolling text widget receives its mouse events at the viewport, not at the memo
        // itself. The script pane is skipped when there is no memo to compare with.
        if (memo == nullptr || watched != memo->viewport()) continue;
        if (pane != Pane::Trace) {
            // The memo moves its caret on the release first; the status follows.
            QMetaObject::invokeMethod(this, [this, pane] { wb_->MemoMouseUp(pane); }, Qt::QueuedConnection);
        }
        // A release inside the script text ends any tab drag still under way. It happens at once,
        // while the caret report above waits in the queue.
        if (pane == Pane::Script) wb_->Drag.Cancel();
        break;
    }
    return false;
}

// ---- display

void TMainForm::ApplyWidths(int source, int output, int trace) {
    // The centre takes what the two side panes and the Trace pane leave.
    const int total = LeftSplitter->width() - 2 * LeftSplitter->handleWidth();
    // With a splitter 1000 wide and handles of 5, total is 990; source 200 and output 300 leave
    // 490 for the centre. If the side panes ask for more than there is, the centre asks for 1 and
    // the splitter scales all three to fit.
    LeftSplitter->setSizes({source, std::max(1, total - source - output), output});
    const int height = Splitter3->height() - Splitter3->handleWidth();
    Splitter3->setSizes({std::max(1, height - trace), trace});
}

void TMainForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // Until the window has settled at its maximised size, each new size gets the stored widths again.
    if (widths_pending_) WidthSetBtnClick();
}

// Notes the present sizes in the controller's settings. Nothing is written to the registry here.
void TMainForm::WidthGetBtnClick() {
    wb_->Settings.SourceWidth = LeftPanel->width();
    wb_->Settings.OutputWidth = RightPanel->width();
    wb_->Settings.ScriptHeight = TracePanel->height();
}

// Shared by the tool button, the first show and the resizes that follow it.
void TMainForm::WidthSetBtnClick() {
    ApplyWidths(wb_->Settings.SourceWidth, wb_->Settings.OutputWidth, wb_->Settings.ScriptHeight);
}

void TMainForm::OutputDisplayClick() {
    // The action has toggled its own check mark.
    const bool shown = Item("OutputDisplay")->isChecked();
    QList<int> sizes = LeftSplitter->sizes();
    // Showing always gives 300, not the width the pane had before it was hidden. The stored
    // OutputWidth is left alone.
    const int width = shown ? 300 : 1;
    // The centre takes or gives the difference, so the source pane does not move. Sizes 200, 500,
    // 300 become 200, 799, 1 on hiding, and showing again turns them back into 200, 500, 300.
    sizes[1] += sizes[2] - width;
    sizes[2] = width;
    LeftSplitter->setSizes(sizes);
    // Handle 2 lies between the centre and the Output pane. While the pane is hidden it is
    // disabled, so the pane cannot be dragged open against the check mark.
    LeftSplitter->handle(2)->setEnabled(shown);
}

void TMainForm::QuickBarClick() { ControlBar1->setVisible(Item("QuickBar")->isChecked()); }

void TMainForm::DisplayFontClick() {
    bool ok = false;
    const QFont font = platform::GetFont(&ok, set_font_, this);
    if (!ok) return;
    // Kept for this dialog alone. The fonts of the individual panes' dialogs are not changed, and
    // each of those opens again with its own last choice.
    set_font_ = font;
    for (platform::QtMemo* memo : {Source, Output, Trace}) memo->setFont(font);
    for (int i = 0; i < PageControl1->count(); ++i) {
        // Covers the tabs open now. A script memo made later gets its font from SetUpScriptMemo.
        if (platform::QtMemo* memo = PageControl1->MemoWidget(i)) memo->setFont(font);
    }
}

// The second argument is one of the window's own font members; it is both the dialog's starting
// value and the place where an accepted choice is stored.
void TMainForm::ChoosePaneFont(Pane pane, QFont& kept) {
    if (PaneWidget(pane) == nullptr) return;  // the script pop-up without a tab (or without a memo)
    bool ok = false;
    const QFont font = platform::GetFont(&ok, kept, this);
    if (!ok) return;
    kept = font;
    // Looked up afresh, because the dialog has run an event loop since the test above and an
    // earlier pointer need not hold any more.
    if (platform::QtMemo* memo = PaneWidget(pane)) memo->setFont(font);
}

void TMainForm::ChoosePaneColor(Pane pane, QColor& kept) {
    if (PaneWidget(pane) == nullptr) return;
    // A colour that has never been chosen is invalid, and the dialog then starts with white.
    const QColor colour = QColorDialog::getColor(kept.isValid() ? kept : QColor(Qt::white), this);
    // Qt returns an invalid colour when the dialog is cancelled; the kept colour and the pane stay
    // as they are.
    if (!colour.isValid()) return;
    kept = colour;
    if (platform::QtMemo* memo = PaneWidget(pane)) {
        QPalette palette = memo->palette();
        // Base is the background behind the text. Window would colour the frame's surroundings
        // instead.
        palette.setColor(QPalette::Base, colour);
        memo->setPalette(palette);
    }
}

// ---- WorkbenchUi: notes

void TMainForm::StatusChanged() { StatusBar1->setText(platform::LabelToQ(wb_->Status())); }

// The controller holds which view is due and the window only turns to that page, so the other
// pages keep their state behind it.
void TMainForm::CentreChanged() {
    switch (wb_->CentreView()) {
    case Centre::Greeting: MidPanel->setCurrentWidget(GreetPanel); break;
    case Centre::StartPage: MidPanel->setCurrentWidget(WebBrowser1); break;
    case Centre::Tabs: MidPanel->setCurrentWidget(PageControl1); break;
    }
}

// Greys out the whole entry in the menu bar. The Execute keys do not pass through this action;
// they reach the controller from KeyPreview.
void TMainForm::ExecMenuChanged() { Menu("ExecMenu")->menuAction()->setEnabled(wb_->ExecMenuEnabled()); }

void TMainForm::QuickHintChanged(int button) {
    QScript[static_cast<size_t>(button)]->setToolTip(ToQ(wb_->Settings.Hint[static_cast<size_t>(button)]));
}

void TMainForm::ProcessMessages() {
    // The engine's clock asks every few milliseconds; the window answers at most forty times a second,
    // which keeps keys quick (Escape acts within 25 ms) and the panes' painting cheap in a long run.
    const auto now = std::chrono::steady_clock::now();
    if (now - last_pump_ < std::chrono::milliseconds(25)) return;
    engine::ProcessMessagesQt();
    // The clock is read again because handling the events takes time too. If that took 40 ms, the
    // earlier reading would let the next call pump at once and leave the engine no time between.
    last_pump_ = std::chrono::steady_clock::now();
}

// Not throttled like ProcessMessages.
void TMainForm::WaitForEvent() { engine::WaitForEventQt(); }

void TMainForm::FocusPane(Pane pane) {
    platform::QtMemo* memo = PaneWidget(pane);
    if (memo == nullptr) return;
    memo->Flush();
    memo->setFocus();
}

// ---- WorkbenchUi: dialogs

bool TMainForm::AskYesNo(std::string_view question) {
    // Only the Yes button gives true; No, or closing the box, counts as no.
    return platform::MessageDlg(question, platform::MsgDlgType::mtConfirmation, platform::mbYes | platform::mbNo) ==
           platform::mrYes;
}

void TMainForm::ErrorBox(std::string_view message) {
    platform::MessageDlg(message, platform::MsgDlgType::mtError, platform::mbOK);
}

std::optional<SourceChoice> TMainForm::ChooseSourceFile(const std::string& initial_dir, int filter_index) {
    Prepared(SourceOpenDialog, this, "SourceOpenDialog")->setDirectory(DialogFolder(initial_dir));
    // Filter numbers start at 1: 1 gives the text filter, 2 gives all files, and a number outside
    // the list falls back to the first.
    SourceOpenDialog->selectNameFilter(TextFilters().value(filter_index - 1, TextFilters().front()));
    if (SourceOpenDialog->exec() != QDialog::Accepted || SourceOpenDialog->selectedFiles().isEmpty()) return std::nullopt;
    // The chosen filter is returned in the same numbering, position plus one, so it can be passed
    // back in the next time.
    return SourceChoice{FromDialog(SourceOpenDialog->selectedFiles().front()),
                        static_cast<int>(TextFilters().indexOf(SourceOpenDialog->selectedNameFilter())) + 1};
}

// The name may be new or that of an existing file, and the dialog does not ask about overwriting.
std::optional<std::string> TMainForm::ChooseResultFile(const std::string& initial_dir) {
    Prepared(OutputDialog, this, "OutputDialog")->setDirectory(DialogFolder(initial_dir));
    if (OutputDialog->exec() != QDialog::Accepted || OutputDialog->selectedFiles().isEmpty()) return std::nullopt;
    return FromDialog(OutputDialog->selectedFiles().front());
}

std::optional<std::string> TMainForm::ChooseStartScript(const std::string& initial_dir) {
    Prepared(ScriptLoadDialog, this, "ScriptLoadDialog")->setDirectory(DialogFolder(initial_dir));
    if (ScriptLoadDialog->exec() != QDialog::Accepted || ScriptLoadDialog->selectedFiles().isEmpty()) return std::nullopt;
    return FromDialog(ScriptLoadDialog->selectedFiles().front());
}

std::optional<std::vector<std::string>> TMainForm::ChooseScripts(const std::string& initial_dir) {
    Prepared(ScriptOpenDialog, this, "ScriptOpenDialog")->setDirectory(DialogFolder(initial_dir));
    if (ScriptOpenDialog->exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> files;
    // Several files can be marked at once, and the list keeps the dialog's order.
    for (const QString& f : ScriptOpenDialog->selectedFiles()) files.push_back(FromDialog(f));
    return files;
}

std::optional<std::string> TMainForm::ChooseScriptName(const std::string& initial_dir, std::string_view file_name) {
    Prepared(ScriptSaveDialog, this, "ScriptSaveDialog")->setDirectory(DialogFolder(initial_dir));
    // The suggested name is set after the folder, so that a bare file name stands for a file in
    // that folder.
    ScriptSaveDialog->selectFile(ToQ(file_name));
    if (ScriptSaveDialog->exec() != QDialog::Accepted || ScriptSaveDialog->selectedFiles().isEmpty()) return std::nullopt;
    return FromDialog(ScriptSaveDialog->selectedFiles().front());
}

// Yes ends the form with 1. No gives 2 and closing the form gives 0, and both count as a refusal.
bool TMainForm::AskLoadConform() { return LoadConformForm->exec() == 1; }

int TMainForm::AskExecSave(std::string_view tab_label, std::string_view mess_label) {
    return ExecSaveForm->Ask(tab_label, mess_label);
}

bool TMainForm::ShowStep(const engine::TStepView& view) { return StepForm->ShowStep(view); }

bool TMainForm::AskInput(std::string_view prompt, std::string& text) { return Input->Ask(prompt, text); }

// The path is written only when the result is true. Unlike ChooseSourceFile, this does not report
// the filter the user ended with.
bool TMainForm::ChooseLoadFile(std::string_view initial_dir, int filter_index, std::string& path) {
    Prepared(LoadDialog, this, "LoadDialog")->setDirectory(DialogFolder(initial_dir));
    LoadDialog->selectNameFilter(TextFilters().value(filter_index - 1, TextFilters().front()));
    if (LoadDialog->exec() != QDialog::Accepted || LoadDialog->selectedFiles().isEmpty()) return false;
    path = FromDialog(LoadDialog->selectedFiles().front());
    return true;
}

bool TMainForm::ChooseSaveFile(std::string_view initial_dir, std::string& path) {
    Prepared(SaveDialog, this, "SaveDialog")->setDirectory(DialogFolder(initial_dir));
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return false;
    path = FromDialog(SaveDialog->selectedFiles().front());
    return true;
}

void TMainForm::ShowDebugForm(DebugOptions& options) { DebugForm->Execute(options); }

std::optional<SearchChoice> TMainForm::AskSearch(const std::string* preset, int target) {
    // The form lives as long as the window, so without a preset it shows the text of the previous
    // search.
    if (preset != nullptr) SearchForm->Edit1->setText(ToQ(*preset));
    SearchForm->RadioGroup1->SetItemIndex(target);  // no item for -1
    if (SearchForm->exec() != QDialog::Accepted) return std::nullopt;
    return SearchChoice{FromQ(SearchForm->Edit1->text()), SearchForm->RadioGroup1->ItemIndex()};
}

std::optional<ReplaceChoice> TMainForm::AskReplace(const std::string* preset) {
    if (preset != nullptr) ReplaceForm->Edit1->setText(ToQ(*preset));
    // A cancelled form returns nothing, but what was typed stays in its fields for the next time.
    if (ReplaceForm->exec() != QDialog::Accepted) return std::nullopt;
    return ReplaceChoice{FromQ(ReplaceForm->Edit1->text()), FromQ(ReplaceForm->Edit2->text()),
                         ReplaceForm->TargetText->ItemIndex(), ReplaceForm->Distinct->ItemIndex()};
}

int TMainForm::AskCheck(const std::string& question) {
    // The occurrence stands selected in the view while the question waits.
    if (platform::QtMemo* memo = PaneWidget(Pane::Script)) memo->Flush();
    return CheckForm->Ask(ToQ(question));
}

void TMainForm::EditQuickScript(std::string& hint, std::string& file) {
    QuickScriptForm->HintEdit->setText(ToQ(hint));
    QuickScriptForm->ScriptFileEdit->setText(platform::QtFromNative(file));
    // The result is not looked at: however the form is closed, the text in its two fields is
    // handed back.
    QuickScriptForm->exec();
    hint = FromQ(QuickScriptForm->HintEdit->text());
    file = FromDialog(QuickScriptForm->ScriptFileEdit->text());
}

bool TMainForm::ShowReferenceForm(std::string& folder) {
    ReferenceForm->PathEdit->setText(platform::QtFromNative(folder));
    const bool ok = ReferenceForm->exec() == QDialog::Accepted;
    // Written back even after a cancel, so the caller has to go by the returned flag to know
    // whether the folder was confirmed.
    folder = FromDialog(ReferenceForm->PathEdit->text());
    return ok;
}

int TMainForm::ShowUtilityForm(std::string& exe_path) {
    UtilityForm->ExePath->setText(platform::QtFromNative(exe_path));
    const int result = UtilityForm->exec();
    exe_path = FromDialog(UtilityForm->ExePath->text());
    // Run and keep pass through unchanged. Anything else, such as the 0 from Escape, becomes the
    // cancel value, but the path field has been copied back by then in each case.
    return result == kUtilityRun || result == kUtilityKeep ? result : kUtilityCancel;
}

void TMainForm::ShowInfo() { info->exec(); }

}  // namespace workbench
