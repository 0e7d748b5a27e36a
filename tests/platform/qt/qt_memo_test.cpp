// The memo widget against its model: user edits, program edits, selection mapping, Modified.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextBlock>

#include <functional>
#include <random>
#include <string>

#include "platform/qt/qt_memo.h"

using platform::QtMemo;
using platform::TextModel;

Q_DECLARE_METATYPE(std::string)

namespace {

using Edit = std::function<void(TextModel&)>;

// The view shows exactly the model's rows, each through the codec.
bool InStep(const QtMemo& memo, QString* why) {
    const TextModel& m = memo.Model();
    const QTextDocument* doc = memo.document();
    if (doc->blockCount() != m.RowCount()) {
        *why = QString("blocks %1, rows %2").arg(doc->blockCount()).arg(m.RowCount());
        return false;
    }
    int i = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next(), ++i) {
        if (b.text() != QtMemo::RowToView(m.Line(i))) {
            *why = QString("row %1: view '%2'").arg(i).arg(b.text());
            return false;
        }
    }
    return true;
}

#define QVERIFY_IN_STEP(memo)                         \
    do {                                              \
        QString why_;                                 \
        QVERIFY2(InStep(memo, &why_), qPrintable(why_)); \
    } while (0)

void SetCaret(QtMemo& memo, int64_t offset) {
    QTextCursor c = memo.textCursor();
    c.setPosition(memo.PositionFromOffset(offset));
    memo.setTextCursor(c);
}

}  // namespace

class QtMemoTest : public QObject {
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
    void inputMethodCommit();
    void untouchedRowsKeepTheirBytes();
    void loneBreakBytesStayInTheirRow();
    void joiningLoneCrAndLfSplitsTheRow();
    void characterOutsideTheCodePageIsShownAsReplaced();
    void paste();
    void programEdits_data();
    void programEdits();
    void programEditsWaitForMessages();
    void randomProgramEditsStayInStep_data();
    void randomProgramEditsStayInStep();
    void selectionFromModel_data();
    void selectionFromModel();
    void selectionFromView_data();
    void selectionFromView();
    void modifiedFlag();
};

// ---- user edits

void QtMemoTest::typing_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<QString>("keys");  // plain characters; '\n' is Enter, '\b' Backspace, '\x7f' Delete
    QTest::addColumn<std::string>("expected");
    QTest::addColumn<qint64>("caretAfter");

    QTest::newRow("insert in a row") << std::string("abc") << qint64(1) << "X" << std::string("aXbc") << qint64(2);
    QTest::newRow("insert in second row") << std::string("ab\r\ncd") << qint64(4) << "XY"
                                          << std::string("ab\r\nXYcd") << qint64(6);
    QTest::newRow("enter splits") << std::string("abcd") << qint64(2) << "\n" << std::string("ab\r\ncd") << qint64(4);
    QTest::newRow("enter at end") << std::string("ab") << qint64(2) << "\n" << std::string("ab\r\n") << qint64(4);
    QTest::newRow("backspace joins rows") << std::string("ab\r\ncd") << qint64(4) << "\b" << std::string("abcd")
                                          << qint64(2);
    QTest::newRow("delete joins rows") << std::string("ab\r\ncd\r\nef") << qint64(2) << "\x7f"
                                       << std::string("abcd\r\nef") << qint64(2);
    QTest::newRow("backspace a double-byte character")
        << std::string("a\x82\xa0" "b") << qint64(3) << "\b" << std::string("ab") << qint64(1);
    QTest::newRow("type into empty memo") << std::string() << qint64(0) << "x\ny" << std::string("x\r\ny") << qint64(4);
}

void QtMemoTest::typing() {
    QFETCH(std::string, text);
    QFETCH(qint64, caret);
    QFETCH(QString, keys);
    QFETCH(std::string, expected);
    QFETCH(qint64, caretAfter);

    QtMemo memo;
    memo.Model().SetText(text);
    memo.Flush();
    SetCaret(memo, caret);
    for (QChar k : keys) {
        if (k == u'\n') QTest::keyClick(&memo, Qt::Key_Return);
        else if (k == u'\b') QTest::keyClick(&memo, Qt::Key_Backspace);
        else if (k == QChar(0x7f)) QTest::keyClick(&memo, Qt::Key_Delete);
        else QTest::keyClick(&memo, k.toLatin1());
    }
    QCOMPARE(memo.Model().Text(), expected);
    QCOMPARE(memo.Model().SelStart(), caretAfter);
    QCOMPARE(memo.Model().SelLength(), qint64(0));
    QVERIFY_IN_STEP(memo);

    // Shift+Enter breaks the line like Enter instead of putting a separator inside the row
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(memo.Model().Text(), expected.substr(0, caretAfter) + "\r\n" + expected.substr(caretAfter));
    QVERIFY_IN_STEP(memo);
}

