// Quendrix's main window on the offscreen platform: start-up, the wiring of menus, keys and quick
// buttons, closing, and one whole conversion run with F10 and stepped with F7 and F8, compared with
// what quendrix-run gives for the same files.
#include <QtTest>

#include <QClipboard>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include "platform/clipboard.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_memo.h"
#include "platform/qt/qt_paths.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "shared/launchers.h"
#include "shared/qt/document_tab_widget.h"
#include "shared/qt/modal_helper.h"
#include "shared/qt/temp_files.h"
#include "shared/qt/replace_form.h"
#include "workbench/qt/forms.h"
#include "workbench/qt/main_form.h"

using testing_support::ReadFile;
using testing_support::WhenModal;
using workbench::TMainForm;

namespace {

// The next modal file dialog chooses this file.
void ChooseFile(const QString& path) {
    WhenModal([path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog != nullptr);
        // Typed into the name box, as a person would: the dialog's folder list may still be loading.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name != nullptr);
        name->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// A key as the user presses it: delivered to the window's widget that has the focus, else to the
// window.
void Key(TMainForm& form, Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus != nullptr && focus->window() == &form ? focus : &form;
    QTest::keyClick(target, key);
}

std::string Status(TMainForm& form) { return form.Bench().Status(); }

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    platform::MemoryRegistryStore registry_;

    QString Write(const QString& name, const QByteArray& bytes) { return testing_support::WriteFile(dir_, name, bytes); }

    std::unique_ptr<TMainForm> Start() {
        auto form = std::make_unique<TMainForm>(registry_);
        form->show();
        return form;
    }

private slots:
    void startShowsTheGreetingThenTheStartPage() {
        auto form = Start();
        QCOMPARE(form->MidPanel->currentWidget(), form->GreetPanel);
        QVERIFY(!form->Menu("ExecMenu")->menuAction()->isEnabled());
        QTRY_COMPARE(form->LeftPanel->width(), 250);
        QTRY_COMPARE(form->RightPanel->width(), 250);
        QTRY_COMPARE(form->TracePanel->height(), 250);
        QVERIFY(form->Timer1.isActive());
        QCOMPARE(form->Timer1.interval(), 3000);
        // Before a start script is chosen the Execute keys do nothing.
        form->Bench().SetStatus("unchanged");
        Key(*form, Qt::Key_F10);
        QCOMPARE(Status(*form), std::string("unchanged"));
        form->Bench().Timer1Timer();
        QCOMPARE(form->MidPanel->currentWidget(), static_cast<QWidget*>(form->WebBrowser1));
        QVERIFY(form->WebBrowser1->toPlainText().contains("Quendrix"));
        form->Item("ScriptNew")->trigger();
        QCOMPARE(form->MidPanel->currentWidget(), static_cast<QWidget*>(form->PageControl1));
    }

    void runAndStepMatchTheDriver() {
        // Long enough for the run to take a while, so F7 can be pressed while it goes on.
        QByteArray source;
        for (int i = 0; i < 100000; ++i) source += QByteArray::number(i) + ",name " + QByteArray::number(i % 7) + ",x\r\n";
        const QString source_path = Write("source.txt", source);
        const QString script = Write("start.txt",
                                     "Clear\r\n"
                                     "For !_Eof Do {\r\n"
                                     "_GetString(',',a),_FindSkip(','),_GetString(',',b)\r\n"
                                     "Insert(b+':'+a),CRLF,_Next\r\n"
                                     "}\r\n"
                                     "Trace('done')\r\n");
        QProcess driver;
        driver.start(QUENDRIX_RUN, {"--source", source_path, "--write-output", dir_.filePath("want-output"),
                                    "--write-trace", dir_.filePath("want-trace"), script});
        QVERIFY(driver.waitForFinished(60000));
        QCOMPARE(driver.exitCode(), 0);
        const QString want_status = QString::fromUtf8(driver.readAllStandardOutput()).trimmed();
        const QByteArray want_output = ReadFile(dir_.filePath("want-output"));
        const QByteArray want_trace = ReadFile(dir_.filePath("want-trace"));
        QVERIFY(want_trace.startsWith("done"));

        auto form = Start();
        ChooseFile(source_path);
        form->Item("LoadMenu")->trigger();
        QCOMPARE(form->Bench().SourcePane.Count(), 100000);
        ChooseFile(script);
        form->Item("ScriptLoad")->trigger();
        QVERIFY(form->Menu("ExecMenu")->menuAction()->isEnabled());

        Key(*form, Qt::Key_F10);
        QCOMPARE(QByteArray::fromStdString(form->Bench().OutputPane.Text()), want_output);
        QCOMPARE(QByteArray::fromStdString(form->Bench().TracePane.Text()), want_trace);
        QCOMPARE(QString::fromStdString(platform::cp932::ToUtf8(Status(*form))), want_status);

        // Again, from the top (the cursors stay where a run leaves them): F7 during the run makes it
        // wait before each sentence, each F8 lets one go, and F9 lets the rest run.
        form->Bench().Engine.Panes.SourceCursor = engine::TTextPos{0, 1};
        form->Bench().Engine.Panes.OutputCursor = engine::TTextPos{0, 1};
        std::vector<std::string> steps;
        QTimer stepper;
        stepper.setInterval(1);
        connect(&stepper, &QTimer::timeout, [&] {
            if (form->Bench().Engine.Run.Running == 0) return;
            const std::string status = Status(*form);
            if (status.rfind("Step,", 0) != 0) {
                if (steps.empty() && form->Bench().Engine.Settings.StepMode == 0) Key(*form, Qt::Key_F7);
                return;
            }
            if (!steps.empty() && steps.back() == status) return;
            steps.push_back(status);
            Key(*form, steps.size() < 6 ? Qt::Key_F8 : Qt::Key_F9);
        });
        stepper.start();
        Key(*form, Qt::Key_F10);
        stepper.stop();
        QCOMPARE(QByteArray::fromStdString(form->Bench().OutputPane.Text()), want_output);
        QCOMPARE(QByteArray::fromStdString(form->Bench().TracePane.Text()), want_trace);
        QCOMPARE(QString::fromStdString(platform::cp932::ToUtf8(Status(*form))), want_status);
        // Six steps through the loop's body, its two lines in turn.
        QCOMPARE(steps.size(), size_t(6));
        for (size_t i = 0; i + 1 < steps.size(); ++i) {
            QVERIFY(steps[i].rfind("Step,start.txt-", 0) == 0);
            QVERIFY(steps[i].substr(0, 17) != steps[i + 1].substr(0, 17));
        }
        QCOMPARE(form->Bench().Engine.Settings.StepMode, uint8_t(0));
    }

    void escapeEndsALongRunAtOnce() {
        // The cursor never moves on, so the loop never ends.
        const QString script = Write("endless.txt", "Num(0,n)\r\nFor !_Eof Do Inc(n)\r\n");
        auto form = Start();
        form->Bench().SourcePane.SetText("x");
        form->Bench().Settings.ExecScript = script.toStdString();
        bool pressed = false;
        QTimer::singleShot(100, [&] {
            pressed = true;
            Key(*form, Qt::Key_Escape);
        });
        form->Bench().RunCmdClick();
        QVERIFY(pressed);
        QCOMPARE(Status(*form), std::string("\x92\x86\x92" "f"));  // "中断"
    }

    void closeDuringARunWaitsForTheRun() {
        const QString script = Write("endless.txt", "Num(0,n)\r\nFor !_Eof Do Inc(n)\r\n");
        registry_.keys.clear();
        auto form = Start();
        form->Bench().SourcePane.SetText("x");
        form->Bench().Settings.ExecScript = script.toStdString();
        bool refused = false;
        QTimer::singleShot(100, [&] { refused = !form->close(); });
        form->Bench().RunCmdClick();
        QVERIFY(refused);  // the window stayed while the run went on
        QCOMPARE(form->Bench().Engine.Run.RunState, engine::kAborted);
        QVERIFY(form->isVisible());
        QTRY_VERIFY(!form->isVisible());  // closed once the run had returned
        QVERIFY(!registry_.keys.empty());
    }

    void quickClicksDuringARunStartNoSecondRun() {
        const QString script = Write("quick.txt", "Step ON\r\nInsert('q')\r\n");
        auto form = Start();
        form->Bench().Settings.Quick[0] = script.toStdString();
        QToolButton* button = form->QScript[0];
        // Two quick clicks: the second arrives while the first run waits in its step.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QTimer release;
        release.setInterval(20);
        int waits = 0;
        connect(&release, &QTimer::timeout, [&] {
            if (form->Bench().Engine.Run.Running != 0) {
                ++waits;
                Key(*form, Qt::Key_F8);
            }
        });
        release.start();
        QTRY_VERIFY(waits > 0 && form->Bench().Engine.Run.Running == 0);
        QTest::qWait(50);
        release.stop();
        QCOMPARE(QByteArray::fromStdString(form->Bench().OutputPane.Text()), QByteArray("q"));
        QCOMPARE(form->Bench().Settings.ExecScript, script.toStdString());
        QVERIFY(!form->Menu("ExecMenu")->menuAction()->isEnabled());
    }

    // A right click on a quick button edits its binding, once; no tool bar menu of the toolkit comes
    // up on the press (it would hide the bar behind the View menu's back).
    void rightClickOnAQuickButtonEditsItsBinding() {
        QTest::failOnWarning(QRegularExpression("Recursive call"));  // a second dialog inside the first
        auto form = Start();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        bool edited = false;
        testing_support::WhenModalIs<workbench::TQuickScriptForm>([&](workbench::TQuickScriptForm* f) {
            edited = true;
            f->close();
        });
        // The right button as X delivers it: the press, the context menu request, the release.
        QToolButton* button = form->QScript[3];
        const QPoint at = button->rect().center();
        QTest::mousePress(button, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &request);
        QString popup;  // the items of a menu that came up, which is closed again
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) popup += a->text();
            menu->close();
        }
        QCOMPARE(popup, QString());
        QTest::mouseRelease(button, Qt::RightButton, {}, at);
        QTRY_VERIFY(edited);
        QVERIFY(form->ControlBar1->isVisible());
        QVERIFY(form->createPopupMenu() == nullptr);
    }

