/*
 * Entry point: hands the command line to app::RunProgram and returns its exit code.
 */
#include <windows.h>

#include "app/launcher.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return app::RunProgram(GetCommandLineW());
}
