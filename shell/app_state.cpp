// app_state.cpp: the one AppState of the run, all zero until the start fills it.
#include "shell/app_state.h"

AppState appState;
