// libmikmod's header, for every file that calls the library. On Windows the
// header pulls in <windows.h>, whose names (DWORD, RECT, MSG, CreateFile...)
// are our stand-in system's too; the few types it takes from there are
// given here instead, and the system's headers are kept out.
#pragma once

#if defined(_WIN32)
#define _WINDOWS_
#define _INC_MMSYSTEM
typedef char CHAR;
typedef int BOOL;
typedef unsigned long ULONG;
#include <mikmod.h>
#undef _WINDOWS_
#undef _INC_MMSYSTEM
#else
#include <mikmod.h>
#endif
