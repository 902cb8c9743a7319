// Holds a library until it is killed, for the installer tests:
//   varnex-hold-library map PATH   maps it, as a running program keeps
//                                  Varnex.dll mapped for a while after the
//                                  hook is removed: it can be moved, not deleted
//   varnex-hold-library open PATH  opens it without sharing delete access:
//                                  it can be neither moved nor deleted
// prints "held" once PATH is held.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  bool held = false;
  if (argc == 3 && std::wcscmp(argv[1], L"map") == 0) {
    held = LoadLibraryW(argv[2]) != nullptr;
  } else if (argc == 3 && std::wcscmp(argv[1], L"open") == 0) {
    held = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr) != INVALID_HANDLE_VALUE;
  } else {
    std::fprintf(stderr, "usage: varnex-hold-library map|open PATH\n");
    return 2;
  }
  if (!held) {
    std::fprintf(stderr, "could not hold the library: error %lu\n", GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
