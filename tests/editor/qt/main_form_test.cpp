// Scrivant's main window on the offscreen platform: start-up, closing, menus, the result pane, the
// replace confirmation, the tab row and drops.
#include <QtTest>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>

#include "editor/qt/main_form.h"
#include "editor/qt/srch_word_get_form.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_memo.h"
#include "platform/registry.h"
#include "shared/qt/check_form.h"
#include "shared/qt/document_tab_widget.h"
#include "shared/qt/info_form.h"
#include "shared/qt/modal_helper.h"
#include "shared/qt/replace_form.h"

using editor::TMainForm;
using testing_support::WhenModal;

namespace {

const char* const kKey = "Software\\Corvane\\Scrivant";

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    platform::MemoryRegistryStore registry_;

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // A window started with these arguments; ExecStartMode as given.
    std::unique_ptr<TMainForm> Start(const QStringList& args, bool new_document) {
        registry_.keys[kKey] = {{"OpenFileDir", std::string("C:\\")},
                                {"ExecFileDir", std::string("C:\\")},
                                {"PathFileDir", std::string("C:\\")},
                                {"ExecStartMode", int32_t(new_document ? 1 : 0)}};
        auto form = std::make_unique<TMainForm>(registry_);
        std::vector<std::string> a;
        for (const QString& s : args) a.push_back(s.toStdString());
        form->SetArguments(a);
        form->show();
        return form;
    }

private slots:
    void startWithArguments() {
        const QString a = Write("a.txt", "alpha\r\n");
        const QString b = Write("b.txt", "beta");
        auto form = Start({a, dir_.filePath("missing.txt"), b}, true);
        QCOMPARE(form->PageControl1->count(), 3);
        QCOMPARE(form->PageControl1->tabText(0), QString("a.txt"));
        QCOMPARE(form->PageControl1->tabText(1), QString("b.txt"));
        QCOMPARE(form->PageControl1->tabText(2), QString::fromUtf8("新規"));
        QCOMPARE(form->PageControl1->currentIndex(), 1);
        QCOMPARE(form->StatusPanel[0]->text(), QString("3"));
        QVERIFY(!form->Panel1->isVisible());
        QCOMPARE(form->windowTitle(), QString("Corvane Scrivant3"));
        // the confirmation box waits at the bottom edge of the window, centred
        const QRect main = form->frameGeometry();
        const int bottom = main.top() + main.height() - form->CheckForm->frameGeometry().height();
        QVERIFY2(std::abs(form->CheckForm->y() - bottom) <= 4, "at the bottom edge");
        const int centre = main.left() + (main.width() - form->CheckForm->frameGeometry().width()) / 2;
        QVERIFY2(std::abs(form->CheckForm->x() - centre) <= 4, "centred");
    }

    void closingAsksOnlyForUnsavedText() {
        auto form = Start({}, true);
        {
            platform::ScriptedMessageDlg boxes;
            QVERIFY(form->close());  // nothing modified: no question
            QCOMPARE(boxes.boxes.size(), size_t(0));
        }
        QVERIFY(registry_.keys.count(kKey));

        form = Start({}, true);
        QTest::keyClicks(form->PageControl1->MemoWidget(0), "typed");
        QVERIFY(form->Model().PageControl1.Tab(0).Memo()->Modified());
        {
            platform::ScriptedMessageDlg boxes({platform::mrNo});
            QVERIFY(!form->close());
            QVERIFY(form->isVisible());
            QCOMPARE(boxes.boxes.size(), size_t(1));
            QCOMPARE(boxes.boxes[0].text, std::string(shared::kCloseQuestion));
            QCOMPARE(boxes.boxes[0].buttons, unsigned(platform::mbYes | platform::mbNo));
        }
        {
            platform::ScriptedMessageDlg boxes({platform::mrYes});
            QVERIFY(form->close());
            QCOMPARE(boxes.boxes.size(), size_t(1));
        }
    }

    void searchListsHitsAndDoubleClickJumps() {
        const QString a = Write("a.txt", "one\r\nxxabyyab\r\nab\r\n");
        auto form = Start({a}, false);
        WhenModal([](QWidget* w) {
            auto* f = qobject_cast<editor::TSrchWordGetForm*>(w);
            QVERIFY(f != nullptr);
            f->ComboBox1->setEditText("ab");
            f->OkButton->click();
        });
        form->Item("SearchStrMenu")->trigger();
        QVERIFY(form->Panel1->isVisible());
        form->WMemo->Flush();
        QCOMPARE(form->WMemo->Model().Text(), "a.txt" + std::string(20, ' ') + "2->xxabyyab\r\n" + "a.txt" +
                                                  std::string(20, ' ') + "3->ab\r\n");

        // a double click on the second result line selects the hit in the document
        form->Model().PageControl1.Tab(0).Memo()->Select(0, 0);
        form->WMemo->ScrollToRow(0);
        const QPoint p = form->WMemo->OffsetRect(form->WMemo->Model().RowOffset(1)).center() + QPoint(4, 0);
        QTest::mouseDClick(form->WMemo->viewport(), Qt::LeftButton, {}, p);
        platform::TextModel* memo = form->Model().PageControl1.Tab(0).Memo();
        QCOMPARE(memo->SelStart(), int64_t(3 + 8 + 2 * 2));
        QCOMPARE(memo->SelLength(), int64_t(2));

        // the × label hides the pane
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QVERIFY(!form->Panel1->isVisible());
    }

