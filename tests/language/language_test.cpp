// The text table: construction and its completeness check, the per-language
// conventions, printf safety of every text, and key names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "language/Language.h"
#include "language/LanguageSource.h"
#include "platform/PlatformWindow.h"
#include "support/TempDir.h"

namespace {

// Column indexes of the text table as these tests use them; 5 and 6 hold escaped glyph triples
// (see decodeEscaped), the others plain 8-bit text.
constexpr int ENGLISH = 0, FRENCH = 1, GERMAN = 2, ITALIAN = 3, SPANISH = 4, JAPANESE = 5, KOREAN = 6;

// Built on first call and shared by every test that only reads texts; tests that set a language or
// check construction build their own Language, so this one never has a current language set.
const Language& table() {
  static Language language;
  return language;
}

// The printf conversions of a format in order ("%%" is no conversion).
// Returns false when a "%" does not start a well-formed conversion.
bool conversions(const std::string& text, std::vector<std::string>* out) {
  // After a conversion, i jumps to its last character so the loop's ++i resumes behind it.
  // Example: "%-5.2ld%%" passes flag "-", width 5, precision ".2", length "l" and type "d", pushes
  // "%-5.2ld", then skips the "%%".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    // A doubled percent is literal; moving i onto the second one keeps it from starting a
    // conversion.
    if (j < text.size() && text[j] == '%') {
      i = j;
      continue;
    }
    while (j < text.size() && std::string("-+ #0").find(text[j]) != std::string::npos) ++j;
    while (j < text.size() && isdigit(static_cast<unsigned char>(text[j]))) ++j;
    // A '.' with no digits after it is still accepted as an empty precision.
    if (j < text.size() && text[j] == '.') {
      ++j;
      while (j < text.size() && isdigit(static_cast<unsigned char>(text[j]))) ++j;
    }
    while (j < text.size() && std::string("hlLqjzt").find(text[j]) != std::string::npos) ++j;
    // A trailing '%' or an unknown type letter ends the scan with false, leaving conversions
    // already pushed in out. A space counts as a flag, so "Shows % damage" parses "% d" as a
    // conversion and returns true.
    if (j >= text.size() || std::string("diouxXeEfFgGaAcspn").find(text[j]) == std::string::npos) return false;
    // Takes the whole conversion from the '%' through the type letter.
    out->push_back(text.substr(i, j - i + 1));
    i = j;
  }
  return true;
}

// Decodes the escaped glyph triples of languages 5 and 6 into symbol indexes
// (a plain 8-bit character gives -1); false on a malformed triple.
bool decodeEscaped(const std::string& text, std::vector<int>* symbols) {
  // Pushes one entry per shown character, so a text's symbol count equals its length in glyphs.
  // Example: the bytes 0xFF 0x81 0x82 give (1 * 128) + 2 = 130.
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != 0xFF) {
      symbols->push_back(-1);
      continue;
    }
    // Fewer than two bytes left after the 0xFF is a cut-off triple.
    if (i + 2 >= text.size()) return false;
    unsigned char a = static_cast<unsigned char>(text[i + 1]), b = static_cast<unsigned char>(text[i + 2]);
    // Both index bytes must have their high bit set; only their low seven bits form the index.
    if (a < 0x80 || b < 0x80) return false;
    symbols->push_back((a & 0x7F) * 128 + (b & 0x7F));
    i += 2;
  }
  return true;
}

