// The keyboard types and the lock keys that switch Tibetan input: one row
// each, read by the translator, the manager (menus, title, tip, chart), the
// tools, the fuzzer and the tests. Nothing else compares their numbers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnex {

enum class KeyboardType : uint8_t { Jola, Acip, Ewts, Tcrc };
inline constexpr size_t kKeyboardTypeCount = 4;

struct KeyboardTypeRow {
  KeyboardType type;
  // KbdType as the registry and SetKbdType hold it.
  int32_t stored;
  // On command lines (varnex-type --layout).
  const char* name;
  // In the chart's title, the tip and the Setup menu.
  const char16_t* title;
  // The Setup menu item that chooses it (manager/resource.h).
  uint16_t menu_command;
  // The transliterations stand for the Latin letters on the keys, the direct
  // layouts for the keys' places.
  bool follows_letters;
  // The Tibetan digits setting changes what its digit keys type (EWTS and
  // TCRC type Tibetan digits either way).
  bool digits_follow_setting;
};

// In the order of KeyboardType.
inline constexpr KeyboardTypeRow kKeyboardTypes[kKeyboardTypeCount] = {
    {KeyboardType::Jola, 0, "jola", u"JOLA", 40016, false, true},
    {KeyboardType::Acip, 1, "acip", u"ACIP", 40021, true, true},
    {KeyboardType::Ewts, 2, "ewts", u"EWTS", 40022, true, false},
    {KeyboardType::Tcrc, 3, "tcrc", u"TCRC", 40100, false, false},
};

constexpr const KeyboardTypeRow& RowOf(KeyboardType type) {
  return kKeyboardTypes[static_cast<size_t>(type)];
}

// The row of a stored KbdType, or null for a number that is none: the hook
// types such a value as JOLA, the manager names no layout for it.
constexpr const KeyboardTypeRow* StoredKeyboardType(int32_t stored) {
  for (const KeyboardTypeRow& row : kKeyboardTypes) {
    if (row.stored == stored) return &row;
  }
  return nullptr;
}

// What the hook types for a stored KbdType.
constexpr KeyboardType TypedKeyboardType(int32_t stored) {
  const KeyboardTypeRow* row = StoredKeyboardType(stored);
  return row != nullptr ? row->type : KeyboardType::Jola;
}

constexpr const KeyboardTypeRow* KeyboardTypeNamed(const char* name) {
  for (const KeyboardTypeRow& row : kKeyboardTypes) {
    size_t i = 0;
    while (name[i] != 0 && name[i] == row.name[i]) ++i;
    if (name[i] == 0 && row.name[i] == 0) return &row;
  }
  return nullptr;
}

constexpr const KeyboardTypeRow* KeyboardTypeOfMenuCommand(uint32_t command) {
  for (const KeyboardTypeRow& row : kKeyboardTypes) {
    if (row.menu_command == command) return &row;
  }
  return nullptr;
}

constexpr int32_t StoredNumber(KeyboardType type) {
  return RowOf(type).stored;
}

// Whether a stored KbdType stands for the Latin letters on the keys.
constexpr bool FollowsLetters(int32_t stored) {
  return RowOf(TypedKeyboardType(stored)).follows_letters;
}

static_assert(RowOf(KeyboardType::Tcrc).type == KeyboardType::Tcrc &&
              RowOf(KeyboardType::Jola).type == KeyboardType::Jola);

// ---- The activation key ---------------------------------------------------------

enum class LockKey : uint8_t { ScrollLock, NumLock, CapsLock };
inline constexpr size_t kLockKeyCount = 3;

struct LockKeyRow {
  LockKey key;
  // ActivationKey as the registry and SetActivationKey hold it.
  int32_t stored;
  uint32_t virtual_key;
  const char16_t* title;
  uint16_t menu_command;
};

inline constexpr LockKeyRow kLockKeys[kLockKeyCount] = {
    {LockKey::ScrollLock, 0, 0x91, u"Scroll Lock", 40018},
    {LockKey::NumLock, 1, 0x90, u"Num Lock", 40019},
    {LockKey::CapsLock, 2, 0x14, u"Caps Lock", 40020},
};

// The row of a stored ActivationKey, or null for a number that is none
// (which no key switches).
constexpr const LockKeyRow* StoredLockKey(int32_t stored) {
  const auto index = static_cast<uint32_t>(stored);
  return index < kLockKeyCount ? &kLockKeys[index] : nullptr;
}

constexpr const LockKeyRow* LockKeyOfMenuCommand(uint32_t command) {
  for (const LockKeyRow& row : kLockKeys) {
    if (row.menu_command == command) return &row;
  }
  return nullptr;
}

static_assert(kLockKeys[1].stored == 1 && kLockKeys[2].stored == 2,
              "StoredLockKey indexes by the stored number");

}  // namespace varnex
