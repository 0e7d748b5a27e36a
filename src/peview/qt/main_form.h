// The main window of CorvexPalvero (`TMain`): the structure tree, the centre panel (greeting, start
// page, the 16 segment tabs or the listing), the structure and notes panes and the status bar. It
// binds its widgets to the controller's pane models, forwards menus, mouse and keys to the
// controller and answers its dialogs.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <map>
#include <memory>
#include <string>

#include "peview/main_controller.h"
#include "peview/settings.h"
#include "platform/qt/qt_clipboard.h"

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class QtMemo;
class RegistryStore;
}  // namespace platform

namespace peview {

class TIAsmForm;
class TLabelForm;
class TListSizeForm;
class TMapForm;
class TParam;
class TResourceForm;

class TMain : public QMainWindow, private TViewerUi, private TPanesObserver {
    Q_OBJECT

public:
    explicit TMain(QWidget* parent = nullptr);  // FormCreate, with the current user's settings
    explicit TMain(platform::RegistryStore& registry, QWidget* parent = nullptr);
    ~TMain() override;

    TViewerController& Controller() { return *controller_; }

    // Menu items by name ("OpenExeFile", "Analize", "RegistLabel", ...).
    QAction* Item(const char* name) const;
    // The memo that has the focus among the listing, the segment memos and the notes pane, else the
    // structure pane.
    platform::QtMemo* FocusedMemo() const;

    std::string ProgramFolder;
    TRegistory Settings;

    QTreeWidget* StructTree = nullptr;
    QStackedWidget* CenterPanel = nullptr;
    QWidget* GreetPanel = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;
    QTabWidget* Page = nullptr;
    platform::QtMemo* AssembleOut = nullptr;
    std::array<platform::QtMemo*, 16> Segm{};
    platform::QtMemo* Struct = nullptr;
    platform::QtMemo* EtcMemo = nullptr;
    QLabel* StatusPanel[2] = {nullptr, nullptr};
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QTimer Timer1;

    TIAsmForm* IAsmForm = nullptr;
    TListSizeForm* ExportsForm = nullptr;
    TListSizeForm* MapAsmForm = nullptr;
    TLabelForm* LabelForm = nullptr;
    TMapForm* MapForm = nullptr;
    TParam* Param = nullptr;
    TResourceForm* ResourceForm = nullptr;

    // The tree item of a node, null when the node is not in the tree.
    QTreeWidgetItem* TreeItem(TNode node) const { return items_[static_cast<size_t>(node)]; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void BuildMenus();
    QWidget* BuildGreeting();
    // Names and sets the font of a memo just made.
    platform::QtMemo* MakeMemo(platform::QtMemo* memo, const char* name, bool fixed_pitch);
    void ListingMouse(QObject* viewport, QEvent* event);
    void TreeRelease(QEvent* event);

    // TViewerUi
    void StateChanged() override;
    void ProcessMessages() override;
    bool EscapeHeld() override;
    void ForgetEscape() override;
    void ErrorBox(std::string_view message) override;
    std::optional<TOpenChoice> OpenExeDialog(const std::string& path, int32_t filter) override;
    bool IAsmDialog(TIAsmFields& fields, int32_t* address, int32_t* size) override;
    bool ExportsDialog(const std::vector<std::string>& lines, int32_t* index, int32_t* size) override;
    bool MapAsmDialog(const std::vector<std::string>& lines, int32_t* index, int32_t* size) override;
    bool LabelDialog(TLabelFields& fields, int32_t* address, std::string* name) override;
    void MapDialog(TMap& labels, const std::string& map_file) override;
    void ResourceDialog(int32_t offset, uint32_t rva) override;
    void ParamDialog(TParamFields& fields) override;
    std::optional<std::string> SavePaneDialog() override;
    TPrintResult PrintMemo(const platform::TextModel& memo) override;

    // TPanesObserver
    void CaptionChanged(int tab) override;
    void ActiveTabChanged(int tab) override;
    void StatusChanged(int panel) override;
    void TreeNodeAdded(TNode node) override;
    void TreeNodeRemoved(TNode node) override;

    platform::RegistryStore& registry_;
    std::unique_ptr<TViewerController> controller_;
    std::unique_ptr<QObject> key_preview_;  // F12 from any widget of the window
    std::array<QTreeWidgetItem*, static_cast<size_t>(TNode::Count)> items_{};
    std::map<QString, QAction*> actions_;
    QObject* tree_viewport_ = nullptr;
    QObject* listing_viewport_ = nullptr;
    QObject* listing_ = nullptr;
    bool forwarding_ = false;  // a listing mouse event is being handed to the memo itself
    bool closing_ = false;
    bool shown_ = false;
    platform::QtClipboard clipboard_;
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace peview
