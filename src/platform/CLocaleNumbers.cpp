/*
 * Formats and parses numbers regardless of the process locale. format and parseDouble run the C
 * library under a thread-local "C" locale that CLocaleScope sets, while parseInt reads the digits
 * by hand and needs no locale.
 */
#include "platform/CLocaleNumbers.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace CLocaleNumbers {
namespace {

locale_t cLocale() {
  // Made once and kept for the run; when it cannot be made, every scope switches nothing.
  static locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// Switches this thread to the "C" locale for its lifetime.
class CLocaleScope {
 public:
  CLocaleScope() : old(cLocale() ? ::uselocale(cLocale()) : static_cast<locale_t>(0)) {}
  ~CLocaleScope() {
    if (old) ::uselocale(old);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t old;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string format(const char* fmt, ...) {
  CLocaleScope scope;
  va_list ap, copy;
  va_start(ap, fmt);
  va_copy(copy, ap);
  char small[128];
  // The copy is consumed here and ap is kept for a second pass. For example, 200 characters of
  // output take a 201-byte buffer, and a format error gives an empty string.
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  std::string out;
  if (n >= 0 && size_t(n) < sizeof small) {
    out.assign(small, size_t(n));
  } else if (n >= 0) {
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    out.assign(big.data(), size_t(n));
  }
  va_end(ap);
  return out;
}

bool parseDouble(const char* text, double& value) {
  CLocaleScope scope;
  double v = 0;
  if (std::sscanf(text, "%lf", &v) != 1) return false;
  value = v;
  return true;
}

bool parseInt(const char* text, int32_t& value) {
  const char* p = text;
  while (isBlank(*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    // For "-2147483648" the cap 2147483648 negates to exactly INT32_MIN; longer positive digit
    // runs stay at the cap and clamp to INT32_MAX.
    if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;  // saturate; clamped below
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  value = int32_t(v);
  return true;
}

}  // namespace CLocaleNumbers