    void replaceConfirmationClosedByEscapeReplacesNothing() {
        const QString a = Write("r.txt", "ab ab\r\n");
        auto form = Start({a}, false);
        WhenModal([](QWidget* w) {
            auto* f = qobject_cast<shared::TReplaceForm*>(w);
            QVERIFY(f != nullptr);
            f->Edit1->setText("ab");
            f->Edit2->setText("X");
            f->Button1->click();
        });
        // then the confirmation: replace the first, Escape on the second
        testing_support::WhenModalIs<shared::TCheckForm>([](shared::TCheckForm* check) {
            check->Button1->click();
            QTimer::singleShot(0, [] {
                testing_support::WhenModalIs<shared::TCheckForm>(
                    [](shared::TCheckForm* again) { QTest::keyClick(again, Qt::Key_Escape); });
            });
        });
        form->Item("ChangeStrMenu")->trigger();
        QCOMPARE(form->Model().PageControl1.Tab(0).Memo()->Text(), std::string("X ab\r\n"));
        QCOMPARE(form->Model().ReplaceAnswer, 2);
    }

    void saveAsTakesTheFilterExtension() {
        auto form = Start({}, true);
        QTest::keyClicks(form->PageControl1->MemoWidget(0), "text");
        WhenModal([this](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            QVERIFY(d != nullptr);
            QVERIFY(d->selectedFiles().value(0).section('/', -1).startsWith("NewName"));
            d->selectNameFilter(d->nameFilters().value(1));  // txt
            // typed into the name field: selectFile leaves a focused field alone
            d->findChild<QLineEdit*>("fileNameEdit")->setText(dir_.filePath("report.bak"));
            QMetaObject::invokeMethod(d, "accept");
        });
        form->Item("RenameSaveMenu")->trigger();
        QCOMPARE(ReadFile(dir_.filePath("report.txt")), QByteArray("text\r\n"));
        QCOMPARE(form->PageControl1->tabText(0), QString("report.txt"));
        QCOMPARE(form->StatusPanel[1]->text(), QString::fromUtf8("保存しました。"));
    }

    void rightButtonOpensThePopupAtThePointer() {
        const QString a = Write("p.txt", "x");
        auto form = Start({a}, true);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTabBar* bar = form->PageControl1->tabBar();
        const QPoint at = bar->tabRect(1).center();
        QTest::mousePress(bar, Qt::RightButton, {}, at);
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        QCOMPARE(form->PopupMenu1->pos(), bar->mapToGlobal(at));
        QCOMPARE(form->Model().Drag.TabDragging, uint8_t(0));
        form->PopupMenu1->close();
        // a left press and release shows the active tab's path
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(form->StatusPanel[1]->text(), a);
    }

    void droppedFilesOpenAndAMoveIsRefused() {
        const QString a = Write("d1.txt", "1");
        const QString b = Write("d2.txt", "2");
        auto form = Start({}, false);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(form->PageControl1, &enter);
        QVERIFY(enter.isAccepted());
        // a drop offered as a move
        QDropEvent moved(QPointF(20, 20), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(form->PageControl1, &moved);
        QVERIFY(moved.isAccepted());
        QCOMPARE(moved.dropAction(), Qt::IgnoreAction);
        QCOMPARE(form->PageControl1->count(), 2);
        QCOMPARE(form->PageControl1->currentIndex(), 1);
        QCOMPARE(form->StatusPanel[0]->text(), QString("2"));
    }

    void searchWordList() {
        const QString a = Write("w.txt", "word one\r\n");
        auto form = Start({a}, false);
        editor::TSrchWordGetForm* f = form->SrchWordGetForm;
        form->Clipboard().SetText("pasted\r\nsecond line");
        f->N2Click();  // the text up to the first line break becomes a word and the text
        QCOMPARE(f->ComboBox1->count(), 1);
        QCOMPARE(f->ComboBox1->itemText(0), QString("pasted"));
        QCOMPARE(f->ComboBox1->currentText(), QString("pasted"));
        form->Model().PageControl1.Active()->Memo()->Select(0, 4);
        form->Item("AddStringMenu")->trigger();  // the selection joins the list, duplicates allowed
        form->Item("AddStringMenu")->trigger();
        QCOMPARE(f->ComboBox1->count(), 3);
        QCOMPARE(f->ComboBox1->itemText(2), QString("word"));
        f->Box1Click();
        QCOMPARE(f->ComboBox1->count(), 0);
        QCOMPARE(f->ComboBox1->currentText(), QString());
    }

    void addingAWordKeepsTheSearchText() {
        // The drop-down list grows; the text in the box stays what it was, also for the first word.
        const QString a = Write("k.txt", "word one\r\n");
        auto form = Start({a}, false);
        editor::TSrchWordGetForm* f = form->SrchWordGetForm;
        f->ComboBox1->setEditText("typed");
        form->Model().PageControl1.Active()->Memo()->Select(0, 4);
        form->Item("AddStringMenu")->trigger();
        QCOMPARE(f->ComboBox1->count(), 1);
        QCOMPARE(f->ComboBox1->currentText(), QString("typed"));
    }

    void helpAndAbout() {
        auto form = Start({}, false);
        std::unique_ptr<platform::ModalAnswer> answer(platform::ModalAnswer::Button("Cancel"));
        form->Item("TopicsMenu")->trigger();  // no help file beside the test program
        QVERIFY(answer->answered());
        QCOMPARE(answer->seenTitle(), QString::fromUtf8("ヘルプ"));
        answer.reset(platform::ModalAnswer::Button("Cancel"));
        form->Item("SupportMenu")->trigger();
        QVERIFY(answer->answered());
        QCOMPARE(answer->seenTitle(), QString::fromUtf8("情報"));
    }
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
