// The Qt side of the platform services: clipboard, shell "open", key state and pump, message boxes
// and modal answers, JPEG decoding.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFile>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/incoming_text.h"
#include "platform/qt/application.h"
#include "platform/shell.h"
#include "platform/qt/jpeg.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/shipped_files.h"

using namespace platform;

// Drives the Qt implementations of the platform services through a live QApplication: text, events
// or files go in on one side, and the tests compare what arrives on the other. Table-driven tests
// pair a slot with a _data slot that fills its rows, and the slot runs once for each row. The
// clipboard, current shell and installed handlers belong to the whole process, so a test that sets
// a shell or handler takes it out at its end. Since std::string is used as a table column type, it
// has to be known to Qt's metatype system.
Q_DECLARE_METATYPE(std::string)

namespace {

// Gives false only when the file can't be opened; an existing file is emptied first, as WriteOnly
// implies.
bool WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    f.close();
    // The execute bits are added to the permissions the file already has, so reading and writing
    // stay possible.
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

// Shell paths go over as the UTF-8 bytes that toStdString gives, unlike clipboard and message box
// text, which is Shift-JIS.
std::string Bytes(const QString& s) { return s.toStdString(); }

}  // namespace

// Qt Test finds the tests as private slots through the meta-object and runs them in the order
// declared here, so a slot must stay under this heading to be run.
class QtServicesTest : public QObject {
    Q_OBJECT

private slots:
    void clipboardReadsCrLf_data();
    void clipboardReadsCrLf();
    void clipboardTellsOfLostCharacters();
    void clipboardKeepsEveryByte();
    void clipboardWritesLf_data();
    void clipboardWritesLf();

    void shellDocumentUrl_data();
    void shellDocumentUrl();
    void shellStartsAProgramWithItsArguments();

    void keyHeldFollowsPressAndRelease();
    void keyPeekWhenNothingPumps();
    void pumpDeliversInput();

    void messageDlgAnswered_data();
    void messageDlgAnswered();
    void messageDlgWithoutHandler();
    void modalAnswerTypesText();
    void modalAnswerChoosesAFile();

    void windowsFontNamesKeepTheirPitch();

    void programIcons();
    void fileDialogTakesItsCompletionListAlong();
    void greetingPicture();
    void jpegRefusesBadData();
};

// ---- clipboard

void QtServicesTest::clipboardReadsCrLf_data() {
    QTest::addColumn<QString>("put");  // what another program put there
    QTest::addColumn<std::string>("read");

    QTest::newRow("LF only") << "a\nb\n" << std::string("a\r\nb\r\n");
    QTest::newRow("CR only") << "a\rb" << std::string("a\r\nb");
    QTest::newRow("CR LF stays") << "a\r\nb" << std::string("a\r\nb");
    // The input splits into CR, CR LF, LF, LF, CR: five line ends, hence five CR LF pairs. A CR
    // directly before an LF belongs to it and is not counted alone.
    QTest::newRow("mixed runs") << "\r\r\n\n\n\r" << std::string("\r\n\r\n\r\n\r\n\r\n");
    // The expected bytes are Shift-JIS, two for each character, with the line end converted
    // between them.
    QTest::newRow("Japanese") << QString::fromUtf8("日本\n語") << std::string("\x93\xfa\x96\x7b\r\n\x8c\xea");
    QTest::newRow("empty") << "" << std::string();
    // the JIS forms that other Japanese encodings give: wave dash, minus, double bar, dash, cent,
    // pound, not
    QTest::newRow("JIS signs") << QString::fromUtf8("\xE3\x80\x9C\xE2\x88\x92\xE2\x80\x96\xE2\x80\x94\xC2\xA2\xC2\xA3\xC2\xAC")
                               << std::string("\x81\x60\x81\x7C\x81\x61\x81\x5C\x81\x91\x81\x92\x81\xCA");
}

// The text is put there through Qt and not through SetText, so only the reading direction is under
// test.
void QtServicesTest::clipboardReadsCrLf() {
    QFETCH(QString, put);
    QFETCH(std::string, read);
    QApplication::clipboard()->setText(put);
    QCOMPARE(QtClipboard().GetText(), read);
}

