#pragma once

// The text strings as the build generates them from src/language/text: one
// array of TEXT_COUNT entries per language, null where a language keeps the
// English text. Only `Language` reads them.
namespace LanguageSource {
constexpr int LANGUAGE_COUNT = 7;
constexpr int TEXT_COUNT = 1243;
extern const char* const* const languages[LANGUAGE_COUNT];
// The bytes of the full-width (ideographic) space in each language's texts;
// "" for a language whose texts cannot hold one.
extern const char* const wideSpaces[LANGUAGE_COUNT];
}  // namespace LanguageSource
