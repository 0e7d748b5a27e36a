// The Qt side of native paths, drops, one-line boxes, the type filters of file dialogs and the
// toolkit's Japanese texts.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/qt/application.h"
#include "platform/qt/one_line_edit.h"
#include "platform/qt/qt_paths.h"

using namespace platform;

// QtTest keeps the cells of a data table as QVariant, so the vector type is declared to the
// meta-type system here, at global scope and ahead of the first addColumn or QFETCH that names it.
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// The names the dialog's model lists in its folder.
QStringList Listed(QFileDialog& dialog) {
    // A dialog without this child gives an empty list, so a comparison with expected names fails
    // instead of following a null pointer.
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr) return {};
    const QModelIndex folder = model->index(dialog.directory().absolutePath());
    QStringList out;
    // The model fills its folder while events run, so a single call may see few rows or none;
    // callers poll with QTRY_COMPARE.
    for (int i = 0; i < model->rowCount(folder); ++i) out << model->index(i, 0, folder).data().toString();
    // Sorting by code unit makes the result independent of the model's order and puts upper-case
    // names first, as in Makefile, README, a.txt, b.c.
    out.sort();
    return out;
}

}  // namespace

// QtTest runs the private slots in the order declared. A slot ending in _data is no test itself:
// it fills the table for the slot of the same name, which then runs once per row. The QApplication
// and its clipboard are shared by all of them, so a test sets the clipboard before it pastes.
class NativePathsTest : public QObject {
    Q_OBJECT

private slots:
    void nativeAndQtForms();
    void pathsOfADrop_data();
    void pathsOfADrop();
    void dropsOnlyCopyOrLink_data();
    void dropsOnlyCopyOrLink();

    void pasteKeepsTheFirstLine_data();
    void pasteKeepsTheFirstLine();
    void contextMenuPasteAndDropsKeepTheFirstLine();
    void comboBoxBecomesOneLine();

    void allFilesFilterListsNamesWithoutADot();
    void japaneseToolkitTexts();
};

void NativePathsTest::nativeAndQtForms() {
    // The names cover plain ASCII, characters of which some have no code page 932 form, and one
    // beyond U+FFFF that takes two QString units. Each must come back from Qt's form byte for
    // byte.
    for (const char* utf8 : {"/tmp/a.txt", "/tmp/\xE3\x80\x9C\xE3\x83\xA1\xE3\x83\xA2\xED\x95\x9C.txt", "/tmp/\xF0\x9F\x98\x80"}) {
        const QString q = QtFromNative(utf8);
        QCOMPARE(q, QString::fromUtf8(utf8));
        QCOMPARE(NativeFromQt(q), std::string(utf8));
    }
}

void NativePathsTest::pathsOfADrop_data() {
    QTest::addColumn<QByteArray>("uri_list");
    QTest::addColumn<std::vector<std::string>>("paths");

    QTest::newRow("plain") << QByteArray("file:///home/u/a.txt\r\n") << std::vector<std::string>{"/home/u/a.txt"};
    // %FF%FE decodes to two bytes that are not UTF-8; they must reach the path unchanged, not as
    // replacement characters.
    QTest::newRow("outside code page 932 and no UTF-8")
        << QByteArray("file:///d/%E3%80%9C%ED%95%9C.txt\r\nfile:///d/%FF%FE\r\n")
        << std::vector<std::string>{"/d/\xE3\x80\x9C\xED\x95\x9C.txt", "/d/\xFF\xFE"};
    QTest::newRow("localhost, blanks, comments") << QByteArray("# comment\r\nfile://localhost/a%20b\r\n\r\n")
                                                 << std::vector<std::string>{"/a b"};
    // A file URL naming another host is no local path, so this list yields an empty vector just as
    // a web address does.
    QTest::newRow("not local files") << QByteArray("https://example.com/x\r\nfile://other/x\r\n")
                                     << std::vector<std::string>{};
}

void NativePathsTest::pathsOfADrop() {
    QFETCH(QByteArray, uri_list);
    QFETCH(std::vector<std::string>, paths);
    QMimeData mime;
    // Raw list bytes are set instead of setUrls, so the comments, blank lines and percent escapes
    // arrive exactly as the row spells them.
    mime.setData("text/uri-list", uri_list);
    QCOMPARE(NativePathsFromMime(mime), paths);
}

