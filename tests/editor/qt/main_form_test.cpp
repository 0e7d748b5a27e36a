// Scrivant's main window on the offscreen platform: start-up, closing, menus, the result pane, the
// replace confirmation, the tab row and drops.
#include <QtTest>

#include <QClipboard>
#include <QComboBox>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QScreen>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>

#include "editor/qt/box_forms.h"
#include "editor/qt/font_dialog.h"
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
#include "shared/qt/temp_files.h"
#include "shared/qt/replace_form.h"

using editor::TMainForm;
using testing_support::ReadFile;
using testing_support::WhenModal;
using testing_support::WhenModalIs;

namespace {

const char* const kKey = "Software\\Corvane\\Scrivant";

}  // namespace

// The folder and the registry are shared by all the tests, which Qt Test runs on one object in the
// order of declaration. Files written by earlier tests stay in the folder, so a test should not
// expect to find only its own.
class MainFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    platform::MemoryRegistryStore registry_;

    // Returns the file's path, which the tests use both as a start argument and as the text they
    // expect in the status bar or on the clipboard.
    QString Write(const QString& name, const QByteArray& bytes) { return testing_support::WriteFile(dir_, name, bytes); }

    // A window started with these arguments; ExecStartMode as given.
    std::unique_ptr<TMainForm> Start(const QStringList& args, bool new_document) {
        // The key is replaced as a whole, so settings stored by a window closed earlier do not
        // carry over.
        registry_.keys[kKey] = {{"OpenFileDir", std::string("C:\\")},
                                {"ExecFileDir", std::string("C:\\")},
                                {"PathFileDir", std::string("C:\\")},
                                {"ExecStartMode", int32_t(new_document ? 1 : 0)}};
        auto form = std::make_unique<TMainForm>(registry_);
        std::vector<std::string> a;
        // Arguments reach the form as UTF-8, which lets names outside code page 932 through; a
        // tab's Path() is compared with the same form.
        for (const QString& s : args) a.push_back(s.toStdString());
        form->SetArguments(a);
        form->show();
        return form;
    }