void QtMemoTest::inputMethodCommit() {
    QtMemo memo;
    memo.Model().SetText("ab\r\ncd");
    memo.Flush();
    SetCaret(memo, 5);
    QInputMethodEvent ime;
    ime.setCommitString(QString::fromUtf8("日本"));
    QApplication::sendEvent(&memo, &ime);
    QCOMPARE(memo.Model().Text(), std::string("ab\r\nc\x93\xfa\x96\x7b" "d"));
    QCOMPARE(memo.Model().SelStart(), qint64(9));
}

void QtMemoTest::untouchedRowsKeepTheirBytes() {
    // lone lead byte, undefined code, NEC/IBM duplicate, NUL, half-width kana, an 0xFF
    const std::string odd = std::string("\x81\x20\xff\x00\x85\x40\xed\x40\xfa\x40\xb1", 11);
    const std::string tail = "\x82\xa0\x82";  // ends in a lone lead byte
    QtMemo memo;
    memo.Model().SetText(odd + "\r\nplain\r\n" + tail);
    memo.Flush();
    QVERIFY_IN_STEP(memo);

    SetCaret(memo, static_cast<int64_t>(odd.size()) + 2 + 5);  // end of "plain"
    QTest::keyClicks(&memo, "!");
    QCOMPARE(memo.Model().Text(), odd + "\r\nplain!\r\n" + tail);

    // editing inside the odd row itself keeps the bytes before and after the caret
    SetCaret(memo, 1);
    QTest::keyClick(&memo, 'Z');
    QCOMPARE(memo.Model().Line(0), std::string("\x81Z") + odd.substr(1));
    QVERIFY_IN_STEP(memo);
}

void QtMemoTest::loneBreakBytesStayInTheirRow() {
    QtMemo memo;
    memo.Model().SetText("a\rb\nc\r\nd");
    memo.Flush();
    QCOMPARE(memo.document()->blockCount(), 2);
    QCOMPARE(memo.document()->firstBlock().length() - 1, 5);  // five characters, no break
    // offsets on either side of the lone bytes map one for one
    for (int64_t off = 0; off <= 5; ++off) QCOMPARE(memo.OffsetFromPosition(memo.PositionFromOffset(off)), off);

    SetCaret(memo, 5);
    QTest::keyClick(&memo, 'X');
    QCOMPARE(memo.Model().Text(), std::string("a\rb\ncX\r\nd"));

    // a program edit that puts a lone CR into a row keeps it there too
    memo.Model().Put(1, "x\ry");
    memo.Flush();
    QCOMPARE(memo.document()->blockCount(), 2);
    QVERIFY_IN_STEP(memo);
}

void QtMemoTest::joiningLoneCrAndLfSplitsTheRow() {
    // deleting what stands between a lone CR and a lone LF makes a CR LF: the model breaks the row
    // there, and the view follows
    QtMemo memo;
    memo.Model().SetText("a\rX\nb");
    memo.Flush();
    SetCaret(memo, 2);
    QTest::keyClick(&memo, Qt::Key_Delete);
    QCOMPARE(memo.Model().Text(), std::string("a\r\nb"));
    QCOMPARE(memo.Model().RowCount(), 2);
    QCoreApplication::processEvents();
    QVERIFY_IN_STEP(memo);
}

void QtMemoTest::characterOutsideTheCodePageIsShownAsReplaced() {
    QtMemo memo;
    memo.Model().SetText("ab");
    memo.Flush();
    SetCaret(memo, 1);
    QInputMethodEvent ime;
    ime.setCommitString(QString::fromUtf8("\xF0\x9F\x98\x80\xC3\xA9"));  // an emoji and an e-acute
    QApplication::sendEvent(&memo, &ime);
    QCOMPARE(memo.Model().Text().substr(0, 1), std::string("a"));
    QCOMPARE(memo.Model().Text().back(), 'b');
    QCoreApplication::processEvents();
    QVERIFY_IN_STEP(memo);  // the view shows what the model keeps
}

void QtMemoTest::paste() {
    QtMemo memo;
    memo.Model().SetText("[]\r\nend");
    memo.Flush();
    SetCaret(memo, 1);
    QApplication::clipboard()->setText(QString::fromUtf8("x\ny\r\nz\rw") + QChar(0x2028) + "v");
    memo.paste();
    QCOMPARE(memo.Model().Text(), std::string("[x\r\ny\r\nz\r\nw\r\nv]\r\nend"));
    QCOMPARE(memo.Model().SelStart(), qint64(14));
    QVERIFY_IN_STEP(memo);
}

