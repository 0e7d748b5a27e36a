// Status texts and messages of the Quendrix window, as code page 932 bytes.
#pragma once

#include <string_view>

namespace workbench::msg {

inline constexpr std::string_view kNew = "\x90V\x8BK";  // "新規": caption of a new script tab
inline constexpr std::string_view kCannotSave = "\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // "保存できません。": save: no active tab, or the write failed
inline constexpr std::string_view kNewFileCannotSave = "\x90V\x8BK\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xB7\x81" "B\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // "新規ファイルです。保存できません。": save: the tab has no file yet
inline constexpr std::string_view kNoFileName = "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x95s\x96\xBE\x82\xC5\x82\xB7\x81" "B\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // "ファイルが不明です。保存できません。": save as: empty name
inline constexpr std::string_view kBadExtension = "\x8Ag\x92\xA3\x8Eq\x82\xAA\x95s\x96\xBE\x82\xC5\x82\xB7\x81" "B\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // "拡張子が不明です。保存できません。": save as: not a .txt name
inline constexpr std::string_view kOverwrite = "\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xC4\x97\xC7\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81H";  // "上書きして良いですか？": save as: the file exists
inline constexpr std::string_view kSaveCancelled = "\x95\xDB\x91\xB6\x82\xF0\x83L\x83\x83\x83\x93\x83Z\x83\x8B\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // "保存をキャンセルしました。": save as: overwrite refused
inline constexpr std::string_view kSaveFailed = "\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // "保存に失敗しました。": save as: the write failed
inline constexpr std::string_view kSaved = "\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";  // "保存しました。": a save succeeded
inline constexpr std::string_view kNewFileInAll = "\x90V\x8BK\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // "新規ファイルがあります。保存できません。": save all: a tab has no file yet
inline constexpr std::string_view kCannotSaveAfterPath = " \x82\xCD\x81" "A\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // " は、保存できません。": save all: after the path of a tab that failed
inline constexpr std::string_view kNoFileOpen = "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8AJ\x82\xA9\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // "ファイルが開かれていません。": close: no tab
inline constexpr std::string_view kAlreadyOpen = "\x83t\x83@\x83" "C\x83\x8B\x82\xCD\x81" "A\x82\xB7\x82\xC5\x82\xC9\x8AJ\x82\xA2\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";  // "ファイルは、すでに開いています。": open: after the path of a file already open
inline constexpr std::string_view kQuickMissing = "*** Quick \x83X\x83N\x83\x8A\x83v\x83g\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // "*** Quick スクリプトファイルが見つかりません。": quick button: its script file is missing
inline constexpr std::string_view kQuickLoaded = "\x93\xC7\x8D\x9E : ";  // "読込 : ": quick button: before the script's path
inline constexpr std::string_view kNoSearchText = "\x8C\x9F\x8D\xF5\x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // "検索文字がありません。": replace: empty search text
inline constexpr std::string_view kNoReplaceText = "\x92u\x8A\xB7\x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // "置換文字がありません。": replace: empty replacement
inline constexpr std::string_view kScriptFolderError = "*** Script Folder Create Error ***";  // the script folder could not be made
inline constexpr std::string_view kLoadPrefix = "Load : ";  // start script chosen: before its path

}  // namespace workbench::msg