private slots:
    void startWithArguments() {
        const QString a = Write("a.txt", "alpha\r\n");
        const QString b = Write("b.txt", "beta");
        // The missing file gets no tab, and the start-up document comes after the files: three
        // tabs from three arguments, of which one was dropped.
        auto form = Start({a, dir_.filePath("missing.txt"), b}, true);
        QCOMPARE(form->PageControl1->count(), 3);
        QCOMPARE(form->PageControl1->tabText(0), QString("a.txt"));
        QCOMPARE(form->PageControl1->tabText(1), QString("b.txt"));
        QCOMPARE(form->PageControl1->tabText(2), QString::fromUtf8("新規"));
        // The last file opened is in front, not the empty document added behind it.
        QCOMPARE(form->PageControl1->currentIndex(), 1);
        QCOMPARE(form->StatusPanel[0]->text(), QString("3"));
        QVERIFY(!form->Panel1->isVisible());
        QCOMPARE(form->windowTitle(), QString("Corvane Scrivant3"));
        // the confirmation box waits at the bottom edge of the window, centred
        const QRect main = form->frameGeometry();
        // The box's lower edge should meet the window's. A window at top 100 and 600 high with a
        // box 80 high puts the box at y = 620. Frames are counted on both sides, and 4 pixels
        // either way are allowed.
        const int bottom = main.top() + main.height() - form->CheckForm->frameGeometry().height();
        QVERIFY2(std::abs(form->CheckForm->y() - bottom) <= 4, "at the bottom edge");
        // Half of the width left over goes on each side: a window at left 0 and 800 wide with a
        // box 300 wide gives x = 250.
        const int centre = main.left() + (main.width() - form->CheckForm->frameGeometry().width()) / 2;
        QVERIFY2(std::abs(form->CheckForm->x() - centre) <= 4, "centred");
    }

    void closingAsksOnlyForUnsavedText() {
        auto form = Start({}, true);
        {
            // No answers are scripted because no box is expected. Each block has its own script,
            // so its list of boxes starts empty.
            platform::ScriptedMessageDlg boxes;
            QVERIFY(form->close());  // nothing modified: no question
            QCOMPARE(boxes.boxes.size(), size_t(0));
        }
        QVERIFY(registry_.keys.count(kKey));

        // The new window is built before the assignment destroys the closed one, so for a moment
        // both exist.
        form = Start({}, true);
        // Real key strokes are used so that the document becomes modified the way a user would
        // make it so.
        QTest::keyClicks(form->PageControl1->MemoWidget(0), "typed");
        QVERIFY(form->Model().PageControl1.Tab(0).Memo()->Modified());
        {
            platform::ScriptedMessageDlg boxes({platform::mrNo});
            // No makes close() return false: the window stays open with its text, and the next
            // block can ask again.
            QVERIFY(!form->close());
            QVERIFY(form->isVisible());
            QCOMPARE(boxes.boxes.size(), size_t(1));
            QCOMPARE(boxes.boxes[0].text, std::string(shared::kCloseQuestion));
            QCOMPARE(boxes.boxes[0].buttons, unsigned(platform::mbYes | platform::mbNo));
        }
        {
            platform::ScriptedMessageDlg boxes({platform::mrYes});
            // The document is still modified, so the question comes once more; Yes lets the window
            // close.
            QVERIFY(form->close());
            QCOMPARE(boxes.boxes.size(), size_t(1));
        }
    }

    void searchListsHitsAndDoubleClickJumps() {
        const QString a = Write("a.txt", "one\r\nxxabyyab\r\nab\r\n");
        auto form = Start({a}, false);
        WhenModal([](QWidget* w) {
            // WhenModal hands over a plain widget, so the cast also checks that the right dialog
            // came up.
            auto* f = qobject_cast<editor::TSrchWordGetForm*>(w);
            QVERIFY(f != nullptr);
            f->ComboBox1->setEditText("ab");
            f->OkButton->click();
        });
        form->Item("SearchStrMenu")->trigger();
        QVERIFY(form->Panel1->isVisible());
        form->WMemo->Flush();
        // A row is the caption, here 5 characters and 20 spaces, then the line number from 1, "->"
        // and the line's text. "xxabyyab" holds the word twice but is listed once.
        QCOMPARE(form->WMemo->Model().Text(), "a.txt" + std::string(20, ' ') + "2->xxabyyab\r\n" + "a.txt" +
                                                  std::string(20, ' ') + "3->ab\r\n");

        // a double click on the second result line selects the hit in the document
        form->Model().PageControl1.Tab(0).Selection()->Select(0, 0);
        // The result pane is scrolled to its top so that the position worked out for row 1 lies in
        // view.
        form->WMemo->ScrollToRow(0);
        const QPoint p = form->WMemo->OffsetRect(form->WMemo->Model().RowOffset(1)).center() + QPoint(4, 0);
        QTest::mouseDClick(form->WMemo->viewport(), Qt::LeftButton, {}, p);
        platform::TextSelection* memo = form->Model().PageControl1.Tab(0).Selection();
        // Offset of the third line: 3 for "one", 8 for "xxabyyab" and 2 for each of the two line
        // breaks, together 15. The hit "ab" starts that line and is 2 long.
        QCOMPARE(memo->SelStart(), int64_t(3 + 8 + 2 * 2));
        QCOMPARE(memo->SelLength(), int64_t(2));

        // the × label hides the pane
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QVERIFY(!form->Panel1->isVisible());
    }

    void replaceConfirmationIgnoresEscape() {
        const QString a = Write("r.txt", "ab ab\r\n");
        auto form = Start({a}, false);
        WhenModal([](QWidget* w) {
            auto* f = qobject_cast<shared::TReplaceForm*>(w);
            QVERIFY(f != nullptr);
            f->Edit1->setText("ab");
            f->Edit2->setText("X");
            f->Button1->click();
        });
        // then the confirmation: replace the first; on the second, Escape leaves the question
        // standing, and "いいえ" skips it
        bool still_asking = false;
        // This wait can be set while the replace dialog is still to come, because it reacts only
        // to a TCheckForm.
        testing_support::WhenModalIs<shared::TCheckForm>([&still_asking](shared::TCheckForm* check) {
            check->Button1->click();
            // The wait for the second question is put off until this handler has returned; set at
            // once, it could find the question just answered, which may still be the modal widget.
            QTimer::singleShot(0, [&still_asking] {
                testing_support::WhenModalIs<shared::TCheckForm>([&still_asking](shared::TCheckForm* again) {
                    QTest::keyClick(again, Qt::Key_Escape);
                    // Escape gets 20 ms to take effect before visibility is read, and the reading
                    // comes before the click that closes the box. Passing the box as context drops
                    // the call if the box is destroyed first.
                    QTimer::singleShot(20, again, [again, &still_asking] {
                        still_asking = again->isVisible();
                        again->Button2->click();
                    });
                });
            });
        });
        form->Item("ChangeStrMenu")->trigger();
        // Read after the trigger has returned, when both questions have been answered.
        QVERIFY(still_asking);
        // The first "ab" was replaced and the second skipped, so "ab ab" becomes "X ab".
        QCOMPARE(form->Model().PageControl1.Tab(0).Memo()->Text(), std::string("X ab\r\n"));
        QCOMPARE(form->Model().ReplaceAnswer, 5);
    }

    void saveAsTakesTheFilterExtension() {
        auto form = Start({}, true);
        QTest::keyClicks(form->PageControl1->MemoWidget(0), "text");
        WhenModal([this](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            QVERIFY(d != nullptr);
            // A document never saved is offered under a name that begins with "NewName".
            QVERIFY(d->selectedFiles().value(0).section('/', -1).startsWith("NewName"));
            d->selectNameFilter(d->nameFilters().value(1));  // txt
            // typed into the name field: selectFile leaves a focused field alone
            d->findChild<QLineEdit*>("fileNameEdit")->setText(dir_.filePath("report.bak"));
            // Called by name because QFileDialog keeps accept() protected.
            QMetaObject::invokeMethod(d, "accept");
        });
        form->Item("RenameSaveMenu")->trigger();
        // The saved text gets a closing line break that was never typed.
        QCOMPARE(ReadFile(dir_.filePath("report.txt")), QByteArray("text\r\n"));
        QCOMPARE(form->PageControl1->tabText(0), QString("report.txt"));
        QCOMPARE(form->StatusPanel[1]->text(), QString::fromUtf8("保存しました。"));
    }

    void rightButtonOpensThePopupAtThePointer() {
        const QString a = Write("p.txt", "x");
        auto form = Start({a}, true);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTabBar* bar = form->PageControl1->tabBar();
        // Tab 1 is the start-up document; the file is tab 0.
        const QPoint at = bar->tabRect(1).center();
        // Only a press is sent, with no release: the menu has to open on the press.
        QTest::mousePress(bar, Qt::RightButton, {}, at);
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        QCOMPARE(form->PopupMenu1->pos(), bar->mapToGlobal(at));
        // A right press must not start dragging a tab.
        QCOMPARE(form->Model().Drag.TabDragging, uint8_t(0));
        form->PopupMenu1->close();
        // a left press and release shows the active tab's path
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(form->StatusPanel[1]->text(), a);
    }

    void droppedFilesOpenAsCopies_data() {
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("answered");  // at the enter, the move and the drop; 0: refused
        // The actions are stored as ints because the data columns are declared as int.
        const int copy = Qt::CopyAction, move = Qt::MoveAction, link = Qt::LinkAction;
        // Copy is taken whenever it is offered, even if the source proposes a move.
        QTest::newRow("a file manager proposing move") << (copy | move | link) << copy;
        // Link is the second choice. A move is not accepted, since under the drag and drop rules
        // the source may then remove its file.
        QTest::newRow("move or link") << (move | link) << link;
        // With nothing but a move on offer, all three events must be refused.
        QTest::newRow("move only") << move << 0;
    }

    void droppedFilesOpenAsCopies() {
        QFETCH(int, offered);
        QFETCH(int, answered);
        const QString a = Write("d1.txt", "1");
        const QString b = Write("\xE3\x80\x9C\xED\x95\x9C.txt", "2");  // "〜한.txt"
        auto form = Start({}, false);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        const auto actions = Qt::DropActions(offered);
        // Shift held: the source proposes a move whenever it offers one.
        QDragEnterEvent enter(QPoint(20, 20), actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
        QDragMoveEvent over(QPoint(20, 20), actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
        QDropEvent drop(QPointF(20, 20), actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
        // The events go straight to the tab row in the order of a real drag, and each must get the
        // same answer; a different one at the move would change what the source is told before the
        // drop.
        for (QDropEvent* e : std::initializer_list<QDropEvent*>{&enter, &over, &drop}) {
            // The accepted flag is cleared first, so that what is read afterwards is the handler's
            // own answer.
            e->ignore();
            QApplication::sendEvent(form->PageControl1, e);
            QCOMPARE(e->isAccepted(), answered != 0);
            if (answered != 0) QCOMPARE(static_cast<int>(e->dropAction()), answered);
        }
        if (answered == 0) {
            // The drop was sent although the enter was refused, and it still must not open a file.
            QCOMPARE(form->PageControl1->count(), 0);
            return;
        }
        QCOMPARE(form->PageControl1->count(), 2);
        QCOMPARE(form->PageControl1->tabText(1), QString::fromUtf8("〜한.txt"));  // its own characters
        QCOMPARE(form->Model().PageControl1.Tab(1).Path(), b.toStdString());
        // The file dropped last is in front.
        QCOMPARE(form->PageControl1->currentIndex(), 1);
        QCOMPARE(form->StatusPanel[0]->text(), QString("2"));
    }

    void searchWordList() {
        const QString a = Write("w.txt", "word one\r\n");
        auto form = Start({a}, false);
        // The search dialog belongs to the main window and can be used here without being shown.
        editor::TSrchWordGetForm* f = form->SrchWordGetForm;
        form->Clipboard().SetText("pasted\r\nsecond line");
        f->N2Click();  // the text up to the first line break becomes a word and the text
        QCOMPARE(f->ComboBox1->count(), 1);
        QCOMPARE(f->ComboBox1->itemText(0), QString("pasted"));
        QCOMPARE(f->ComboBox1->currentText(), QString("pasted"));
        form->Model().PageControl1.Active()->Selection()->Select(0, 4);
        form->Item("AddStringMenu")->trigger();  // the selection joins the list, duplicates allowed
        form->Item("AddStringMenu")->trigger();
        // "pasted" and "word" twice make three entries.
        QCOMPARE(f->ComboBox1->count(), 3);
        QCOMPARE(f->ComboBox1->itemText(2), QString("word"));
        // Empties the list and the text in the box together.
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
        form->Model().PageControl1.Active()->Selection()->Select(0, 4);
        // The first word is the delicate case: QComboBox makes the first item added to an empty
        // list current, which would put that item's text over "typed".
        form->Item("AddStringMenu")->trigger();
        QCOMPARE(f->ComboBox1->count(), 1);
        QCOMPARE(f->ComboBox1->currentText(), QString("typed"));
    }

    void helpAndAbout() {
        auto form = Start({}, false);
        // Set up before the trigger, which waits until the box is closed. answered() then shows
        // that a box did appear.
        std::unique_ptr<platform::ModalAnswer> answer(platform::ModalAnswer::Button("Cancel"));
        form->Item("TopicsMenu")->trigger();  // no help file beside the test program
        QVERIFY(answer->answered());
        QCOMPARE(answer->seenTitle(), QString::fromUtf8("ヘルプ"));
        // A fresh answer is needed for the second box, so that answered() and the title do not
        // come from the first.
        answer.reset(platform::ModalAnswer::Button("Cancel"));
        form->Item("SupportMenu")->trigger();
        QVERIFY(answer->answered());
        QCOMPARE(answer->seenTitle(), QString::fromUtf8("情報"));
    }

    void oneLineBoxesCutAPasteAtItsBreak_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("search") << "search";
        QTest::newRow("replace: search text") << "replace1";
        QTest::newRow("replace: replacement") << "replace2";
        QTest::newRow("fixed string") << "fixed";
        QTest::newRow("exchange: delimiter") << "exchange1";
        QTest::newRow("exchange: end text") << "exchange2";
    }

    void oneLineBoxesCutAPasteAtItsBreak() {
        QFETCH(QString, box);
        auto form = Start({}, false);
        // Maps each data row's key to its field. The lookup uses at(), which throws for an unknown
        // key, so a new row also needs an entry here.
        const std::map<QString, QLineEdit*> boxes = {
            {"search", form->SrchWordGetForm->ComboBox1->lineEdit()},
            {"replace1", form->ReplaceForm->Edit1},
            {"replace2", form->ReplaceForm->Edit2},
            {"fixed", form->FixedStringForm->Edit1},
            {"exchange1", form->StringExchangeForm->Edit1},
            {"exchange2", form->StringExchangeForm->Edit2},
        };
        QLineEdit* edit = boxes.at(box);
        edit->setText("ab");
        // The cursor stands between "a" and "b". Only the part of the clipboard before the break
        // goes in, so "X\r\nY" gives "aXb" and "Y" is dropped.
        edit->setCursorPosition(1);
        QApplication::clipboard()->setText("X\r\nY");
        // The paste is sent as the platform's key sequence, so it passes through the field's own
        // key handling.
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(edit->text(), QString("aXb"));
    }

    // Text from another program: the JIS forms of the signs become the code page's own, a character
    // with none becomes "?" and the status text says so.
    void pasteFromAnotherProgram() {
        const QString a = Write("a.txt", "");
        auto form = Start({a}, false);
        platform::QtMemo* memo = form->PageControl1->MemoWidget(0);
        QVERIFY(memo != nullptr);
        // These are the wave dash U+301C and the minus sign U+2212. The literals are split because
        // a hex escape takes in all the hex digits that follow: "\x9C1" would be read as one
        // number.
        QApplication::clipboard()->setText(QString::fromUtf8("\xE3\x80\x9C" "1\xE2\x88\x92" "2"));
        memo->Paste();
        QCOMPARE(form->Model().PageControl1.Tab(0).Memo()->Text(), std::string("\x81\x60" "1\x81\x7C" "2"));
        // Both signs found a code page 932 form, 81 60 and 81 7C, so nothing was lost and no
        // notice appears.
        QCOMPARE(form->StatusPanel[1]->text(), QString());
        QApplication::clipboard()->setText(QString::fromUtf8("\xC3\xA9"));
        memo->Paste();
        // The second paste goes in behind the first, and "é" arrives as a single "?".
        QCOMPARE(form->Model().PageControl1.Tab(0).Memo()->Text(), std::string("\x81\x60" "1\x81\x7C" "2?"));
        QCOMPARE(form->StatusPanel[1]->text(), QString::fromUtf8("一部の文字は保持できないため「?」に置き換えました。"));
    }

    // A name outside code page 932 shows its own characters in the tab row, the status text and the
    // overwrite question, and goes to the clipboard with them.
    void namesShowTheirOwnCharacters() {
        const QString e = Write(QString::fromUtf8("é.txt"), "e\r\n");
        const QString smile = Write(QString::fromUtf8("😀.txt"), "s\r\n");
        auto form = Start({e, smile}, false);
        QCOMPARE(form->PageControl1->tabText(0), QString::fromUtf8("é.txt"));
        QCOMPARE(form->PageControl1->tabText(1), QString::fromUtf8("😀.txt"));
        form->Item("FileNameCopyMenu")->trigger();
        // The file opened last is active, so its path is the one copied.
        QCOMPARE(QApplication::clipboard()->text(), smile);
        // The click also makes é.txt the active document, and the save-as below works on that one.
        QTest::mouseClick(form->PageControl1->tabBar(), Qt::LeftButton, {},
                          form->PageControl1->tabBar()->tabRect(0).center());
        QCOMPARE(form->StatusPanel[1]->text(), e);
        // save as onto é.txt asks first, naming it, in a real message box
        const platform::MessageDlgHandler before = platform::SetMessageDlgHandler(platform::QtMessageDlg);
        QString asked;
        WhenModal([this, &asked](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            QVERIFY(d != nullptr);
            d->selectNameFilter(d->nameFilters().value(1));  // txt
            // With the txt filter "é.bak" becomes "é.txt", a file that exists, so the overwrite
            // question must come.
            d->findChild<QLineEdit*>("fileNameEdit")->setText(dir_.filePath(QString::fromUtf8("é.bak")));
            // Set before accept(), because the question may come up before that call returns. The
            // wait cannot act until this handler gives up control, so it does not take the file
            // dialog for the question.
            WhenModal([&asked](QWidget* box) {
                auto* question = qobject_cast<QMessageBox*>(box);
                QVERIFY(question != nullptr);
                asked = question->text();
                question->button(QMessageBox::No)->click();
            });
            QMetaObject::invokeMethod(d, "accept");
        });
        form->Item("RenameSaveMenu")->trigger();
        platform::SetMessageDlgHandler(before);
        QCOMPARE(asked, e + QString::fromUtf8(" は既に存在します。置き換えますか?"));
        // No leaves the existing file as it was.
        QCOMPARE(ReadFile(e), QByteArray("e\r\n"));
    }

    void fileDialogsListNamesWithoutADot() {
        // A name without a dot is the telling case: read as a plain wildcard, "*.*" matches only
        // names that contain one.
        Write("README", "r");
        Write("a.txt", "t");
        auto form = Start({}, false);
        for (QFileDialog* d : {form->OpenDialog1, form->SaveDialog1, form->PathOpenDialog, form->BatchSaveDialog}) {
            QCOMPARE(d->nameFilters().value(0), QString::fromUtf8("全て (*.*)"));
            d->setDirectory(dir_.path());
            d->selectNameFilter(d->nameFilters().value(0));
            d->show();
            // The model inside Qt's own dialog shows what the filter lets through; a native dialog
            // has no such child.
            auto* model = d->findChild<QFileSystemModel*>();
            QVERIFY(model != nullptr);
            auto listed = [model, this] {
                // The folder is read in the background, so its index and rows are asked for afresh
                // on each try.
                const QModelIndex folder = model->index(dir_.path());
                QStringList names;
                for (int i = 0; i < model->rowCount(folder); ++i) names << model->index(i, 0, folder).data().toString();
                return names;
            };
            // Only the two names are looked for, since files from earlier tests may be listed
            // beside them.
            QTRY_VERIFY(listed().contains("README") && listed().contains("a.txt"));
            d->hide();
        }
    }

    void fontDialogStartsFromTheStandInFontAndFitsTheWindow() {
        auto form = Start({}, false);
        QFont asked(QString::fromUtf8("ＭＳ Ｐゴシック"));
        asked.setPixelSize(12);
        // The family asked for may not be installed. QFontInfo tells which font the system really
        // uses in its place, and the dialog is expected to start from that one.
        const QFontInfo stand_in(asked);
        QFont started;
        QRect area, placed;
        // Capturing locals by reference works because the trigger returns only after the dialog
        // has closed. Sizes are noted while the dialog is up and compared afterwards.
        WhenModalIs<editor::TFontDialog>([&](editor::TFontDialog* d) {
            started = d->FontPicker->currentFont();
            area = d->screen()->availableGeometry();
            placed = d->frameGeometry();
            d->CancelButton->click();
        });
        form->Item("DisplayString")->trigger();
        QCOMPARE(started.family(), stand_in.family());
        QCOMPARE(started.pointSizeF(), stand_in.pointSizeF());
        // Sized to the screen's free area; where it goes is the dialog's own showing.
        QVERIFY(placed.width() <= area.width() && placed.height() <= area.height());
        // and no larger than the window it belongs to
        QVERIFY(placed.width() <= form->frameGeometry().width() && placed.height() <= form->frameGeometry().height());
    }
};

// The .moc include below must stay with it, because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
