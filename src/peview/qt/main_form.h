// The main window of CorvexPalvero (`TMain`). It creates and loads the settings when it is created
// and saves them when it closes; the structure tree, panes and listing live here as well.
#pragma once

#include <QMainWindow>

#include <string>

#include "peview/settings.h"

namespace peview {

class TMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TMain(QWidget* parent = nullptr);  // FormCreate
    ~TMain() override;

    std::string ProgramFolder;  // the folder of the program file, without a trailing "\"
    TRegistory Settings;

protected:
    void closeEvent(QCloseEvent* event) override;  // FormClose
};

}  // namespace peview
