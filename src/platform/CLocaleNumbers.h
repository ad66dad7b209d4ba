#pragma once
#include <cstdint>
#include <string>

// Numbers written to and read from text files in the "C" locale, whatever the
// process locale says, so a settings file reads the same on every machine.
namespace CLocaleNumbers {

// printf-style formatting in the "C" locale.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text read like "%lf" (leading white space skipped, trailing text
// ignored); false, with `value` untouched, when it does not begin with a number.
bool parseDouble(const char* text, double& value);

// The text read as a decimal integer like the private-profile functions do:
// leading white space, an optional sign, then digits; trailing text ignored;
// values beyond 32 bits are clamped. False, with `value` untouched, when no
// digit follows.
bool parseInt(const char* text, int32_t& value);

}  // namespace CLocaleNumbers
