#pragma once
#include <cstdint>
#include <span>
#include <string>

// The table of every user-visible text: TEXT_COUNT texts in each of
// LANGUAGE_MAX languages, built once at start-up and constant afterwards.
// Texts are code page 1252 bytes (languages 0-4) or the escaped glyph form of
// the extra glyph sets (languages 5 and 6); "|" is a line break for the
// readers that show several lines. A text listed by `isFormatText` is a printf
// format (its "%%" is a literal percent sign); every other text is shown
// exactly as it stands and must never be passed as a format.
class Language {
 public:
  static constexpr int LANGUAGE_MAX = 7;
  static constexpr int TEXT_COUNT = 1243;
  static constexpr int KEY_CODES = 312;

  // Text ids with a role outside plain display.
  static constexpr int TEXT_OWN_NAME = 0;
  static constexpr int TEXT_THOUSANDS_SEPARATOR = 1;
  static constexpr int TEXT_DECIMAL_POINT = 2;
  static constexpr int TEXT_UNNAMED_KEY = 1050;
  static constexpr int TEXT_FIRST_KEY_NAME = 1051;
  static constexpr int TEXT_LAST_KEY_NAME = 1238;
  static constexpr int TEXT_GLYPH_SET = 1242;

  // A (language, id) entry that the test-only constructor leaves out.
  struct Entry {
    int language;
    int id;
  };

  // Builds the whole table and checks it: a missing entry is fatal.
  Language();
  // Test-only: builds the table without the given entries, so that the
  // completeness check can be seen failing.
  explicit Language(std::span<const Entry> leaveOut);
  Language(const Language&) = delete;
  Language& operator=(const Language&) = delete;

  // Fixes the language of every lookup (fatal unless 0 <= language <
  // LANGUAGE_MAX) and renames every input code in that language.
  void setCurrentLanguage(int32_t language);

  // The text of an id in a given language; no range check.
  const char* getTextAt(int32_t id, int32_t language) const { return texts[language][id]; }
  // The text of an id in the current language (set it first).
  const char* getText(int32_t id) const { return texts[currentLanguage][id]; }

  // The name of an input code (0-311) in the current language, as
  // `setCurrentLanguage` made it: the key-binding rows and the in-game hints
  // read these.
  const std::string& keyName(int code) const { return keyNames[code]; }
  // The text id that names an input code, or -1 for a code with no name of
  // its own (it is then named by text 1050, a hyphen and the code).
  static int keyNameTextId(int code);

  // The bytes of the full-width space in the current language's texts (a
  // place where a line may break, like a space); "" when its texts cannot
  // hold one or no language is set yet.
  const char* wideSpace() const;

  // True for the ids whose text readers fill with printf arguments.
  static bool isFormatText(int id);

  // The table the program shows its texts from, or null while there is none.
  // The layer that builds that table installs `source`.
  static const Language* current() { return source ? source() : nullptr; }
  static inline const Language* (*source)() = nullptr;

  // Language-major: all texts of language 0, then of language 1, and so on.
  const char* texts[LANGUAGE_MAX][TEXT_COUNT];
  // -1 until `setCurrentLanguage`.
  int32_t currentLanguage;
  // The 312 input-code names of the current language; `setCurrentLanguage`
  // also hands them to the engine's input device when there is one.
  std::string keyNames[KEY_CODES];
};