// ---- program edits

void QtMemoTest::programEdits_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<Edit>("edit");

    const std::string five = "r0\r\nr1\r\nr2\r\nr3\r\nr4";
    QTest::newRow("put") << five << Edit([](TextModel& m) { m.Put(2, "two"); });
    QTest::newRow("put with breaks") << five << Edit([](TextModel& m) { m.Put(2, "a\r\nb\r\nc"); });
    QTest::newRow("insert first") << five << Edit([](TextModel& m) { m.Insert(0, "new"); });
    QTest::newRow("insert middle") << five << Edit([](TextModel& m) { m.Insert(3, "new"); });
    QTest::newRow("insert past last") << five << Edit([](TextModel& m) { m.Insert(5, "new"); });
    QTest::newRow("delete first") << five << Edit([](TextModel& m) { m.Delete(0); });
    QTest::newRow("delete middle") << five << Edit([](TextModel& m) { m.Delete(2); });
    QTest::newRow("delete last") << five << Edit([](TextModel& m) { m.Delete(4); });
    QTest::newRow("delete before empty last") << std::string("a\r\nb\r\n") << Edit([](TextModel& m) { m.Delete(1); });
    QTest::newRow("add after final break") << std::string("a\r\n") << Edit([](TextModel& m) { m.Add("b"); });
    QTest::newRow("add without final break") << std::string("a") << Edit([](TextModel& m) { m.Add("b"); });
    QTest::newRow("add to empty") << std::string() << Edit([](TextModel& m) { m.Add("b"); });
    QTest::newRow("clear") << five << Edit([](TextModel& m) { m.Clear(); });
    QTest::newRow("set text") << five << Edit([](TextModel& m) { m.SetText("x\r\n\x82\xa0"); });
    QTest::newRow("replace across rows") << five << Edit([](TextModel& m) { m.Replace(3, 6, "-"); });
    QTest::newRow("sel text across rows") << five << Edit([](TextModel& m) {
        m.Select(1, 8);
        m.SetSelText("X\r\nY");
    });
    QTest::newRow("several in one go") << five << Edit([](TextModel& m) {
        m.Delete(0);
        m.Insert(4, "tail");
        m.Put(1, "mid");
        m.Insert(0, "head");
        m.Delete(3);
        m.Add("last");
    });
    QTest::newRow("many scattered") << std::string() << Edit([](TextModel& m) {
        for (int i = 0; i < 500; ++i) m.Add(std::to_string(i));
        m.SetModified(false);
    });
}

void QtMemoTest::programEdits() {
    QFETCH(std::string, text);
    QFETCH(Edit, edit);

    QtMemo memo;
    memo.Model().SetText(text);
    QCoreApplication::processEvents();
    QVERIFY_IN_STEP(memo);
    edit(memo.Model());
    QCoreApplication::processEvents();
    QVERIFY_IN_STEP(memo);
}

void QtMemoTest::programEditsWaitForMessages() {
    QtMemo memo;
    memo.Model().SetText("one\r\ntwo");
    QCoreApplication::processEvents();
    memo.Model().Put(1, "TWO");
    memo.Model().Add("three");
    QVERIFY(memo.Pending());
    QCOMPARE(memo.document()->lastBlock().text(), QString("two"));  // not yet
    QCoreApplication::processEvents();
    QVERIFY(!memo.Pending());
    QVERIFY_IN_STEP(memo);

    // a key press that comes before the messages were processed sees the model's text first
    memo.Model().Put(0, "ONE");
    memo.Model().SetSelStart(3);
    QTest::keyClick(&memo, '!');
    QCOMPARE(memo.Model().Line(0), std::string("ONE!"));
}

void QtMemoTest::randomProgramEditsStayInStep_data() {
    QTest::addColumn<int>("rangeLimit");
    QTest::newRow("ranges kept apart") << 4096;
    QTest::newRow("nearest ranges merged") << 3;
}