void QtServicesTest::clipboardTellsOfLostCharacters() {
    int told = 0;
    SetLostCharactersHandler([&told] { ++told; });
    // The literal is split because a hex escape takes in all hex digits after it, and the "a"
    // would become part of \x9C.
    QApplication::clipboard()->setText(QString::fromUtf8("\xE3\x80\x9C" "a"));
    QCOMPARE(QtClipboard().GetText(), std::string("\x81\x60" "a"));
    QCOMPARE(told, 0);
    QApplication::clipboard()->setText(QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80"));  // two with no form
    QCOMPARE(QtClipboard().GetText(), std::string("??"));
    QCOMPARE(told, 1);  // once for the text
    // The handler holds a reference to the local counter, so it must be gone before the slot
    // returns.
    SetLostCharactersHandler({});
}

void QtServicesTest::clipboardKeepsEveryByte() {
    // undecodable bytes go over as private-use characters and come back as themselves
    const std::string bytes("\xff\x80\x82\xa0\x00\x81", 6);
    QtClipboard clip;
    // Among the six bytes, 82 A0 is a proper pair, the zero byte must not end the text, and the
    // final 81 is a lead byte with nothing after it.
    clip.SetText(bytes);
    QCOMPARE(clip.GetText(), bytes);
    // Looks at the form other programs see: the first byte, 0xFF, stands there as U+F7FF.
    QCOMPARE(QApplication::clipboard()->text().left(1), QString(QChar(0xF7FF)));
}

void QtServicesTest::clipboardWritesLf_data() {
    QTest::addColumn<std::string>("set");  // what a program copies
    QTest::addColumn<QString>("put");       // what other programs then find there

    QTest::newRow("CR LF") << std::string("a\r\nb\r\n") << QString("a\nb\n");
    // Writing is not the exact reverse of reading: only CR LF pairs change here, while reading
    // turns a lone CR or LF into CR LF.
    QTest::newRow("lone CR and LF stay") << std::string("a\rb\nc") << QString("a\rb\nc");
    // The first CR has no LF after it and stays; the CR LF that follows becomes LF. What is left
    // happens to look like one CR LF.
    QTest::newRow("CR CR LF") << std::string("a\r\r\nb") << QString("a\r\nb");
    QTest::newRow("Japanese") << std::string("\x93\xfa\r\n\x96\x7b") << QString::fromUtf8("日\n本");
}

void QtServicesTest::clipboardWritesLf() {
    QFETCH(std::string, set);
    QFETCH(QString, put);
    QtClipboard clip;
    clip.SetText(set);
    // Read through Qt, because GetText would turn LF into CR LF again and hide what was really put
    // there.
    QCOMPARE(QApplication::clipboard()->text(), put);
}

// ---- shell

void QtServicesTest::shellDocumentUrl_data() {
    QTest::addColumn<QByteArray>("target");  // "%D" stands for the temporary folder
    QTest::addColumn<QByteArray>("url");     // "%D" likewise; empty: nothing is opened

    // A web address needs no file behind it; its space comes out percent-encoded.
    QTest::newRow("web address") << QByteArray("https://example.com/a b") << QByteArray("https://example.com/a%20b");
    QTest::newRow("mail address") << QByteArray("mailto:x@example.com") << QByteArray("mailto:x@example.com");
    // A text file with the execute bit is a document like any other: the opener shows it, it never runs.
    QTest::newRow("executable text file") << QByteArray("%D/run.sh") << QByteArray("file://%D/run.sh");
    QTest::newRow("document") << QByteArray("%D/help.chm") << QByteArray("file://%D/help.chm");
    QTest::newRow("folder") << QByteArray("%D") << QByteArray("file://%D");
    // The byte 0xFF must survive as %FF, or the URL would name another file.
    QTest::newRow("name that is no UTF-8") << QByteArray("%D/\xff.txt") << QByteArray("file://%D/%FF.txt");
    // A path has to exist; otherwise the URL is empty.
    QTest::newRow("missing file") << QByteArray("%D/none.exe") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void QtServicesTest::shellDocumentUrl() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, url);
    QTemporaryDir dir;
    const QByteArray d = QFile::encodeName(dir.path());
    QVERIFY(WriteFile(dir.path() + "/run.sh", "#!/bin/sh\ntouch ran\n", true));
    QVERIFY(WriteFile(dir.path() + "/help.chm", "not a program"));
    {
        // Made with fopen because a QString can't be relied on to carry a byte that is not UTF-8
        // into a file name.
        const QByteArray odd = d + "/\xff.txt";
        FILE* f = std::fopen(odd.constData(), "w");
        QVERIFY(f != nullptr);
        std::fclose(f);
    }
    target.replace("%D", d);
    // The expected URL gets the folder in percent-encoded form, but with its slashes kept. Only
    // "%D" is replaced, so a "%FF" in the row stays as written.
    url.replace("%D", d.toPercentEncoding("/"));
    const QUrl got = QtShell::DocumentUrl(target.toStdString());
    QCOMPARE(got.toEncoded(), url);
}

