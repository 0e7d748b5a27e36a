/*
 * Runs editor::TMainForm, a local of RunProgram destroyed before the application object.
 */
#include "main.h"
#include "editor/qt/main_form.h"

int main(int argc, char** argv) { return RunProgram<editor::TMainForm>(argc, argv, "Scrivant"); }