void NativePathsTest::dropsOnlyCopyOrLink_data() {
    QTest::addColumn<int>("offered");
    QTest::addColumn<QString>("carried");  // "file", "web" (an address only) or "text"
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("action");

    // Held as int because the columns are declared int, and QtTest checks a cell's type against
    // its column.
    const int copy = Qt::CopyAction, move = Qt::MoveAction, link = Qt::LinkAction;
    QTest::newRow("move proposed, copy offered") << (move | copy) << "file" << true << copy;
    QTest::newRow("everything offered") << (move | copy | link) << "file" << true << copy;
    QTest::newRow("link only") << link << "file" << true << link;
    QTest::newRow("move and link") << (move | link) << "file" << true << link;
    // The 0 is a filler: the action is compared only in rows that expect acceptance.
    QTest::newRow("move only: refused") << move << "file" << false << 0;
    QTest::newRow("web address only") << copy << "web" << false << 0;
    QTest::newRow("text") << copy << "text" << false << 0;
}

void NativePathsTest::dropsOnlyCopyOrLink() {
    QFETCH(int, offered);
    QFETCH(QString, carried);
    QFETCH(bool, accepted);
    QFETCH(int, action);
    QMimeData mime;
    if (carried == "file") mime.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    else if (carried == "web") mime.setUrls({QUrl("https://example.com/a.txt")});
    else mime.setText("text");
    const auto actions = Qt::DropActions(offered);
    // The source proposes Move whenever it offers it (Shift held), as a file manager does.
    const Qt::KeyboardModifiers keys = (actions & Qt::MoveAction) ? Qt::ShiftModifier : Qt::NoModifier;
    // enter, move and drop are answered alike
    QDragEnterEvent enter(QPoint(1, 1), actions, &mime, Qt::LeftButton, keys);
    QDragMoveEvent move(QPoint(1, 1), actions, &mime, Qt::LeftButton, keys);
    QDropEvent drop(QPointF(1, 1), actions, &mime, Qt::LeftButton, keys);
    for (QDropEvent* e : std::initializer_list<QDropEvent*>{&enter, &move, &drop}) {
        // Confirms the set-up: with Shift held the event really proposes Move, so a Copy or Link
        // result below comes from AcceptFileDrop.
        if (actions & Qt::MoveAction) QCOMPARE(e->proposedAction(), Qt::MoveAction);
        // Cleared first, so that an accepted state afterwards can only be the work of the call
        // under test.
        e->ignore();
        QCOMPARE(AcceptFileDrop(*e), accepted);
        QCOMPARE(e->isAccepted(), accepted);
        if (accepted) QCOMPARE(static_cast<int>(e->dropAction()), action);
    }
}

void NativePathsTest::pasteKeepsTheFirstLine_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("after");

    QTest::newRow("CR LF") << "X\r\nY" << "" << 0 << "X";
    QTest::newRow("LF") << "X\nY\n" << "" << 0 << "X";
    QTest::newRow("CR") << "X\rY" << "" << 0 << "X";
    QTest::newRow("into the middle") << "X\r\nY" << "ab" << 1 << "aXb";
    // The first line is the empty text before the break, so "ab" stays as it was.
    QTest::newRow("a leading break pastes nothing") << "\r\nY" << "ab" << 2 << "ab";
    QTest::newRow("one line as it is") << QString::fromUtf8("置換 X") << "" << 0 << QString::fromUtf8("置換 X");
}

void NativePathsTest::pasteKeepsTheFirstLine() {
    QFETCH(QString, clipboard);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, after);
    // Both paste keys.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
        // A new box for each key, since a second paste into the same one would add to the first
        // result.
        OneLineEdit edit;
        edit.setText(before);
        // Set after the text, because setText moves the cursor to the end.
        edit.setCursorPosition(cursor);
        QApplication::clipboard()->setText(clipboard);
        QTest::keySequence(&edit, key);
        QCOMPARE(edit.text(), after);
    }
}

