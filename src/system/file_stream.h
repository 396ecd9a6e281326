// A C stream on a file named in UTF-8, on every system (Windows: through
// the wide API, as the narrow one knows only the code page). Plain types
// only (file_stream_linux.cpp, file_stream_windows.cpp).
#pragma once

#include <cstdint>
#include <cstdio>

FILE* OpenFileStream(const char* path, const char* mode);
// A C stream over a file the system's CreateFile or CreateTemporaryFile
// opened; closing the stream closes the file.
FILE* StreamOfFile(intptr_t file, const char* mode);
