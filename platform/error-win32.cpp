/*
 * Asks the system for a Win32 error's text, first in US English and then in any language, trims
 * trailing line ends, spaces and full stops, and falls back to "error N".
 */
#include "platform/error-win32.h"

#include <windows.h>

namespace scrpack {
namespace platform {

std::string errorText(unsigned long error) {
  char buffer[512] = {};
  DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer,
      sizeof buffer, nullptr);
  if (n == 0) {
    n = ::FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, buffer, sizeof buffer, nullptr);
  }
  // n stays 0 when both calls fail, giving an empty string and so the fallback.
  std::string text(buffer, n);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' ||
                           text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) text = "error " + std::to_string(error);
  return text;
}

}  // namespace platform
}  // namespace scrpack
