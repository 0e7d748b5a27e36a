// Scrivant's window on the offscreen platform: box corners from the mouse and keys, the menus'
// enabling rules, the dialogs of box editing, string exchange and related execution, and the display
// commands.
#include <QtTest>

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "editor/qt/box_forms.h"
#include "editor/qt/font_dialog.h"
#include "editor/qt/main_form.h"
#include "platform/qt/qt_memo.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "shared/qt/document_tab_widget.h"
#include "shared/qt/modal_helper.h"

using editor::TMainForm;
using testing_support::WhenModalIs;

namespace {

// Like WhenModalIs, with time for a dialog that is slow to come up (a file dialog reading a folder
// on a busy machine).
template <class T>
void WhenModalIsSlow(std::function<void(T*)> act) {
    // Arm this before triggering the command that opens the dialog: a modal dialog keeps the
    // caller waiting, so only a timer running in the dialog's own event loop can reach it. The
    // timer has no parent and disposes of itself.
    auto* timer = new QTimer;
    // The count lives on the heap because it must outlast this function, and because the lambda's
    // captures are const: a captured int could not be counted up.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        T* w = qobject_cast<T*>(QApplication::activeModalWidget());
        // A modal widget of another type counts as a miss too, since the cast gives null. At 5 ms
        // a try, the 4000th miss comes after about 20 seconds; the timer then ends without running
        // the action.
        if (w == nullptr && ++*tries < 4000) return;
        // Stopped before the action runs, since the action may wait in an event loop of its own,
        // where a live timer would fire again. deleteLater is used because the timer is still
        // delivering its signal.
        timer->stop();
        timer->deleteLater();
        if (w != nullptr) act(w);
    });
    timer->start();
}

const char* const kKey = "Software\\Corvane\\Scrivant";

// The point of a memo's viewport where (line, column) stands.
QPoint PointAt(platform::QtMemo* memo, int line, int column) {
    // Line and column both count from 0. The row's starting offset plus the column gives the
    // character, and the centre of its rectangle keeps the click clear of the neighbouring
    // columns.
    memo->Flush();
    return memo->OffsetRect(memo->Model().RowOffset(line) + column).center();
}

// Types a name into a file dialog's name field. (selectFile leaves the field alone once it has the
// focus, which a shown dialog gives it at a moment of its own.)
void TypeFileName(QFileDialog* d, const QString& name) {
    // The field is found by its object name in Qt's own dialog; a native dialog has no such child.
    // A failed QVERIFY marks the test as failed but returns from this helper only.
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit != nullptr);
    edit->setText(name);
}

}  // namespace

// Qt Test runs the private slots on one object, so the folder, registry and shell below are shared
// by the tests, while each test builds its own window through Start.
class BoxMenusTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    platform::MemoryRegistryStore registry_;
    // Installed for the whole run, so recorded calls pile up across tests; a test that counts them
    // clears the list first.
    platform::RecordingShell shell_;

    // A window with no document at start, then a new document per text.
    std::unique_ptr<TMainForm> Start(const QStringList& texts = {}) {
        // Assigning the whole map drops what an earlier window stored under the key. ExecFileDir
        // is the temporary folder because the related-execution test saves there; ExecStartMode 0
        // keeps the start-up document away, so that tab i holds text i.
        registry_.keys[kKey] = {{"OpenFileDir", std::string("C:\\")},
                                {"ExecFileDir", dir_.path().toStdString()},
                                {"PathFileDir", std::string("C:\\")},
                                {"ExecStartMode", int32_t(0)}};
        auto form = std::make_unique<TMainForm>(registry_);
        form->SetArguments({});
        form->show();
        for (const QString& t : texts) {
            form->Model().NewDocument("new");
            // The new document is the last tab, hence Count() - 1. toStdString gives UTF-8 whereas
            // the memo holds code page 932 bytes, so texts passed to Start should be plain ASCII,
            // where the two agree.
            form->Model().PageControl1.Tab(form->Model().PageControl1.Count() - 1).Memo()->SetText(t.toStdString());
        }
        return form;
    }
    static platform::TextModel& Memo(TMainForm& form, int i) { return *form.Model().PageControl1.Tab(i).Memo(); }
    static platform::TextSelection& Selection(TMainForm& form, int i) {
        return *form.Model().PageControl1.Tab(i).Selection();
    }
    // Opens a menu, as a person would, so its enabling rule runs; then closes it.
    static void Open(TMainForm& form, const char* menu) {
        // Enabled states are brought up to date when a menu opens, so a test calls this after
        // changing documents, selection or clipboard and before reading an action. popup() returns
        // at once, unlike exec(), which would wait for a choice.
        QMenu* m = form.Menu(menu);
        QVERIFY(m != nullptr);
        m->popup(QPoint(10, 10));
        QTRY_VERIFY(m->isVisible());
        m->close();
    }

