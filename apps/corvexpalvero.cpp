/*
 * Runs peview::TMain as main window; the message loop's result becomes the exit code.
 */
#include "main.h"
#include "peview/qt/main_form.h"

int main(int argc, char** argv) { return RunProgram<peview::TMain>(argc, argv, "CorvexPalvero"); }
