// The memo widget against its model: what it shows, caret and selection by keys and mouse, typing,
// input methods, the clipboard, undo and redo, read-only, program edits, drops.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextLayout>
#include <QTest>
#include <QUrl>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/cp932.h"
#include "platform/qt/qt_memo.h"
#include "platform/support/temp_dir.h"

using platform::QtMemo;
using platform::TextModel;
using platform::TextSelection;

Q_DECLARE_METATYPE(std::string)

namespace {

using Edit = std::function<void(TextModel&, TextSelection&)>;

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};
using Keys = std::vector<Key>;

// A memo of a fixed size and font, with the text set and shown in step.
struct Fixture {
    QtMemo memo;
    explicit Fixture(const std::string& text, int width = 400, int height = 200) {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(14);
        memo.setFont(font);
        memo.resize(width, height);
        memo.show();
        memo.Model().SetText(text);
        memo.Flush();
    }
    TextModel& model() { return memo.Model(); }
    TextSelection& selection() { return memo.Selection(); }
    // The point of the viewport where the caret stands at an offset.
    QPoint At(int64_t offset) { return memo.OffsetRect(offset).center(); }
};

void Type(QtMemo& memo, const QString& keys) {
    // plain characters; '\n' is Enter, '\b' Backspace, '\x7f' Delete, '\t' Tab
    for (QChar k : keys) {
        if (k == u'\n') QTest::keyClick(&memo, Qt::Key_Return);
        else if (k == u'\b') QTest::keyClick(&memo, Qt::Key_Backspace);
        else if (k == QChar(0x7f)) QTest::keyClick(&memo, Qt::Key_Delete);
        else if (k == u'\t') QTest::keyClick(&memo, Qt::Key_Tab);
        else QTest::keyClick(&memo, k.toLatin1());
    }
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A memo that has the keyboard focus, as the input method needs.
void Focus(QtMemo& memo) {
    memo.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    QVERIFY(memo.hasFocus());
}

// A composition: the preedit text with the input method's cursor in it.
void Compose(QtMemo& memo, const QString& preedit, int cursor) {
    QInputMethodEvent e(preedit, {{QInputMethodEvent::Cursor, cursor, 1}});
    QApplication::sendEvent(&memo, &e);
}

void CommitText(QtMemo& memo, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(&memo, &e);
}

// A row longer than the memo lays out whole: ASCII, kana, kanji, tabs at odd places, bytes that read
// as no character and a lone lead byte, repeated.
std::string LongRow(size_t bytes) {
    const std::string piece = std::string("words and_more ") + "\x82\xa0\x82\xa2\x8a\xbf" + "\t" + "x" + "\x01" +
                              "\x81" + " \x93\xfa\x96\x7b\x8c\xea tab\tend. ";
    std::string row;
    while (row.size() < bytes) row += piece;
    return row;
}

// What the memo shows, without the caret (which blinks where the focus is).
QImage Picture(QtMemo& memo) {
    memo.setFocusPolicy(Qt::NoFocus);
    memo.clearFocus();
    QCoreApplication::processEvents();
    return memo.grab().toImage();
}

}  // namespace

class QtMemoTest : public QObject {
    Q_OBJECT

private slots:
    void shownText_data();
    void shownText();
    void rowsHoldTheFontAndTabsStopEvery8Columns();
    void colours();
    void caretByKeys_data();
    void caretByKeys();
    void typing_data();
    void typing();
    void untouchedRowsKeepTheirBytes();
    void selectionByMouse_data();
    void selectionByMouse();
    void dragPastTheEdgeScrolls();
    void keysLeftToTheWindow();
    void inputMethod_data();
    void inputMethod();
    void preeditIsShownAtTheCaret();
    void commitLeavesNoRoomForTheOldPreedit();
    void inputMethodToldWhereTheCaretIs();
    void clickDuringCompositionCommitsInPlace();
    void longRowsMatchTheWholeLayout();
    void longRowsEditedInPlace();
    void longRowsMendedAsMeasuredAfresh();
    void clipboardRoundTrips_data();
    void clipboardRoundTrips();
    void clipboardKeys();
    void undoRedo();
    void readOnly();
    void openEditOneRowSave();
    void programEditsRepaintWhatChanged_data();
    void programEditsRepaintWhatChanged();
    void randomProgramEditsShowTheModel();
    void programEditsWaitForMessages();
    void selectionFromModel();
    void twoMemosOfOneTextKeepTheirOwnSelections();
    void scrolling();
    void longRowScrollsSideways();
    void scrollBarsSettle();
    void fileDropsAreCopies_data();
    void fileDropsAreCopies();
};

// ---- what a row shows

void QtMemoTest::shownText_data() {
    QTest::addColumn<std::string>("row");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ascii and tab") << std::string("a\tb") << QString("a\tb");
    QTest::newRow("kana and kanji") << std::string("\x82\xa0\x88\x9f") << U("あ亜");
    QTest::newRow("half-width kana") << std::string("\xb1") << U("ｱ");
    // the NEC and IBM duplicates show as their characters, not as bytes
    QTest::newRow("IBM roman numeral FA4A") << std::string("\xfa\x4a") << U("Ⅰ");
    QTest::newRow("NEC symbol 8790") << std::string("\x87\x90") << U("≒");
    QTest::newRow("NEC-selected IBM EEE0") << std::string("\xee\xe0") << U("髙");
    QTest::newRow("NEC-selected IBM ED40") << std::string("\xed\x40") << U("纊");
    // bytes that read as no character, and control bytes, are placeholders of two hex digits
    QTest::newRow("undefined byte") << std::string("a\xff" "b") << QString("aFFb");
    QTest::newRow("lone lead byte at the end") << std::string("a\x82") << QString("a82");
    QTest::newRow("lead byte before a non-trail") << std::string("\x82\x20") << QString("82 ");
    QTest::newRow("lone CR and LF in a row") << std::string("a\rb\nc") << QString("a0Db0Ac");
    QTest::newRow("NUL") << std::string("\0x", 2) << QString("00x");
    QTest::newRow("undefined pair") << std::string("\x85\x40") << QString("85@");
}

void QtMemoTest::shownText() {
    QFETCH(std::string, row);
    QFETCH(QString, shown);
    QCOMPARE(QtMemo::RowToView(row), shown);
}

void QtMemoTest::rowsHoldTheFontAndTabsStopEvery8Columns() {
    for (const char* family : {"DejaVu Sans Mono", "DejaVu Sans"}) {
        Fixture f("_\r\n\tx\r\nabc\tx\r\nabcdefghi\tx");
        QFont font{QString::fromLatin1(family)};
        font.setPixelSize(15);
        f.memo.setFont(font);
        const QFontMetricsF fm(font);
        // the whole descent fits in a row: an underscore at the bottom is not cut off
        QVERIFY(f.memo.OffsetRect(0).height() >= std::ceil(fm.ascent() + fm.descent()));
        const int left = f.memo.OffsetRect(f.model().RowOffset(1)).x();
        const qreal stop = 8 * fm.averageCharWidth();
        auto after_tab = [&](int row, int col) { return f.memo.OffsetRect(f.model().RowOffset(row) + col).x() - left; };
        QVERIFY2(std::abs(after_tab(1, 1) - stop) <= 1, family);
        QVERIFY2(std::abs(after_tab(2, 4) - stop) <= 1, family);
        QVERIFY2(std::abs(after_tab(3, 10) - 2 * stop) <= 1, family);
    }
}