// The header line is dropped, so element k is the text of symbol k. A file that cannot be opened
// yields no lines at all.
std::vector<std::string> readSymbolFile(const char* name) {
  std::ifstream in(std::string(QMX_SOURCE_DIR) + "/src/language/text/" + name);
  std::vector<std::string> lines;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

// A default-built table has every entry filled, either with a language's own text or with the
// English one.
TEST(Language, CompleteTableBuildsAndStartsWithoutALanguage) {
  Language language;
  EXPECT_EQ(language.currentLanguage, -1);
  for (int l = 0; l < Language::LANGUAGE_MAX; ++l)
    for (int id = 0; id < Language::TEXT_COUNT; ++id) ASSERT_NE(language.texts[l][id], nullptr) << l << " " << id;
  // Language-major layout: entry (language, id) sits at language * 1243 + id.
  EXPECT_EQ(&language.texts[0][0] + 2 * Language::TEXT_COUNT + 5, &language.texts[2][5]);
  EXPECT_EQ(language.getTextAt(403, ENGLISH), std::string("Ion Blaster"));
}

// The constructor exits with code 255 and an error naming the gap. With several gaps it names the
// lowest language first, then that language's lowest id: of (3,2), (2,900), (6,0) and (2,17) it
// reports 17 of language 2.
TEST(LanguageDeathTest, MissingEntryNamesLowestLanguageThenLowestId) {
  const Language::Entry one[] = {{4, 1000}};
  EXPECT_EXIT(Language{one}, ::testing::ExitedWithCode(255),
              "^Error: String 1000 is missing from language 4\\.\n Function: Language::Language\\(\\)\n File: .*\n Line: "
              "[0-9]+");
  const Language::Entry several[] = {{3, 2}, {2, 900}, {6, 0}, {2, 17}};
  EXPECT_EXIT(Language{several}, ::testing::ExitedWithCode(255), "String 17 is missing from language 2\\.");
}

// Texts 0, 1, 2 and 1242 give each language's own name, its thousands separator, its decimal
// separator and its glyph set name.
TEST(Language, OwnNameSeparatorsAndGlyphSetPerLanguage) {
  struct Case {
    int language;
    std::string name, thousands, decimal, glyphSet;
  };
  const Case cases[] = {
      {ENGLISH, "English", ",", ".", ""},
      {FRENCH, "Fran\xe7" "ais", " ", ",", ""},
      {GERMAN, "Deutsch", " ", ".", ""},
      {ITALIAN, "Italiano", ".", ",", ""},
      {SPANISH, "Espa\xf1ol", ".", ",", ""},
      {JAPANESE, "", ",", ".", "Japanese"},
      {KOREAN, "", ",", ".", "Korean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The names of languages 5 and 6 are escaped triples, so they are checked against the symbol
    // files in the next test instead.
    if (!c.name.empty()) {
      EXPECT_EQ(table().getTextAt(0, c.language), c.name);
    }
    EXPECT_EQ(table().getTextAt(1, c.language), c.thousands);
    EXPECT_EQ(table().getTextAt(2, c.language), c.decimal);
    EXPECT_EQ(table().getTextAt(1242, c.language), c.glyphSet);
  }
}

TEST(Language, JapaneseAndKoreanNamesUseTheSharedSymbolNumbering) {
  struct Case {
    int language;
    const char* symbolFile;
    std::vector<std::string> name;
  };
  const Case cases[] = {{JAPANESE, "symbols_ja.txt", {"\xe6\x97\xa5", "\xe6\x9c\xac", "\xe8\xaa\x9e"}},
                        {KOREAN, "symbols_ko.txt", {"\xed\x95\x9c", "\xea\xb5\xad", "\xec\x96\xb4"}}};
  // Each decoded symbol of the name must be an index that exists in the symbol file and must be
  // the file line expected for that position.
  for (const Case& c : cases) {
    std::vector<std::string> lines = readSymbolFile(c.symbolFile);
    std::vector<int> symbols;
    ASSERT_TRUE(decodeEscaped(table().getTextAt(0, c.language), &symbols));
    ASSERT_EQ(symbols.size(), c.name.size());
    for (size_t i = 0; i < symbols.size(); ++i) {
      ASSERT_GE(symbols[i], 0);
      ASSERT_LT(static_cast<size_t>(symbols[i]), lines.size());
      EXPECT_EQ(lines[symbols[i]], c.name[i]);
    }
    // Every text of the language is well-formed and names only listed symbols.
    for (int id = 0; id < Language::TEXT_COUNT; ++id) {
      std::vector<int> all;
      ASSERT_TRUE(decodeEscaped(table().getTextAt(id, c.language), &all)) << id;
      // Plain characters decode to -1 and so always pass this upper-bound check.
      for (int s : all) ASSERT_LT(s, static_cast<int>(lines.size())) << id;
    }
  }
}

// Where a line may break besides a space: the full-width space, in the
// languages whose symbols hold one (the Japanese ones do); nothing before a
// language is set.
TEST(Language, TheFullWidthSpaceIsTheSymbolOfItsLanguage) {
  // Before any language is set, wideSpace gives an empty string.
  Language language;
  EXPECT_STREQ(language.wideSpace(), "");
  for (int l = 0; l < Language::LANGUAGE_MAX; ++l) {
    SCOPED_TRACE(l);
    language.setCurrentLanguage(l);
    std::vector<std::string> lines;
    // Languages 0 to 4 read no symbol file, so the search below finds nothing and their wide space
    // must be empty.
    if (l == JAPANESE || l == KOREAN) lines = readSymbolFile(l == JAPANESE ? "symbols_ja.txt" : "symbols_ko.txt");
    const auto listed = std::find(lines.begin(), lines.end(), "\xe3\x80\x80");
    if (listed == lines.end()) {
      EXPECT_STREQ(language.wideSpace(), "");
      continue;
    }
    std::vector<int> symbols;
    ASSERT_TRUE(decodeEscaped(language.wideSpace(), &symbols));
    // The wide space must be exactly one escaped triple, whose index is the line where the file
    // lists that symbol.
    EXPECT_EQ(symbols, std::vector<int>{int(listed - lines.begin())});
  }
  language.setCurrentLanguage(JAPANESE);
  EXPECT_STRNE(language.wideSpace(), "");
}

// Only languages 0 to 4 are checked, because in 5 and 6 a leading byte could open an escaped
// triple. Ids 11, 13, 15 and 16 start with a glyph byte and two spaces, and id 12 ends with two
// spaces and a glyph; the size check leaves room for at least one caption character.
TEST(Language, ButtonCaptionsKeepTheirGlyphs) {
  for (int l = ENGLISH; l <= SPANISH; ++l) {
    SCOPED_TRACE(l);
    for (int id : {11, 13, 15, 16}) {
      std::string text = table().getTextAt(id, l);
      const char glyph = id == 11 ? '\x06' : id == 15 ? '\t' : '\x02';
      ASSERT_GE(text.size(), 4u) << id;
      EXPECT_EQ(text.substr(0, 3), std::string(1, glyph) + "  ") << id;
    }
    std::string next = table().getTextAt(12, l);
    ASSERT_GE(next.size(), 4u);
    EXPECT_EQ(next.substr(next.size() - 3), "  \x07");
  }
  EXPECT_EQ(table().getTextAt(11, ENGLISH), std::string("\x06  Back"));
  EXPECT_EQ(table().getTextAt(12, ENGLISH), std::string("Next  \x07"));
  EXPECT_EQ(table().getTextAt(15, ENGLISH), std::string("\t  Help"));
}

// A null entry in LanguageSource marks a text as untranslated, and the table then serves the
// English string for it.
TEST(Language, UntranslatedEntriesShareTheEnglishString) {
  // "320x240" is the same in every language and so never translated.
  for (int l = 1; l < Language::LANGUAGE_MAX; ++l) EXPECT_EQ(table().getTextAt(30, l), table().getTextAt(30, ENGLISH));
  for (int l = 1; l < Language::LANGUAGE_MAX; ++l)
    for (int id = 0; id < Language::TEXT_COUNT; ++id) {
      const char* own = LanguageSource::languages[l][id];
      ASSERT_EQ(table().getTextAt(id, l), own ? own : table().getTextAt(id, ENGLISH)) << l << " " << id;
    }
}

// Every text from 361 through 593 may hold at most two '|' separators.
TEST(Language, StoryLinesFitTheThreeMessageLines) {
  // Narration and speech bubbles show at most three pieces of a text.
  for (int l = 0; l < Language::LANGUAGE_MAX; ++l)
    for (int id = 361; id <= 593; ++id) {
      std::string text = table().getTextAt(id, l);
      EXPECT_LE(std::count(text.begin(), text.end(), '|'), 2) << "language " << l << " id " << id;
    }
}

// Empty texts are real entries, distinct from missing ones, which are fatal at construction.
TEST(Language, EmptyTextsAreValidEntries) {
  for (int id : {615, 616, 620, 628, 630, 635, 647, 660, 672, 678, 681, 686, 1049})
    for (int l = 0; l < Language::LANGUAGE_MAX; ++l) EXPECT_STREQ(table().getTextAt(id, l), "") << id;
  EXPECT_STREQ(table().getTextAt(360, ENGLISH), "THE END");
}

// Each format text must parse in English and have at least one conversion. Every language must
// then have the same conversions, in the same order, so the same printf arguments fit all of them.
TEST(Language, FormatTextsKeepTheEnglishConversionsAndNoOtherTextHasOne) {
  for (int id = 0; id < Language::TEXT_COUNT; ++id) {
    std::vector<std::string> english;
    bool englishWellFormed = conversions(table().getTextAt(id, ENGLISH), &english);
    if (Language::isFormatText(id)) {
      ASSERT_TRUE(englishWellFormed) << id;
      ASSERT_FALSE(english.empty()) << id;
    }
    for (int l = 0; l < Language::LANGUAGE_MAX; ++l) {
      const std::string text = table().getTextAt(id, l);
      if (Language::isFormatText(id)) {
        std::vector<std::string> own;
        ASSERT_TRUE(conversions(text, &own)) << "language " << l << " id " << id << ": " << text;
        EXPECT_EQ(own, english) << "language " << l << " id " << id << ": " << text;
      } else {
        // Shown as it stands: only the literal percent signs of the English
        // text may appear (for example "90%"), never a printf conversion.
        size_t percents = std::count(text.begin(), text.end(), '%');
        std::string englishText = table().getTextAt(id, ENGLISH);
        size_t englishPercents = std::count(englishText.begin(), englishText.end(), '%');
        EXPECT_EQ(percents, englishPercents) << "language " << l << " id " << id << ": " << text;
      }
    }
  }
  // Text 249 would parse as holding "% d", which is why non-format texts are checked by counting
  // percent signs rather than by parsing them.
  EXPECT_STREQ(table().getTextAt(249, ENGLISH), "Shows % damage done for each wave");
  EXPECT_FALSE(Language::isFormatText(249));
  EXPECT_TRUE(Language::isFormatText(692));
}

// Code 0 has an empty name. A code without a name gets a word for "unknown" in the current
// language, followed by a dash and the code number.
TEST(Language, KeyNamesInEnglishAndFrenchWithFallbackNames) {
  struct Case {
    int language;
    int code;
    std::string name;
  };
  const Case cases[] = {
      {ENGLISH, 0, ""},
      {ENGLISH, 1, "ESCAPE"},
      {ENGLISH, 16, "Q"},
      {ENGLISH, 57, "SPACE"},
      {ENGLISH, 84, "UNKNOWN-84"},
      {ENGLISH, 86, "OEM 102"},
      {ENGLISH, 197, "PAUSE"},
      {ENGLISH, 200, "UP"},
      {ENGLISH, 237, "MEDIASELECT"},
      {ENGLISH, 255, "UNKNOWN-255"},
      {ENGLISH, 256, "JOYUP"},
      {ENGLISH, 260, "UNKNOWN-260"},
      {ENGLISH, 271, "UNKNOWN-271"},
      {ENGLISH, 272, "JOYBUTTON0"},
      {ENGLISH, 304, "MOUSEUP"},
      {ENGLISH, 311, "MOUSEBUTTON3"},
      {FRENCH, 0, ""},
      {FRENCH, 1, "\xc9" "CHAP"},
      {FRENCH, 57, "ESPACE"},
      {FRENCH, 197, "PAUSE"},
      {FRENCH, 12, ") \xb0"},
      {FRENCH, 16, "A"},
      {FRENCH, 17, "Z"},
      {FRENCH, 26, "^ \xa8"},
      {FRENCH, 30, "Q"},
      {FRENCH, 39, "M"},
      {FRENCH, 44, "W"},
      {FRENCH, 50, ", ?"},
      {FRENCH, 84, "INCONNUE-84"},
      {FRENCH, 86, "< >"},
      {FRENCH, 260, "INCONNUE-260"},
      {GERMAN, 21, "Z"},
      {GERMAN, 44, "Y"},
      {GERMAN, 26, "\xdc"},
      {GERMAN, 86, "SPITZKL"},
      {ITALIAN, 86, "MINORE"},
      {SPANISH, 84, "DESCONOCIDO-84"},
  };
  for (const Case& c : cases) {
    Language language;
    language.setCurrentLanguage(c.language);
    EXPECT_EQ(language.currentLanguage, c.language);
    EXPECT_EQ(language.keyName(c.code), c.name) << "language " << c.language << " code " << c.code;
  }
  // Every named code takes its own text; the count of named codes is the
  // number of key-name texts.
  int named = 0;
  // keyNameTextId gives -1 for unnamed codes, and every named code lands inside the key-name text
  // range.
  for (int code = 0; code < Language::KEY_CODES; ++code) {
    int id = Language::keyNameTextId(code);
    if (id < 0) continue;
    ++named;
    EXPECT_GE(id, Language::TEXT_FIRST_KEY_NAME);
    EXPECT_LE(id, Language::TEXT_LAST_KEY_NAME);
  }
  EXPECT_EQ(named, Language::TEXT_LAST_KEY_NAME - Language::TEXT_FIRST_KEY_NAME + 1);
  EXPECT_EQ(Language::keyNameTextId(1), 1051);
  EXPECT_EQ(Language::keyNameTextId(311), 1238);
  EXPECT_EQ(Language::keyNameTextId(84), -1);
}

// This sets up a window and an engine under a temporary data path, so that the effect of setting a
// language on the engine's input key names can be seen.
TEST(Language, SettingTheLanguageRenamesTheInputDeviceKeys) {
  TempDir dir;
  ScopedEnv data{"U3_APP_DATA_PATH", dir.path().c_str()};
  std::string error;
  std::unique_ptr<PlatformWindow> window(PlatformWindow::create("language test", error));
  ASSERT_NE(window, nullptr) << error;
  // The new engine is reached through the global kez and deleted through it at the end of the
  // test.
  new Kez();
  ASSERT_NE(kez->input, nullptr);
  EXPECT_EQ(kez->input->keyNames[57], "SPACE");
  Language language;
  language.setCurrentLanguage(FRENCH);
  EXPECT_EQ(kez->input->keyNames[57], "ESPACE");
  EXPECT_EQ(kez->input->keyNames[16], "A");
  EXPECT_EQ(kez->input->keyNames[84], "INCONNUE-84");
  EXPECT_EQ(kez->input->keyNames[0], "");
  // After the change, every code's input name matches what keyName now returns.
  for (int code = 0; code < Language::KEY_CODES; ++code) EXPECT_EQ(kez->input->keyNames[code], language.keyName(code));
  delete kez;
}

// setCurrentLanguage asserts that the index is at least 0 and below LANGUAGE_MAX. Both -1 and 7
// fail the check and exit with code 255, naming the failed statement.
TEST(LanguageDeathTest, LanguageOutOfRangeIsFatal) {
  EXPECT_EXIT(
      {
        Language language;
        language.setCurrentLanguage(-1);
      },
      ::testing::ExitedWithCode(255),
      "^Error: Assertion failed\\.\n Statement: currentLanguage>=0\n Function: Language::setCurrentLanguage\\(\\)");
  EXPECT_EXIT(
      {
        Language language;
        language.setCurrentLanguage(7);
      },
      ::testing::ExitedWithCode(255), "Statement: currentLanguage<LANGUAGE_MAX\n");
}

// In multilanguage mode a stored 3 or 4 is kept, while a stored 5 or 9 becomes -1 (no language).
// In single-language mode the edition's own language wins over the stored one, and an edition
// value of 9 or -3 falls back to 0.
TEST(Language, EditionLanguageRule) {
  struct Case {
    bool multilanguage;
    int singleLanguage, stored, expected;
  };
  const Case cases[] = {
      {true, 0, -1, -1}, {true, 0, 3, 3}, {true, 0, 4, 4}, {true, 0, 5, -1}, {true, 6, 9, -1},
      {false, 1, -1, 1}, {false, 6, 2, 6}, {false, 9, 2, 0}, {false, -3, 4, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Kez::settleDefaultLanguage(c.multilanguage, c.singleLanguage, c.stored), c.expected)
        << c.multilanguage << " " << c.singleLanguage << " " << c.stored;
  // The log line names the mode and then the raw value it was given, in parentheses.
  EXPECT_EQ(Kez::editionLogLine(true, -1), "Multilanguage mode (-1).");
  EXPECT_EQ(Kez::editionLogLine(false, 5), "Single language mode (5).");
}
