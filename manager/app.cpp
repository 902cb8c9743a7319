/*
 * Holds the single definitions of the program-wide handles, zero until assigned.
 */
#include "manager/app.h"

HINSTANCE Instance = nullptr;
UINT KbdStateMessage = 0;
UINT ShowKeyboardMessage = 0;
