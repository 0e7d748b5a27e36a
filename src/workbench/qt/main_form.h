// The main window of Quendrix. It loads the settings when it is created and saves them when it closes;
// the panes, menus and the engine live here as well.
#pragma once

#include <QMainWindow>

#include <string>

#include "workbench/settings.h"

namespace workbench {

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);  // FormCreate
    ~TMainForm() override;

    TRegistory Settings;
    std::string ProgramFolder;  // the folder of the program file, without a trailing "\"

protected:
    void closeEvent(QCloseEvent* event) override;  // FormClose
};

}  // namespace workbench