void QtMemoTest::colours() {
    // the text in the palette's text colour on its base colour; the selection in the highlight
    // colours, also without the focus; a placeholder in the text and base colours swapped
    Fixture f("WWWW\r\n\xff\xff\xff\r\nWWWW", 120, 80);
    QPalette pal = f.memo.palette();
    pal.setColor(QPalette::Text, QColor(200, 0, 0));
    pal.setColor(QPalette::Base, QColor(0, 0, 200));
    pal.setColor(QPalette::Highlight, QColor(0, 200, 0));
    pal.setColor(QPalette::HighlightedText, QColor(250, 250, 0));
    f.memo.setPalette(pal);
    f.memo.SetSelection(f.model().RowOffset(2), f.model().RowOffset(2) + 4);
    const QImage shot = Picture(f.memo);
    auto count_in_row = [&](int row, QColor c) {
        const QRect r = f.memo.OffsetRect(f.model().RowOffset(row)).translated(f.memo.viewport()->pos());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x < r.left() + 30; ++x) n += shot.pixelColor(x, y) == c;
        }
        return n;
    };
    QVERIFY(count_in_row(0, QColor(200, 0, 0)) > 0);
    QVERIFY(count_in_row(0, QColor(0, 0, 200)) > 0);
    QVERIFY(count_in_row(1, QColor(200, 0, 0)) > count_in_row(1, QColor(0, 0, 200)));  // inverted boxes
    QVERIFY(count_in_row(2, QColor(0, 200, 0)) > 0);
    QVERIFY(count_in_row(2, QColor(250, 250, 0)) > 0);
    QCOMPARE(count_in_row(2, QColor(0, 0, 200)), 0);
}

// ---- caret by keys: never inside a character unit

void QtMemoTest::caretByKeys_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<qint64>("anchor");
    QTest::addColumn<qint64>("caret");

    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    const std::string mixed = "a\x82\xa0\xff\xed\x40" "b";  // a, あ, a placeholder, a duplicate, b
    QTest::newRow("right over each unit") << mixed << qint64(0)
                                          << Keys{{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Right}}
                                          << qint64(6) << qint64(6);
    QTest::newRow("left over each unit") << mixed << qint64(7)
                                         << Keys{{Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Left}}
                                         << qint64(1) << qint64(1);
    QTest::newRow("from inside a character") << mixed << qint64(2) << Keys{{Qt::Key_Right}} << qint64(3) << qint64(3);
    QTest::newRow("lone lead byte at the end") << std::string("a\x82") << qint64(1) << Keys{{Qt::Key_Right}}
                                               << qint64(2) << qint64(2);
    QTest::newRow("right at a row end goes past the break") << std::string("ab\r\ncd") << qint64(2)
                                                            << Keys{{Qt::Key_Right}} << qint64(4) << qint64(4);
    QTest::newRow("left at a row start") << std::string("ab\r\ncd") << qint64(4) << Keys{{Qt::Key_Left}} << qint64(2)
                                         << qint64(2);
    QTest::newRow("home and end") << std::string("ab\r\ncde") << qint64(5) << Keys{{Qt::Key_Home}} << qint64(4)
                                  << qint64(4);
    QTest::newRow("end") << std::string("ab\r\ncde") << qint64(4) << Keys{{Qt::Key_End}} << qint64(7) << qint64(7);
    QTest::newRow("ctrl end and ctrl home") << std::string("ab\r\ncde") << qint64(1)
                                            << Keys{{Qt::Key_End, ctrl}} << qint64(7) << qint64(7);
    QTest::newRow("ctrl home") << std::string("ab\r\ncde") << qint64(6) << Keys{{Qt::Key_Home, ctrl}} << qint64(0)
                               << qint64(0);
    QTest::newRow("shift right twice over kana") << std::string("\x82\xa0\x82\xa2x") << qint64(0)
                                                 << Keys{{Qt::Key_Right, shift}, {Qt::Key_Right, shift}} << qint64(0)
                                                 << qint64(4);
    QTest::newRow("shift end then shift home") << std::string("abc") << qint64(1)
                                               << Keys{{Qt::Key_End, shift}, {Qt::Key_Home, shift}} << qint64(1)
                                               << qint64(0);
    QTest::newRow("left drops a selection at its start")
        << std::string("abcd") << qint64(1) << Keys{{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Left}}
        << qint64(1) << qint64(1);
    QTest::newRow("down keeps the column") << std::string("abcdef\r\nxy\r\nabcdef") << qint64(4)
                                           << Keys{{Qt::Key_Down}, {Qt::Key_Down}} << qint64(16) << qint64(16);
    QTest::newRow("down over double-byte rows") << std::string("ab\x82\xa0\r\n\x82\xa0\x82\xa2") << qint64(2)
                                                << Keys{{Qt::Key_Down}} << qint64(8) << qint64(8);
    QTest::newRow("shift down selects across rows") << std::string("ab\r\ncd") << qint64(1)
                                                    << Keys{{Qt::Key_Down, shift}} << qint64(1) << qint64(5);
    QTest::newRow("up on the first row stays") << std::string("ab\r\ncd") << qint64(1) << Keys{{Qt::Key_Up}}
                                               << qint64(1) << qint64(1);
    // words: letters, blanks, kana, kanji and punctuation are runs of their own
    const std::string words = "foo bar\x82\xa0\x82\xa2\x8a\xbf\x8e\x9a.x";  // foo bar あい漢字.x
    QTest::newRow("ctrl right by words") << words << qint64(0)
                                         << Keys{{Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}}
                                         << qint64(11) << qint64(11);
    QTest::newRow("ctrl left by words") << words << qint64(15)
                                        << Keys{{Qt::Key_Left, ctrl}, {Qt::Key_Left, ctrl}, {Qt::Key_Left, ctrl}}
                                        << qint64(4) << qint64(4);
    QTest::newRow("ctrl shift right") << words << qint64(0) << Keys{{Qt::Key_Right, ctrl | shift}} << qint64(0)
                                      << qint64(4);
    QTest::newRow("ctrl a") << std::string("ab\r\ncd") << qint64(1) << Keys{{Qt::Key_A, ctrl}} << qint64(0)
                            << qint64(6);
    std::string rows;
    for (int i = 0; i < 40; ++i) rows += std::to_string(i) + "\r\n";
    QTest::newRow("page down") << rows << qint64(0) << Keys{{Qt::Key_PageDown}, {Qt::Key_PageDown}, {Qt::Key_PageUp}}
                               << qint64(-1) << qint64(-1);  // checked by rows below
}

void QtMemoTest::caretByKeys() {
    QFETCH(std::string, text);
    QFETCH(qint64, start);
    QFETCH(Keys, keys);
    QFETCH(qint64, anchor);
    QFETCH(qint64, caret);

    Fixture f(text, 300, 100);
    f.memo.SetCaret(start);
    for (const Key& k : keys) QTest::keyClick(&f.memo, k.key, k.mods);
    if (anchor < 0) {
        // a page is the rows that fit in sight: down two pages and up one leaves the caret a page down
        const int page = f.memo.verticalScrollBar()->pageStep();
        QVERIFY(page >= 2);
        QCOMPARE(f.model().RowFromOffset(f.memo.Caret()), page);
        return;
    }
    QCOMPARE(f.memo.Anchor(), anchor);
    QCOMPARE(f.memo.Caret(), caret);
    // the model holds the same selection
    QCOMPARE(f.selection().SelStart(), std::min(anchor, caret));
    QCOMPARE(f.selection().SelLength(), std::abs(caret - anchor));
}

// ---- typing

