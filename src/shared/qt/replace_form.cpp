/*
 * Builds the replace dialog and the radio groups it is made with, and keeps the menu's paste
 * working although opening the menu takes the focus from the boxes. The dialog replaces nothing
 * itself: its buttons only end it with Accepted or Rejected, and the values stay in its controls.
 * An event filter on both boxes keeps in last_edit_ the one a paste should go to, EditmenuClick
 * enables the paste item as the menu opens, and PasteMenuClick inserts into that box.
 */
#include "shared/qt/replace_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/qt/one_line_edit.h"
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/clipboard.h"
#include "shared/qt/qt_text.h"

namespace shared {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(caption, this);
    auto* inner = new QVBoxLayout(box);
    // A button group is exclusive by default, so checking one button unchecks the others. The
    // position in buttons_ is the item index, so the order of the items must stay that of the
    // captions.
    auto* group = new QButtonGroup(this);
    for (const QString& item : items) {
        auto* b = new QRadioButton(item, box);
        group->addButton(b);
        inner->addWidget(b);
        buttons_.push_back(b);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    // A new group starts with its first item chosen; whoever wants none calls SetItemIndex(-1)
    // afterwards. Without items, 0 is out of range and nothing is checked.
    SetItemIndex(0);
}

int TRadioGroup::ItemIndex() const {
    for (int i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->isChecked()) return i;
    }
    return -1;
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < buttons_.size()) {
        buttons_[index]->setChecked(true);
        return;
    }
    // No item chosen: an exclusive group never unchecks its last button by itself.
    QButtonGroup* group = buttons_.isEmpty() ? nullptr : buttons_.front()->group();
    // Exclusivity is off only for the loop. Switched on again, it accepts the empty state and
    // holds from the next choice on.
    if (group != nullptr) group->setExclusive(false);
    for (QRadioButton* b : buttons_) b->setChecked(false);
    if (group != nullptr) group->setExclusive(true);
}

// Null for an index out of range, because value() then returns a default pointer.
QRadioButton* TRadioGroup::Item(int index) const { return buttons_.value(index); }

TReplaceForm::TReplaceForm(platform::Clipboard& clipboard, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      clipboard_(clipboard) {
    setObjectName("ReplaceForm");
    setWindowTitle(QString::fromUtf8("置換"));
    // One-line boxes: a paste keeps the text up to its first line break, as 貼り付け does.
    Edit1 = new platform::OneLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit2 = new platform::OneLineEdit(this);
    Edit2->setObjectName("Edit2");
    TargetText = new TRadioGroup(QString::fromUtf8("検索範囲"),
                                 {QString::fromUtf8("現在のテキスト"), QString::fromUtf8("全てのファイル")}, this);
    TargetText->setObjectName("TargetText");
    Distinct = new TRadioGroup(QString::fromUtf8("大/小文字"),
                               {QString::fromUtf8("区別する"), QString::fromUtf8("区別しない")}, this);
    Distinct->setObjectName("Distinct");
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    // Neither button resets the controls, so text typed before a cancel is still there at the next
    // use.
    connect(Button1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto* bar = new QMenuBar(this);
    Editmenu = bar->addMenu(QString::fromUtf8("編集"));
    Editmenu->setObjectName("Editmenu");
    PasteMenu = Editmenu->addAction(QString::fromUtf8("貼り付け"));
    PasteMenu->setObjectName("PasteMenu");
    connect(Editmenu, &QMenu::aboutToShow, this, &TReplaceForm::EditmenuClick);
    connect(PasteMenu, &QAction::triggered, this, &TReplaceForm::PasteMenuClick);
    // Opening the menu takes the focus from the edits; remember which one had it.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QString::fromUtf8("検索文字"), this), Edit1);
    form->addRow(new QLabel(QString::fromUtf8("置換文字"), this), Edit2);
    auto* groups = new QHBoxLayout;
    groups->addWidget(TargetText);
    groups->addWidget(Distinct);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addLayout(form);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    resize(274, 208);
}

// Only watches the focus; each event still goes on to the base class, so the boxes behave as
// usual.
bool TReplaceForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == Edit1 || watched == Edit2)) {
        last_edit_ = static_cast<QWidget*>(watched);
    } else if (event->type() == QEvent::FocusOut && (watched == Edit1 || watched == Edit2)) {
        // Only the menu may take the focus and leave the edit its paste target.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Example: with the cursor in Edit2 the menu opens, the focus leaves with a popup or menu
        // bar reason, and Edit2 stays the target. Leaving by Tab, or because another window
        // becomes active, clears it until a box gets the focus again.
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) last_edit_ = nullptr;
    }
    return QDialog::eventFilter(watched, event);
}

void TReplaceForm::EditmenuClick() { PasteMenu->setEnabled(!clipboard_.GetText().empty()); }

void TReplaceForm::PasteMenuClick() {
    QWidget* target = last_edit_;
    // A box that has the focus now comes before the remembered one, which serves while the menu
    // still holds the focus.
    if (Edit1->hasFocus()) target = Edit1;
    else if (Edit2->hasFocus()) target = Edit2;
    auto* edit = qobject_cast<QLineEdit*>(target);
    // Without a target the cast gives null and the paste does nothing.
    if (edit == nullptr) return;
    // A single-line edit keeps the text up to its first line break.
    std::string text = clipboard_.GetText();
    // The cut can be made on the undecoded bytes, since CR and LF are never the second byte of a
    // code page 932 character. "abc\r\ndef" gives "abc".
    const size_t brk = text.find_first_of("\r\n");
    if (brk != std::string::npos) text.resize(brk);
    // The text goes in at the cursor and takes the place of any selected text.
    edit->insert(ToQ(text));
}

}  // namespace shared
