// What a key press in the status window does: which code it enters into
// the key buffer, if any, and which keys the window keeps from the system.
// The display methods of every platform map their own key identifiers to
// WindowKey and share these rules.
#ifndef SCRPACK_WINDOW_KEY_RULES_H_
#define SCRPACK_WINDOW_KEY_RULES_H_

#include <cstdint>

#include "window/key_ring.h"

namespace scrpack {

// Keys that matter by what they are rather than by the character they
// type. Display methods map their own key identifiers to these.
enum class WindowKey {
  kCharacter,  // any other key; it types KeyStroke::character, if anything
  kModifier,   // Shift, Ctrl, Caps Lock and the like, alone
  kAlt,
  kEnter,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
};

// The character of a key that types none.
constexpr uint32_t kNoCharacter = 0xFFFFFFFFu;

struct KeyStroke {
  WindowKey key = WindowKey::kCharacter;
  // The Unicode character the key types (NUL included), or kNoCharacter.
  uint32_t character = kNoCharacter;
  bool altHeld = false;
};

enum class KeyReaction {
  kIgnore,            // nothing is entered; the press may go on as usual
  kEnter,             // KeyOutcome::code is entered into the key buffer
  kSwallow,           // nothing is entered and the system must not see it
  kPassOn,            // nothing is entered; the system's handling gets it
  kSwitchFullScreen,  // Alt+Enter
};

struct KeyOutcome {
  KeyReaction reaction = KeyReaction::kIgnore;
  uint32_t code = 0;
};

// The PC BIOS scan code of a key without a character, or 0.
constexpr uint32_t scanCode(WindowKey key) {
  switch (key) {
    case WindowKey::kF1:
      return 0x3B;
    case WindowKey::kF2:
      return 0x3C;
    case WindowKey::kF3:
      return 0x3D;
    case WindowKey::kF4:
      return 0x3E;
    case WindowKey::kF5:
      return 0x3F;
    case WindowKey::kF6:
      return 0x40;
    case WindowKey::kF7:
      return 0x41;
    case WindowKey::kF8:
      return 0x42;
    case WindowKey::kF9:
      return 0x43;
    case WindowKey::kF10:
      return 0x44;
    case WindowKey::kF11:
      return 0x85;
    case WindowKey::kF12:
      return 0x86;
    case WindowKey::kHome:
      return 0x47;
    case WindowKey::kUp:
      return 0x48;
    case WindowKey::kPageUp:
      return 0x49;
    case WindowKey::kLeft:
      return 0x4B;
    case WindowKey::kRight:
      return 0x4D;
    case WindowKey::kEnd:
      return 0x4F;
    case WindowKey::kDown:
      return 0x50;
    case WindowKey::kPageDown:
      return 0x51;
    case WindowKey::kInsert:
      return 0x52;
    case WindowKey::kDelete:
      return 0x53;
    default:
      return 0;
  }
}

// The code that a key without a character enters: its scan code in the
// high byte and kNoCharacterLowByte in the low one.
constexpr uint32_t scanKeyCode(WindowKey key) {
  return (scanCode(key) << 8) | kNoCharacterLowByte;
}

// What Enter and Esc enter: the code page 437 values of CR and ESC.
constexpr uint32_t kEnterCode = 0x0D;
constexpr uint32_t kEscapeCode = 0x1B;

// Typed characters enter their code page 437 value, or '?' when that code
// page lacks them; keys without a character enter a code whose low byte is
// 0xFF and whose high byte is the PC BIOS scan code of the key. Alt alone,
// F10 and Alt+F4 are swallowed; Alt with any other key but Enter passes on.
KeyOutcome reactToKey(const KeyStroke& press);

}  // namespace scrpack

#endif  // SCRPACK_WINDOW_KEY_RULES_H_