void QtMemoTest::typing_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<std::string>("expected");
    QTest::addColumn<qint64>("caretAfter");

    QTest::newRow("insert in a row") << std::string("abc") << qint64(1) << "X" << std::string("aXbc") << qint64(2);
    QTest::newRow("insert in second row") << std::string("ab\r\ncd") << qint64(4) << "XY"
                                          << std::string("ab\r\nXYcd") << qint64(6);
    QTest::newRow("enter splits") << std::string("abcd") << qint64(2) << "\n" << std::string("ab\r\ncd") << qint64(4);
    QTest::newRow("enter at end") << std::string("ab") << qint64(2) << "\n" << std::string("ab\r\n") << qint64(4);
    QTest::newRow("tab") << std::string("ab") << qint64(1) << "\t" << std::string("a\tb") << qint64(2);
    QTest::newRow("backspace joins rows") << std::string("ab\r\ncd") << qint64(4) << "\b" << std::string("abcd")
                                          << qint64(2);
    QTest::newRow("delete joins rows") << std::string("ab\r\ncd\r\nef") << qint64(2) << "\x7f"
                                       << std::string("abcd\r\nef") << qint64(2);
    QTest::newRow("backspace a double-byte character")
        << std::string("a\x82\xa0" "b") << qint64(3) << "\b" << std::string("ab") << qint64(1);
    QTest::newRow("delete a duplicate as one") << std::string("a\xfa\x4a" "b") << qint64(1) << "\x7f"
                                               << std::string("ab") << qint64(1);
    QTest::newRow("backspace a placeholder") << std::string("a\xff\x82") << qint64(3) << "\b\b"
                                             << std::string("a") << qint64(1);
    QTest::newRow("a pound sign from the keyboard") << std::string() << qint64(0) << QString::fromUtf8("\xC2\xA3")
                                                    << std::string("\x81\x92") << qint64(2);
    QTest::newRow("type into empty memo") << std::string() << qint64(0) << "x\ny" << std::string("x\r\ny") << qint64(4);
    // deleting what stands between a lone CR and a lone LF makes a CR LF: the model breaks the row
    QTest::newRow("lone CR and LF joined") << std::string("a\rX\nb") << qint64(2) << "\x7f"
                                           << std::string("a\r\nb") << qint64(1);
}

void QtMemoTest::typing() {
    QFETCH(std::string, text);
    QFETCH(qint64, caret);
    QFETCH(QString, keys);
    QFETCH(std::string, expected);
    QFETCH(qint64, caretAfter);

    Fixture f(text);
    f.memo.SetCaret(caret);
    Type(f.memo, keys);
    QCOMPARE(f.model().Text(), expected);
    QCOMPARE(f.selection().SelStart(), caretAfter);
    QCOMPARE(f.selection().SelLength(), qint64(0));
    QVERIFY(f.model().Modified());
    // Shift+Enter breaks the line like Enter
    QTest::keyClick(&f.memo, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(f.model().Text(), expected.substr(0, caretAfter) + "\r\n" + expected.substr(caretAfter));
}

void QtMemoTest::untouchedRowsKeepTheirBytes() {
    // lone lead byte, undefined code, NEC/IBM duplicates, NUL, half-width kana, an 0xFF
    const std::string odd = std::string("\x81\x20\xff\x00\x85\x40\xed\x40\xfa\x40\xb1", 11);
    const std::string tail = "\x82\xa0\x82";  // ends in a lone lead byte
    Fixture f(odd + "\r\nplain\r\n" + tail);
    f.memo.SetCaret(static_cast<int64_t>(odd.size()) + 2 + 5);  // end of "plain"
    QTest::keyClicks(&f.memo, "!");
    QCOMPARE(f.model().Text(), odd + "\r\nplain!\r\n" + tail);
    // editing inside the odd row itself keeps the bytes before and after the caret
    f.memo.SetCaret(1);
    QTest::keyClick(&f.memo, 'Z');
    QCOMPARE(f.model().Line(0), std::string("\x81Z") + odd.substr(1));
}

// ---- selection by mouse

void QtMemoTest::selectionByMouse_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QString>("actions");  // p N: press at offset N; m N: move; r N: release; s N: shift-click;
                                           // d N: double click; R N: right click
    QTest::addColumn<qint64>("anchor");
    QTest::addColumn<qint64>("caret");

    const std::string text = "abc \x82\xa0\x82\xa2 def\r\nxyz\xff\xfe" "end";
    QTest::newRow("click") << text << "p 2 r 2" << qint64(2) << qint64(2);
    QTest::newRow("drag forward") << text << "p 1 m 6 r 6" << qint64(1) << qint64(6);
    QTest::newRow("drag backward across rows") << text << "p 16 m 2 r 2" << qint64(16) << qint64(2);
    QTest::newRow("shift click extends") << text << "p 1 r 1 s 8" << qint64(1) << qint64(8);
    QTest::newRow("double click a kana word") << text << "d 4" << qint64(4) << qint64(8);
    QTest::newRow("double click a latin word") << text << "d 10" << qint64(9) << qint64(12);
    QTest::newRow("right click keeps the selection") << text << "p 1 m 6 r 6 R 15" << qint64(1) << qint64(6);
    QTest::newRow("click between placeholders") << text << "p 18 r 18" << qint64(18) << qint64(18);
}

void QtMemoTest::selectionByMouse() {
    QFETCH(std::string, text);
    QFETCH(QString, actions);
    QFETCH(qint64, anchor);
    QFETCH(qint64, caret);

    Fixture f(text);
    QWidget* vp = f.memo.viewport();
    const QStringList parts = actions.split(' ');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QPoint at = f.At(parts[i + 1].toLongLong());
        const QString a = parts[i];
        if (a == "p") QTest::mousePress(vp, Qt::LeftButton, {}, at);
        else if (a == "m") QTest::mouseMove(vp, at);
        else if (a == "r") QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
        else if (a == "s") QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at);
        else if (a == "d") QTest::mouseDClick(vp, Qt::LeftButton, {}, at + QPoint(2, 0));
        else if (a == "R") QTest::mouseClick(vp, Qt::RightButton, {}, at);
        if (a == "m") {
            // QTest's move carries no button: send the drag as the window system does
            QMouseEvent move(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        }
    }
    QCOMPARE(f.memo.Anchor(), anchor);
    QCOMPARE(f.memo.Caret(), caret);
    QCOMPARE(f.selection().SelStart(), std::min(anchor, caret));
}

void QtMemoTest::dragPastTheEdgeScrolls() {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "row " + std::to_string(i) + "\r\n";
    Fixture f(text, 200, 100);
    QWidget* vp = f.memo.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, f.At(f.model().RowOffset(1) + 2));
    const QPoint below(20, vp->height() + 40);
    QMouseEvent move(QEvent::MouseMove, below, vp->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    const int first = f.memo.TopRow();
    QVERIFY(first > 0);
    // the pointer held there keeps scrolling, and the selection follows to the last row in sight
    QTRY_VERIFY(f.memo.TopRow() > first + 3);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, below);
    const int top = f.memo.TopRow();
    QCOMPARE(f.memo.Anchor(), f.model().RowOffset(1) + 2);
    QCOMPARE(f.model().RowFromOffset(f.memo.Caret()), top + f.memo.verticalScrollBar()->pageStep() - 1);
    QTest::qWait(100);
    QCOMPARE(f.memo.TopRow(), top);  // released: no more scrolling
}

