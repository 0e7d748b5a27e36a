// Native paths (see platform/paths.h) where Qt hands them over or takes them: file dialogs, drops and
// the file dialogs' type filters.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

class QDropEvent;
class QFileDialog;
class QMimeData;

namespace platform {

// A path from a Qt widget (a file dialog's choice) as the system's bytes, and back.
std::string NativeFromQt(const QString& path);
QString QtFromNative(std::string_view native);

// A label (see platform/paths.h) as a window shows it: file names in it with their own characters.
QString LabelToQ(std::string_view label);

// The local files of a drag, as the system's bytes. Read from the raw "text/uri-list", so a name that
// is not UTF-8 keeps its bytes; addresses that are not local files are left out.
std::vector<std::string> NativePathsFromMime(const QMimeData& mime);

// Drops of files only ever copy or link: a source told "moved" would delete its files. Answers a
// drag enter, drag move or drop carrying local files with Copy (Link when the source offers only
// that) and returns true; returns false (leaving the event alone) when it carries no local file (web
// addresses only, text) or offers neither.
bool AcceptFileDrop(QDropEvent& event);

// A file dialog's type filters from a list "caption|patterns|caption|patterns|..." (code page 932,
// patterns separated by ";"), as "caption (patterns)". "*.*" lists every file, a name without a dot
// too, as it does on the system these lists come from; the dialog must not be the native one.
QStringList NameFilters(std::string_view filter_list);
void SetNameFilters(QFileDialog& dialog, std::string_view filter_list);

}  // namespace platform
