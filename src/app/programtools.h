// The real tools of the program, as the main window opens them.
#pragma once

#include "shell/shelltools.h"

shell::ShellTools programTools();
