/*
 * Runs workbench::TMainForm, which RunProgram default-constructs after setting the program
 * arguments.
 */
#include "main.h"
#include "workbench/qt/main_form.h"

int main(int argc, char** argv) { return RunProgram<workbench::TMainForm>(argc, argv, "Quendrix"); }
