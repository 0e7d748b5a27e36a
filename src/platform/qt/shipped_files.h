// The files shipped with the programs (pages, pictures, icons), read from the "share" folder beside
// the program's folder (platform::ShareFolder), so the build tree and an installed tree both work.
#pragma once

#include <QByteArray>
#include <QIcon>

#include <string_view>

namespace platform {

// The bytes of a shipped file, named relative to the share folder ("corvane/greeting.jpg"). Empty when
// it cannot be read, and then a line on the standard error names the file: an incomplete installation
// shows there instead of only as an empty pane.
QByteArray ReadShippedFile(std::string_view relative);

// A program's icon in every size that the hicolor icon theme of the share folder holds for the name
// (the name of its desktop entry); a missing icon is reported like a missing file.
QIcon ShippedIcon(std::string_view name);

}  // namespace platform
