// The engine's dialogs: the input prompt, the save-before-run question and the step window.
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "engine/qt/engine_events.h"
#include "engine/qt/input_form.h"
#include "engine/qt/step_form.h"

using engine::TExecSaveForm;
using engine::TInput;
using engine::TStepForm;

namespace {

// Runs `act` once the dialog is showing modally.
void WhenShown(QDialog* dialog, std::function<void()> act) {
    // The timer polls because the blocking calls these tests make run their own event loop, so
    // nothing after such a call could press a button. It is a child of the dialog and goes away
    // with it even if the dialog never appears.
    auto* timer = new QTimer(dialog);
    timer->setInterval(5);
    // The action is captured by value, since WhenShown returns long before the timer first fires.
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, act] {
        if (!dialog->isVisible()) return;
        // Stopping comes before the action so that event processing inside it cannot start it a
        // second time. Deletion is deferred because the timer is still emitting the signal that
        // runs this lambda.
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

}  // namespace

class FormsTest : public QObject {
    Q_OBJECT

private slots:
    // Enter closes the box for a number that fits 32 bits, so 2147483648, one above the largest
    // signed value, keeps it open just as "12a" and an empty box do.
    void inputEnter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closesOnEnter");
        QTest::newRow("decimal") << "12" << true;
        QTest::newRow("hex") << "$1F" << true;
        QTest::newRow("letters after digits") << "12a" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("too large") << "2147483648" << false;
    }
    void inputEnter() {
        QFETCH(QString, typed);
        QFETCH(bool, closesOnEnter);
        TInput form;
        bool stayedOpen = false;
        WhenShown(&form, [&] {
            form.Buffer->setText(typed);
            QTest::keyClick(form.Buffer, Qt::Key_Return);
            // Visibility is read before the "Ok" click below, which closes the dialog in the rows
            // where Enter did not. Without that click, Ask would wait forever.
            stayedOpen = form.isVisible();
            if (stayedOpen) form.Button1->click();  // "Ok" accepts any text
        });
        std::string answer;
        QVERIFY(form.Ask("prompt", answer));
        // Ask returns true and hands back the typed text unchanged on both routes, so this flag is
        // what tells Enter from "Ok".
        QCOMPARE(stayedOpen, !closesOnEnter);
        QCOMPARE(QString::fromStdString(answer), typed);
    }

    void inputBoxKeepsAPastedFirstLine() {
        TInput form;
        QApplication::clipboard()->setText("12\r\n34");
        QTest::keySequence(form.Buffer, QKeySequence::Paste);
        QCOMPARE(form.Buffer->text(), QString("12"));
    }

    // Cancel must leave the caller's string and the box's text alone. The prompt of 40 letters is
    // shown as its first 30.
    void inputCancelKeepsTheBoxAndCutsThePrompt() {
        TInput form;
        form.Buffer->setText("previous");
        WhenShown(&form, [&] { form.Button2->click(); });
        std::string answer = "unchanged";
        QVERIFY(!form.Ask(std::string(40, 'p'), answer));
        QCOMPARE(QString::fromStdString(answer), QString("unchanged"));
        QCOMPARE(form.Buffer->text(), QString("previous"));
        QCOMPARE(form.Prompt->text(), QString(30, 'p'));
    }

    void execSave_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("no") << "Button1" << 2;
        QTest::newRow("save") << "Button2" << 1;
        QTest::newRow("save all") << "Button3" << 8;
        // Closing the window counts as "no": both give 2, so a run never starts on a dismissed
        // question.
        QTest::newRow("closed") << "" << 2;
    }
    void execSave() {
        QFETCH(QString, button);
        QFETCH(int, result);
        TExecSaveForm form;
        WhenShown(&form, [&] {
            if (button.isEmpty()) {
                form.reject();
            } else {
                form.findChild<QPushButton*>(button)->click();
            }
        });
        // "a.txt は保存されていません。" in code page 932.
        QCOMPARE(form.Ask("a.txt \x82\xCD", "\x95\xDB\x91\xB6"), result);
        // The labels hold Unicode while Ask takes code page 932 bytes: 0x82 0xCD must arrive as
        // one character, not two.
        QCOMPARE(form.TabLabel->text(), QString::fromUtf8("a.txt は"));
        QCOMPARE(form.MessLabel->text(), QString::fromUtf8("保存"));
    }

    void stepFormShowsTheWatchAndReturnsRedisp() {
        TStepForm form;
        QVERIFY(form.Redisp->isChecked());
        engine::TStepView view{"Num(1,a)", "a[0]", "", "Undefine"};
        // The checks run inside the action because they concern the labels while the window is up.
        // Clearing Redisp before OK is what makes ShowStep return false below.
        WhenShown(&form, [&] {
            QCOMPARE(form.Position->text(), QString("Num(1,a)"));
            QCOMPARE(form.VName->text(), QString("a[0]"));
            QCOMPARE(form.StatusLabel->text(), QString("Undefine"));
            form.Redisp->setChecked(false);
            form.OKButton->click();
        });
        QVERIFY(!form.ShowStep(view));
        QCOMPARE(form.windowTitle(), QString::fromUtf8("ステップ　変数の表示"));
    }

    void waitForEventSleepsBriefly() {
        QElapsedTimer clock;
        clock.start();
        engine::WaitForEventQt();
        // This is an upper bound alone: the wait must return by itself, with no event posted to
        // end it.
        QVERIFY(clock.elapsed() < 1000);
    }
};

QTEST_MAIN(FormsTest)
#include "forms_test.moc"
