// CorvexPalvero's main window on the offscreen platform: open a generated PE file through the file
// dialog, click through the structure tree, list the entry point, register a label from the
// listing's pop-up menu, close (the labels are saved), reopen so the label shows, print to PDF.
#include <QtTest>

#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinterInfo>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "pe/support/pe_builder.h"
#include "peview/qt/main_form.h"
#include "peview/qt/resource_form.h"
#include "peview/qt/viewer_forms.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_memo.h"
#include "platform/qt/qt_paths.h"
#include "platform/registry.h"
#include "shared/qt/modal_helper.h"

using peview::TMain;
using peview::TNode;
using testing_support::WhenModalIs;

namespace {

// A file with imports and a code section: push ebp; mov ebp,esp; call [slot]; xor eax,eax; pop ebp; ret
QByteArray SampleFile() {
    petest::PeFile pe;
    const auto imports = petest::BuildImports(0x2000, {{"KERNEL32.dll", {{false, 0, 1, "ExitProcess"}}, true}});
    petest::Bytes code;
    code.U8(0x55).U8(0x8B).U8(0xEC).U8(0xFF).U8(0x15).U32(0x400000 + imports.iat_rva[0]);
    code.U8(0x33).U8(0xC0).U8(0x5D).U8(0xC3);
    pe.sections = {{".text", 0x1000, 0, code.s, 0x60000020}, {".idata", 0x2000, 0, imports.bytes}};
    pe.SetDirectory(1, 0x2000, 40);
    const std::string bytes = pe.Build();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A file with an export and a code section: push ebp; mov ebp,esp; ... ret
QByteArray ExportingFile() {
    petest::PeFile pe;
    petest::Bytes code;
    code.U8(0x55).U8(0x8B).U8(0xEC).U8(0x33).U8(0xC0).U8(0x5D).U8(0xC3);
    const std::string exports = petest::BuildExports(0x2000, "E.dll", 1, {0x1000}, {{"Start", 0}});
    pe.sections = {{".text", 0x1000, 0, code.s, 0x60000020}, {".edata", 0x2000, 0, exports}};
    pe.SetDirectory(0, 0x2000, static_cast<uint32_t>(exports.size()));
    const std::string bytes = pe.Build();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Counts the showings of the dialogs of one class and closes each as its close box would.
template <class T>
class DialogCounter : public QObject {
public:
    DialogCounter() { qApp->installEventFilter(this); }
    ~DialogCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<T*>(watched)) {
            ++shown;
            QTimer::singleShot(0, static_cast<T*>(watched), &QDialog::reject);
        }
        return false;
    }
};

// Writes a test file; false when it cannot be written.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
bool WriteFile(const QString& path, const std::string& bytes) {
    return WriteFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void AnswerFileDialog(const QString& path) {
    WhenModalIs<QFileDialog>([path](QFileDialog* d) {
        d->selectFile(path);
        QMetaObject::invokeMethod(d, "accept");
    });
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    platform::MemoryRegistryStore registry_;

    // Releases the mouse over a tree node, the way a pick happens.
    static void Pick(TMain& w, TNode node) {
        QTreeWidgetItem* item = w.TreeItem(node);
        QVERIFY(item);
        const QPoint at = w.StructTree->visualItemRect(item).center();
        QTest::mouseClick(w.StructTree->viewport(), Qt::LeftButton, {}, at);
    }

    static QString Text(platform::QtMemo* memo) { return QString::fromLatin1(memo->Model().Text()); }

    // Clicks (or double-clicks) through the window, as the window system delivers a click: every
    // filter and handler on the way sees it as it would under a real pointer.
    static void WindowClick(TMain& w, QWidget* target, QPoint at, bool twice = false) {
        const QPoint in_window = target->mapTo(&w, at);
        if (twice) QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, in_window);
        else QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, in_window);
    }
    // A shown window with the file open; null when the window did not show.
    std::unique_ptr<TMain> WindowWith(const QString& exe) {
        auto w = std::make_unique<TMain>(registry_);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        w->Controller().OpenPath(platform::NativeFromQt(exe));
        return w;
    }
    static void WindowPick(TMain& w, TNode node) {
        QTreeWidgetItem* item = w.TreeItem(node);
        QVERIFY(item);
        WindowClick(w, w.StructTree->viewport(), w.StructTree->visualItemRect(item).center());
    }

private slots:
    void openPickListRegisterReopenPrint() {
        const QString exe = dir_.filePath("sample.exe");
        QVERIFY(WriteFile(exe, SampleFile()));
        auto w = std::make_unique<TMain>(registry_);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->CenterPanel->currentIndex(), 0);  // the greeting
        QVERIFY(!w->Item("Analize")->isEnabled());

