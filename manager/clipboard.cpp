#include "manager/clipboard.h"

#include <cstring>

#include "manager/tray.h"

namespace {

// Another program may hold the clipboard open for a moment (the one that
// has just copied): a few quick tries.
bool OpenClipboardFor(HWND owner) {
  constexpr int kTries = 3;
  constexpr DWORD kPauseMs = 10;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(kPauseMs);
  }
  return false;
}

// A conversion waiting for the clipboard, and the tries it has left.
Conversion PendingConversion = Conversion::kEwtsToTibetan;
int TriesLeft = 0;
constexpr int kTimerTries = 10;
constexpr UINT kTimerTryMs = 50;

void SayWhy(HWND window, ClipboardOutcome outcome) {
  switch (outcome) {
    case ClipboardOutcome::kConverted:
      break;
    case ClipboardOutcome::kNoText:
      ShowTrayBalloon(window, L"The clipboard holds no text",
                      L"Nothing was converted. Copy the text first, then convert it.");
      break;
    case ClipboardOutcome::kUnavailable:
      ShowTrayBalloon(window, L"The clipboard could not be had",
                      L"Another program keeps it open; nothing was converted. Try again.");
      break;
  }
}

bool ReadOpenClipboard(std::u16string* text) {
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) return false;
  const auto* units = static_cast<const char16_t*>(GlobalLock(data));
  if (units == nullptr) return false;
  // No further than the block reaches, terminated or not.
  const size_t limit = GlobalSize(data) / sizeof(char16_t);
  size_t length = 0;
  while (length < limit && units[length] != 0) ++length;
  text->assign(units, length);
  GlobalUnlock(data);
  return true;
}

bool WriteOpenClipboard(const std::u16string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  if (block == nullptr) return false;
  auto* units = static_cast<char16_t*>(GlobalLock(block));
  if (units == nullptr) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(units, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  // The clipboard owns the block once it has taken it.
  if (!EmptyClipboard() || SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
    GlobalFree(block);
    return false;
  }
  return true;
}

}  // namespace

bool ReadClipboardText(HWND owner, std::u16string* text) {
  if (!OpenClipboardFor(owner)) return false;
  const bool read = ReadOpenClipboard(text);
  CloseClipboard();
  return read;
}

bool WriteClipboardText(HWND owner, const std::u16string& text) {
  if (!OpenClipboardFor(owner)) return false;
  const bool written = WriteOpenClipboard(text);
  CloseClipboard();
  return written;
}

ClipboardOutcome ConvertClipboard(HWND owner, Conversion conversion) {
  // One try: RetryClipboardConversion tries again from a timer, so that the
  // thread, which also serves the key light's hook, never sleeps.
  if (!OpenClipboard(owner)) return ClipboardOutcome::kUnavailable;
  std::u16string text;
  ClipboardOutcome outcome = ClipboardOutcome::kNoText;
  if (ReadOpenClipboard(&text)) {
    outcome = ClipboardOutcome::kConverted;
    if (!WriteOpenClipboard(ConvertText(conversion, text).text)) {
      // It may have been emptied: the text it held goes back.
      WriteOpenClipboard(text);
      outcome = ClipboardOutcome::kUnavailable;
    }
  }
  CloseClipboard();
  return outcome;
}

void ConvertClipboardOrSaySo(HWND window, Conversion conversion) {
  PendingConversion = conversion;
  TriesLeft = kTimerTries;
  RetryClipboardConversion(window);
}

void RetryClipboardConversion(HWND window) {
  KillTimer(window, kClipboardRetryTimer);
  if (TriesLeft <= 0) return;
  --TriesLeft;
  const ClipboardOutcome outcome = ConvertClipboard(window, PendingConversion);
  if (outcome == ClipboardOutcome::kUnavailable && TriesLeft > 0) {
    SetTimer(window, kClipboardRetryTimer, kTimerTryMs, nullptr);
    return;
  }
  TriesLeft = 0;
  SayWhy(window, outcome);
}
