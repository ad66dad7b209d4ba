/*
 * Builds the table of every text in every language from the generated per-language arrays, filling
 * untranslated entries from language 0 and treating any entry still null as fatal. Once a language
 * is chosen, it derives the 312 input-code names from a run-length map of key-name text ids and
 * hands them to the engine's input device. The static asserts tie the sizes here to the generated
 * source and the input device, so a mismatch fails the build. KEY_RUNS is read both when naming
 * codes and by keyNameTextId, so names and ids stay in step.
 */
#include "language/Language.h"

#include <algorithm>
#include <array>

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "language/LanguageSource.h"

static_assert(LanguageSource::LANGUAGE_COUNT == Language::LANGUAGE_MAX);
static_assert(LanguageSource::TEXT_COUNT == Language::TEXT_COUNT);
static_assert(KezInput::KEY_CODES == Language::KEY_CODES);

namespace {

// Runs of input codes named by consecutive text ids, from text 1051 on.
struct KeyRun {
  int firstCode;
  int count;
};
// Each run maps codes firstCode..firstCode+count-1 onto the next count text ids in order: the
// first run maps codes 1..83 to ids 1051..1133, and the second maps codes 86..88 to ids
// 1134..1136.
constexpr std::array<KeyRun, 29> KEY_RUNS = {{
    {1, 83},   {86, 3},   {100, 3},  {112, 1},  {115, 1},  {121, 1}, {123, 1}, {125, 2},
    {141, 1},  {144, 8},  {153, 1},  {156, 2},  {160, 3},  {164, 1}, {174, 1}, {176, 1},
    {178, 2},  {181, 1},  {183, 2},  {197, 1},  {199, 3},  {203, 1}, {205, 1}, {207, 5},
    {219, 5},  {227, 1},  {229, 9},  {256, 4},  {272, 40},
}};

constexpr int keyRunTotal() {
  int total = 0;
  for (const KeyRun& run : KEY_RUNS) total += run.count;
  return total;
}
// The runs must use every key-name id exactly once: 1238 - 1051 + 1 = 188 texts, which is the sum
// of the counts above.
static_assert(keyRunTotal() == Language::TEXT_LAST_KEY_NAME - Language::TEXT_FIRST_KEY_NAME + 1);

// Ids whose texts are printf formats, filled by their readers.
constexpr std::array<int, 19> FORMAT_TEXTS = {25,  151, 153, 171, 172, 182, 203, 213, 214, 221,
                                              222, 223, 224, 233, 692, 756, 782, 783, 787};

}  // namespace

Language::Language() : Language(std::span<const Entry>{}) {}

// Entries are nulled first so that a left-out entry stays null and trips the completeness check
// below.
Language::Language(std::span<const Entry> leaveOut) : currentLanguage(-1) {
  for (auto& language : texts)
    for (const char*& entry : language) entry = nullptr;

  // A language that leaves an id untranslated shares the English string.
  const char* const* english = LanguageSource::languages[0];
  for (int language = 0; language < LANGUAGE_MAX; ++language) {
    const char* const* source = LanguageSource::languages[language];
    for (int id = 0; id < TEXT_COUNT; ++id) {
      bool left = std::any_of(leaveOut.begin(), leaveOut.end(),
                              [&](const Entry& e) { return e.language == language && e.id == id; });
      // When English is null as well, the entry stays null.
      if (!left) texts[language][id] = source[id] ? source[id] : english[id];
    }
  }

  // This runs after the whole table is filled, so it catches both a left-out entry and one that is
  // null in its language and in English.
  for (int language = 0; language < LANGUAGE_MAX; ++language)
    for (int id = 0; id < TEXT_COUNT; ++id)
      if (texts[language][id] == nullptr)
        KEZ_ERROR(Kez::format("String %d is missing from language %d.", id, language));
}

const char* Language::wideSpace() const {
  // -1 before any language is set falls into the "" branch.
  return currentLanguage >= 0 && currentLanguage < LANGUAGE_MAX ? LanguageSource::wideSpaces[currentLanguage] : "";
}

void Language::setCurrentLanguage(int32_t language) {
  currentLanguage = language;
  KEZ_ASSERT(currentLanguage>=0);
  KEZ_ASSERT(currentLanguage<LANGUAGE_MAX);

  // Every code first gets the fallback "<text 1050>-<code>", then code 0 is blanked and the runs
  // overwrite their codes; code 84 lies in no run and keeps its fallback.
  const char* unnamed = texts[currentLanguage][TEXT_UNNAMED_KEY];
  for (int code = 0; code < KEY_CODES; ++code) keyNames[code] = Kez::format("%s-%d", unnamed, code);
  keyNames[0].clear();
  int id = TEXT_FIRST_KEY_NAME;
  for (const KeyRun& run : KEY_RUNS)
    for (int i = 0; i < run.count; ++i) keyNames[run.firstCode + i] = texts[currentLanguage][id++];
  // The input device shows these names from now on (key-binding rows, hints).
  if (::kez && ::kez->input)
    for (int code = 0; code < KEY_CODES; ++code) ::kez->input->keyNames[code] = keyNames[code];
}

// Walks the same runs, adding up the ids used before each one. Code 100 skips 83 + 3 ids, so it
// maps to 1051 + 86 = 1137. Code 0 and any code outside the runs give -1.
int Language::keyNameTextId(int code) {
  int id = TEXT_FIRST_KEY_NAME;
  for (const KeyRun& run : KEY_RUNS) {
    if (code >= run.firstCode && code < run.firstCode + run.count) return id + (code - run.firstCode);
    id += run.count;
  }
  return -1;
}

bool Language::isFormatText(int id) {
  return std::find(FORMAT_TEXTS.begin(), FORMAT_TEXTS.end(), id) != FORMAT_TEXTS.end();
}