        AnswerFileDialog(exe);
        w->Item("OpenExeFile")->trigger();
        QVERIFY(w->Item("Analize")->isEnabled());
        QCOMPARE(w->TreeItem(TNode::Root)->text(0), QString("sample.exe"));

        Pick(*w, TNode::Dos);
        QCOMPARE(w->CenterPanel->currentIndex(), 2);
        QCOMPARE(w->StatusPanel[0]->text(), QString("DOS"));
        QVERIFY(!w->Struct->Model().Empty());
        Pick(*w, TNode::Directory);
        QVERIFY(w->TreeItem(TNode::Import));
        Pick(*w, TNode::Import);
        QCOMPARE(w->Page->currentIndex(), 1);
        QVERIFY(Text(w->Segm[1]).contains("KERNEL32.dll"));
        Pick(*w, TNode::CodeBase);
        Pick(*w, TNode::EntryPoint);
        QCOMPARE(w->CenterPanel->currentIndex(), 3);
        QVERIFY(Text(w->AssembleOut).contains("KERNEL32.ExitProcess"));
        // F12 switches to the sections and back, wherever the focus is
        QTest::keyClick(w->Struct, Qt::Key_F12);
        QCOMPARE(w->CenterPanel->currentIndex(), 2);
        QTest::keyClick(w->Struct, Qt::Key_F12);
        QCOMPARE(w->CenterPanel->currentIndex(), 3);