void QtServicesTest::shellStartsAProgramWithItsArguments() {
    QTemporaryDir dir;
    const QString out = dir.path() + "/out.txt";
    // The script puts each argument in brackets, which shows where one ends and the next begins.
    // It writes to a .tmp file and renames it when done, so out.txt never appears half written to
    // the waiting loop below.
    QVERIFY(WriteFile(dir.path() + "/echo args",
                      ("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + out + ".tmp' && mv '" + out +
                       ".tmp' '" + out + "'\n")
                          .toUtf8(),
                      true));
    // Spaces, shell syntax and a byte that is no UTF-8: each argument must arrive unchanged, with
    // nothing split, expanded or converted.
    const std::vector<std::string> args = {"/a b/c d.txt", "$(x) \"q\"", "\xe3\x80\x9c\xff"};
    QVERIFY(QtShell().StartProgram(Bytes(dir.path() + "/echo args"), args));
    // The started program runs on its own, so its result is polled for, for at most five seconds.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(out) && t.elapsed() < 5000) QTest::qWait(10);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[/a b/c d.txt][$(x) \"q\"][\xe3\x80\x9c\xff]"));

    // A start that fails says so.
    QVERIFY(WriteFile(dir.path() + "/not a program", "text"));
    QVERIFY(!QtShell().StartProgram(Bytes(dir.path() + "/missing"), {}));
    // This file exists but has no execute bit, so starting it must fail just as for the missing
    // one.
    QVERIFY(!QtShell().StartProgram(Bytes(dir.path() + "/not a program"), {}));
    QVERIFY(!QtShell().OpenDocument(Bytes(dir.path() + "/missing")));
}

// ---- key state and pump

void QtServicesTest::keyHeldFollowsPressAndRelease() {
    // The key state is never told about the widget, yet must see the keys sent to it; it is
    // created first so that it is there for the first press.
    QtKeyState keys;
    QWidget w;
    // Marks a pump as just done, so that Held answers from the events seen so far and does not
    // look into the queue.
    keys.NotePumped();
    QVERIFY(!keys.Held(Key::Escape));

    QTest::keyPress(&w, Qt::Key_Escape);
    QVERIFY(keys.Held(Key::Escape));
    QVERIFY(keys.Held(Key::Escape));  // still down
    QVERIFY(!keys.Held(Key::F8));
    QTest::keyRelease(&w, Qt::Key_Escape);
    QVERIFY(!keys.Held(Key::Escape));

    // a tap between two questions counts once
    QTest::keyClick(&w, Qt::Key_F8);
    // Press and release are both over by now. The first question still reports the tap and uses it
    // up; the second finds the key up.
    QVERIFY(keys.Held(Key::F8));
    QVERIFY(!keys.Held(Key::F8));

    // the release of an auto-repeat does not let go
    QTest::keyPress(&w, Qt::Key_Escape);
    // The last argument marks the event as an auto-repeat, which a held key produces without
    // having been let go.
    QKeyEvent repeat_release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&w, &repeat_release);
    QVERIFY(keys.Held(Key::Escape));
    QTest::keyRelease(&w, Qt::Key_Escape);
    // This answer is thrown away: whatever it is, the question after it must find the key up.
    keys.Held(Key::Escape);
    QVERIFY(!keys.Held(Key::Escape));
}

void QtServicesTest::keyPeekWhenNothingPumps() {
    // A loop that never processes messages still sees Escape; a click that came meanwhile is dropped
    // instead of running inside the loop.
    QtKeyState keys;
    QPushButton button("b");
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    // Starts the interval after which Held begins to look into the queue by itself.
    keys.NotePumped();
    // Posted events only wait in the queue, which owns them from here on. Press and release at the
    // same point would make one click if they were delivered.
    QCoreApplication::postEvent(&button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QVERIFY(!keys.Held(Key::Escape));  // asked right after a pump: no peek yet
    QElapsedTimer t;
    t.start();
    // Spins without running the event loop, as a long calculation would, until the peek interval
    // has passed with 5 ms to spare.
    while (t.elapsed() < QtKeyState::kPeekAfterMs + 5) {
    }
    QVERIFY(keys.Held(Key::Escape));
    // Had the mouse events only been held back, they would be delivered now and count as a click;
    // zero shows that they were removed.
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 0);
}

void QtServicesTest::pumpDeliversInput() {
    // Declared before the pump, which keeps a pointer to it, and therefore destroyed after it.
    QtKeyState keys;
    QtMessagePump pump(&keys);
    QPushButton button("b");
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // The same press and release that the peek drops must reach the button when the program pumps
    // on purpose.
    pump.ProcessMessages();
    QCOMPARE(clicks, 1);
}

