// The shared dialogs and the tab control on the offscreen platform.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

#include "platform/clipboard.h"
#include "platform/qt/qt_memo.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "shared/qt/check_form.h"
#include "shared/qt/document_tab_widget.h"
#include "shared/qt/info_form.h"
#include "shared/qt/modal_helper.h"
#include "shared/qt/replace_form.h"
#include "shared/replace.h"
#include "shared/launchers.h"

using testing_support::WhenModal;

class SharedDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds this by the _data suffix and runs checkFormAnswers once per row. Actions named
    // Button1 to Button4 are object names to look up; the lower-case ones are special cases in the
    // handler.
    void checkFormAnswers_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::newRow("はい") << "Button1" << 1;
        QTest::newRow("いいえ") << "Button2" << 5;
        QTest::newRow("全て") << "Button3" << 8;
        QTest::newRow("キャンセル") << "Button4" << 2;
        // Escape and Enter answer nothing (no cancel and no default button): the dialog waits for a
        // button. A question closed without a button never replaces.
        QTest::newRow("Escape") << "escape" << 5;
        // The 5 here and for Escape comes from the Button2 click that follows the key, not from
        // the key itself.
        QTest::newRow("Enter") << "enter" << 5;
        QTest::newRow("close") << "close" << 2;
    }
    void checkFormAnswers() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        shared::TCheckForm form;
        // Queued before Ask, which returns only after the dialog has been answered. The action is
        // captured by value because the handler runs later, from the timer.
        WhenModal([action](QWidget* w) {
            if (action == "escape" || action == "enter") {
                QTest::keyClick(w, action == "escape" ? Qt::Key_Escape : Qt::Key_Return);
                // Gives the key 20 ms to take effect. If the key had closed the dialog, it would
                // no longer be visible, Button2 would not be clicked and the answer would not come
                // from it.
                QTimer::singleShot(20, w, [w] {
                    if (w->isVisible()) w->findChild<QPushButton*>("Button2")->click();
                });
            } else if (action == "close") {
                w->close();
            } else {
                w->findChild<QPushButton*>(action)->click();
            }
        });
        QCOMPARE(form.Ask(QString::fromUtf8("ab を置換しますか？")), answer);
        QCOMPARE(form.Label1->text(), QString::fromUtf8("ab を置換しますか？"));
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    }

    // EditmenuClick sets the state of PasteMenu from the clipboard at that moment, so it is called
    // again after the text changes.
    void replaceFormPaste() {
        platform::MemoryClipboard clip;
        shared::TReplaceForm form(clip);
        form.show();
        form.EditmenuClick();
        QVERIFY(!form.PasteMenu->isEnabled());  // no text on the clipboard
        clip.SetText("first\r\nsecond");
        form.EditmenuClick();
        QVERIFY(form.PasteMenu->isEnabled());
        form.activateWindow();
        form.Edit2->setFocus();
        // Window activation and focus arrive asynchronously, so this waits for them. The paste is
        // expected in the focused Edit2, while Edit1 stays empty.
        QTRY_VERIFY(form.Edit2->hasFocus());
        form.PasteMenuClick();
        QCOMPARE(form.Edit2->text(), QString("first"));
        QCOMPARE(form.Edit1->text(), QString());
        QCOMPARE(form.TargetText->ItemIndex(), 0);
        QCOMPARE(form.Distinct->ItemIndex(), 0);
    }

    // One form is shown twice: accepted with new values, then rejected. The reject must leave the
    // earlier text and choice in place.
    void replaceFormKeepsItsChoices() {
        platform::MemoryClipboard clip;
        shared::TReplaceForm form(clip);
        WhenModal([](QWidget* w) {
            auto* f = static_cast<shared::TReplaceForm*>(w);
            f->Edit1->setText("a");
            f->Distinct->SetItemIndex(1);
            f->Button1->click();
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        WhenModal([](QWidget* w) { static_cast<shared::TReplaceForm*>(w)->Button2->click(); });
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QCOMPARE(form.Edit1->text(), QString("a"));
        QCOMPARE(form.Distinct->ItemIndex(), 1);
    }

    void infoLabelOpensItsCaption() {
        platform::RecordingShell shell;
        // The current shell is global and points at a local object, so it is set back to nullptr
        // after the clicks, before the checks, which can leave the function early.
        platform::SetCurrentShell(&shell);
        shared::Tinfo info(shared::ScrivantInfoTexts());
        QCOMPARE(info.windowTitle(), QString::fromUtf8("情報"));
        QCOMPARE(info.PriceLabel->text(), QString::fromUtf8("価格2,000円"));
        info.show();
        QTest::mouseClick(info.Label4, Qt::LeftButton);
        // Changing the caption between two clicks shows that the target is read from the label at
        // click time, not fixed when the form is built.
        info.Label4->setText("anything at all");
        QTest::mouseClick(info.Label4, Qt::LeftButton);
        platform::SetCurrentShell(nullptr);
        QCOMPARE(shell.calls.size(), size_t(2));
        QCOMPARE(QString::fromStdString(shell.calls[0].target), QString::fromStdString(std::string(shared::kHomePageAddress)));
        QCOMPARE(QString::fromStdString(shell.calls[1].target), QString("anything at all"));
        // An opener that fails is said.
        platform::SetCurrentShell(&shell);
        shell.succeed = false;
        // Takes the message box the failed open raises, so nothing blocks and its text can be
        // compared.
        platform::ScriptedMessageDlg boxes;
        QTest::mouseClick(info.Label4, Qt::LeftButton);
        platform::SetCurrentShell(nullptr);
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].text, shared::OpenFailedMessage("anything at all"));
    }

    void tabWidgetFollowsTheModel() {
        shared::TDocumentTabs tabs;
        tabs.Add("a", "");
        // The view is built when the model already has one tab, so it must take over existing tabs
        // as well as follow later additions.
        shared::TDocumentTabWidget view(tabs);
        tabs.Add("b", "");
        // The third argument false makes a tab without a memo, so MemoWidget(2) is null below.
        tabs.Add("c", "", false);
        QCOMPARE(view.count(), 3);
        QVERIFY(view.MemoWidget(1) != nullptr);
        QVERIFY(view.MemoWidget(2) == nullptr);
        tabs.SetActive(1);
        QCOMPARE(view.currentIndex(), 1);
        // Moving a from 0 to 2 turns a, b, c into b, c, a. The active tab b slides from index 1 to
        // 0, and the view's current index must follow.
        tabs.Move(0, 2);
        QCOMPARE(view.tabText(0), QString("b"));
        QCOMPARE(view.tabText(2), QString("a"));
        QCOMPARE(view.currentIndex(), 0);
        QCOMPARE(view.MemoWidget(0)->objectName(), QString("Memo"));
        // The model's caption is in CP932 bytes, and the view must show it decoded to Unicode.
        tabs.SetCaption(0, "\x90V\x8bK");
        QCOMPARE(view.tabText(0), QString::fromUtf8("新規"));
        tabs.Remove(0);
        QCOMPARE(view.count(), 2);
        QCOMPARE(tabs.ActiveIndex(), view.currentIndex());
        view.setCurrentIndex(1);  // a click on a tab makes it the model's active one
        QCOMPARE(tabs.ActiveIndex(), 1);
    }

    void draggingATabAlongTheRow() {
        shared::TDocumentTabs tabs;
        for (const char* c : {"one", "two", "three"}) tabs.Add(c, "");
        shared::TDocumentTabWidget view(tabs);
        shared::TTabDrag drag;
        connect(&view, &shared::TDocumentTabWidget::TabMousePressed, &view,
                [&](Qt::MouseButton b, QPoint p, QPoint) { drag.MouseDown(b == Qt::LeftButton, p.x(), tabs); });
        // MouseUp is not told which button was released, so the handler filters for the left one.
        // The hit is the tab index under the pointer, or -1 for none.
        connect(&view, &shared::TDocumentTabWidget::TabMouseReleased, &view, [&](Qt::MouseButton b, QPoint p, int hit) {
            if (b == Qt::LeftButton) view.ShowCursor(drag.MouseUp(p.x(), hit, tabs));
        });
        view.resize(400, 200);
        view.show();
        // The tab rectangles used below as mouse targets need a window that has been laid out and
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTabBar* bar = view.tabBar();
        const QPoint from = bar->tabRect(0).center();
        const QPoint to = bar->tabRect(2).center();
        // The press makes tab 0 active and starts the drag; the release over tab 2 moves it there.
        // One, two, three becomes two, three, one, with the moved tab still active.
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, to);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
        QCOMPARE(view.tabText(0), QString("two"));
        QCOMPARE(view.tabText(2), QString("one"));
        QCOMPARE(view.currentIndex(), 2);
        QCOMPARE(tabs.ActiveIndex(), 2);
        QCOMPARE(bar->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(drag.TabDragging, uint8_t(0));

        // a press on the empty part of the row drags the active tab; a release there changes nothing
        const QPoint empty = bar->mapTo(&view, bar->tabRect(2).center()) + QPoint(bar->tabRect(2).width() + 40, 0);
        // The point lies half a tab width plus 40 pixels past the last tab's right edge. It is in
        // the view's coordinates, so the events for it go to the view, not to the bar.
        QCOMPARE(view.TabAt(empty), -1);
        QTest::mousePress(&view, Qt::LeftButton, {}, empty);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, empty);
        QCOMPARE(view.tabText(2), QString("one"));
        QCOMPARE(view.currentIndex(), 2);
        // No tab is under this press, so the active tab "one" at index 2 is the one dragged.
        // Released over tab 0, it turns two, three, one back into one, two, three.
        QTest::mousePress(&view, Qt::LeftButton, {}, empty);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->tabRect(0).center());

        QCOMPARE(view.tabText(0), QString("one"));
        QCOMPARE(view.currentIndex(), 0);
    }
};

// Supplies main with a QApplication and runs the slots. The .moc include after it is needed
// because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SharedDialogsTest)
#include "shared_dialogs_test.moc"
