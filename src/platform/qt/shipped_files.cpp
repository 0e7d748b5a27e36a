/*
 * Loads files and icons from below the share folder. Both loaders report a path they cannot use on
 * the standard error and carry on, so callers get empty or partial data instead of a failure.
 */
#include "platform/qt/shipped_files.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <string>

#include "platform/paths.h"
#include "platform/qt/qt_paths.h"

namespace platform {
namespace {

// The sizes of the PNG icons that the build renders from each SVG icon.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

void ReportMissing(const std::string& native_path) {
    std::fprintf(stderr, "%s: missing shipped file %s\n", qPrintable(QCoreApplication::applicationName()),
                 native_path.c_str());
}

}  // namespace

QByteArray ReadShippedFile(std::string_view relative) {
    const std::string path = ShareFolder() + "/" + std::string(relative);
    QFile file(QtFromNative(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ReportMissing(path);
        return {};
    }
    return file.readAll();
}

QIcon ShippedIcon(std::string_view name) {
    QIcon icon;
    // Each size is checked by itself: a missing one is reported and left out while the others
    // still load. With no file at all the returned icon is null.
    for (const int size : kIconSizes) {
        const std::string path = ShareFolder() + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                 "/apps/" + std::string(name) + ".png";
        if (NativeFileExists(path)) {
            icon.addFile(QtFromNative(path), QSize(size, size));
        } else {
            ReportMissing(path);
        }
    }
    return icon;
}

}  // namespace platform
