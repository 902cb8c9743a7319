#include "tests/wine/fault_support.h"

#include <cstdio>
#include <cstring>

namespace varnex_fault {

SharedHookState* MappedSharedState() {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(L"Varnex.dll"));
  if (base == nullptr) return nullptr;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto* section = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      reinterpret_cast<const BYTE*>(&nt->OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (std::memcmp(section->Name, ".SHARDAT", 8) == 0) {
      return reinterpret_cast<SharedHookState*>(base + section->VirtualAddress);
    }
  }
  return nullptr;
}

std::string Describe(const std::vector<CharRecord>& records) {
  std::string text;
  char entry[24];
  for (const CharRecord& r : records) {
    std::snprintf(entry, sizeof entry, "%s%04x:%x", text.empty() ? "" : " ", r.unit, r.data);
    text += entry;
  }
  return text;
}

bool Running(const AppProcess& app) {
  return app.process != nullptr && WaitForSingleObject(app.process, 0) == WAIT_TIMEOUT;
}

}  // namespace varnex_fault