void QtMemoTest::keysLeftToTheWindow() {
    // Enter is the window's (a dialog's default button) where the memo takes no line breaks, and a
    // read-only memo leaves the editing shortcuts to the window
    auto claimed = [](QtMemo& memo, Qt::Key key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::ShortcutOverride, key, mods);
        e.ignore();
        QApplication::sendEvent(&memo, &e);
        return e.isAccepted();
    };
    Fixture f("ab");
    f.memo.SetAcceptsReturn(false);
    f.memo.SetCaret(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&f.memo, &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(f.model().Text(), std::string("ab"));
    QVERIFY(claimed(f.memo, Qt::Key_V, Qt::ControlModifier));
    f.memo.setReadOnly(true);
    QVERIFY(!claimed(f.memo, Qt::Key_V, Qt::ControlModifier));
    QVERIFY(!claimed(f.memo, Qt::Key_Delete, Qt::NoModifier));
    QVERIFY(claimed(f.memo, Qt::Key_C, Qt::ControlModifier));
    QVERIFY(claimed(f.memo, Qt::Key_End, Qt::NoModifier));
}

// ---- input methods

void QtMemoTest::inputMethod_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<qint64>("anchor");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<int>("replaceFrom");  // replacement start and length, in characters from the caret
    QTest::addColumn<int>("replaceLength");
    QTest::addColumn<std::string>("expected");
    QTest::addColumn<qint64>("caretAfter");

    QTest::newRow("commit kanji") << std::string("ab\r\ncd") << qint64(5) << qint64(5) << U("日本") << 0 << 0
                                  << std::string("ab\r\nc\x93\xfa\x96\x7b" "d") << qint64(9);
    QTest::newRow("commit over a selection") << std::string("abcd") << qint64(1) << qint64(3) << U("あ") << 0 << 0
                                             << std::string("a\x82\xa0" "d") << qint64(3);
    QTest::newRow("commit replacing the character before")
        << std::string("x\x82\xa0y") << qint64(3) << qint64(3) << U("亜") << -1 << 1 << std::string("x\x88\x9fy")
        << qint64(3);
    // the JIS forms of the wave dash and the minus that other encodings give are the code page's signs
    QTest::newRow("JIS signs") << std::string("ab") << qint64(1) << qint64(1) << U("\xE3\x80\x9C\xE2\x88\x92") << 0
                               << 0 << std::string("a\x81\x60\x81\x7C" "b") << qint64(5);
    // a character outside the code page is written as a replacement, and shown as the model has it
    QTest::newRow("outside the code page") << std::string("ab") << qint64(1) << qint64(1)
                                           << U("\xF0\x9F\x98\x80\xC3\xA9") << 0 << 0 << std::string("a??b")
                                           << qint64(3);
}

void QtMemoTest::inputMethod() {
    QFETCH(std::string, text);
    QFETCH(qint64, anchor);
    QFETCH(qint64, caret);
    QFETCH(QString, commit);
    QFETCH(int, replaceFrom);
    QFETCH(int, replaceLength);
    QFETCH(std::string, expected);
    QFETCH(qint64, caretAfter);

    Fixture f(text);
    QVERIFY(f.memo.inputMethodQuery(Qt::ImEnabled).toBool());
    f.memo.SetSelection(anchor, caret);
    QInputMethodEvent ime;
    ime.setCommitString(commit, replaceFrom, replaceLength);
    QApplication::sendEvent(&f.memo, &ime);
    QCOMPARE(f.model().Text(), expected);
    QCOMPARE(f.memo.Caret(), caretAfter);
}

void QtMemoTest::preeditIsShownAtTheCaret() {
    Fixture f("ab\r\ncd");
    f.memo.SetCaret(5);
    const QRect before = f.memo.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QCOMPARE(before, f.memo.CaretRect().translated(f.memo.viewport()->pos()));

    // composing: the text is shown at the caret, the model does not change, and the candidate
    // window is placed at the caret within the composed text
    QList<QInputMethodEvent::Attribute> attrs{{QInputMethodEvent::Cursor, 2, 1}};
    QInputMethodEvent compose(U("にほ"), attrs);
    QApplication::sendEvent(&f.memo, &compose);
    QCOMPARE(f.model().Text(), std::string("ab\r\ncd"));
    const QRect during = f.memo.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QCOMPARE(during.y(), before.y());
    QVERIFY(during.x() > before.x() + 10);
    const QImage composing = f.memo.grab().toImage();

    // committing replaces the preedit by the text
    QInputMethodEvent done;
    done.setCommitString(U("日本"));
    QApplication::sendEvent(&f.memo, &done);
    QCOMPARE(f.model().Text(), std::string("ab\r\nc\x93\xfa\x96\x7b" "d"));
    QVERIFY(f.memo.grab().toImage() != composing);

    // a preedit taken back leaves nothing behind
    QInputMethodEvent again(U("x"), {});
    QApplication::sendEvent(&f.memo, &again);
    QInputMethodEvent cancel;
    QApplication::sendEvent(&f.memo, &cancel);
    QCOMPARE(f.model().Text(), std::string("ab\r\nc\x93\xfa\x96\x7b" "d"));
    Fixture fresh(f.model().Text());
    fresh.memo.SetCaret(f.memo.Caret());
    QCOMPARE(Picture(f.memo), Picture(fresh.memo));
}

void QtMemoTest::commitLeavesNoRoomForTheOldPreedit() {
    // The composed text is committed as it stands, the caret then near the right edge: the view
    // does not scroll for the composed text, which is gone.
    Fixture f(std::string(20, 'a'));
    f.memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QString preedit = U("にほんごにほんご");
    const qreal wide = QFontMetricsF(f.memo.font()).horizontalAdvance(preedit);
    f.memo.SetCaret(20);
    const int want = f.memo.CaretRect().x() + static_cast<int>(1.5 * wide) + 4;
    f.memo.resize(f.memo.width() + want - f.memo.viewport()->width(), f.memo.height());
    Focus(f.memo);
    Compose(f.memo, preedit, preedit.size());
    QCOMPARE(f.memo.horizontalScrollBar()->value(), 0);
    CommitText(f.memo, preedit);
    QCOMPARE(f.memo.horizontalScrollBar()->value(), 0);
    QCOMPARE(f.model().Text(), std::string(20, 'a') + "\x82\xc9\x82\xd9\x82\xf1\x82\xb2\x82\xc9\x82\xd9\x82\xf1\x82\xb2");
}

void QtMemoTest::inputMethodToldWhereTheCaretIs() {
    // After every event of the input method the candidate window's place is asked for again; what
    // the memo answers then is where the caret stands when the event is done.
    Fixture f("ab\r\ncd");
    Focus(f.memo);
    f.memo.SetCaret(5);
    QList<QRect> told;
    QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, &f.memo,
                     [&] { told.append(f.memo.inputMethodQuery(Qt::ImCursorRectangle).toRect()); });
    const auto caret = [&] { return f.memo.CaretRect().translated(f.memo.viewport()->pos()); };
    const QString converted = U("日本語を");

    Compose(f.memo, converted, 0);  // the first segment of a conversion
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last(), caret());
    const QRect first_segment = told.last();
    told.clear();
    Compose(f.memo, converted, 3);  // the input method moves on to the next segment
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last(), caret());
    QVERIFY(told.last().x() > first_segment.x() + 10);
    told.clear();
    CommitText(f.memo, converted);
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last(), caret());
    QCOMPARE(told.last().x(), f.memo.OffsetRect(f.memo.Caret()).translated(f.memo.viewport()->pos()).x());
    // the view scrolled and the focus come back: told again
    told.clear();
    f.memo.horizontalScrollBar()->setMaximum(500);
    f.memo.horizontalScrollBar()->setValue(30);
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last(), caret());
}

