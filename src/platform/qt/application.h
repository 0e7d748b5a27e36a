// What every program does with its application object before it creates its main window, and the
// hook by which tests end a program without a person.
#pragma once

class QApplication;
class QWidget;

namespace platform {

// Names the application and its desktop entry, gives its windows the program's icon, loads Qt's Japanese translations for its standard dialogs, takes the
// command line from the toolkit when platform::SetProgramArguments was not called, installs the Qt
// key state, message pump, shell and message boxes as the program's own, maps the Windows font
// names that the windows use to families found here, and closes a file dialog's completion list
// with its dialog. Call once, right after the application object
// is made; what it installs lives until the application ends.
void SetUpApplication(QApplication& app, const char* name);

// Installs Qt's own Japanese translations (the system's qt_ja catalogue); false when they are missing.
bool LoadQtTranslations(QApplication& app);

// When the environment variable QDX_QUIT_AFTER_MS holds a number, the main window is closed that many
// milliseconds after the message loop starts, as if the user closed it (its close handler runs).
void CloseAfterTestDelay(QWidget& main_window);

// When the environment variable QDX_TEST_ACTIONS holds object names of the main window's actions
// ("ScrivantMenu", or "Scrivant,QuendrixMenu1"), each is triggered in turn once the message loop
// starts, as if chosen from its menu; a name the window does not have is reported on the standard
// error. The variable is taken out of the environment first, so programs started by these actions
// do not run them again.
void TriggerTestActions(QWidget& main_window);

}  // namespace platform
