// The Qt side of the platform services: clipboard, shell "open", key state and pump, message boxes
// and modal answers, JPEG decoding.
#include <QApplication>
#include <QClipboard>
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

#include <string>

#include "platform/dialogs.h"
#include "platform/qt/application.h"
#include "platform/shell.h"
#include "platform/qt/jpeg.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_shell.h"

using namespace platform;

Q_DECLARE_METATYPE(std::string)

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

std::string Bytes(const QString& s) { return s.toStdString(); }

}  // namespace

class QtServicesTest : public QObject {
    Q_OBJECT

private slots:
    void clipboardReadsCrLf_data();
    void clipboardReadsCrLf();
    void clipboardKeepsEveryByte();

    void shellDecides_data();
    void shellDecides();
    void shellStartsAProgramWithOneArgument();

    void keyHeldFollowsPressAndRelease();
    void keyPeekWhenNothingPumps();
    void pumpDeliversInput();

    void messageDlgAnswered_data();
    void messageDlgAnswered();
    void messageDlgWithoutHandler();
    void modalAnswerTypesText();
    void modalAnswerChoosesAFile();

    void windowsFontNamesKeepTheirPitch();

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
    QTest::newRow("mixed runs") << "\r\r\n\n\n\r" << std::string("\r\n\r\n\r\n\r\n\r\n");
    QTest::newRow("Japanese") << QString::fromUtf8("日本\n語") << std::string("\x93\xfa\x96\x7b\r\n\x8c\xea");
    QTest::newRow("empty") << "" << std::string();
}

void QtServicesTest::clipboardReadsCrLf() {
    QFETCH(QString, put);
    QFETCH(std::string, read);
    QApplication::clipboard()->setText(put);
    QCOMPARE(QtClipboard().GetText(), read);
}

void QtServicesTest::clipboardKeepsEveryByte() {
    // undecodable bytes go over as private-use characters and come back as themselves
    const std::string bytes("\xff\x80\x82\xa0\x00\x81", 6);
    QtClipboard clip;
    clip.SetText(bytes);
    QCOMPARE(clip.GetText(), bytes);
    QCOMPARE(QApplication::clipboard()->text().left(1), QString(QChar(0xF7FF)));
}

// ---- shell

void QtServicesTest::shellDecides_data() {
    QTest::addColumn<QString>("file");  // "%D" stands for the temporary folder
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");  // "%D" likewise
    QTest::addColumn<QStringList>("arguments");

    const int nothing = QtShell::Action::kNothing, start = QtShell::Action::kStart, url = QtShell::Action::kOpenUrl;
    QTest::newRow("web address") << "https://example.com/a b" << "" << url << "https://example.com/a b" << QStringList();
    QTest::newRow("mail address") << "mailto:x@example.com" << "" << url << "mailto:x@example.com" << QStringList();
    QTest::newRow("program, path with blanks") << "%D/my prog" << "C:\\My Scripts\\a b.txt" << start << "%D/my prog"
                                               << QStringList{"C:\\My Scripts\\a b.txt"};
    QTest::newRow("program, no parameters") << "%D/my prog" << "" << start << "%D/my prog" << QStringList();
    QTest::newRow("program named with .exe") << "%D/my prog.exe" << "x" << start << "%D/my prog" << QStringList{"x"};
    QTest::newRow("program with backslashes") << "%D\\my prog" << "" << start << "%D/my prog" << QStringList();
    QTest::newRow("quotes stay in the argument") << "%D/my prog" << "\"a\" b;c|d" << start << "%D/my prog"
                                                 << QStringList{"\"a\" b;c|d"};
    QTest::newRow("document") << "%D/help.chm" << "ignored" << url << "file://%D/help.chm" << QStringList();
    QTest::newRow("folder") << "%D" << "" << url << "file://%D" << QStringList();
    QTest::newRow("missing file") << "%D/none.exe" << "" << nothing << "" << QStringList();
    QTest::newRow("empty") << "" << "" << nothing << "" << QStringList();
}

void QtServicesTest::shellDecides() {
    QFETCH(QString, file);
    QFETCH(QString, parameters);
    QFETCH(int, kind);
    QFETCH(QString, target);
    QFETCH(QStringList, arguments);

    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.path() + "/my prog", "#!/bin/sh\n", true));
    QVERIFY(WriteFile(dir.path() + "/help.chm", "not a program"));
    file.replace("%D", dir.path());
    target.replace("%D", dir.path());

    const QtShell::Action a = QtShell::Decide(Bytes(file), Bytes(parameters));
    QCOMPARE(static_cast<int>(a.kind), kind);
    QCOMPARE(a.target, target);
    QCOMPARE(a.arguments, arguments);
}

void QtServicesTest::shellStartsAProgramWithOneArgument() {
    QTemporaryDir dir;
    const QString out = dir.path() + "/out.txt";
    QVERIFY(WriteFile(dir.path() + "/echo args",
                      ("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + out + ".tmp' && mv '" + out +
                       ".tmp' '" + out + "'\n")
                          .toUtf8(),
                      true));
    QtShell().Open(Bytes(dir.path() + "\\echo args"), "C:\\a b\\c d.txt");
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(out) && t.elapsed() < 5000) QTest::qWait(10);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[C:\\a b\\c d.txt]"));
}

// ---- key state and pump

