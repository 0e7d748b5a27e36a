// Message boxes as the programs ask them (`MessageDlg`): a text, an icon and a set of buttons, and the
// button pressed as a modal result.
//
// The box is shown by the installed handler: the Qt programs install one that shows a real message
// box at start-up; tests install one that answers (or records) without a person. With no handler
// installed the box is not shown and the answer is mrNone, which no caller takes for Yes or OK.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons, combined with "|".
enum MsgDlgButton : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
};

// The modal results of dialogs and message boxes.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

using MessageDlgHandler = std::function<int(std::string_view text, MsgDlgType type, unsigned buttons)>;

// Shows the box through the installed handler; text is code page 932 bytes.
int MessageDlg(std::string_view text, MsgDlgType type, unsigned buttons);
// Installs a handler (an empty one removes it) and returns the one it replaces.
MessageDlgHandler SetMessageDlgHandler(MessageDlgHandler handler);

// A test handler: answers from a list (mrNone when it runs out) and keeps every box it was asked.
class ScriptedMessageDlg {
public:
    struct Box {
        std::string text;
        MsgDlgType type;
        unsigned buttons;
    };

    explicit ScriptedMessageDlg(std::vector<int> answers = {});
    ~ScriptedMessageDlg();  // puts the previous handler back
    ScriptedMessageDlg(const ScriptedMessageDlg&) = delete;
    ScriptedMessageDlg& operator=(const ScriptedMessageDlg&) = delete;

    std::vector<int> answers;
    std::vector<Box> boxes;

private:
    MessageDlgHandler previous_;
};

}  // namespace platform
