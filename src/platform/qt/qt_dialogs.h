// Message boxes on screen, and answering modal dialogs in tests.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

#include "platform/dialogs.h"

class QDialog;
class QWidget;

namespace platform {

// Installs the handler that shows MessageDlg boxes as Qt message boxes (the programs do at start-up).
void InstallQtMessageDlg();
// The Qt message box behind InstallQtMessageDlg, shown modally; returns the modal result.
int QtMessageDlg(std::string_view text, MsgDlgType type, unsigned buttons);

// Answers the next modal dialog that opens, without a person: once a modal dialog is the active
// modal widget, `text` (when set) is typed into its focused line edit (else its first one) and the
// button whose caption is `button` is clicked; with no such button the dialog is accepted (button
// "OK") or rejected (anything else). Checks every few milliseconds while the event loop runs; gives up
// after `timeout_ms`. One answerer answers one dialog.
class ModalAnswer final : public QObject {
    Q_OBJECT

public:
    explicit ModalAnswer(QString button, QString text = QString(), bool set_text = false, int timeout_ms = 5000);

    static ModalAnswer* Button(const QString& button) { return new ModalAnswer(button); }
    static ModalAnswer* TypeAndPress(const QString& text, const QString& button) {
        return new ModalAnswer(button, text, true);
    }

    bool answered() const { return answered_; }
    QString seenTitle() const { return title_; }  // the answered dialog's caption
    QString seenText() const { return seen_text_; }  // a message box's text

private:
    void Poll();

    QString button_;
    QString text_;
    bool set_text_;
    bool answered_ = false;
    QString title_;
    QString seen_text_;
    QTimer timer_;
    int remaining_ms_;
};

}  // namespace platform
