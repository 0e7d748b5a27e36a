// One-line edit boxes: a pasted or dropped text is cut at its first line break (CR or LF), as the
// dialogs' own 貼り付け commands do, so a box never holds a break that a search or a replace would
// then carry into the text. Every one-line box of every window is one of these.
#pragma once

#include <QLineEdit>

class QComboBox;

namespace platform {

// The text before the first CR or LF.
QString FirstLine(const QString& text);

class OneLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit OneLineEdit(QWidget* parent = nullptr);
    explicit OneLineEdit(const QString& text, QWidget* parent = nullptr);

    // Pastes the clipboard's first line (Ctrl+V, Shift+Insert and the context menu come here).
    void PasteFirstLine();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;  // the middle button's paste of the selection
    void dropEvent(QDropEvent* event) override;

private:
    void InsertFirstLine(const QString& text);
};

// Gives an editable combo box a OneLineEdit as its line edit.
void MakeOneLine(QComboBox* combo);

}  // namespace platform