void QtMemoTest::randomProgramEditsStayInStep() {
    // Random program edits interleaved with flushes at random points; with 20 rows and runs of up to
    // 100 edits the ranges merge, split and (with a small limit) get merged with their neighbours.
    QFETCH(int, rangeLimit);
    std::mt19937 rng(12345);
    QtMemo memo;
    memo.SetRangeLimit(static_cast<size_t>(rangeLimit));
    TextModel& m = memo.Model();
    m.SetText("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl\r\nm\r\nn\r\no\r\np\r\nq\r\nr\r\ns\r\nt");
    memo.Flush();
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        const int steps = 1 + pick(100);
        for (int s = 0; s < steps; ++s) {
            const int rows = m.RowCount();
            const std::string v = std::to_string(round) + "." + std::to_string(s);
            switch (pick(6)) {
            case 0: m.Put(pick(rows), v); break;
            case 1: m.Insert(pick(rows + 1), v); break;
            case 2: if (rows > 8) m.Delete(pick(rows)); break;
            case 3: m.Put(pick(rows), v + "\r\n" + v); break;
            case 4: m.Replace(pick(static_cast<int>(m.Length()) + 1), pick(8), v); break;
            case 5: if (rows > 30) m.Replace(pick(static_cast<int>(m.Length()) / 2), pick(60), ""); break;
            }
        }
        memo.Flush();
        QString why;
        QVERIFY2(InStep(memo, &why), qPrintable(QString("round %1: %2").arg(round).arg(why)));
    }
}

// ---- selection

void QtMemoTest::selectionFromModel_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");

    const std::string kana = "\x82\xa0\x82\xa2\x82\xa4\r\n\x82\xa6\x82\xa8";  // あいう / えお
    QTest::newRow("caret after first kana") << kana << qint64(2) << qint64(0) << 1 << 1;
    QTest::newRow("two kana") << kana << qint64(2) << qint64(4) << 1 << 3;
    QTest::newRow("across the break") << kana << qint64(4) << qint64(6) << 2 << 5;
    QTest::newRow("second row") << kana << qint64(8) << qint64(2) << 4 << 5;
    QTest::newRow("to the end") << kana << qint64(0) << qint64(12) << 0 << 6;
    QTest::newRow("mixed widths") << std::string("a\x82\xa0" "b\xb1" "c") << qint64(3) << qint64(2) << 2 << 4;
    QTest::newRow("undecodable bytes count one each") << std::string("\xff\xfe" "a") << qint64(1) << qint64(2) << 1 << 3;
}

void QtMemoTest::selectionFromModel() {
    QFETCH(std::string, text);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(int, anchor);
    QFETCH(int, position);

    QtMemo memo;
    memo.Model().SetText(text);
    memo.Model().Select(start, length);
    QCoreApplication::processEvents();
    QCOMPARE(memo.textCursor().anchor(), anchor);
    QCOMPARE(memo.textCursor().position(), position);
    QCOMPARE(memo.Model().SelStart(), start);  // reading back does not move it
    QCOMPARE(memo.Model().SelLength(), length);
}

void QtMemoTest::selectionFromView_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<std::string>("selText");

    const std::string kana = "\x82\xa0\x82\xa2\x82\xa4\r\n\x82\xa6\x82\xa8";
    QTest::newRow("forward") << kana << 1 << 3 << qint64(2) << qint64(4) << std::string("\x82\xa2\x82\xa4");
    QTest::newRow("backward") << kana << 5 << 2 << qint64(4) << qint64(6) << std::string("\x82\xa4\r\n\x82\xa6");
    QTest::newRow("caret only") << kana << 6 << 6 << qint64(12) << qint64(0) << std::string();
    QTest::newRow("whole break") << std::string("ab\r\n\r\ncd") << 2 << 4 << qint64(2) << qint64(4)
                                 << std::string("\r\n\r\n");
}

void QtMemoTest::selectionFromView() {
    QFETCH(std::string, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(std::string, selText);

    QtMemo memo;
    memo.Model().SetText(text);
    memo.Flush();
    QTextCursor c(memo.document());
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
    QCOMPARE(memo.Model().SelStart(), start);
    QCOMPARE(memo.Model().SelLength(), length);
    QCOMPARE(memo.Model().SelText(), selText);
    QCOMPARE(memo.textCursor().anchor(), anchor);  // the model does not turn the selection round
}

void QtMemoTest::modifiedFlag() {
    QtMemo memo;
    memo.Model().SetText("abc\r\ndef");
    QCoreApplication::processEvents();
    QVERIFY(!memo.Model().Modified());

    // moving the caret and re-formatting change nothing
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ShiftModifier);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor(memo.document()->firstBlock()).mergeBlockCharFormat(bold);
    QVERIFY(!memo.Model().Modified());

    QTest::keyClick(&memo, 'x');
    QVERIFY(memo.Model().Modified());
    QCOMPARE(memo.Model().Text(), std::string("abc\r\nx"));
    memo.Model().SetModified(false);
    QTest::keyClick(&memo, Qt::Key_Left);
    QVERIFY(!memo.Model().Modified());
}

QTEST_MAIN(QtMemoTest)
#include "qt_memo_test.moc"
