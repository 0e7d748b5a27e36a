/*
 * Builds a small modal prompt with one edit box and runs it for an answer. Ask fills the label,
 * runs the dialog and hands the box's text back; nothing here clears the box between two showings.
 * Enter takes its own path: the event filter catches it in the box and BufferKeyUp decides whether
 * the dialog closes, while the buttons go straight to accept and reject.
 */
#include "engine/qt/input_form.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/input_text.h"
#include "platform/cp932.h"
#include "platform/incoming_text.h"
#include "platform/qt/one_line_edit.h"

namespace engine {

TInput::TInput(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("Input");
    setWindowTitle(QString::fromUtf8("文字入力"));
    QFont f(QString::fromUtf8("ＭＳ Ｐゴシック"));
    f.setPixelSize(12);
    setFont(f);
    Prompt = new QLabel(this);
    Prompt->setObjectName("Prompt");
    Prompt->setTextFormat(Qt::PlainText);
    Prompt->move(24, 16);
    Prompt->resize(161, 20);
    Buffer = new platform::OneLineEdit(this);  // a paste keeps its first line
    Buffer->setObjectName("Buffer");
    Buffer->setGeometry(24, 40, 161, 21);
    Buffer->installEventFilter(this);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(24, 72, 65, 25);
    Button1 = new QPushButton("Ok", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(120, 72, 65, 25);
    for (QPushButton* b : {Button1, Button2}) {
        b->setAutoDefault(false);  // Enter belongs to the edit box's own test
        b->setDefault(false);
    }
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(209, 111);
}

// The prompt is cut to 30 bytes before it is decoded, which makes room for 15 double-byte
// characters. On cancel, text keeps what the caller had in it.
bool TInput::Ask(std::string_view prompt, std::string& text) {
    Prompt->setText(QString::fromStdU16String(platform::cp932::Decode(prompt.substr(0, 30))));
    if (exec() != QDialog::Accepted) return false;
    text = platform::TakeIncoming(Buffer->text().toStdU16String());
    return true;
}

// The same dialog can be shown again after a button took the focus, so each showing puts it back
// in the edit box.
void TInput::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Buffer->setFocus();
}

bool TInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Buffer && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter must not reach the dialog: it would close it whatever the text is.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
    }
    // The release does the work that the swallowed press did not; returning true ends the event
    // here, and other keys go on to the base class.
    if (watched == Buffer && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            BufferKeyUp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The text is tested as code page 932 bytes. An empty box is refused before the conversion test,
// and a refused text stays in the box for correction.
void TInput::BufferKeyUp() {
    const std::string text = platform::cp932::Encode(Buffer->text().toStdU16String());
    if (!text.empty() && ConvertsToInt32(text)) {
        accept();
    } else {
        Buffer->setFocus();
    }
}

}  // namespace engine
