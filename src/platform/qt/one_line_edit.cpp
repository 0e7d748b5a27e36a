/*
 * Keeps line breaks out of one-line boxes by cutting pasted and dropped text before QLineEdit sees
 * it. Paste keys, the context menu and the middle button end in InsertFirstLine; a drop is instead
 * replayed with shortened data. Other key, mouse and drop events go to QLineEdit unchanged.
 * MakeOneLine puts such a box into a combo box.
 */
#include "platform/qt/one_line_edit.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

namespace platform {

// For example "ab\r\ncd" gives "ab", and a text that begins with a break gives an empty string.
QString FirstLine(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' || text[i] == u'\n') return text.left(i);
    return text;
}

OneLineEdit::OneLineEdit(QWidget* parent) : QLineEdit(parent) {}

OneLineEdit::OneLineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

void OneLineEdit::InsertFirstLine(const QString& text) {
    if (isReadOnly()) return;
    const QString line = FirstLine(text);
    // As the box's own paste: nothing to insert and nothing selected leaves the box alone.
    if (!line.isEmpty() || hasSelectedText()) insert(line);
}

void OneLineEdit::PasteFirstLine() { InsertFirstLine(QGuiApplication::clipboard()->text()); }

void OneLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteFirstLine();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void OneLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The menu belongs to the box and may be destroyed while exec runs; the pointer then turns
    // null and the delete below does nothing.
    QPointer<QMenu> menu = createStandardContextMenu();
    // The standard menu's paste item (its caption is the box's own "&Paste", in the language loaded)
    // pastes through the cut instead.
    const QString caption = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste") && !action->text().startsWith(caption)) continue;
        // Without this the box's own paste would run too and insert the uncut text.
        disconnect(action, nullptr, this, nullptr);
        connect(action, &QAction::triggered, this, &OneLineEdit::PasteFirstLine);
    }
    menu->exec(event->globalPos());
    delete menu;
}

void OneLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        InsertFirstLine(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void OneLineEdit::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    // Text equal to its own first line has no break, so the original event can go through as it
    // is.
    if (mime == nullptr || !mime->hasText() || FirstLine(mime->text()) == mime->text()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QMimeData cut;
    cut.setText(FirstLine(mime->text()));
    QDropEvent forward(event->position(), event->possibleActions(), &cut, event->buttons(), event->modifiers());
    QLineEdit::dropEvent(&forward);
    // The drag's sender sees only the original event, so the outcome is copied back to it.
    event->setDropAction(forward.dropAction());
    event->setAccepted(forward.isAccepted());
}

void MakeOneLine(QComboBox* combo) {
    if (combo == nullptr || qobject_cast<OneLineEdit*>(combo->lineEdit()) != nullptr) return;
    auto* edit = new OneLineEdit(combo);
    if (QLineEdit* old = combo->lineEdit()) {
        edit->setObjectName(old->objectName());
        edit->setMaxLength(old->maxLength());
    }
    // Read before setLineEdit, which deletes the old editor, and put back once the new one is in
    // place.
    const QString text = combo->currentText();
    combo->setLineEdit(edit);
    combo->setEditText(text);
}

}  // namespace platform