void QtMemoTest::clickDuringCompositionCommitsInPlace() {
    struct Case {
        const char* name;
        int64_t anchor, caret;  // where the composition begins
        std::string expected;
    };
    const Case cases[] = {
        {"at the caret", 2, 2, "ab\x82\xc9\x82\xd9" "cdef"},
        // composing over a selection takes it away at once; the commit stands in its place
        {"over a selection", 1, 3, "a\x82\xc9\x82\xd9" "def"},
    };
    for (const Case& c : cases) {
        Fixture f("abcdef");
        Focus(f.memo);
        f.memo.SetSelection(c.anchor, c.caret);
        Compose(f.memo, U("にほ"), 2);
        QVERIFY2(!f.memo.HasSelection(), c.name);
        const QPoint end = f.At(6);
        QTest::mouseClick(f.memo.viewport(), Qt::LeftButton, Qt::NoModifier, end);
        QVERIFY2(f.model().Text() == c.expected, c.name);
        QCOMPARE(f.memo.Caret(), f.model().Length());  // the click still places the caret
        QCOMPARE(f.memo.inputMethodQuery(Qt::ImCursorRectangle).toRect(),
                 f.memo.OffsetRect(f.memo.Caret()).translated(f.memo.viewport()->pos()));
    }
}

// ---- long rows

namespace {

// The x of every stride-th unit boundary of a row (and of its end) as a layout of the whole row gives
// it (no kerning, tab stops every 8 average widths), and those boundaries' byte columns: the
// independent statement of where a long row's characters stand.
struct WholeRow {
    std::vector<int> column;
    std::vector<qreal> x;
};
WholeRow LayOutWhole(const std::string& row, const QFont& memo_font, int stride) {
    QFont font = memo_font;
    font.setKerning(false);
    QString text;
    WholeRow whole;
    std::vector<int> index;
    for (size_t i = 0, k = 0;; ++k) {
        if (k % static_cast<size_t>(stride) == 0 || i >= row.size()) {
            whole.column.push_back(static_cast<int>(i));
            index.push_back(static_cast<int>(text.size()));
        }
        if (i >= row.size()) break;
        const auto u = platform::cp932::ShowUnit(row, i);
        const bool placeholder = u.character == 0 || (u.character < 0x20 && u.character != u'\t') || u.character == 0x7F;
        text += placeholder ? QStringLiteral("00") : QString(QChar(u.character));
        i += static_cast<size_t>(u.length);
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(std::round(8 * QFontMetricsF(font).averageCharWidth() * 64) / 64);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e7);
    layout.endLayout();
    for (int at : index) whole.x.push_back(line.cursorToX(at));
    return whole;
}

}  // namespace

void QtMemoTest::longRowsMatchTheWholeLayout() {
    // Caret places, clicks and double clicks on a long row stand where a layout of the whole row
    // puts them, across the cuts between the pieces it is measured and laid out in.
    for (const char* family : {"DejaVu Sans Mono", "DejaVu Sans"}) {
        const std::string row = LongRow(9000);
        Fixture f("first\r\n" + row + "\r\nlast", 600, 200);
        QFont font{QString::fromLatin1(family)};
        font.setPixelSize(14);
        f.memo.setFont(font);
        const WholeRow whole = LayOutWhole(row, font, 7);
        const int64_t start = f.model().RowOffset(1);
        const int left = f.memo.OffsetRect(0).x();
        QScrollBar* h = f.memo.horizontalScrollBar();
        // the horizontal range reaches the row's end
        f.memo.ScrollToRow(1);
        QVERIFY2(h->maximum() + f.memo.viewport()->width() >= whole.x.back(), family);
        for (size_t k = 0; k < whole.column.size(); ++k) {
            const int64_t offset = start + whole.column[k];
            const int x = static_cast<int>(std::floor(whole.x[k]));
            QCOMPARE(f.memo.OffsetRect(offset).x() - left + h->value(), x);
            if (k % 7 == 0) {
                f.memo.EnsureVisible(offset);
                const QRect r = f.memo.OffsetRect(offset);
                QCOMPARE(f.memo.OffsetAt(QPoint(r.x(), r.center().y())), offset);
            }
        }
        // moves by character and by word, and Home and End, keep to the units
        f.memo.SetCaret(start + static_cast<int64_t>(row.size()));
        QTest::keyClick(&f.memo, Qt::Key_Left, Qt::ControlModifier);
        const int64_t word = f.memo.Caret() - start;
        QCOMPARE(f.model().Range(start + word, 2), std::string(". "));
        QTest::keyClick(&f.memo, Qt::Key_Home);
        QCOMPARE(f.memo.Caret(), start);
        QCOMPARE(h->value(), 0);
        QTest::keyClick(&f.memo, Qt::Key_End);
        QCOMPARE(f.memo.Caret(), start + static_cast<int64_t>(row.size()));
        QVERIFY(f.memo.viewport()->rect().contains(f.memo.CaretRect().topLeft()));
    }
}

void QtMemoTest::longRowsEditedInPlace() {
    // Typing, deleting and composing on a long row, at and around the cuts: the places stay those of
    // the whole layout of the row as it then is, and a word across a cut is selected whole.
    const std::string row = LongRow(12000);
    Fixture f(row, 600, 200);
    const QFont font = f.memo.font();
    const auto check = [&](const char* what) {
        const std::string now = std::string(f.model().Line(0));
        const WholeRow whole = LayOutWhole(now, font, 13);
        const int left = f.memo.OffsetRect(0).x() + f.memo.horizontalScrollBar()->value();
        for (size_t k = 0; k < whole.column.size(); ++k) {
            const int x = f.memo.OffsetRect(whole.column[k]).x() + f.memo.horizontalScrollBar()->value() - left;
            if (x != static_cast<int>(std::floor(whole.x[k]))) {
                QFAIL(qPrintable(QString::fromLatin1("%1: column %2 at %3, not %4")
                                     .arg(QLatin1String(what)).arg(whole.column[k]).arg(x).arg(whole.x[k])));
            }
        }
    };
    for (int64_t at : {int64_t{1023}, int64_t{1024}, int64_t{1025}, int64_t{5000}, int64_t{11990}}) {
        f.memo.SetCaret(at);
        Type(f.memo, QStringLiteral("ab\tc"));
        check("typed");
        Type(f.memo, QStringLiteral("\b\b\b\b"));
        check("deleted");
    }
    // a lone lead byte before the caret takes the typed byte as its second
    // the caret stepped by keys across a cut lands on every unit boundary in turn
    f.memo.SetCaret(990);
    int64_t at = f.memo.Caret();
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(&f.memo, Qt::Key_Right);
        QCOMPARE(f.memo.Caret(), at + platform::cp932::ShowUnit(f.model().Line(0), static_cast<size_t>(at)).length);
        at = f.memo.Caret();
    }
    f.model().Put(0, std::string(1030, 'a') + "\x82" + std::string(5000, ' '));
    f.memo.Flush();
    f.memo.SetCaret(1031);
    CommitText(f.memo, U("ｱ"));
    QCOMPARE(f.model().Line(0).substr(1030, 2), std::string("\x82\xb1"));
    QCOMPARE(f.memo.Caret(), 1032);  // after the character the two bytes now make
    check("joined");
    // composing in a long row: the text after the caret makes room for it
    f.memo.SetCaret(2050);
    const QRect before = f.memo.OffsetRect(2100);
    Compose(f.memo, U("にほんご"), 4);
    const qreal wide = QFontMetricsF(font).horizontalAdvance(U("にほんご"));
    QVERIFY(std::abs(f.memo.OffsetRect(2100).x() - before.x() - wide) <= 1);
    QVERIFY(std::abs(f.memo.CaretRect().x() - f.memo.OffsetRect(2050).x()) <= 1 + wide);
    CommitText(f.memo, QString());
    check("composed");
    // a double click selects the whole word across a cut
    f.model().Put(0, std::string(1000, ' ') + std::string(3000, 'w') + std::string(2000, ' '));
    f.memo.Flush();
    f.memo.EnsureVisible(1030);
    QTest::mouseDClick(f.memo.viewport(), Qt::LeftButton, Qt::NoModifier, f.At(1030));
    QCOMPARE(std::min(f.memo.Anchor(), f.memo.Caret()), 1000);
    QCOMPARE(std::max(f.memo.Anchor(), f.memo.Caret()), 4000);
}

