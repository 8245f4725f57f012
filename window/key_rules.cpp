#include "window/key_rules.h"

#include "window/cp437.h"

namespace scrpack {
namespace {

// What a typed character without a code page 437 value enters, as the
// system's own conversion to a narrow code page would give it.
constexpr uint32_t kUnknownCharacter = '?';

}  // namespace

KeyOutcome reactToKey(const KeyStroke& press) {
  KeyOutcome outcome;
  if (press.key == WindowKey::kAlt || press.key == WindowKey::kF10 ||
      (press.altHeld && press.key == WindowKey::kF4)) {
    outcome.reaction = KeyReaction::kSwallow;
    return outcome;
  }
  if (press.altHeld) {
    outcome.reaction = press.key == WindowKey::kEnter
                           ? KeyReaction::kSwitchFullScreen
                           : KeyReaction::kPassOn;
    return outcome;
  }
  if (press.key == WindowKey::kModifier) return outcome;
  if (scanCode(press.key) != 0) {
    outcome.reaction = KeyReaction::kEnter;
    outcome.code = scanKeyCode(press.key);
    return outcome;
  }
  const uint32_t character =
      press.key == WindowKey::kEnter ? uint32_t{'\r'} : press.character;
  if (character == kNoCharacter) return outcome;
  const int cp437 = unicodeToCp437(character);
  outcome.reaction = KeyReaction::kEnter;
  outcome.code = cp437 >= 0 ? static_cast<uint32_t>(cp437) : kUnknownCharacter;
  return outcome;
}

}  // namespace scrpack
