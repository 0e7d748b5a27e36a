// Japanese texts of the engine as code page 932 bytes (the engine works on those bytes only).
#pragma once

namespace engine {

inline constexpr char kMsgComplete[] = "\x8E\xC0\x8Ds\x8A\xAE\x97\xB9";  // status: the run ended
inline constexpr char kMsgAborted[] = "\x92\x86\x92" "f";  // status: the run was aborted
inline constexpr char kMsgOutOfMemory[] = "Out of memory.";  // error box: a run asked for more memory than there is
inline constexpr char kMsgRunRefused[] = "\x8E\xC0\x8Ds\x92\xE2\x8E~";  // status: a save question refused the run
inline constexpr char kMsgNoScript[] = "\x8E\xC0\x8Ds\x82\xB7\x82\xE9\x83X\x83N\x83\x8A\x83v\x83g\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // status: the start script holds no line
inline constexpr char kMsgNotSaved[] = " \x82\xCD\x95\xDB\x91\xB6\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // save question: after the tab caption
inline constexpr char kMsgSaveAndRun[] = "\x95\xDB\x91\xB6\x82\xB5\x82\xC4\x8E\xC0\x8Ds\x82\xB5\x82\xDC\x82\xB7\x82\xA9?";  // save question: second label
inline constexpr char kMsgIncUndefined[] = "\x90\x94\x92l\x95\xCF\x90\x94\x82\xCC\x8EQ\x8F\xC6\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B >";  // Inc of an undefined variable
inline constexpr char kMsgDispatchNum[] = "Dispatch \x90\x94\x8E\xAE Error >";  // Dispatch: numeric argument failed
inline constexpr char kMsgDispatchStr[] = "Dispatch \x95\xB6\x8E\x9A\x97\xF1\x8E\xAE Error >";  // Dispatch: string argument failed
inline constexpr char kFullWidthBlank[] = "\x81@";  // a line may not begin with it

}  // namespace engine