void QtMemoTest::longRowsMendedAsMeasuredAfresh() {
    // Random edits of the memo's own on a long row (bytes of every kind pasted, ranges deleted, near
    // the cuts and anywhere): the pieces it mends place every character where a memo that measures
    // the same text afresh places it.
    std::mt19937 rng(2025);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::string kinds[] = {"a", "\t", "\x82", "\xa0", "\x82\xa0", "\x01", "\x81\x40", "\xb1", "  ", "\x93\xfa"};
    platform::MemoryClipboard clip;
    Fixture f(LongRow(6000), 600, 200);
    f.memo.SetClipboard(&clip);
    for (int round = 0; round < 80; ++round) {
        const int length = static_cast<int>(f.model().Line(0).size());
        const int64_t at = pick(4) == 0 ? 256 * (1 + pick(length / 256 - 1)) - 2 + pick(5) : pick(length);
        std::string bytes;
        for (int k = pick(4); k > 0; --k) bytes += kinds[pick(static_cast<int>(std::size(kinds)))];
        clip.SetText(bytes);
        f.memo.SetSelection(at, at + pick(3) * pick(4));
        if (bytes.empty() && !f.memo.HasSelection()) continue;
        f.memo.Paste();
        Fixture fresh(std::string(f.model().Line(0)), 600, 200);
        const int now = static_cast<int>(f.model().Line(0).size());
        for (int col = 0; col <= now; col += 1 + pick(23)) {
            if (f.memo.OffsetRect(col).x() + f.memo.horizontalScrollBar()->value() !=
                fresh.memo.OffsetRect(col).x() + fresh.memo.horizontalScrollBar()->value()) {
                QFAIL(qPrintable(QString::fromLatin1("round %1: column %2 at %3, afresh %4 (pasted %5 bytes at %6)")
                                     .arg(round).arg(col).arg(f.memo.OffsetRect(col).x() + f.memo.horizontalScrollBar()->value())
                                     .arg(fresh.memo.OffsetRect(col).x() + fresh.memo.horizontalScrollBar()->value())
                                     .arg(bytes.size()).arg(at)));
            }
        }
    }
}

// ---- clipboard

void QtMemoTest::clipboardRoundTrips_data() {
    QTest::addColumn<std::string>("bytes");
    std::string all;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n') all += static_cast<char>(b);
    }
    QTest::newRow("every byte but the breaks") << all;
    QTest::newRow("every byte reversed") << std::string(all.rbegin(), all.rend());
    QTest::newRow("duplicates and rows") << std::string("\xed\x40\xfa\x4a\r\n\x87\x90\xee\xe0\r\n\x81");
    std::string pairs;
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        char c = static_cast<char>(rng() & 0xFF);
        if (c == '\r' || c == '\n') c = '.';
        pairs += c;
        if (i % 97 == 0) pairs += "\r\n";
    }
    QTest::newRow("random bytes over rows") << pairs;
}

void QtMemoTest::clipboardRoundTrips() {
    // copied through the system clipboard and pasted back, the bytes come back exactly
    QFETCH(std::string, bytes);
    // (a row break around them, so their last byte cannot pair with a byte after it)
    Fixture f(bytes + "\r\n");
    f.memo.SetSelection(0, static_cast<int64_t>(bytes.size()));
    f.memo.Copy();
    Fixture g("\r\n");
    g.memo.Paste();
    QCOMPARE(g.model().Text(), bytes + "\r\n");
}

void QtMemoTest::clipboardKeys() {
    platform::MemoryClipboard clip;
    Fixture f("one\r\ntwo");
    f.memo.SetClipboard(&clip);
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    f.memo.SetSelection(0, 3);
    QTest::keyClick(&f.memo, Qt::Key_C, ctrl);
    QCOMPARE(clip.GetText(), std::string("one"));
    f.memo.SetSelection(4, 8);  // from inside the break: snapped to the row's end
    QTest::keyClick(&f.memo, Qt::Key_Insert, ctrl);
    QCOMPARE(clip.GetText(), std::string("\r\ntwo"));
    f.memo.SetSelection(0, 1);
    QTest::keyClick(&f.memo, Qt::Key_X, ctrl);
    QCOMPARE(clip.GetText(), std::string("o"));
    QCOMPARE(f.model().Text(), std::string("ne\r\ntwo"));
    f.memo.SetSelection(0, 2);
    QTest::keyClick(&f.memo, Qt::Key_Delete, shift);
    QCOMPARE(clip.GetText(), std::string("ne"));
    QCOMPARE(f.model().Text(), std::string("\r\ntwo"));
    QTest::keyClick(&f.memo, Qt::Key_End, ctrl);
    QTest::keyClick(&f.memo, Qt::Key_V, ctrl);
    QTest::keyClick(&f.memo, Qt::Key_Insert, shift);
    QCOMPARE(f.model().Text(), std::string("\r\ntwonene"));
    QCOMPARE(f.memo.Caret(), qint64(9));
}

// ---- undo and redo

void QtMemoTest::undoRedo() {
    Fixture f("abc\r\ndef");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    f.memo.SetCaret(3);
    QTest::keyClicks(&f.memo, "xyz");           // one step: typed characters join
    QTest::keyClick(&f.memo, Qt::Key_Return);   // a step of its own
    f.memo.SetSelection(0, 2);
    QTest::keyClick(&f.memo, Qt::Key_Delete);   // a deletion of a selection
    const std::string states[] = {"abc\r\ndef", "abcxyz\r\ndef", "abcxyz\r\n\r\ndef", "cxyz\r\n\r\ndef"};
    QCOMPARE(f.model().Text(), states[3]);
    for (int i = 2; i >= 0; --i) {
        QTest::keyClick(&f.memo, Qt::Key_Z, ctrl);
        QCOMPARE(f.model().Text(), states[i]);
    }
    QCOMPARE(f.memo.Caret(), qint64(3));  // where the caret stood before the first step
    QVERIFY(!f.memo.CanUndo());
    QTest::keyClick(&f.memo, Qt::Key_Z, ctrl);  // nothing left: nothing happens
    QCOMPARE(f.model().Text(), states[0]);
    for (int i = 1; i <= 3; ++i) {
        QTest::keyClick(&f.memo, Qt::Key_Y, ctrl);
        QCOMPARE(f.model().Text(), states[i]);
    }
    QVERIFY(!f.memo.CanRedo());
    // undo then a new edit drops what could be redone
    QTest::keyClick(&f.memo, Qt::Key_Z, ctrl);
    QTest::keyClicks(&f.memo, "!");
    QVERIFY(!f.memo.CanRedo());
    // an edit by program code ends the history: its steps no longer fit the text
    QVERIFY(f.memo.CanUndo());
    f.model().Put(0, "program");
    QCoreApplication::processEvents();
    QVERIFY(!f.memo.CanUndo());
    QTest::keyClick(&f.memo, Qt::Key_Z, ctrl);
    QCOMPARE(f.model().Line(0), std::string_view("program"));
}

// ---- read-only

