#include "platform/qt/qt_shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/cp932.h"
#include "platform/paths.h"

namespace platform {
namespace {

QString FromBytes(std::string_view bytes) { return QString::fromStdString(cp932::ToUtf8(bytes)); }

// "https://host", "mailto:x": a scheme of two or more letters (one letter would be a drive).
bool IsAddress(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z') ||
                            (i > 0 && ((s[i] >= '0' && s[i] <= '9') || s[i] == '+' || s[i] == '-' || s[i] == '.'))))
        ++i;
    return i >= 2 && i < s.size() && s[i] == ':';
}

}  // namespace

QtShell::Action QtShell::Decide(std::string_view file, std::string_view parameters) {
    Action a;
    if (file.empty()) return a;
    if (IsAddress(file)) {
        a.kind = Action::kOpenUrl;
        a.target = FromBytes(file);
        return a;
    }
    const std::string native = ExecutablePath(file);
    const QString path = QFile::decodeName(QByteArray(native.data(), static_cast<qsizetype>(native.size())));
    const QFileInfo info(path);
    if (!info.exists()) return a;
    if (info.isFile() && info.isExecutable()) {
        a.kind = Action::kStart;
        a.target = info.absoluteFilePath();
        // code page 932 here, Unicode on the command line; the receiving program encodes it back
        if (!parameters.empty()) a.arguments << FromBytes(parameters);
        return a;
    }
    a.kind = Action::kOpenUrl;
    a.target = QUrl::fromLocalFile(info.absoluteFilePath()).toString();
    return a;
}

void QtShell::Open(std::string_view file, std::string_view parameters) {
    const Action a = Decide(file, parameters);
    switch (a.kind) {
    case Action::kStart:
        QProcess::startDetached(a.target, a.arguments);
        break;
    case Action::kOpenUrl:
        QDesktopServices::openUrl(QUrl(a.target));
        break;
    case Action::kNothing:
        break;
    }
}

}  // namespace platform
