// TInput: the prompt of the Input command. Its edit box keeps the last answer from one showing to
// the next; Enter closes it only on a text that converts to a 32-bit integer, while "Ok" accepts
// any text.
#pragma once

#include <QDialog>

#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

namespace engine {

class TInput : public QDialog {
    Q_OBJECT

public:
    explicit TInput(QWidget* parent = nullptr);

    // Shows the prompt modally; true and the edit box's text unless cancelled.
    bool Ask(std::string_view prompt, std::string& text);

    QLabel* Prompt;
    QLineEdit* Buffer;
    QPushButton* Button1;  // "Ok"
    QPushButton* Button2;  // "Cancel"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BufferKeyUp();
};

}  // namespace engine