// ---- message boxes and modal answers

void QtServicesTest::messageDlgAnswered_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("buttons");
    // The caption of the button to press, or "(close)" to shut the box without pressing one.
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("caption");

    const auto confirm = static_cast<int>(MsgDlgType::mtConfirmation);
    QTest::newRow("yes") << confirm << unsigned(mbYes | mbNo) << "Yes" << int(mrYes) << QString::fromUtf8("確認");
    QTest::newRow("no") << confirm << unsigned(mbYes | mbNo) << "No" << int(mrNo) << QString::fromUtf8("確認");
    QTest::newRow("error OK") << static_cast<int>(MsgDlgType::mtError) << unsigned(mbOK) << "OK" << int(mrOk) << QString::fromUtf8("エラー");
    // Closing the box counts as Cancel when that button is offered, and not as OK.
    QTest::newRow("closed with cancel there") << static_cast<int>(MsgDlgType::mtWarning)
                                              << unsigned(mbOK | mbCancel) << "(close)" << int(mrCancel) << QString::fromUtf8("警告");
}

void QtServicesTest::messageDlgAnswered() {
    QFETCH(int, type);
    QFETCH(unsigned, buttons);
    QFETCH(QString, press);
    QFETCH(int, result);
    QFETCH(QString, caption);

    InstallQtMessageDlg();
    // Must be set up before the call below, which does not return until the box has been answered.
    auto* answer = ModalAnswer::Button(press);
    const int got = MessageDlg("\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb7\x82\xa9?", static_cast<MsgDlgType>(type), buttons);
    // Taken out before the checks, because a failed check leaves the slot at once and the handler
    // would stay for later tests.
    SetMessageDlgHandler({});
    QVERIFY(answer->answered());
    QCOMPARE(answer->seenTitle(), caption);
    QCOMPARE(answer->seenText(), QString::fromUtf8("保存しますか?"));
    QCOMPARE(got, result);
    delete answer;
}

void QtServicesTest::messageDlgWithoutHandler() {
    // With no handler installed there is no box and the result is mrNone. This relies on earlier
    // tests having removed theirs.
    QCOMPARE(MessageDlg("x", MsgDlgType::mtConfirmation, mbYes | mbNo), int(mrNone));
    {
        // Gives its listed answers in order and records each box; the end of the block puts the
        // former handler back.
        ScriptedMessageDlg scripted({mrYes});
        QCOMPARE(MessageDlg("first", MsgDlgType::mtConfirmation, mbYes | mbNo), int(mrYes));
        QCOMPARE(MessageDlg("second", MsgDlgType::mtError, mbOK), int(mrNone));  // answers ran out
        // The second box is recorded too, although no answer was left for it.
        QCOMPARE(scripted.boxes.size(), size_t(2));
        QCOMPARE(scripted.boxes[1].text, std::string("second"));
    }
    QCOMPARE(MessageDlg("x", MsgDlgType::mtConfirmation, mbYes), int(mrNone));  // handler put back
}

void QtServicesTest::modalAnswerTypesText() {
    auto* answer = ModalAnswer::TypeAndPress(QString::fromUtf8("入力"), "OK");
    bool ok = false;
    // Blocks until the prepared answer has typed and pressed OK. The typed text must replace the
    // preset "old", not be added to it.
    const QString text = QInputDialog::getText(nullptr, "Input", "value", QLineEdit::Normal, "old", &ok);
    QVERIFY(answer->answered());
    QVERIFY(ok);
    QCOMPARE(text, QString::fromUtf8("入力"));
    delete answer;
}

void QtServicesTest::modalAnswerChoosesAFile() {
    QTemporaryDir dir;
    const QString path = dir.path() + "/source.txt";
    QVERIFY(WriteFile(path, "x"));
    auto* answer = ModalAnswer::TypeAndPress(path, "Open");
    // Qt's own dialog is required, since a native one has no Qt widgets in which the answer could
    // type and press.
    const QString chosen = QFileDialog::getOpenFileName(nullptr, "Open", dir.path(), "*.txt", nullptr,
                                                        QFileDialog::DontUseNativeDialog);
    QVERIFY(answer->answered());
    QCOMPARE(chosen, path);
    delete answer;
}

// ---- application set-up