private slots:
    // With the recording shell in place, running a file leaves an entry in shell_.calls that the
    // test can read.
    void initTestCase() { platform::SetCurrentShell(&shell_); }
    // The pointer is taken back while shell_, a member of this object, still exists.
    void cleanupTestCase() { platform::SetCurrentShell(nullptr); }

    void cornersFromTheMouseAndKeys() {
        auto form = Start({"x\r\nabcdefghij\r\nab\r\nabcdefghij\r\n"});
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        platform::QtMemo* memo = form->PageControl1->MemoWidget(0);
        QWidget* vp = memo->viewport();
        // A drag from line 1 column 4 to line 3 column 7.
        QTest::mousePress(vp, Qt::LeftButton, {}, PointAt(memo, 1, 4));
        // The press alone shows the line, counted from 1: line index 1 reads "2".
        QCOMPARE(form->StatusPanel[0]->text(), QString("2"));
        QTest::mouseMove(vp, PointAt(memo, 3, 7));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, PointAt(memo, 3, 7));
        // Both corners show as line,column, with lines counted from 1 and columns from 0, so (1,4)
        // and (3,7) read "2,4 : 4,7".
        QCOMPARE(form->StatusPanel[0]->text(), QString("2,4 : 4,7"));
        form->Item("SquareCopy")->trigger();
        // The end column is exclusive: 4 to 7 takes "efg". The middle row "ab" ends before column
        // 4 and gives three spaces, so the copied block keeps its width.
        QCOMPARE(form->Clipboard().GetText(), std::string("efg\r\n   \r\nefg\r\n"));

        // A click shows only the line; the keys move the end corner and leave the status bar.
        QTest::mouseClick(vp, Qt::LeftButton, {}, PointAt(memo, 3, 2));
        QCOMPARE(form->StatusPanel[0]->text(), QString("4"));
        QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(form->Model().Box(), (editor::TBox{2, 3, 4, 3}));
        QCOMPARE(form->StatusPanel[0]->text(), QString("4"));
        form->Item("SquareCut")->trigger();
        // Columns 2 and 3 go, so "abcdefghij" loses "cd" and becomes "abefghij"; the other rows
        // stay as they were.
        QCOMPARE(Memo(*form, 0).Text(), std::string("x\r\nabcdefghij\r\nab\r\nabefghij\r\n"));
        memo->Flush();
        QCOMPARE(memo->ShownRow(3), QString("abefghij"));
    }

    // Each row gives the number of tabs, the length selected from the start of "abc", the
    // clipboard text and the object names expected to be enabled. An action not named in a row is
    // expected to be disabled.
    void editMenuEnabling_data() {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QStringList>("enabled");
        const QStringList all{"CopyMenu", "AddStringMenu", "FileNameCopyMenu", "FilePathCopy", "CutMenu",
                              "PasteMenu", "AllSelectMenu", "SquareCopy", "SquareCut", "SquarePaste",
                              "SquareString", "StringExchange"};
        QTest::newRow("no tab") << 0 << 0 << "x" << QStringList{};
        QTest::newRow("empty clipboard")
            << 1 << 0 << "" << QStringList{"FilePathCopy", "AllSelectMenu", "SquareString", "StringExchange"};
        // FileNameCopyMenu is missing from this row although the other edit actions are on: the
        // document comes from Start and has no path.
        QTest::newRow("selection and clipboard text")
            << 1 << 2 << "x"
            << QStringList{"CopyMenu", "AddStringMenu", "FilePathCopy", "CutMenu", "PasteMenu", "AllSelectMenu",
                           "SquareCopy", "SquareCut", "SquarePaste", "SquareString", "StringExchange"};
    }
    void editMenuEnabling() {
        QFETCH(int, tabs);
        QFETCH(int, selected);
        QFETCH(QString, clip);
        QFETCH(QStringList, enabled);
        auto form = Start(tabs ? QStringList{"abc"} : QStringList{});
        // Selection and clipboard are set before the menu opens, because the enabling rule reads
        // them at that moment.
        if (tabs) Selection(*form, 0).Select(0, selected);
        form->Clipboard().SetText(clip.toStdString());
        Open(*form, "EditMenu");
        // The loop goes over the menu's real actions, not over a list of names, so an action added
        // to the menu must also be added to the rows in which it is enabled. Separators are
        // actions as well and are passed over.
        for (QAction* a : form->Menu("EditMenu")->actions()) {
            if (a->isSeparator()) continue;
            QCOMPARE(a->isEnabled(), enabled.contains(a->objectName()));
        }
        // Opening the menu with no document also writes a notice to the status bar; with a
        // document that panel stays empty.
        QCOMPARE(form->StatusPanel[1]->text(), tabs ? QString() : QString::fromUtf8("ファイルが開かれていません。"));
    }

    void menusFollowTheOpenDocuments() {
        auto form = Start();
        Open(*form, "FileMenu");
        QVERIFY(form->Item("NewMenu")->isEnabled());
        QVERIFY(!form->Item("FileSaveMenu")->isEnabled());
        QVERIFY(!form->Item("CreatNewFile")->isChecked());  // the stored start-up option
        Open(*form, "SearchMenu");
        QVERIFY(!form->Item("SearchStrMenu")->isEnabled());
        Open(*form, "N5");
        QVERIFY(!form->Item("DisplayAllString")->isEnabled());
        // Related execution is open even with no document, unlike the display command checked
        // before it.
        QVERIFY(form->Item("RelExecMenu")->isEnabled());

        // From here a document exists. Each menu is opened again before its items are read, since
        // the states from the first round would still stand.
        form->Item("NewMenu")->trigger();
        Open(*form, "FileMenu");
        QVERIFY(form->Item("FileAllClearMenu")->isEnabled());
        Open(*form, "EditMenu");
        QVERIFY(form->Item("FilePathCopy")->isEnabled());
        QVERIFY(!form->Item("FileNameCopyMenu")->isEnabled());  // a new document has no path
        Open(*form, "N5");
        QVERIFY(form->Item("DisplayPanel")->isEnabled());

        // The start-up option toggles and is stored when the program ends.
        form->Item("CreatNewFile")->trigger();
        QVERIFY(form->Item("CreatNewFile")->isChecked());
        // Only the setting in memory is looked at here; the window is not closed in this test.
        QVERIFY(form->Model().Settings.ExecStartMode);
    }

    void fixedStringDialog() {
        auto form = Start({"abc\r\nd\r\nefgh\r\nij\r\n"});
        form->Clipboard().SetText("#\r\nsecond line");
        // The handler is set before the trigger, which does not return until the dialog closes. It
        // must therefore end by closing the dialog, or the test would wait on it.
        WhenModalIs<editor::TFixedStringForm>([](editor::TFixedStringForm* f) {
            QCOMPARE(f->windowTitle(), QString::fromUtf8("固定文字貼り付け"));
            QCOMPARE(f->Edit1->text(), QString("#"));  // the clipboard up to its first break
            QCOMPARE(f->SpinEdit1->value(), 0);
            QCOMPARE(f->SpinEdit1->maximum(), 100);
            f->SpinEdit1->setValue(3);
            f->OkButton->click();
        });
        form->Item("SquareString")->trigger();
        // The count is the number of rows: 3 puts "#" in front of the first three lines and leaves
        // "ij" alone.
        QCOMPARE(Memo(*form, 0).Text(), std::string("#abc\r\n#d\r\n#efgh\r\nij\r\n"));

        // The count is kept; closing the dialog otherwise changes nothing.
        WhenModalIs<editor::TFixedStringForm>([](editor::TFixedStringForm* f) {
            QCOMPARE(f->SpinEdit1->value(), 3);
            f->reject();
        });
        form->Item("SquareString")->trigger();
        QCOMPARE(Memo(*form, 0).Text(), std::string("#abc\r\n#d\r\n#efgh\r\nij\r\n"));

        // A count field left without a number counts as 0: nothing is pasted.
        WhenModalIs<editor::TFixedStringForm>([](editor::TFixedStringForm* f) {
            QCOMPARE(f->SpinEdit1->value(), 3);
            // setValue cannot produce an empty field, so the line edit inside the spin box is
            // emptied directly.
            f->SpinEdit1->findChild<QLineEdit*>()->clear();
            f->OkButton->click();
        });
        form->Item("SquareString")->trigger();
        QCOMPARE(Memo(*form, 0).Text(), std::string("#abc\r\n#d\r\n#efgh\r\nij\r\n"));
    }

    void stringExchangeDialog() {
        auto form = Start({"a=b;c\r\nkey=value\r\n"});
        // Set before the dialog opens, which then shows it in its first field.
        form->Model().Settings.Delmiter = std::string(1, '=');
        Selection(*form, 0).SelectAll();
        WhenModalIs<editor::TStringExchangeForm>([](editor::TStringExchangeForm* f) {
            QCOMPARE(f->windowTitle(), QString::fromUtf8("文字列交換"));
            QCOMPARE(f->Edit1->text(), QString("="));
            QCOMPARE(f->Edit2->text(), QString());
            f->Edit2->setText(";");
            f->OkButton->click();
        });
        form->Item("StringExchange")->trigger();
        // The parts on either side of "=" change places, the second ending at ";". In "a=b;c" the
        // parts are "a" and "b", and ";c" stays behind them. "key=value" has no ";", so its second
        // part runs to the end of the line. The result goes to the clipboard.
        QCOMPARE(form->Clipboard().GetText(), std::string("b=a;c\r\nvalue=key\r\n"));
        QCOMPARE(form->Model().Settings.Endstring, std::string(";"));

        WhenModalIs<editor::TStringExchangeForm>([](editor::TStringExchangeForm* f) {
            // An empty delimiter leaves nothing to split at; the command answers with an error in
            // the status bar.
            f->Edit1->clear();
            f->OkButton->click();
        });
        form->Item("StringExchange")->trigger();
        QCOMPARE(form->StatusPanel[1]->text(), QString::fromUtf8("Error : 交換区切り文字が設定されていません。"));
    }

    void relatedExecutionOfANewDocument() {
        auto form = Start({"echo hi"});
        // Cleared before the cancelled round, so the count of one further down also shows that
        // cancelling started nothing.
        shell_.calls.clear();
        // "いいえ" cancels.
        WhenModalIs<editor::TBatchForm>([](editor::TBatchForm* f) {
            QCOMPARE(f->FileLabel->text(), QString::fromUtf8("new を保存して実行しますか？"));
            f->NoButton->click();
        });
        form->Item("RelExecMenu")->trigger();
        QCOMPARE(form->StatusPanel[1]->text(), QString::fromUtf8("実行はキャンセルされました。"));

        // "保存", then a name in the save dialog, which starts in ExecFileDir and adds ".bat".
        const QString target = dir_.filePath("job");
        WhenModalIs<editor::TBatchForm>([target](editor::TBatchForm* f) {
            f->SaveButton->click();
            // The click only ends the question; the file dialog comes up after this handler has
            // returned, so there is still time to set the wait for it here.
            WhenModalIsSlow<QFileDialog>([target](QFileDialog* d) {
                QCOMPARE(d->objectName(), QString("BatchSaveDialog"));
                QCOMPARE(d->defaultSuffix(), QString("bat"));
                TypeFileName(d, target);
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(d, "accept");
            });
        });
        form->Item("RelExecMenu")->trigger();
        QFile written(target + ".bat");
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file ends with a line break although the text given to the memo had none.
        QCOMPARE(written.readAll(), QByteArray("echo hi\r\n"));
        QCOMPARE(shell_.calls.size(), size_t(1));
        QVERIFY(shell_.calls[0].kind == platform::RecordingShell::Call::kOpen);
        QCOMPARE(QString::fromStdString(shell_.calls[0].target), target + ".bat");
        // Saving for execution does not give the document the file's name: the tab still reads
        // "new".
        QCOMPARE(form->PageControl1->tabText(0), QString("new"));
    }

    void fontForAllDocumentsAndTheLastChoice() {
        auto form = Start({"a", "b", "c"});
        QFont chosen("Monospace");
        chosen.setPointSize(21);
        WhenModalIs<editor::TFontDialog>([chosen](editor::TFontDialog* d) {
            QCOMPARE(d->Font().family(), QString::fromUtf8("ＭＳ Ｐゴシック"));  // the first choice
            QCOMPARE(d->Font().pixelSize(), 12);
            d->FontPicker->setCurrentFont(chosen);
            d->ColorBox->setCurrentIndex(9);  // red
            d->OkButton->click();
        });
        // Only one tab is active, yet the font and colour are expected on all three.
        form->Item("DisplayAllString")->trigger();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(form->PageControl1->MemoWidget(i)->font().pointSize(), 21);
            QCOMPARE(form->PageControl1->MemoWidget(i)->palette().color(QPalette::Text), QColor(Qt::red));
        }
        // A tab opened afterwards has the standard font.
        form->Item("NewMenu")->trigger();
        QVERIFY(form->PageControl1->MemoWidget(3)->font().pointSize() != 21);

        // The dialog starts from the last choice, not from the memo; a cancel changes nothing.
        form->Model().PageControl1.SetActive(3);
        WhenModalIs<editor::TFontDialog>([](editor::TFontDialog* d) {
            QCOMPARE(d->FontPicker->currentFont().pointSize(), 21);
            QCOMPARE(d->ColorBox->currentData().value<QColor>(), QColor(Qt::red));
            d->CancelButton->click();
        });
        form->Item("DisplayString")->trigger();
        QVERIFY(form->PageControl1->MemoWidget(3)->font().pointSize() != 21);
    }

    void backgroundOfTheActiveDocument() {
        auto form = Start({"a", "b"});
        WhenModalIs<QColorDialog>([](QColorDialog* d) {
            QCOMPARE(d->currentColor(), QColor(Qt::black));  // at first black
            d->setCurrentColor(QColor(0, 128, 0));
            QMetaObject::invokeMethod(d, "accept");
        });
        form->Item("DisplayPanel")->trigger();
        // The first tab is the active one: adding documents in Start leaves it in front.
        QCOMPARE(form->PageControl1->MemoWidget(0)->palette().color(QPalette::Base), QColor(0, 128, 0));
        QVERIFY(form->PageControl1->MemoWidget(1)->palette().color(QPalette::Base) != QColor(0, 128, 0));
        WhenModalIs<QColorDialog>([](QColorDialog* d) {
            QCOMPARE(d->currentColor(), QColor(0, 128, 0));  // then the last colour chosen
            d->reject();
        });
        // This command shares its starting colour with DisplayPanel. The cancel must keep the
        // green from reaching the second tab.
        form->Item("DisplayAllPanel")->trigger();
        QVERIFY(form->PageControl1->MemoWidget(1)->palette().color(QPalette::Base) != QColor(0, 128, 0));
    }
};

// Supplies main() with a QApplication and runs the slots. The .moc include after it has to stay,
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(BoxMenusTest)
#include "box_menus_test.moc"
