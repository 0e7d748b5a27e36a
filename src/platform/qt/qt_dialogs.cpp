/*
 * Shows the programs' message boxes through QMessageBox and answers modal dialogs without a
 * person. Two tables translate button flags, box types and results between the programs' constants
 * and Qt's. ModalAnswer polls with a timer, which keeps firing inside the nested loop of a
 * dialog's exec, so it must be created before that blocking call.
 */
#include "platform/qt/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "platform/cp932.h"
#include "platform/qt/qt_paths.h"

namespace platform {
namespace {


struct ButtonRow {
    MsgDlgButton button;
    QMessageBox::StandardButton qt;
    int result;
};

// The buttons in the order a message box shows them, with the modal result of each.
constexpr ButtonRow kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},          // "Yes"
    {mbNo, QMessageBox::No, mrNo},             // "No"
    {mbOK, QMessageBox::Ok, mrOk},             // "OK"
    {mbCancel, QMessageBox::Cancel, mrCancel},  // "Cancel"
    {mbAbort, QMessageBox::Abort, mrAbort},    // "Abort"
    {mbRetry, QMessageBox::Retry, mrRetry},    // "Retry"
    {mbIgnore, QMessageBox::Ignore, mrIgnore},  // "Ignore"
};

struct TypeRow {
    MsgDlgType type;
    QMessageBox::Icon icon;
    const char* caption;
};

// The icon and caption of each kind of box.
constexpr TypeRow kTypes[] = {
    {MsgDlgType::mtWarning, QMessageBox::Warning, "警告"},           // warning
    {MsgDlgType::mtError, QMessageBox::Critical, "エラー"},          // error
    {MsgDlgType::mtInformation, QMessageBox::Information, "情報"},   // information
    {MsgDlgType::mtConfirmation, QMessageBox::Question, "確認"},     // confirmation
    {MsgDlgType::mtCustom, QMessageBox::NoIcon, nullptr},               // custom: the program's name
};

}  // namespace

int QtMessageDlg(std::string_view text, MsgDlgType type, unsigned buttons) {
    QMessageBox box(QApplication::activeWindow());
    for (const TypeRow& t : kTypes) {
        if (t.type != type) continue;
        box.setIcon(t.icon);
        box.setWindowTitle(t.caption != nullptr ? QString::fromUtf8(t.caption) : QApplication::applicationName());
    }
    box.setText(LabelToQ(text));
    QMessageBox::StandardButtons shown;
    for (const ButtonRow& b : kButtons)
        if (buttons & b.button) shown |= b.qt;
    // Without a known button flag the box still gets an OK button. The lookup below goes through
    // all rows, not just the requested ones, so pressing it returns mrOk.
    if (!shown) shown = QMessageBox::Ok;
    box.setStandardButtons(shown);
    const int pressed = box.exec();
    for (const ButtonRow& b : kButtons)
        if (pressed == b.qt) return b.result;
    // closed without a button: Cancel when there is one, as the box's close box does
    return (buttons & mbCancel) ? mrCancel : mrNone;
}

void InstallQtMessageDlg() { SetMessageDlgHandler(&QtMessageDlg); }

ModalAnswer::ModalAnswer(QString button, QString text, bool set_text, int timeout_ms)
    : button_(std::move(button)), text_(std::move(text)), set_text_(set_text), remaining_ms_(timeout_ms) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswer::Poll);
    timer_.start();
}

void ModalAnswer::Poll() {
    // Counts nominal timer intervals, not measured time: 5000 ms at 5 ms allows 1000 polls, and
    // late ticks stretch the wait.
    remaining_ms_ -= timer_.interval();
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
        if (remaining_ms_ <= 0) timer_.stop();
        return;
    }
    // Stopped before the click, which may open another dialog whose loop would otherwise call Poll
    // again and answer that one too.
    timer_.stop();
    answered_ = true;
    // Title and text are saved now, since the dialog may be gone after the click.
    title_ = dialog->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) seen_text_ = box->text();
    if (set_text_) {
        auto* edit = qobject_cast<QLineEdit*>(dialog->focusWidget());
        if (edit == nullptr) edit = dialog->findChild<QLineEdit*>();
        if (edit != nullptr) edit->setText(text_);
    }
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        // The mnemonic mark is removed from a copy of the caption, so "&Yes" matches "Yes"; a
        // disabled button is passed over.
        if (b->text().remove(QChar(u'&')) == button_ && b->isEnabled()) {
            b->click();
            return;
        }
    }
    if (button_ == QLatin1String("OK")) dialog->accept();
    else dialog->reject();
}

}  // namespace platform
