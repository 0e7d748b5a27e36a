// TMainForm: Quendrix's main window. It owns the window logic (TWorkbench, which holds the engine),
// shows its panes, tabs, status text and centre view, forwards menus, buttons, mouse and keys to it,
// and answers its dialogs with the forms created once here.
#pragma once

#include <QFont>
#include <QColor>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/qt_clipboard.h"
#include "platform/registry.h"
#include "shared/qt/menu_rows.h"
#include "workbench/workbench.h"

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTextBrowser;
class QToolBar;
class QToolButton;

namespace platform {
class QtMemo;
}
namespace shared {
class TCheckForm;
class TDocumentTabWidget;
class TReplaceForm;
class Tinfo;
}  // namespace shared
namespace engine {
class TExecSaveForm;
class TInput;
class TStepForm;
}  // namespace engine

namespace workbench {

class TDebugForm;
class TLoadConformForm;
class TQuickScriptForm;
class TReferenceForm;
class TSearchForm;
class TUtilityForm;

class TMainForm : public QMainWindow, private WorkbenchUi {
    Q_OBJECT

public:
    // The settings come from the current user's registry.
    explicit TMainForm(QWidget* parent = nullptr);
    explicit TMainForm(platform::RegistryStore& registry, QWidget* parent = nullptr);
    ~TMainForm() override;

    TWorkbench& Bench() { return *wb_; }
    platform::Clipboard& Clipboard() { return clipboard_; }

    // Components, under their designer names.
    QToolBar* ControlBar1 = nullptr;
    std::array<QToolButton*, 10> QScript{};
    QToolButton* ToolButton1 = nullptr;
    QToolButton* WidthGetBtn = nullptr;
    QToolButton* WidthSetBtn = nullptr;
    QSplitter* LeftSplitter = nullptr;  // Source | centre | Output
    QSplitter* Splitter3 = nullptr;     // centre over Trace
    QWidget* LeftPanel = nullptr;
    QWidget* RightPanel = nullptr;
    QWidget* TracePanel = nullptr;
    platform::QtMemo* Source = nullptr;
    platform::QtMemo* Output = nullptr;
    platform::QtMemo* Trace = nullptr;
    QStackedWidget* MidPanel = nullptr;  // the greeting, the start page or the script tabs
    QWidget* GreetPanel = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;
    shared::TDocumentTabWidget* PageControl1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    QTimer Timer1;
    QMenu* PopupSurMenu = nullptr;
    QMenu* PopupOutMenu = nullptr;
    QMenu* PopupTrsMenu = nullptr;
    QMenu* PopupScrMenu = nullptr;

    QFileDialog* SourceOpenDialog = nullptr;
    QFileDialog* OutputDialog = nullptr;
    QFileDialog* ScriptLoadDialog = nullptr;
    QFileDialog* ScriptOpenDialog = nullptr;
    QFileDialog* ScriptSaveDialog = nullptr;
    QFileDialog* LoadDialog = nullptr;  // the engine's Load command
    QFileDialog* SaveDialog = nullptr;  // the engine's Save command

    engine::TInput* Input = nullptr;
    shared::Tinfo* info = nullptr;
    TReferenceForm* ReferenceForm = nullptr;
    TQuickScriptForm* QuickScriptForm = nullptr;
    TUtilityForm* UtilityForm = nullptr;
    TSearchForm* SearchForm = nullptr;
    TDebugForm* DebugForm = nullptr;
    engine::TStepForm* StepForm = nullptr;
    TLoadConformForm* LoadConformForm = nullptr;
    shared::TReplaceForm* ReplaceForm = nullptr;
    shared::TCheckForm* CheckForm = nullptr;
    engine::TExecSaveForm* ExecSaveForm = nullptr;

    // Menu items by name ("RunCmd", "ScriptLoad", ...) and menus by name ("ExecMenu", "EditMenu").
    QAction* Item(const char* name) const;
    QMenu* Menu(const char* name) const;
    // The pane that has the keyboard focus, as the Edit menu sees it.
    Pane FocusedPane() const;