void QtMemoTest::readOnly() {
    platform::MemoryClipboard clip;
    clip.SetText("pasted");
    Fixture f("ab\r\n\x82\xa0" "c");
    f.memo.SetClipboard(&clip);
    f.memo.setReadOnly(true);
    QVERIFY(!f.memo.inputMethodQuery(Qt::ImEnabled).toBool());
    f.memo.SetCaret(1);
    Type(f.memo, "x\n\t\b\x7f");
    QTest::keyClick(&f.memo, Qt::Key_V, Qt::ControlModifier);
    QInputMethodEvent ime;
    ime.setCommitString(U("日"));
    QApplication::sendEvent(&f.memo, &ime);
    QTest::keyClick(&f.memo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(f.model().Text(), std::string("ab\r\n\x82\xa0" "c"));
    QVERIFY(!f.model().Modified());
    // moving and copying still work
    QTest::keyClick(&f.memo, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&f.memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clip.GetText(), std::string("b\r\n\x82\xa0"));
}

// ---- a file: open, edit one row, save; only that row's bytes change

void QtMemoTest::openEditOneRowSave() {
    test::TempDir dir;
    const std::string path = dir.path() + "/a.txt";
    std::string original;
    for (int i = 0; i < 300; ++i) {
        original += "row " + std::to_string(i) + " \x82\xa0\xed\x40\xfa\x4a\xff\x80\x82\t|";
        original += "\r\n";
    }
    {
        std::ofstream out(path, std::ios::binary);
        out << original;
    }
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    Fixture f({});
    f.model().LoadText(std::move(bytes));
    f.memo.Flush();
    f.memo.SetCaret(f.model().RowOffset(150) + 4);
    QTest::keyClick(&f.memo, Qt::Key_Delete);
    QTest::keyClicks(&f.memo, "X");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        QVERIFY(f.model().WriteText([&](std::string_view piece) { return static_cast<bool>(out.write(piece.data(), static_cast<std::streamsize>(piece.size()))); }));
    }
    std::string saved;
    {
        std::ifstream in(path, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string expected = original;
    const size_t at = original.find("row 150 ") + 4;
    expected[at] = 'X';
    QCOMPARE(saved.size(), expected.size());
    QVERIFY(saved == expected);
}

// ---- program edits: what the memo paints follows the model

void QtMemoTest::programEditsRepaintWhatChanged_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<Edit>("edit");

    const std::string five = "r0\r\nr1 long row\r\nr2\r\nr3\r\nr4";
    QTest::newRow("put") << five << Edit([](TextModel& m, TextSelection&) { m.Put(2, "two"); });
    QTest::newRow("put with breaks") << five << Edit([](TextModel& m, TextSelection&) { m.Put(2, "a\r\nb\r\nc"); });
    QTest::newRow("insert first") << five << Edit([](TextModel& m, TextSelection&) { m.Insert(0, "new"); });
    QTest::newRow("insert middle") << five << Edit([](TextModel& m, TextSelection&) { m.Insert(3, "new"); });
    QTest::newRow("insert past last") << five << Edit([](TextModel& m, TextSelection&) { m.Insert(5, "new"); });
    QTest::newRow("delete first") << five << Edit([](TextModel& m, TextSelection&) { m.Delete(0); });
    QTest::newRow("delete middle") << five << Edit([](TextModel& m, TextSelection&) { m.Delete(2); });
    QTest::newRow("delete last") << five << Edit([](TextModel& m, TextSelection&) { m.Delete(4); });
    QTest::newRow("add without final break") << std::string("a") << Edit([](TextModel& m, TextSelection&) { m.Add("b"); });
    QTest::newRow("clear") << five << Edit([](TextModel& m, TextSelection&) { m.Clear(); });
    QTest::newRow("set text") << five << Edit([](TextModel& m, TextSelection&) { m.SetText("x\r\n\x82\xa0"); });
    QTest::newRow("replace across rows") << five << Edit([](TextModel& m, TextSelection&) { m.Replace(3, 6, "-"); });
    QTest::newRow("selection set by program") << five << Edit([](TextModel&, TextSelection& s) { s.Select(5, 9); });
    QTest::newRow("several in one go") << five << Edit([](TextModel& m, TextSelection&) {
        m.Delete(0);
        m.Insert(4, "tail");
        m.Put(1, "mid");
        m.Insert(0, "head");
        m.Delete(3);
        m.Add("last");
    });
    QTest::newRow("many appended") << std::string() << Edit([](TextModel& m, TextSelection&) {
        for (int i = 0; i < 500; ++i) m.Add(std::to_string(i));
    });
}

void QtMemoTest::programEditsRepaintWhatChanged() {
    // the memo, painted before and after the edit, looks like a fresh memo of the edited text
    QFETCH(std::string, text);
    QFETCH(Edit, edit);
    Fixture f(text, 200, 120);
    f.memo.grab();  // rows laid out and kept
    edit(f.model(), f.selection());
    QCoreApplication::processEvents();
    Fixture fresh(f.model().Text(), 200, 120);
    fresh.memo.SetSelection(f.selection().SelStart(), f.selection().SelStart() + f.selection().SelLength());
    fresh.memo.ScrollToRow(f.memo.TopRow());
    QCOMPARE(Picture(f.memo), Picture(fresh.memo));
}

void QtMemoTest::randomProgramEditsShowTheModel() {
    // random program edits between paints, at random places: the rows kept laid out never go stale
    std::mt19937 rng(12345);
    Fixture f("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl\r\nm\r\nn\r\no\r\np\r\nq\r\nr\r\ns\r\nt", 150, 300);
    TextModel& m = f.model();
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 60; ++round) {
        const int steps = 1 + pick(20);
        for (int s = 0; s < steps; ++s) {
            const int rows = m.RowCount();
            const std::string v = std::to_string(round) + "." + std::to_string(s);
            switch (pick(5)) {
                case 0: m.Put(pick(rows), v); break;
                case 1: m.Insert(pick(rows + 1), v); break;
                case 2: if (rows > 8) m.Delete(pick(rows)); break;
                case 3: m.Put(pick(rows), v + "\r\n" + v); break;
                case 4: m.Replace(pick(static_cast<int>(m.Length()) + 1), pick(8), v); break;
            }
        }
        QCoreApplication::processEvents();
        Fixture fresh(m.Text(), 150, 300);
        fresh.memo.SetSelection(f.selection().SelStart(), f.selection().SelStart() + f.selection().SelLength());
        fresh.memo.ScrollToRow(f.memo.TopRow());
        QVERIFY2(Picture(f.memo) == Picture(fresh.memo), qPrintable(QString("round %1").arg(round)));
    }
}

void QtMemoTest::programEditsWaitForMessages() {
    Fixture f("one\r\ntwo", 200, 60);
    f.model().Put(1, "TWO");
    for (int i = 0; i < 20; ++i) f.model().Add("more");
    QVERIFY(f.memo.Pending());
    QCOMPARE(f.memo.verticalScrollBar()->maximum(), 0);  // not yet
    QCoreApplication::processEvents();
    QVERIFY(!f.memo.Pending());
    QCOMPARE(f.memo.verticalScrollBar()->maximum(), f.model().RowCount() - f.memo.verticalScrollBar()->pageStep());

    // a key press that comes before the messages were processed sees the selection set by program first
    f.model().Put(0, "ONE");
    f.selection().SetSelStart(3);
    QTest::keyClick(&f.memo, '!');
    QCOMPARE(f.model().Line(0), std::string_view("ONE!"));
}

