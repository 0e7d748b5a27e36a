// TReplaceForm: the replace dialog (search text, replacement, range, case). Created once; its
// controls keep their contents and choices between uses.
#pragma once

#include <QDialog>

class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;

namespace platform {
class Clipboard;
}

namespace shared {

// A radio group with its items counted from 0, like the framework's.
class TRadioGroup;

class TReplaceForm : public QDialog {
    Q_OBJECT

public:
    TReplaceForm(platform::Clipboard& clipboard, QWidget* parent = nullptr);

    QLineEdit* Edit1;  // search text
    QLineEdit* Edit2;  // replacement
    TRadioGroup* TargetText;  // 0 the active tab, 1 every tab
    TRadioGroup* Distinct;    // 0 case-sensitive, 1 case-blind
    QPushButton* Button1;
    QPushButton* Button2;
    QMenu* Editmenu;
    QAction* PasteMenu;

    void EditmenuClick();
    void PasteMenuClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::Clipboard& clipboard_;
    QWidget* last_edit_ = nullptr;  // the edit that had the focus before the menu took it
};

class TRadioGroup : public QWidget {
    Q_OBJECT

public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);  // -1 (or any index out of range): no item chosen
    QRadioButton* Item(int index) const;

private:
    QList<QRadioButton*> buttons_;
};

}  // namespace shared
