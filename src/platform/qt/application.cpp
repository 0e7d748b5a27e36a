#include "platform/qt/application.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_paths.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/shipped_files.h"

namespace platform {
namespace {

struct FontRow {
    const char* name;          // as the windows ask for it (UTF-8)
    const char* families[5];   // what stands in for it here, best first
};

// The Windows fonts that the windows name, and families of the same kind (a fixed pitch stays fixed,
// since columns of text must line up).
const FontRow kFonts[] = {
    {"ＭＳ ゴシック", {"Noto Sans Mono CJK JP", "IPAGothic", "VL Gothic", "DejaVu Sans Mono", "Monospace"}},  // fixed
    {"ＭＳ Ｐゴシック", {"Noto Sans CJK JP", "IPAPGothic", "VL PGothic", "DejaVu Sans", "Sans Serif"}},  // proportional
};

// A file dialog's name box offers completions as one types. When Enter accepts the dialog while
// that list is open, the list can stay on screen after the dialog has gone, holding the keyboard:
// the next key (F10 to run the script just chosen) is lost and the list hangs over the window. So
// the list goes with its dialog, whichever program and dialog it is.
class CompletionListCloser final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide) return false;
        if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
            for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
                if (QAbstractItemView* list = completer->popup(); list != nullptr && list->isVisible()) list->hide();
            }
        }
        return false;
    }
};

}  // namespace

bool LoadQtTranslations(QApplication& app) {
    // "qt_ja" gathers the catalogues of every Qt module (qtbase_ja: the file, colour and font dialogs,
    // the message boxes' buttons, the edit boxes' context menus).
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator)) {
        return true;
    }
    delete translator;
    return false;
}

void SetUpApplication(QApplication& app, const char* name) {
    app.setApplicationName(QString::fromLatin1(name));
    // The name of the program's desktop entry and icon (data/applications, data/icons), by which the
    // desktop ties the windows to the entry; the windows show the same icon.
    const std::string desktop_name = std::string("example.corvane.") + name;
    QGuiApplication::setDesktopFileName(QString::fromStdString(desktop_name));
    QApplication::setWindowIcon(ShippedIcon(desktop_name));
    LoadQtTranslations(app);
    // A start that did not hand over its argv (the programs' main does) gets the toolkit's list,
    // exact for every name that is UTF-8.
    if (ProgramArguments().empty()) {
        const QStringList args = QCoreApplication::arguments();
        std::vector<std::string> native;
        for (qsizetype i = 1; i < args.size(); ++i) native.push_back(NativeFromQt(args[i]));
        std::vector<const char*> argv{""};
        for (const std::string& a : native) argv.push_back(a.c_str());
        SetProgramArguments(static_cast<int>(argv.size()), argv.data());
    }
    for (const FontRow& f : kFonts) {
        QStringList families;
        for (const char* family : f.families) families << QString::fromLatin1(family);
        QFont::insertSubstitutions(QString::fromUtf8(f.name), families);
    }
    auto* keys = new QtKeyState();
    keys->setParent(&app);
    SetCurrentKeyState(keys);
    static std::unique_ptr<QtMessagePump> pump;
    pump = std::make_unique<QtMessagePump>(keys);
    SetCurrentMessagePump(pump.get());
    static QtShell shell;
    SetCurrentShell(&shell);
    InstallQtMessageDlg();
    app.installEventFilter(new CompletionListCloser(&app));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        SetCurrentKeyState(nullptr);
        SetCurrentMessagePump(nullptr);
    });
}

void CloseAfterTestDelay(QWidget& main_window) {
    const char* value = std::getenv("QDX_QUIT_AFTER_MS");
    if (value == nullptr || *value == '\0') return;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0) return;
    QTimer::singleShot(static_cast<int>(ms), &main_window, &QWidget::close);
}

void TriggerTestActions(QWidget& main_window) {
    const char* value = std::getenv("QDX_TEST_ACTIONS");
    if (value == nullptr || *value == '\0') return;
    const QStringList names = QString::fromLocal8Bit(value).split(u',', Qt::SkipEmptyParts);
    ::unsetenv("QDX_TEST_ACTIONS");
    QWidget* window = &main_window;
    QTimer::singleShot(0, window, [window, names] {
        for (const QString& name : names) {
            if (auto* action = window->findChild<QAction*>(name)) {
                action->trigger();
            } else {
                std::fprintf(stderr, "%s: no action %s\n", qPrintable(QCoreApplication::applicationName()),
                             qPrintable(name));
            }
        }
    });
}

}  // namespace platform
