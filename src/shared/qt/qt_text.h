// Code page 932 bytes to what Qt shows, and back.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "platform/incoming_text.h"

namespace shared {

inline QString ToQ(std::string_view bytes) { return QString::fromStdU16String(platform::cp932::Decode(bytes)); }
// What a box or another widget holds, as incoming text (platform/incoming_text.h).
inline std::string FromQ(const QString& text) { return platform::TakeIncoming(text.toStdU16String()); }

}  // namespace shared