void NativePathsTest::contextMenuPasteAndDropsKeepTheFirstLine() {
    // The handler is protected in QLineEdit; the using declaration makes it callable from the
    // test.
    struct Box : OneLineEdit {
        using OneLineEdit::dropEvent;
    };
    Box edit;
    edit.show();
    QApplication::clipboard()->setText("X\r\nY");
    bool found = false;
    // Queued before the menu opens. The flag is checked straight after sendEvent, so the timer has
    // to fire while that call is still running the menu's event loop.
    QTimer::singleShot(0, [&found] {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (QAction* a : menu->actions()) {
            // Compared by prefix, as the entry's text may go on with its shortcut, and through tr
            // so that a translated menu matches too.
            if (!a->text().startsWith(QLineEdit::tr("&Paste"))) continue;
            found = true;
            a->trigger();
        }
        // Ends the menu, so that sendEvent can return.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&edit, &event);
    QVERIFY(found);
    QCOMPARE(edit.text(), QString("X"));

    QMimeData mime;
    mime.setText("A\nB");
    QDropEvent drop(QPointF(0, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Handed to the box's own handler, as the event loop does once a drag has entered.
    edit.dropEvent(&drop);
    // The drop at x = 0 lands before the pasted X, and of "A\nB" just the A goes in: "AX".
    QCOMPARE(edit.text(), QString("AX"));
}

void NativePathsTest::comboBoxBecomesOneLine() {
    QComboBox combo;
    combo.setEditable(true);
    combo.lineEdit()->setObjectName("ComboEdit");
    combo.setEditText("kept");
    MakeOneLine(&combo);
    MakeOneLine(&combo);  // twice does no harm
    // The combo's editor has been exchanged for a OneLineEdit, which must take over the old one's
    // object name and text.
    QVERIFY(qobject_cast<OneLineEdit*>(combo.lineEdit()) != nullptr);
    QCOMPARE(combo.lineEdit()->objectName(), QString("ComboEdit"));
    QCOMPARE(combo.currentText(), QString("kept"));
    // Puts the cursor behind "kept" without selecting, so the paste appends " X" with its leading
    // blank.
    combo.lineEdit()->end(false);
    QApplication::clipboard()->setText(" X\r\nY");
    QTest::keySequence(combo.lineEdit(), QKeySequence(Qt::CTRL | Qt::Key_V));
    QCOMPARE(combo.currentText(), QString("kept X"));
}

void NativePathsTest::allFilesFilterListsNamesWithoutADot() {
    QTemporaryDir dir;
    // Two names have no dot. Taken literally, the pattern *.* would leave them out, yet the first
    // filter must list all four.
    for (const char* name : {"README", "Makefile", "a.txt", "b.c"}) {
        QFile f(dir.path() + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog;
    // "全て|*.*|txt|*.txt|C|*.c;*.h"
    SetNameFilters(dialog, "\x91S\x82\xc4|*.*|txt|*.txt|C|*.c;*.h");
    // Captions and patterns alternate between the bars; each pair becomes one Qt filter, with ";"
    // turned into a blank.
    QCOMPARE(dialog.nameFilters(), (QStringList{QString::fromUtf8("全て (*.*)"), "txt (*.txt)", "C (*.c *.h)"}));
    dialog.setDirectory(dir.path());
    const QStringList all{"Makefile", "README", "a.txt", "b.c"};
    QTRY_COMPARE(Listed(dialog), all);

    // The user picks another entry, then 全て again.
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    // The type box is found by the object name it has inside Qt's own dialog widget.
    QVERIFY(types != nullptr);
    dialog.show();
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(dialog.selectedNameFilter(), QString("txt (*.txt)"));
    QTRY_COMPARE(Listed(dialog), QStringList{"a.txt"});
    QTest::keyClick(types, Qt::Key_Up);
    QTRY_COMPARE(Listed(dialog), all);

    // A filter chosen by the program before the dialog opens.
    dialog.hide();
    dialog.selectNameFilter(QString::fromUtf8("全て (*.*)"));
    dialog.show();
    QTRY_COMPARE(Listed(dialog), all);
}

void NativePathsTest::japaneseToolkitTexts() {
    // Has to come first: translate returns its English source text when no translation is
    // installed.
    QVERIFY(LoadQtTranslations(*qApp));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("キャンセル"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QString::fromUtf8("開く"));
}

// Builds the QApplication that the widgets, clipboard and qApp above depend on.
QTEST_MAIN(NativePathsTest)
#include "native_paths_test.moc"