void QtServicesTest::windowsFontNamesKeepTheirPitch() {
    // Columns of text line up in the fixed font: narrow and wide letters take the same room.
    QVERIFY2(!QFontDatabase::families().isEmpty(), "no fonts installed: install fonts-ipafont-gothic (tools/packages.txt)");
    SetUpApplication(*qApp, "test");
    // Four narrow and four wide letters of equal total width mean a fixed pitch.
    auto same_widths = [](const QFont& f) {
        const QFontMetrics m(f);
        return m.horizontalAdvance("iiii") == m.horizontalAdvance("WWWW");
    };
    // Where the system's fixed font is itself not fixed, the machine has nothing suitable to map
    // the name to, so the check is skipped.
    if (same_widths(QFontDatabase::systemFont(QFontDatabase::FixedFont)))
        QVERIFY(same_widths(QFont(QString::fromUtf8("ＭＳ ゴシック"))));
    QVERIFY(!same_widths(QFont(QString::fromUtf8("ＭＳ Ｐゴシック"))));
    SetCurrentShell(nullptr);
    SetMessageDlgHandler({});
}

// ---- shipped files

void QtServicesTest::programIcons() {
    // Every size the build renders is found beside this program, under the names the desktop entries
    // give, and SetUpApplication gives the windows the program's icon.
    for (const char* program : {"Quendrix", "CorvexPalvero", "Scrivant"}) {
        const QIcon icon = ShippedIcon(std::string("example.corvane.") + program);
        // The count would drop if a rendered size were not found.
        QCOMPARE(icon.availableSizes().size(), 7);
        QCOMPARE(icon.pixmap(48).size(), QSize(48, 48));
    }
    SetUpApplication(*qApp, "Scrivant");
    QCOMPARE(QApplication::windowIcon().availableSizes().size(), 7);
    // The short program name given to the set-up must come back with the same prefix as the icon
    // names above.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("example.corvane.Scrivant"));
    SetCurrentShell(nullptr);
    SetMessageDlgHandler({});
}

void QtServicesTest::fileDialogTakesItsCompletionListAlong() {
    // An open completion list of a dialog's name box holds the keyboard; left behind by its dialog,
    // it swallows the next key pressed in the main window.
    SetUpApplication(*qApp, "test");
    QFileDialog dialog(nullptr, "Open", QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The completer is a child inside Qt's own dialog, which is why the native one is switched
    // off.
    auto* completer = dialog.findChild<QCompleter*>();
    QVERIFY(completer != nullptr && completer->popup() != nullptr);
    // Opened directly, so the test does not depend on typing or on what the temporary folder
    // holds.
    completer->popup()->show();
    QVERIFY(completer->popup()->isVisible());
    // The dialog is only hidden and still exists, so the list must close because of the hiding,
    // not because its owner was destroyed.
    dialog.hide();  // as when the dialog is accepted or cancelled
    QVERIFY(!dialog.isVisible());
    QVERIFY(!completer->popup()->isVisible());
    SetCurrentShell(nullptr);
    SetMessageDlgHandler({});
}

// ---- JPEG

void QtServicesTest::greetingPicture() {
    const QImage img = GreetingPicture();
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(500, 375));
    // Compares channels with a margin, as JPEG colours are not exact; a decoder that swapped red
    // and blue would fail here.
    const QColor sky = img.pixelColor(10, 5);
    QVERIFY2(sky.blue() > sky.red() + 40, qPrintable(sky.name()));
    const QColor sun = img.pixelColor(330, 200);
    QVERIFY2(sun.red() > 230 && sun.green() > 200, qPrintable(sun.name()));
}

void QtServicesTest::jpegRefusesBadData() {
    const QByteArray good = ReadShippedFile("corvane/greeting.jpg");
    // The cuts and the damage below need real picture bytes to work on.
    QVERIFY(!good.isEmpty());
    QVERIFY(DecodeJpeg(QByteArray()).isNull());
    QVERIFY(DecodeJpeg("not a picture at all").isNull());
    QVERIFY(DecodeJpeg(good, 1000).isNull());  // larger than allowed
    // a picture cut short or with a damaged header never crashes; what libjpeg can read comes back
    for (qsizetype cut : {qsizetype(2), qsizetype(20), qsizetype(200), good.size() / 2}) (void)DecodeJpeg(good.left(cut));
    // Writing to the copy detaches it, so the good bytes stay as they were. Every seventh byte
    // from 20 up to 398 is changed; the image is not checked, only that decoding returns.
    QByteArray damaged = good;
    for (int i = 20; i < 400; i += 7) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    (void)DecodeJpeg(damaged);
}

// Creates the QApplication that widgets and clipboard need, then runs the slots. The moc output is
// included after it because the class is declared in a source file, not a header.
QTEST_MAIN(QtServicesTest)
#include "qt_services_test.moc"