        // Select the first instruction's address (the memo's selection, as a drag leaves it), then
        // open the pop-up menu with the right button and register a label there.
        platform::TextModel& out = w->AssembleOut->Model();
        const int line = 8;
        QCOMPARE(QByteArray(out.Line(line).data(), 8), QByteArray("00401000"));
        w->AssembleOut->Selection().Select(out.RowOffset(line), 8);
        w->Controller().AssembleOutMouseDown();
        w->Controller().AssembleOutMouseUp();
        w->AssembleOut->Flush();
        QWidget* viewport = w->AssembleOut->viewport();
        const QPoint inside(20, 20);
        QTest::mousePress(viewport, Qt::RightButton, {}, inside);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, inside);
        QTRY_VERIFY(w->PopupMenu2->isVisible());
        QVERIFY(w->Item("RegistLabel")->isEnabled());
        w->PopupMenu2->close();
        WhenModalIs<peview::TLabelForm>([](peview::TLabelForm* d) {
            QCOMPARE(d->Address->text(), QString("00401000"));  // the one-line selection
            d->RegLabel->setText("start");
            d->Button1Click();
        });
        w->Item("RegistLabel")->trigger();
        QCOMPARE(w->Controller().CodeView().Disassembler.Labels.Count(), 1);

        // Closing saves the labels into sample.map; a new window shows the label in its listing.
        QVERIFY(w->close());
        QVERIFY(QFile::exists(dir_.filePath("sample.map")));
        w.reset();
        w = std::make_unique<TMain>(registry_);
        w->show();
        AnswerFileDialog(exe);
        w->Item("OpenExeFile")->trigger();
        Pick(*w, TNode::Directory);
        Pick(*w, TNode::CodeBase);
        Pick(*w, TNode::EntryPoint);
        QVERIFY(Text(w->AssembleOut).contains("start : "));

        // Print the listing. Without a printer the listing goes into a PDF file.
        QVERIFY2(QPrinterInfo::availablePrinters().isEmpty(), "the test expects a machine without printers");
        const QString pdf = dir_.filePath("listing.pdf");
        w->AssembleOut->setFocus();
        AnswerFileDialog(pdf);
        w->Item("N27")->trigger();
        QCOMPARE(w->StatusPanel[1]->text(), QString("Print Terminate."));
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.read(4) == "%PDF");
    }

    // A pick in the tree runs its command once: one summary line for one listing, one export dialog
    // for one pick. A double click on an address in the listing selects the whole address, which
    // the label dialog then proposes.
    void aClickActsOnce() {
        const QString exe = dir_.filePath("exporting.exe");
        QVERIFY(WriteFile(exe, ExportingFile()));
        const auto window = WindowWith(exe);
        QVERIFY(window);
        TMain& w = *window;
        WindowPick(w, TNode::Directory);
        WindowPick(w, TNode::CodeBase);
        WindowPick(w, TNode::BeginPoint);
        QCOMPARE(w.CenterPanel->currentIndex(), 3);
        QCOMPARE(w.EtcMemo->Model().Count(), 1);
        QCOMPARE(w.EtcMemo->Model().Line(0), std::string_view("disasm start 401000 size 7 asmsize 7"));

        WindowPick(w, TNode::Export);
        QVERIFY(w.TreeItem(TNode::ExportEntry));
        {
            DialogCounter<peview::TListSizeForm> exports;
            WindowPick(w, TNode::ExportEntry);
            QTest::qWait(50);
            QCOMPARE(exports.shown, 1);
        }

        WindowPick(w, TNode::BeginPoint);
        platform::TextModel& out = w.AssembleOut->Model();
        const int line = 10;  // after the header and the export's label line
        QCOMPARE(QByteArray(out.Line(line).data(), 8), QByteArray("00401000"));
        const int64_t inside_address = out.RowOffset(line) + 5;  // on the "0" before "1000"
        w.AssembleOut->EnsureVisible(inside_address);
        WindowClick(w, w.AssembleOut->viewport(), w.AssembleOut->OffsetRect(inside_address).center(), true);
        QCOMPARE(QString::fromLatin1(w.AssembleOut->Selection().SelText()), QString("00401000"));
        QCOMPARE(w.Controller().OneLineSelection(), std::optional<std::string>("00401000"));
        WhenModalIs<peview::TLabelForm>([](peview::TLabelForm* d) {
            QCOMPARE(d->Address->text(), QString("00401000"));
            d->reject();
        });
        w.Item("RegistLabel")->trigger();
    }

    void opensTheFileOfTheCommandLine() {
        // The first argument opens as the open dialog's choice would (the desktop passes one file);
        // one that cannot be read shows the load error.
        const QString exe = dir_.filePath("argument.exe");
        QVERIFY(WriteFile(exe, SampleFile()));
        const std::string native = platform::NativeFromQt(exe);
        const std::string missing = native + ".missing";
        for (const std::string& arg : {native, missing}) {
            const char* argv[] = {"CorvexPalvero", arg.c_str(), "ignored"};
            platform::SetProgramArguments(3, argv);
            TMain w(registry_);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const bool readable = arg == native;
            QCOMPARE(w.Item("Analize")->isEnabled(), readable);
            QCOMPARE(w.StatusPanel[1]->text(), readable ? QString() : QString("*** Load Error ***"));
            if (readable) QCOMPARE(w.TreeItem(TNode::Root)->text(0), QString("argument.exe"));
            QCOMPARE(w.Settings.TargetPath, arg);
        }
        platform::SetProgramArguments(1, nullptr);
    }

    void popupItemsNeedAnAttachedFile() {
        TMain w(registry_);
        w.show();
        QWidget* viewport = w.AssembleOut->viewport();
        QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(10, 10));
        QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(10, 10));
        QTRY_VERIFY(w.PopupMenu2->isVisible());
        QVERIFY(!w.Item("RegistLabel")->isEnabled());
        QVERIFY(!w.Item("N30")->isEnabled());
        QVERIFY(w.Item("N3")->isEnabled());
        w.PopupMenu2->close();
    }

    void resourceFormShowsPicturesAndErrors() {
        // a 1 x 1 bitmap of 24 bits, and one whose header is no bitmap header
        petest::Bytes dib;
        dib.U32(40).U32(1).U32(1).U16(1).U16(24).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
        dib.U8(0x30).U8(0x20).U8(0x10).U8(0);
        using petest::Dir, petest::Id, petest::IdData;
        const std::string rsrc = petest::BuildResources(
            0x1000, *Dir({Id(2, Dir({Id(1, Dir({IdData(0, dib.s)})), Id(2, Dir({IdData(0, std::string(8, 'x'))}))}))}));
        peview::TExe exe;
        petest::PeFile pe;
        pe.sections = {{".rsrc", 0x1000, 0, rsrc}};
        exe.LoadFromBytes(pe.Build());
        peview::TResourceForm form;
        form.Fill(exe.Stream, 0x200, 0x1000, peview::NullHost());
        QCOMPARE(form.Resources->topLevelItem(0)->text(0), QString("ResourceTabale"));
        const auto& nodes = form.Model()->Nodes();
        QCOMPARE(int(nodes.size()), 6);  // root, type, two names, two languages
        form.ResourcesMouseUp(3);
        QCOMPARE(form.Label_Type->text(), QString("BITMAP"));
        QCOMPARE(form.Image1->pixmap().toImage().pixel(0, 0), 0xFF102030u);
        platform::ScriptedMessageDlg boxes({platform::mrOk});
        form.ResourcesMouseUp(5);
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(form.SizeLabel->text(), QString("8"));  // the labels stay
    }

    // A close or an Escape while the entry-point listing of a large section runs: the listing stops
    // early, and a close completes once the listing has returned.
    void stopsAListing_data() {
        QTest::addColumn<bool>("close");
        QTest::newRow("close") << true;
        QTest::newRow("escape") << false;
    }
    void stopsAListing() {
        QFETCH(bool, close);
        platform::QtKeyState keys;
        platform::QtMessagePump pump(&keys);
        platform::SetCurrentKeyState(&keys);
        platform::SetCurrentMessagePump(&pump);
        petest::PeFile pe;
        pe.sections = {{".text", 0x1000, 0, std::string(4 << 20, '\x90'), 0x60000020}};
        const QString exe = dir_.filePath("big.exe");
        QVERIFY(WriteFile(exe, pe.Build()));
        auto w = std::make_unique<TMain>(registry_);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->Controller().OpenPath(platform::NativeFromQt(exe));
        w->Controller().TreeMouseUp(TNode::Sections);
        QTreeWidgetItem* section = w->TreeItem(peview::SectionNode(0));
        QVERIFY(section && !section->isDisabled());
        bool busy_seen = false;
        QTimer::singleShot(30, w.get(), [&] {
            // the section's dump is refused and shown so; the header views stay usable
            busy_seen = w->Controller().Busy() && !w->Item("OpenExeFile")->isEnabled() && section->isDisabled() &&
                        !w->TreeItem(TNode::Dos)->isDisabled();
            if (close) {
                w->close();
            } else {
                QTest::keyPress(w->AssembleOut, Qt::Key_Escape);
                QTest::keyRelease(w->AssembleOut, Qt::Key_Escape);
            }
        });
        w->Controller().DisassembleEntryPoint();
        QVERIFY(busy_seen);
        QVERIFY(w->AssembleOut->Model().Count() < (4 << 20));
        QVERIFY(w->Item("OpenExeFile")->isEnabled());
        QVERIFY(!section->isDisabled());
        if (close) QTRY_VERIFY(!w->isVisible());
        else QVERIFY(w->isVisible());
        w.reset();
        platform::SetCurrentMessagePump(nullptr);
        platform::SetCurrentKeyState(nullptr);
    }

    // An Escape that closed a dialog before a listing does not stop the listing.
    void anEarlierEscapeDoesNotStopTheNextListing() {
        platform::QtKeyState keys;
        platform::QtMessagePump pump(&keys);
        platform::SetCurrentKeyState(&keys);
        platform::SetCurrentMessagePump(&pump);
        const QString exe = dir_.filePath("escape.exe");
        QVERIFY(WriteFile(exe, SampleFile()));
        {
            const auto window = WindowWith(exe);
            QVERIFY(window);
            TMain& w = *window;
            QTest::keyClick(w.StructTree, Qt::Key_Escape);
            w.Controller().DisassembleEntryPoint();
            QVERIFY(Text(w.AssembleOut).contains("ret"));
        }
        platform::SetCurrentMessagePump(nullptr);
        platform::SetCurrentKeyState(nullptr);
    }

    // The pane commands act on the focused pane, else on the structure pane.
    void paneCommandsFollowTheFocus() {
        TMain w(registry_);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Struct->Model().SetText("structure");
        w.EtcMemo->Model().SetText("notes");
        w.setFocus();
        w.Item("PopAll")->trigger();
        w.Item("PopCopy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("structure"));
        w.EtcMemo->setFocus();
        QTRY_COMPARE(w.FocusedMemo(), w.EtcMemo);
        w.Item("PopAll")->trigger();
        w.Item("N3")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("notes"));
    }

    // "貼り付け": the address dialog replaces the focused box's text, the label dialog inserts at the caret.
    void pasteIntoTheFocusedBox() {
        QGuiApplication::clipboard()->setText("401000");
        peview::TIAsmForm iasm;
        iasm.show();
        iasm.SizeEdit->setFocus();
        iasm.N2Click();
        QCOMPARE(iasm.SizeEdit->text(), QString("401000"));
        QCOMPARE(iasm.AddressEdit->text(), QString("00000000"));
        peview::TLabelForm label;
        label.show();
        label.RegLabel->setText("ab");
        label.RegLabel->setFocus();
        label.RegLabel->setCursorPosition(1);
        label.N2Click();
        QCOMPARE(label.RegLabel->text(), QString("a401000b"));
        // A text of several lines brings its first line only into a one-line box.
        QGuiApplication::clipboard()->setText("402000\r\nnext");
        iasm.AddressEdit->setFocus();
        iasm.N2Click();
        QCOMPARE(iasm.AddressEdit->text(), QString("402000"));
        label.RegLabel->setText("");
        label.RegLabel->setFocus();
        label.N2Click();
        QCOMPARE(label.RegLabel->text(), QString("402000"));
    }

    // The tree shows its deepest node whole at the width the window opens with.
    void theTreeFitsItsDeepestNode() {
        using petest::Dir, petest::Id, petest::IdData;
        const std::string rsrc = petest::BuildResources(0x2000, *Dir({Id(6, Dir({Id(1, Dir({IdData(0, "ab")}))}))}));
        petest::PeFile pe;
        pe.sections = {{".text", 0x1000, 0, std::string(16, '\x90'), 0x60000020}, {".rsrc", 0x2000, 0, rsrc}};
        pe.SetDirectory(2, 0x2000, static_cast<uint32_t>(rsrc.size()));
        const QString exe = dir_.filePath("resources.exe");
        QVERIFY(WriteFile(exe, pe.Build()));
        const auto window = WindowWith(exe);
        QVERIFY(window);
        TMain& w = *window;
        WindowPick(w, TNode::Directory);
        QTreeWidgetItem* deepest = w.TreeItem(TNode::ResourceDetail);
        QVERIFY(deepest);
        QCOMPARE(deepest->text(0), QString("ResourceDetail"));
        // the width the nodes need, indentation included
        const int needed = static_cast<QAbstractItemView*>(w.StructTree)->sizeHintForColumn(0);
        QVERIFY2(needed <= w.StructTree->viewport()->width(),
                 qPrintable(QString("needs %1 of %2").arg(needed).arg(w.StructTree->viewport()->width())));
    }

    // A chosen line with a long label leaves the size box as wide as before.
    void theSizeBoxKeepsItsWidth() {
        peview::TListSizeForm form("Map", true);
        form.ListBox1->addItem("00401000  " + QString(60, 'L'));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int before = form.Edit1->width();
        QVERIFY(before >= form.Edit1->fontMetrics().horizontalAdvance("-2147483648"));
        form.ListBox1MouseUp(0);
        QCoreApplication::processEvents();
        QCOMPARE(form.Edit1->width(), before);
        QVERIFY(form.Selected->width() >= form.Selected->fontMetrics().horizontalAdvance("00401000  LLLL"));
    }

    void listFormsCheckTheSize_data() {
        QTest::addColumn<bool>("labelListing");  // the label listing takes a negative size
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("taken");
        QTest::newRow("export bad") << false << "abc" << false << 0;
        QTest::newRow("export negative") << false << "-5" << false << 0;
        QTest::newRow("export 32") << false << "32" << true << 32;
        QTest::newRow("label bad") << true << "abc" << false << 0;  // kept open for correction
        QTest::newRow("label negative") << true << "-5" << true << -5;
        QTest::newRow("label 32") << true << "32" << true << 32;
    }
    void listFormsCheckTheSize() {
        QFETCH(bool, labelListing);
        QFETCH(QString, size);
        QFETCH(bool, accepted);
        QFETCH(int, taken);
        peview::TListSizeForm form("List", labelListing);
        form.ListBox1->addItem("00401000  start");
        form.show();
        form.ListBox1MouseUp(0);
        form.Edit1->setText(size);
        form.Button1Click();
        QCOMPARE(form.isVisible(), !accepted);
        QCOMPARE(form.result(), accepted ? int(QDialog::Accepted) : 0);
        if (accepted) QCOMPARE(form.Size, taken);
        if (!accepted) QCOMPARE(form.focusWidget(), form.Edit1);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
