/*
 * Asks a question in a modal dialog with four buttons and returns which answer was given. Each
 * button ends in Answer(), which stores the value and closes the dialog; Ask() then reads the
 * stored value. The form can be asked again, as every Ask() sets the text and the answer anew.
 */
#include "shared/qt/check_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/replace.h"

namespace shared {

TCheckForm::TCheckForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("CheckForm");
    setWindowTitle(QString::fromUtf8("置換確認"));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    auto make = [this](const char* name, const char* caption, int value) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        b->setAutoDefault(false);  // no default button: Enter answers nothing
        b->setDefault(false);
        // `value` is captured by copy, since the click comes long after make() has returned.
        connect(b, &QPushButton::clicked, this, [this, value] { Answer(value); });
        return b;
    };
    Button1 = make("Button1", "はい", kAnswerReplace);
    Button2 = make("Button2", "いいえ", kAnswerSkip);
    Button3 = make("Button3", "全て", kAnswerAll);
    Button4 = make("Button4", "キャンセル", kAnswerCancel);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    resize(311, 80);
}

void TCheckForm::Answer(int value) {
    answer_ = value;
    done(value);
}

// QDialog also calls reject() when the window is closed, so that counts as the cancel answer.
void TCheckForm::reject() { Answer(kAnswerCancel); }

void TCheckForm::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Escape is taken here and answers nothing, the question stays.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    // QDialog's own handler would turn Escape into reject(), and so into a cancel, which is why
    // Escape must not get this far.
    QDialog::keyPressEvent(event);
}

int TCheckForm::Ask(const QString& question) {
    Label1->setText(question);
    // Set before exec() so that an answer from an earlier question cannot be returned if the
    // dialog ends without Answer().
    answer_ = kAnswerCancel;
    exec();
    return answer_;
}

}  // namespace shared