    // Hiding Output leaves it one pixel wide, whatever its scroll bars would like, and the width
    // buttons store and apply that pixel; showing it again gives 300.
    void hiddenOutputIsOnePixelWide() {
        auto form = Start();
        QTRY_COMPARE(form->RightPanel->width(), 250);
        QAction* display = form->Item("OutputDisplay");
        display->trigger();
        QVERIFY(!display->isChecked());
        QTRY_COMPARE(form->RightPanel->width(), 1);
        form->WidthGetBtn->click();
        QCOMPARE(form->Bench().Settings.OutputWidth, 1);
        display->trigger();
        QTRY_COMPARE(form->RightPanel->width(), 300);
        form->WidthSetBtn->click();
        QTRY_COMPARE(form->RightPanel->width(), 1);
        form->Bench().Settings.ScriptHeight = 1;
        form->WidthSetBtn->click();
        QTRY_COMPARE(form->TracePanel->height(), 1);
    }

    void closeAsksOnceForModifiedTabsAndSavesOnlyWhenClosing() {
        registry_.keys.clear();
        auto form = Start();
        form->Item("ScriptNew")->trigger();
        form->Item("ScriptNew")->trigger();
        for (int i = 0; i < 2; ++i) form->Bench().PageControl1.Tab(i).Memo()->Replace(0, 0, "typed");
        {
            platform::ScriptedMessageDlg boxes({platform::mrNo});
            QVERIFY(!form->close());
            QCOMPARE(boxes.boxes.size(), size_t(1));
            QVERIFY(registry_.keys.empty());
        }
        {
            platform::ScriptedMessageDlg boxes({platform::mrYes});
            QVERIFY(form->close());
            QCOMPARE(boxes.boxes.size(), size_t(1));
            QVERIFY(!registry_.keys.empty());
        }
    }

