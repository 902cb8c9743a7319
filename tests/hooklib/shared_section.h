// The live shared record of the loaded Varnex.dll, found through the section
// table of the module itself, so that a test reads what every process maps.
// Header-only: programs that load the DLL by name use it without linking it.
#pragma once

#include <windows.h>

#include <cstring>

#include "hooklib/library_internals.h"

// The hook library of this program's bitness; the record's layout is that
// of the bitness this header is compiled for.
inline constexpr const wchar_t* kHookModuleName =
    sizeof(void*) == 4 ? L"Varnex32.dll" : L"Varnex.dll";

// The section header of .SHARDAT in the loaded Varnex.dll, or null.
inline const IMAGE_SECTION_HEADER* SharedSectionHeader() {
  auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(kHookModuleName));
  if (base == nullptr) return nullptr;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  // The section table follows the optional header.
  const auto* section = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      reinterpret_cast<const BYTE*>(&nt->OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (std::memcmp(section->Name, ".SHARDAT", 8) == 0) return section;
  }
  return nullptr;
}

// The shared record as this process maps it, or null.
inline varnex::SharedHookState* MappedSharedState() {
  const IMAGE_SECTION_HEADER* section = SharedSectionHeader();
  if (section == nullptr) return nullptr;
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(kHookModuleName));
  return reinterpret_cast<varnex::SharedHookState*>(base + section->VirtualAddress);
}
