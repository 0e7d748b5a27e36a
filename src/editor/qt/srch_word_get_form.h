// TSrchWordGetForm: the search dialog with its list of search words. Created once; the words, the
// text, the range and the case choice live as long as the program.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace platform {
class Clipboard;
}
namespace shared {
class TRadioGroup;
}

namespace editor {

class TSrchWordGetForm : public QDialog {
    Q_OBJECT

public:
    TSrchWordGetForm(platform::Clipboard& clipboard, QWidget* parent = nullptr);

    void N2Click();    // 貼り付け: the clipboard text becomes a search word and the text
    void Box1Click();  // Boxクリア: empties the list and the text

    QComboBox* ComboBox1;
    QLineEdit* Edit1;  // hidden; takes the pasted text
    shared::TRadioGroup* TargetText;
    shared::TRadioGroup* Distinct;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QMenu* EditMenu;

private:
    platform::Clipboard& clipboard_;
};

// THelpForm: the help note shown when the help file is missing.
class THelpForm : public QDialog {
    Q_OBJECT

public:
    explicit THelpForm(QWidget* parent = nullptr);
};

}  // namespace editor
