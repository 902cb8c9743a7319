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

bool FaultTarget::Start(DWORD timeout_ms) {
  if (!StartApp(L"\"" + ExeDirectory() + L"varnex-target.exe\"", L"VarnexTarget", timeout_ms,
                &app)) {
    return false;
  }
  text = FindWindowExW(app.window, nullptr, L"VarnexTargetReadout", L"text");
  log = FindWindowExW(app.window, nullptr, L"VarnexTargetReadout", L"log");
  return text != nullptr && log != nullptr && BringToForeground(app.window, timeout_ms);
}

bool FaultTarget::Running() const {
  return app.process != nullptr && WaitForSingleObject(app.process, 0) == WAIT_TIMEOUT;
}

LRESULT FaultTarget::Count(WPARAM what) const {
  static const UINT target_count_message = RegisterWindowMessageW(L"VarnexTargetCount");
  DWORD_PTR result = 0;
  SendMessageTimeoutW(app.window, target_count_message, what, 0, SMTO_ABORTIFHUNG, 2000, &result);
  return static_cast<LRESULT>(result);
}

bool FaultTarget::Settle(DWORD timeout_ms) {
  SendKey(VK_F12, true);
  SendKey(VK_F12, false);
  ++markers;
  return WaitUntil([&] { return Count(0) == markers; }, timeout_ms);
}

std::vector<CharRecord> FaultTarget::Log() const {
  std::vector<CharRecord> records;
  const std::u16string raw = ReadWindowText(log);
  const std::string ascii(raw.begin(), raw.end());
  unsigned unit = 0, data = 0;
  int used = 0;
  for (const char* p = ascii.c_str(); std::sscanf(p, " %x:%x%n", &unit, &data, &used) == 2;
       p += used) {
    records.push_back({unit, data});
  }
  return records;
}

}  // namespace varnex_fault