    void debugDialogStaysOpenUntilItsChecksPass() {
        auto form = Start();
        workbench::TDebugForm* debug = form->DebugForm;
        WhenModal([debug](QWidget* w) {
            QCOMPARE(w, static_cast<QWidget*>(debug));
            debug->ValCheck->setChecked(true);
            debug->RadioGroup1->SetItemIndex(1);
            debug->Edit1->setText("a");
            debug->Edit2->setText("-1");
            debug->Button1->click();
            QCOMPARE(debug->ErrMes->text(), QString("Array Value Error"));
            QVERIFY(debug->isVisible());
            debug->Edit2->setText("x");
            debug->Button1->click();
            QCOMPARE(debug->ErrMes->text(), QString("Array Number Error"));
            debug->Edit2->setText("2");
            debug->Button1->click();
        });
        form->Item("DebugMenu")->trigger();
        QCOMPARE(form->Bench().Engine.Settings.WatchOn, uint8_t(1));
        QCOMPARE(form->Bench().Engine.Settings.WatchKind, 1);
        QCOMPARE(form->Bench().Engine.Settings.WatchIndex, 2);
        // With the watch off the dialog closes at once, whatever the boxes hold.
        WhenModal([debug](QWidget*) {
            QVERIFY(debug->ErrMes->text().isEmpty());  // emptied whenever the dialog is shown
            debug->ValCheck->setChecked(false);
            debug->Edit1->clear();
            debug->Button1->click();
        });
        form->Item("DebugMenu")->trigger();
        QCOMPARE(form->Bench().Engine.Settings.WatchOn, uint8_t(0));
    }