    void OutputDisplayClick();
    void QuickBarClick();
    void WidthGetBtnClick();
    void WidthSetBtnClick();
    void DisplayFontClick();
    void GreetPanelResize();

    // No menu of the toolkit's own over the tool bar: the right button of a quick button edits its
    // binding, and the bar is shown and hidden by the View menu alone.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One row of a menu: an item with the controller's or the window's handler, or a separator.
    using MenuRow = shared::MenuRow<TWorkbench, TMainForm>;
    void Build();
    void BuildToolBar();
    void BuildCentre();
    void BuildMenus();
    void BuildPopups();
    void BuildDialogs();
    QMenu* AddMenu(const char* name, const char* caption, std::initializer_list<MenuRow> rows, QMenu* menu = nullptr);
    platform::QtMemo* MakePane(platform::TextSelection& selection, const char* name, const QString& family);
    void SetUpScriptMemo(platform::QtMemo& memo);
    platform::QtMemo* PaneWidget(Pane pane) const;
    // The font and colour choices of a pane (the pop-ups' font and colour items).
    void ChoosePaneFont(Pane pane, QFont& kept);
    void ChoosePaneColor(Pane pane, QColor& kept);
    void ApplyWidths(int source, int output, int trace);
    bool KeyPreview(QObject* watched, QEvent* event);

    // WorkbenchUi
    void StatusChanged() override;
    void CentreChanged() override;
    void ExecMenuChanged() override;
    void QuickHintChanged(int button) override;
    void ProcessMessages() override;
    void WaitForEvent() override;
    void CloseWindow() override;
    void FocusPane(Pane pane) override;
    bool AskYesNo(std::string_view question) override;
    void ErrorBox(std::string_view message) override;
    std::optional<SourceChoice> ChooseSourceFile(const std::string& initial_dir, int filter_index) override;
    std::optional<std::string> ChooseResultFile(const std::string& initial_dir) override;
    std::optional<std::string> ChooseStartScript(const std::string& initial_dir) override;
    std::optional<std::vector<std::string>> ChooseScripts(const std::string& initial_dir) override;
    std::optional<std::string> ChooseScriptName(const std::string& initial_dir, std::string_view file_name) override;
    bool AskLoadConform() override;
    int AskExecSave(std::string_view tab_label, std::string_view mess_label) override;
    bool ShowStep(const engine::TStepView& view) override;
    bool AskInput(std::string_view prompt, std::string& text) override;
    bool ChooseLoadFile(std::string_view initial_dir, int filter_index, std::string& path) override;
    bool ChooseSaveFile(std::string_view initial_dir, std::string& path) override;
    void ShowDebugForm(DebugOptions& options) override;
    std::optional<SearchChoice> AskSearch(const std::string* preset, int target) override;
    std::optional<ReplaceChoice> AskReplace(const std::string* preset) override;
    int AskCheck(const std::string& question) override;
    void EditQuickScript(std::string& hint, std::string& file) override;
    bool ShowReferenceForm(std::string& folder) override;
    int ShowUtilityForm(std::string& exe_path) override;
    void ShowInfo() override;

    platform::QtClipboard clipboard_;
    platform::RegistryStore& registry_;
    std::unique_ptr<TWorkbench> wb_;
    bool shown_ = false;
    bool widths_pending_ = false;
    std::chrono::steady_clock::time_point last_pump_;  // when window messages were last processed  // the stored pane sizes still follow the window's size
    std::map<QString, QAction*> items_;
    // Fonts and colours of the font and colour dialogs, each keeping its last confirmed choice.
    QFont sur_font_, out_font_, scr_font_, trs_font_, set_font_;
    QColor sur_color_, out_color_, scr_color_, trs_color_;
};

}  // namespace workbench
