/*
 * Opens documents and web addresses through the desktop and starts programs detached. DocumentUrl
 * decides what can be opened, and an empty result from it makes OpenDocument return false without
 * calling the opener.
 */
#include "platform/qt/qt_shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>

#include "platform/paths.h"

namespace platform {

QUrl QtShell::DocumentUrl(const std::string& target) {
    if (target.empty()) return {};
    if (IsWebAddress(target)) return QUrl(QString::fromUtf8(target.data(), static_cast<qsizetype>(target.size())));
    if (!NativePathExists(target)) return {};
    QByteArray path(target.data(), static_cast<qsizetype>(target.size()));
    if (!path.startsWith('/')) path = QFile::encodeName(QDir::currentPath()) + '/' + path;
    // Percent-encoded from the bytes, so a name that is not UTF-8 reaches the opener unchanged.
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

bool QtShell::OpenDocument(const std::string& target) {
    const QUrl url = DocumentUrl(target);
    return url.isValid() && !url.isEmpty() && QDesktopServices::openUrl(url);
}

bool QtShell::StartProgram(const std::string& native_program, const std::vector<std::string>& args) {
    return StartDetached(native_program, args);
}

}  // namespace platform
