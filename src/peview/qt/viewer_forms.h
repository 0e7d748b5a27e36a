// CorvexPalvero's small dialogs: the listing address (TIAsmForm), the export and label listings
// (TExportsForm, TMapAsmForm), a new label (TLabelForm), the label list (TMapForm) with its rename
// prompt (TRenameForm) and the parameters (TParam). Their checks are peview/viewer_dialogs.h's.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "peview/main_controller.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;

namespace peview {

class TIAsmForm : public QDialog {
    Q_OBJECT

public:
    explicit TIAsmForm(QWidget* parent = nullptr);
    // Shows the fields modally; OK gives the checked values and keeps the edited texts in `fields`.
    bool Run(TIAsmFields& fields, int32_t* address, int32_t* size);
    void OkBtnClick();
    void N2Click();  // paste into the focused edit, replacing its text

    QLineEdit* AddressEdit;
    QLineEdit* SizeEdit;
    QLabel* ErrText;
    int32_t Address = 0;
    int32_t Size = 0;
};

// The list-and-size dialog of the export and label listings.
class TListSizeForm : public QDialog {
    Q_OBJECT

public:
    // The export dialog refuses a negative size, the label listing dialog takes it.
    TListSizeForm(const QString& caption, bool negative_size_allowed, QWidget* parent = nullptr);
    bool Run(const std::vector<std::string>& lines, int32_t* index, int32_t* size);
    void ListBox1MouseUp(int row);  // -1: below the last line
    void Button1Click();

    QListWidget* ListBox1;
    QLineEdit* Edit1;
    QLabel* Selected;
    int32_t SelectedIndex = -1;
    int32_t Size = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool negative_size_allowed_;
};

class TLabelForm : public QDialog {
    Q_OBJECT

public:
    explicit TLabelForm(QWidget* parent = nullptr);
    bool Run(TLabelFields& fields, int32_t* address, std::string* name);
    void Button1Click();
    void N2Click();  // paste at the focused edit's caret

    QLineEdit* Address;
    QLineEdit* RegLabel;
    QLabel* ErrLabel;
    int32_t LabelAddress = 0;
};

class TRenameForm : public QDialog {
    Q_OBJECT

public:
    explicit TRenameForm(QWidget* parent = nullptr);
    QLabel* OldNameLbl;
    QLineEdit* NewNameEdit;
};

class TMapForm : public QDialog {
    Q_OBJECT

public:
    explicit TMapForm(QWidget* parent = nullptr);
    void Run(TMap& labels, const std::string& map_file);
    void MapRenameMenuClick();
    void MapSaveMenuClick();
    void ListBox1MouseUp(int row);

    QListWidget* ListBox1;
    QLabel* StatusPanel[2];
    QAction* MapRenameMenu;
    QAction* MapSaveMenu;
    TRenameForm* RenameForm;
    std::unique_ptr<TMapFormModel> Model;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TParam : public QDialog {
    Q_OBJECT

public:
    explicit TParam(QWidget* parent = nullptr);
    void Run(TParamFields& fields);

    QCheckBox* FilterMode;
    QCheckBox* LongWord;
    QCheckBox* CommentMode;
    QCheckBox* UpperMode;
};

}  // namespace peview