void QtMemoTest::selectionFromModel() {
    // a selection set by program code shows with its caret at its end, scrolled into view
    std::string text;
    for (int i = 0; i < 100; ++i) text += "row " + std::to_string(i) + "\r\n";
    Fixture f(text, 200, 100);
    const int64_t start = f.model().RowOffset(80) + 1;
    f.selection().Select(start, 3);
    QCoreApplication::processEvents();
    QCOMPARE(f.memo.Anchor(), start);
    QCOMPARE(f.memo.Caret(), start + 3);
    QVERIFY(f.memo.TopRow() <= 80 && 80 < f.memo.TopRow() + f.memo.verticalScrollBar()->pageStep());
    // reading it back does not move it
    QCOMPARE(f.selection().SelStart(), start);
    QCOMPARE(f.selection().SelLength(), qint64(3));
}

void QtMemoTest::twoMemosOfOneTextKeepTheirOwnSelections() {
    // Two windows on one text: each shows its own selection, and what the user types in one reaches
    // the other as an edit by program code, which pulls its selection in where the text got shorter.
    Fixture left("abcdef\r\nghijkl", 200, 80);
    QtMemo right(left.model());
    right.resize(200, 80);
    right.show();
    left.memo.SetSelection(1, 3);
    right.SetSelection(8, 12);
    QCOMPARE(left.selection().SelText(), std::string("bc"));
    QCOMPARE(right.Selection().SelText(), std::string("ghij"));

    left.memo.setFocus();
    Type(left.memo, "X");  // types over "bc"
    QCOMPARE(left.model().Line(0), std::string_view("aXdef"));
    QCOMPARE(left.memo.Caret(), qint64(2));
    QCoreApplication::processEvents();
    QCOMPARE(right.Anchor(), qint64(8));  // the other selection stays where it was
    QCOMPARE(right.Caret(), qint64(12));

    right.Selection().SelectAll();
    right.Selection().SetSelText("z");
    QCoreApplication::processEvents();
    QCOMPARE(left.model().Text(), std::string("z"));
    QCOMPARE(left.memo.Anchor(), qint64(1));  // pulled in to the shorter text
    QCOMPARE(left.memo.Caret(), qint64(1));
    QCOMPARE(right.Caret(), qint64(1));
}

void QtMemoTest::scrolling() {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "row " + std::to_string(i) + "\r\n";
    text += std::string(500, 'w');
    Fixture f(text, 200, 100);
    QScrollBar* v = f.memo.verticalScrollBar();
    QCOMPARE(v->maximum(), f.model().RowCount() - v->pageStep());
    f.memo.ScrollToRow(500);
    QCOMPARE(f.memo.TopRow(), 500);
    QCOMPARE(f.memo.OffsetAt(QPoint(1, 1)), f.model().RowOffset(500));
    f.memo.EnsureVisible(f.model().RowOffset(10));
    QCOMPARE(f.memo.TopRow(), 10);
    // the caret at the end of the long row scrolls the view sideways to it
    QTest::keyClick(&f.memo, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(f.memo.horizontalScrollBar()->value() > 0);
    QVERIFY(f.memo.viewport()->rect().contains(f.memo.CaretRect().topLeft()));
    QTest::keyClick(&f.memo, Qt::Key_Home);
    QCOMPARE(f.memo.horizontalScrollBar()->value(), 0);
}

void QtMemoTest::longRowScrollsSideways() {
    // a row too long to lay out whole: its end is in the horizontal range, the rows around it are
    // shown as they are, and the end is reached and painted
    const std::string row(3'000'000, 'x');
    Fixture f("short\r\n" + row + "y\r\nshort", 300, 100);
    QScrollBar* h = f.memo.horizontalScrollBar();
    const qreal wide = QFontMetricsF(f.memo.font()).horizontalAdvance(QStringLiteral("x"));
    QVERIFY(h->maximum() >= 3'000'000 * wide - 300);
    QTest::keyClick(&f.memo, Qt::Key_Down);
    QTest::keyClick(&f.memo, Qt::Key_End);
    QCOMPARE(f.memo.Caret(), f.model().RowOffset(1) + 3'000'001);
    QVERIFY(f.memo.viewport()->rect().contains(f.memo.CaretRect().topLeft()));
}

// A wide row at the bottom edge of the view: the horizontal bar that it calls for covers it, and a
// bar that then went away because the row is out of sight would bring it back. At every height the
// bars must settle after a few passes of the event loop, never rock for ever.
void QtMemoTest::scrollBarsSettle() {
    const std::string text = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n" + std::string(80, 'w') + "\r\ng\r\nh";
    // Counts the view's resizes; past a few it stops the rocking (both bars always shown), else the
    // queue of relayouts that each swing posts would only grow.
    struct Resizes : QObject {
        QtMemo* memo = nullptr;
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize && ++count == 20) {
                memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            }
            return false;
        }
    };
    for (int height = 60; height <= 180; ++height) {
        QtMemo* memo = nullptr;
        Resizes resizes;
        {
            Fixture f(text, 200, height);
            memo = &f.memo;
            resizes.memo = memo;
            memo->viewport()->installEventFilter(&resizes);
            for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        }
        QVERIFY2(resizes.count < 6, qPrintable(QString("height %1: %2 resizes").arg(height).arg(resizes.count)));
    }
}

// ---- file drops

void QtMemoTest::fileDropsAreCopies_data() {
    QTest::addColumn<int>("possible");
    QTest::addColumn<int>("proposed");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("answered");  // the drop action of an accepted drop, or -1 when refused

    QTest::newRow("move proposed, copy allowed") << int(Qt::MoveAction | Qt::CopyAction) << int(Qt::MoveAction) << true
                                                 << int(Qt::CopyAction);
    QTest::newRow("copy") << int(Qt::CopyAction) << int(Qt::CopyAction) << true << int(Qt::CopyAction);
    QTest::newRow("link only") << int(Qt::LinkAction | Qt::MoveAction) << int(Qt::MoveAction) << true
                               << int(Qt::LinkAction);
    QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::MoveAction) << true << -1;
    QTest::newRow("nobody takes files") << int(Qt::CopyAction) << int(Qt::CopyAction) << false << -1;
}

void QtMemoTest::fileDropsAreCopies() {
    QFETCH(int, possible);
    QFETCH(int, proposed);
    QFETCH(bool, connected);
    QFETCH(int, answered);

    Fixture f("text");
    std::vector<std::string> got;
    if (connected) {
        QObject::connect(&f.memo, &QtMemo::FilesDropped, &f.memo,
                         [&](const std::vector<std::string>& files) { got = files; });
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b c.txt")});
    const auto actions = Qt::DropActions(possible);
    QDragEnterEvent enter(QPoint(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::DropAction(proposed));
    QApplication::sendEvent(f.memo.viewport(), &enter);
    QDragMoveEvent move(QPoint(6, 6), actions, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::DropAction(proposed));
    QApplication::sendEvent(f.memo.viewport(), &move);
    QDropEvent drop(QPointF(6, 6), actions, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::DropAction(proposed));
    QApplication::sendEvent(f.memo.viewport(), &drop);
    if (answered < 0) {
        QVERIFY(!enter.isAccepted());
        QVERIFY(got.empty());
        return;
    }
    for (QDropEvent* e : {static_cast<QDropEvent*>(&enter), static_cast<QDropEvent*>(&move), &drop}) {
        QVERIFY(e->isAccepted());
        QCOMPARE(int(e->dropAction()), answered);
    }
    QCOMPARE(got, std::vector<std::string>({"/tmp/a.txt", "/tmp/b c.txt"}));
    QCOMPARE(f.model().Text(), std::string("text"));
}

QTEST_MAIN(QtMemoTest)
#include "qt_memo_test.moc"