    void editMenuActsOnTheFocusedPaneAndMarksTheTab() {
        auto form = Start();
        form->Item("ScriptNew")->trigger();
        platform::QtMemo* memo = form->PageControl1->MemoWidget(0);
        QVERIFY(memo != nullptr);
        memo->Model().SetText("abc");
        memo->Selection().Select(0, 2);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        memo->setFocus();
        QTRY_COMPARE(form->FocusedPane(), workbench::Pane::Script);
        QMenu* edit = form->Menu("EditMenu");
        emit edit->aboutToShow();
        QVERIFY(form->Item("EditCut")->isEnabled());
        form->Item("EditCut")->trigger();
        QCOMPARE(memo->Model().Text(), std::string("c"));
        QVERIFY(form->Bench().ScriptTabModified(0));
        QCOMPARE(form->Clipboard().GetText(), std::string("ab"));
    }

    // A new script takes the font of the script pop-up's font dialog, an opened file the fixed one.
    void newScriptsTakeTheScriptDialogsFont() {
        const QString path = Write("opened.txt", "x");
        auto form = Start();
        form->Item("ScriptNew")->trigger();
        const QFont fresh = form->PageControl1->MemoWidget(0)->font();
        QCOMPARE(fresh.family(), QString::fromUtf8("ＭＳ Ｐゴシック"));
        QCOMPARE(fresh.pixelSize(), 12);
        form->Bench().OpenScriptTab(platform::NativeFromQt(path));
        const QFont opened = form->PageControl1->MemoWidget(1)->font();
        QCOMPARE(opened.family(), QString::fromUtf8("ＭＳ ゴシック"));
        QCOMPARE(opened.pointSize(), 9);
    }

    // The search dialog shows the area in use, and no area while none is chosen, even after an area
    // was clicked in a cancelled dialog.
    void searchDialogShowsNoAreaWhileNoneIsChosen() {
        auto form = Start();
        workbench::TSearchForm* search = form->SearchForm;
        WhenModal([search](QWidget*) {
            search->RadioGroup1->SetItemIndex(1);
            search->Button2->click();
        });
        form->Item("SearchStr")->trigger();
        QCOMPARE(form->Bench().Engine.Panes.SearchTarget, -1);
        int shown = -2;
        WhenModal([search, &shown](QWidget*) {
            shown = search->RadioGroup1->ItemIndex();
            search->Button1->click();
        });
        form->Item("SearchStr")->trigger();
        QCOMPARE(shown, -1);
        QCOMPARE(form->Bench().Engine.Panes.SearchTarget, -1);
    }

    // Every one-line box keeps a pasted text's first line, through the dialogs' own 貼り付け and
    // through the paste key alike.
    void oneLineBoxesKeepAPastedFirstLine() {
        platform::MemoryClipboard clipboard;
        clipboard.SetText("first\r\nsecond");
        workbench::TSearchForm search(clipboard);
        search.N2->trigger();
        QCOMPARE(search.Edit1->text(), QString("first"));
        workbench::TUtilityForm utility(clipboard);
        utility.EditPaste->trigger();
        QCOMPARE(utility.ExePath->text(), QString("first"));
        QCOMPARE(utility.EditPaste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
        workbench::TQuickScriptForm quick;
        QApplication::clipboard()->setText("hint\nmore");
        QTest::keySequence(quick.HintEdit, QKeySequence::Paste);
        QCOMPARE(quick.HintEdit->text(), QString("hint"));
    }

    // A start-page link goes to the opener; one it refuses is said in the status text.
    void startPageLinksGoToTheOpener() {
        auto form = Start();
        platform::RecordingShell shell;
        platform::SetCurrentShell(&shell);
        emit form->WebBrowser1->anchorClicked(QUrl("https://example.com/a"));
        shell.succeed = false;
        emit form->WebBrowser1->anchorClicked(QUrl("https://example.com/b"));
        platform::SetCurrentShell(nullptr);
        QCOMPARE(shell.calls.size(), size_t(2));
        QCOMPARE(shell.calls[0].target, std::string("https://example.com/a"));
        QCOMPARE(Status(*form), shared::OpenFailedMessage("https://example.com/b"));
    }

    // The font dialog starts from the family that stands in for "ＭＳ Ｐゴシック" at its size, and fits
    // the screen.
    void fontDialogStartsFromTheStandInFont() {
        auto form = Start();
        QFont asked(QString::fromUtf8("ＭＳ Ｐゴシック"));
        asked.setPixelSize(12);
        const QFontInfo stand_in(asked);
        QFont started;
        QRect area, placed;
        testing_support::WhenModalIs<QFontDialog>([&](QFontDialog* d) {
            started = d->currentFont();
            area = d->screen()->availableGeometry();
            placed = d->frameGeometry();
            d->reject();
        });
        form->Item("DisplayFont")->trigger();
        QCOMPARE(started.family(), stand_in.family());
        QCOMPARE(started.pointSizeF(), stand_in.pointSizeF());
        // Sized to the screen's free area; where it goes is the dialog's own showing.
        QVERIFY(placed.width() <= area.width() && placed.height() <= area.height());
    }
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
