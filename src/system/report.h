// How the program tells the person at the terminal that something failed:
// one line "tavoni: <why>" on the error stream, and the same line in the
// message log when the program keeps one (message_log.h). The game itself never
// reports (its failures quietly leave the action undone); the system, the
// hosts and the program around the game report through this alone, and
// the functions they offer to the program return false with the why in a
// text the program reports.
#pragma once

// The C99 formats (%zu), which the Windows build's printf has too.
#if defined(__MINGW32__)
#define TAVONI_PRINTF_FORMAT gnu_printf
#else
#define TAVONI_PRINTF_FORMAT printf
#endif
__attribute__((format(TAVONI_PRINTF_FORMAT, 1, 2))) void ReportFailure(const char* format, ...);

// A program that has a log of its own besides the terminal (a libretro
// frontend's) gets every report there too; nullptr: the terminal alone.
void SetFailureListener(void (*listener)(const char* why));

// The why of the last report ("" before the first): what the program shows
// in a message box when it cannot start.
const char* LastReportedFailure();
