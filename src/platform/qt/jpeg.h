// JPEG pictures decoded with libjpeg into images that Qt can show.
#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

// Decodes a baseline or progressive JPEG (grey or colour); a null image when the data is not a JPEG
// that libjpeg can read. A picture larger than max_pixels is refused as well, so a damaged or hostile
// header cannot make us allocate gigabytes.
QImage DecodeJpeg(const QByteArray& data, qint64 max_pixels = 64LL * 1024 * 1024);

// The greeting picture shown in the programs' greeting panels (500 x 375), a shipped file; a null image
// when it is missing.
QImage GreetingPicture();

}  // namespace platform
