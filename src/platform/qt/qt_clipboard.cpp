/*
 * Moves text between the programs' byte strings and the system clipboard, converting encoding and
 * line breaks. Reading converts to bytes first and fixes breaks last; SetText reverses that order,
 * so both break helpers work on bytes. Native text skips the break conversion.
 */
#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/cp932.h"
#include "platform/incoming_text.h"
#include "platform/qt/qt_paths.h"

namespace platform {

std::string QtClipboard::NormalizeBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // The LF of a pair is skipped, so "a\r\nb" keeps one break, while "\r\r\n" becomes
            // two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string QtClipboard::GetText() const {
    const QString text = QGuiApplication::clipboard()->text();
    const std::string bytes = TakeIncoming(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
    return NormalizeBreaks(bytes);
}

std::string QtClipboard::SystemBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the CR is dropped; the next turn copies the LF. A byte search works because trail
        // bytes in code page 932 start at 0x40, above CR and LF.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

void QtClipboard::SetText(std::string_view text) {
    const std::u16string u = cp932::Decode(SystemBreaks(text));
    QGuiApplication::clipboard()->setText(
        QString(reinterpret_cast<const QChar*>(u.data()), static_cast<qsizetype>(u.size())));
}

void QtClipboard::SetNativeText(std::string_view native) {
    QGuiApplication::clipboard()->setText(QtFromNative(native));
}

}  // namespace platform
