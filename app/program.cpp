/*
 * Defines the run's shared state with the values it starts from.
 */
#include "app/program.h"

const char *exePath = "";
char exeDir[EXE_DIR_CAPACITY];
char exeName[EXE_NAME_CAPACITY];
int installMode = 0;
char installPath[INSTALL_PATH_CAPACITY];
LaunchConfig config;
