/*
 * Turns what Qt hands over into paths held as raw bytes, and keeps file dialogs filtering by the
 * chosen patterns. A drop reaches AcceptFileDrop, which asks NativePathsFromMime for local files
 * before it answers; each address there goes through LocalPathOfUri. For dialogs, SetNameFilters
 * installs the entries from NameFilters and then calls FollowFilter at once, again whenever the
 * dialog is shown and again on each filter choice, because the patterns of the dialog's model have
 * to be put back after the dialog changes them.
 */
#include "platform/qt/qt_paths.h"

#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeData>
#include <QUrl>

#include "platform/cp932.h"
#include "platform/paths.h"

namespace platform {
namespace {

QString FromCp932(std::string_view bytes) { return QString::fromStdString(cp932::ToUtf8(bytes)); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a "file:" address, percent escapes undone byte for byte; empty for anything else.
std::string LocalPathOfUri(QByteArray uri) {
    // Lists are split at '\n' alone, so a line ending in CR LF still carries its '\r' here.
    uri = uri.trimmed();
    if (!uri.startsWith("file:")) return {};
    QByteArray rest = uri.mid(5);
    if (rest.startsWith("//")) {
        const qsizetype slash = rest.indexOf('/', 2);
        if (slash < 0) return {};
        const QByteArray host = rest.mid(2, slash - 2);
        if (!host.isEmpty() && host != "localhost") return {};  // a file on another machine
        rest = rest.mid(slash);
    }
    std::string out;
    out.reserve(static_cast<size_t>(rest.size()));
    for (qsizetype i = 0; i < rest.size(); ++i) {
        // "%E3" becomes the single byte 0xE3 (14 << 4 | 3). A '%' without two hex digits after it
        // is kept as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(rest[i + 1]) << 4 | HexValue(rest[i + 2]));
            i += 2;
        } else {
            out += rest[i];
        }
    }
    return out;
}

// The patterns that the model of a dialog filters by: those of the filter, "*.*" meaning "*".
QStringList ModelPatterns(const QString& name_filter) {
    // The last pair of parentheses counts, since a caption may hold its own: "Text (old) (*.txt
    // *.log)" gives "*.txt" and "*.log".
    const qsizetype open = name_filter.lastIndexOf('(');
    const qsizetype close = name_filter.lastIndexOf(')');
    if (open < 0 || close < open) return {QStringLiteral("*")};
    QStringList patterns = name_filter.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts);
    for (QString& p : patterns)
        if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    return patterns;
}

// The dialog sets its model's filters from the chosen entry on every change; this follows it.
void FollowFilter(QFileDialog& dialog) {
    if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters(ModelPatterns(dialog.selectedNameFilter()));
}

// Follows the filter again whenever the dialog opens, after any selectNameFilter call before it.
class FilterFollower final : public QObject {
public:
    static constexpr const char* kName = "FilterFollower";
    explicit FilterFollower(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {
        // SetNameFilters looks for this name to avoid a second follower. The dialog is the parent
        // and so deletes the follower with itself.
        setObjectName(kName);
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Show) FollowFilter(dialog_);
        // False passes the event on, so the dialog still handles its own showing.
        return false;
    }

private:
    QFileDialog& dialog_;
};

}  // namespace

std::string NativeFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString QtFromNative(std::string_view native) {
    return QFile::decodeName(QByteArray(native.data(), static_cast<qsizetype>(native.size())));
}

QString LabelToQ(std::string_view label) {
    const std::string utf8 = LabelToUtf8(label);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::vector<std::string> NativePathsFromMime(const QMimeData& mime) {
    std::vector<std::string> out;
    if (mime.hasFormat(QStringLiteral("text/uri-list"))) {
        for (const QByteArray& line : mime.data(QStringLiteral("text/uri-list")).split('\n')) {
            if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
            std::string path = LocalPathOfUri(line);
            if (!path.empty()) out.push_back(std::move(path));
        }
        // Once a raw list is present its result stands, even when empty; the decoded addresses
        // below serve only data without one.
        return out;
    }
    for (const QUrl& url : mime.urls())
        if (url.isLocalFile()) out.push_back(LocalPathOfUri(url.toEncoded()));
    return out;
}

bool AcceptFileDrop(QDropEvent& event) {
    if (event.mimeData() == nullptr || NativePathsFromMime(*event.mimeData()).empty()) return false;
    const Qt::DropActions offered = event.possibleActions();
    Qt::DropAction action;
    // Copy wins over link when both are offered. Setting the action explicitly replaces whatever
    // the source proposed, which may be a move.
    if (offered & Qt::CopyAction) action = Qt::CopyAction;
    else if (offered & Qt::LinkAction) action = Qt::LinkAction;
    else return false;
    event.setDropAction(action);
    event.accept();
    return true;
}

QStringList NameFilters(std::string_view filter_list) {
    QStringList out;
    const QStringList parts = FromCp932(filter_list).split('|');
    // Parts are taken in pairs, so a caption without patterns or the empty part after a closing
    // '|' is dropped. "Text|*.txt;*.log|" yields the one entry "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out;
}

void SetNameFilters(QFileDialog& dialog, std::string_view filter_list) {
    // FollowFilter works on a QFileSystemModel that is a child of the dialog, which Qt's own
    // dialog has, so this option comes first.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(NameFilters(filter_list));
    FollowFilter(dialog);
    if (dialog.findChild<QObject*>(FilterFollower::kName, Qt::FindDirectChildrenOnly) == nullptr) new FilterFollower(dialog);
    // After the dialog's own handler, which has just set the model's filters from the entry.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog] { FollowFilter(dialog); });
}

}  // namespace platform