void QtServicesTest::keyHeldFollowsPressAndRelease() {
    QtKeyState keys;
    QWidget w;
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
    QVERIFY(keys.Held(Key::F8));
    QVERIFY(!keys.Held(Key::F8));

    // the release of an auto-repeat does not let go
    QTest::keyPress(&w, Qt::Key_Escape);
    QKeyEvent repeat_release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&w, &repeat_release);
    QVERIFY(keys.Held(Key::Escape));
    QTest::keyRelease(&w, Qt::Key_Escape);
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

    keys.NotePumped();
    QCoreApplication::postEvent(&button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QVERIFY(!keys.Held(Key::Escape));  // asked right after a pump: no peek yet
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < QtKeyState::kPeekAfterMs + 5) {
    }
    QVERIFY(keys.Held(Key::Escape));
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 0);
}

void QtServicesTest::pumpDeliversInput() {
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
    pump.ProcessMessages();
    QCOMPARE(clicks, 1);
}

// ---- message boxes and modal answers

void QtServicesTest::messageDlgAnswered_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("caption");

    const auto confirm = static_cast<int>(MsgDlgType::mtConfirmation);
    QTest::newRow("yes") << confirm << unsigned(mbYes | mbNo) << "Yes" << int(mrYes) << "Confirm";
    QTest::newRow("no") << confirm << unsigned(mbYes | mbNo) << "No" << int(mrNo) << "Confirm";
    QTest::newRow("error OK") << static_cast<int>(MsgDlgType::mtError) << unsigned(mbOK) << "OK" << int(mrOk) << "Error";
    QTest::newRow("closed with cancel there") << static_cast<int>(MsgDlgType::mtWarning)
                                              << unsigned(mbOK | mbCancel) << "(close)" << int(mrCancel) << "Warning";
}

void QtServicesTest::messageDlgAnswered() {
    QFETCH(int, type);
    QFETCH(unsigned, buttons);
    QFETCH(QString, press);
    QFETCH(int, result);
    QFETCH(QString, caption);

    InstallQtMessageDlg();
    auto* answer = ModalAnswer::Button(press);
    const int got = MessageDlg("\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb7\x82\xa9?", static_cast<MsgDlgType>(type), buttons);
    SetMessageDlgHandler({});
    QVERIFY(answer->answered());
    QCOMPARE(answer->seenTitle(), caption);
    QCOMPARE(answer->seenText(), QString::fromUtf8("保存しますか?"));
    QCOMPARE(got, result);
    delete answer;
}

void QtServicesTest::messageDlgWithoutHandler() {
    QCOMPARE(MessageDlg("x", MsgDlgType::mtConfirmation, mbYes | mbNo), int(mrNone));
    {
        ScriptedMessageDlg scripted({mrYes});
        QCOMPARE(MessageDlg("first", MsgDlgType::mtConfirmation, mbYes | mbNo), int(mrYes));
        QCOMPARE(MessageDlg("second", MsgDlgType::mtError, mbOK), int(mrNone));  // answers ran out
        QCOMPARE(scripted.boxes.size(), size_t(2));
        QCOMPARE(scripted.boxes[1].text, std::string("second"));
    }
    QCOMPARE(MessageDlg("x", MsgDlgType::mtConfirmation, mbYes), int(mrNone));  // handler put back
}

void QtServicesTest::modalAnswerTypesText() {
    auto* answer = ModalAnswer::TypeAndPress(QString::fromUtf8("入力"), "OK");
    bool ok = false;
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
    const QString chosen = QFileDialog::getOpenFileName(nullptr, "Open", dir.path(), "*.txt", nullptr,
                                                        QFileDialog::DontUseNativeDialog);
    QVERIFY(answer->answered());
    QCOMPARE(chosen, path);
    delete answer;
}

// ---- application set-up

void QtServicesTest::windowsFontNamesKeepTheirPitch() {
    // Columns of text line up in the fixed font: narrow and wide letters take the same room.
    if (QFontDatabase::families().isEmpty()) QSKIP("no fonts installed");
    SetUpApplication(*qApp, "test");
    auto same_widths = [](const QFont& f) {
        const QFontMetrics m(f);
        return m.horizontalAdvance("iiii") == m.horizontalAdvance("WWWW");
    };
    if (same_widths(QFontDatabase::systemFont(QFontDatabase::FixedFont)))
        QVERIFY(same_widths(QFont(QString::fromUtf8("ＭＳ ゴシック"))));
    QVERIFY(!same_widths(QFont(QString::fromUtf8("ＭＳ Ｐゴシック"))));
    SetCurrentShell(nullptr);
    SetMessageDlgHandler({});
}

// ---- JPEG

void QtServicesTest::greetingPicture() {
    const QImage img = GreetingPicture();
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(500, 375));
    const QColor sky = img.pixelColor(10, 5);
    QVERIFY2(sky.blue() > sky.red() + 40, qPrintable(sky.name()));
    const QColor sun = img.pixelColor(330, 200);
    QVERIFY2(sun.red() > 230 && sun.green() > 200, qPrintable(sun.name()));
}

void QtServicesTest::jpegRefusesBadData() {
    QFile f(":/platform/greeting.jpg");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    QVERIFY(DecodeJpeg(QByteArray()).isNull());
    QVERIFY(DecodeJpeg("not a picture at all").isNull());
    QVERIFY(DecodeJpeg(good, 1000).isNull());  // larger than allowed
    // a picture cut short or with a damaged header never crashes; what libjpeg can read comes back
    for (qsizetype cut : {qsizetype(2), qsizetype(20), qsizetype(200), good.size() / 2}) (void)DecodeJpeg(good.left(cut));
    QByteArray damaged = good;
    for (int i = 20; i < 400; i += 7) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    (void)DecodeJpeg(damaged);
}

QTEST_MAIN(QtServicesTest)
#include "qt_services_test.moc"
