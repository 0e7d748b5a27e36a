// The small dialog forms of the Quendrix window. Each is created once with the main window and keeps
// its controls between uses.
#pragma once

#include <QDialog>

#include <string>

#include "workbench/workbench.h"

class QAction;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;

namespace platform {
class Clipboard;
}
namespace shared {
class TRadioGroup;
}

namespace workbench {

// "デバッグ": what the engine shows while stepping.
class TDebugForm : public QDialog {
    Q_OBJECT

public:
    explicit TDebugForm(QWidget* parent = nullptr);

    // Shows the form modally over the kept options and copies the controls back, whatever the result.
    void Execute(DebugOptions& options);
    void Button1Click();  // the OK check

    QCheckBox* LineCheck;
    QCheckBox* StrCheck;
    QCheckBox* NumCheck;
    QCheckBox* ValCheck;
    shared::TRadioGroup* RadioGroup1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLabel* ErrMes;
    QPushButton* Button1;

private:
    DebugOptions Controls() const;
    int32_t array_index_ = 0;  // ArrayIndex
};

// "検索文字設定": the find-next text and area.
class TSearchForm : public QDialog {
    Q_OBJECT

public:
    TSearchForm(platform::Clipboard& clipboard, QWidget* parent = nullptr);

    shared::TRadioGroup* RadioGroup1;
    QLineEdit* Edit1;
    QPushButton* Button1;  // "設定"
    QPushButton* Button2;  // "キャンセル"
    QAction* N2;           // 編集 > "貼り付け"

private:
    platform::Clipboard& clipboard_;
};

// "Quick スクリプト": a quick button's tool tip and script file.
class TQuickScriptForm : public QDialog {
    Q_OBJECT

public:
    explicit TQuickScriptForm(QWidget* parent = nullptr);
    void BitBtn1Click();

    QLineEdit* HintEdit;
    QLineEdit* ScriptFileEdit;
    QPushButton* BitBtn1;
    QPushButton* Button1;  // "Ok"
};

// "Pathの参照": a folder tree whose choice becomes a Path sentence on the clipboard.
class TReferenceForm : public QDialog {
    Q_OBJECT

public:
    explicit TReferenceForm(QWidget* parent = nullptr);

    QTreeView* ShellTreeView1;
    QLineEdit* PathEdit;  // hidden: the folder last chosen, as the programs write paths
    QPushButton* PathOkBtn;
    QPushButton* CanBtn;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QFileSystemModel* folders_ = nullptr;
};

// "ＥＸＥの実行": runs a program and remembers it.
class TUtilityForm : public QDialog {
    Q_OBJECT

public:
    TUtilityForm(platform::Clipboard& clipboard, QWidget* parent = nullptr);
    void BitBtn1Click();

    QLineEdit* ExePath;
    QPushButton* BitBtn1;
    QPushButton* Button2;  // "実行", result 1
    QPushButton* Button1;  // "閉じる", result 6
    QPushButton* Button3;  // "キャンセル", result 2
    QAction* N2;           // ファイル > "閉じる"
    QAction* EditPaste;    // 編集 > "貼り付け"

private:
    platform::Clipboard& clipboard_;
};

// "確認": the start script chosen is open already; make it the start script?
class TLoadConformForm : public QDialog {
    Q_OBJECT

public:
    explicit TLoadConformForm(QWidget* parent = nullptr);
    QPushButton* Yes;  // result 1
    QPushButton* No;   // result 2
};

}  // namespace workbench
