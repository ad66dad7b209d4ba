// Speech bubbles: time by text, lines at "|" or wrapped at a third of the
// screen (at the full-width space too), the panel's size, the empty text,
// findChar, and a picture.
#include <algorithm>
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "engine/FontQuad.h"
#include "engine/Skin.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/SpeechBubble.h"
#include "language/Language.h"

namespace {

TEST(FindChar, FirstByteAtOrAfterTheStart) {
  struct Case {
    const char* text;
    int32_t start;
    int32_t found;
  } cases[] = {{"a|b", 0, 1}, {"a|b", 1, 1}, {"a|b", 2, -1}, {"a|b", 3, -1}, {"a|b", 7, -1},
               {"a|b", -1, -1}, {"", 0, -1},  {"||", 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(findChar(c.text, '|', c.start), c.found) << c.text << " " << c.start;
}

class BubbleTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadStandInResources({"speechBubble"});
    font = global->fonts[Global::FONT_SMALL];
    ASSERT_NE(font, nullptr);
  }
  int32_t width(const std::string& s) const {
    int32_t w = 0, h = 0;
    font->getTextSize(s.c_str(), nullptr, w, h);
    return w;
  }
  FontQuad* font = nullptr;
};

TEST_F(BubbleTest, TimeLinesAndPanelByText) {
  SpeechBubble b(0);
  ASSERT_GT(width(std::string(39, 'W') + "!"), 266);
  EXPECT_EQ(b.timeLeft, 0.0);
  EXPECT_EQ(b.bOwnsImage, 1);
  struct Case {
    std::string text;
    double time;
    double shown;
    std::vector<std::string> lines;
  } cases[] = {
      {"Hi", 0.0, 2.5, {"Hi "}},
      // One word wider than a third of the screen: a line of its own.
      {std::string(39, 'W') + "!", 0.0, 4.0, {std::string(39, 'W') + "!"}},
      {"Hi", 1.0, 1.0, {"Hi "}},
      {"first|second", 0.0, 2.5, {"first", "second "}},
      {"a||b", 0.5, 0.5, {"a", "", "b "}},
  };
  for (const Case& c : cases) {
    b.layout(c.text, c.time);
    EXPECT_DOUBLE_EQ(b.timeLeft, c.shown) << c.text;
    EXPECT_EQ(b.lines, c.lines) << c.text;
  }
  // One line: at least 40 units high and wide.
  b.layout("Hi", 0.0);
  EXPECT_EQ(b.image->height, float(std::max((font->maxHeight + 1) + 20, 40)));
  EXPECT_EQ(b.image->width, 40.0f);
  b.layout("first|second", 0.0);
  EXPECT_EQ(b.image->height, float(std::max((font->maxHeight + 1) * 2 + 20, 40)));
  EXPECT_EQ(b.image->width, float(std::max(width("second ") + 20, 40)));

  // An empty text hides the bubble and keeps its lines; with autoDelete it
  // is removed at the next tick, without it stays.
  KezBase holder;
  auto* said = new SpeechBubble(1);
  holder.append(said);
  said->layout("one two", 3.0);
  said->layout("", 3.0);
  EXPECT_EQ(said->timeLeft, 0.0);
  EXPECT_EQ(said->lines, std::vector<std::string>{"one two "});
  auto* kept = new SpeechBubble(0);
  kept->autoDelete = 0;
  holder.append(kept);
  holder.tick(0.0, 0.01);
  EXPECT_EQ(holder.firstChild, kept);
  EXPECT_EQ(holder.lastChild, kept);
}

TEST_F(BubbleTest, WrapsAtSpacesToAThirdOfTheScreen) {
  SpeechBubble b(0);
  const std::string longWord(60, 'W');
  ASSERT_GT(width(longWord), 266);
  b.layout("the quick brown fox jumps over the lazy dog and keeps on running far beyond " + longWord +
               " then rests",
           0.0);
  ASSERT_GE(b.lines.size(), 3u);
  std::string joined;
  for (const std::string& line : b.lines) {
    if (line != longWord) {
      EXPECT_LE(width(line), 266) << line;
    }
    joined += line + " ";
  }
  // Every word once, in order; the long word alone on its line.
  EXPECT_NE(std::find(b.lines.begin(), b.lines.end(), longWord), b.lines.end());
  EXPECT_EQ(b.lines.back(), "then rests ");
  EXPECT_EQ(joined.substr(0, 20), "the quick brown fox ");
  // A "|" stops wrapping, however long the line.
  b.layout(longWord + " " + longWord + "|x", 0.0);
  EXPECT_EQ(b.lines.size(), 2u);
}

// Japanese lines hold no ASCII space: they wrap at the full-width space,
// which is left out of both lines, and never inside a symbol. In Korean the
// same bytes are a syllable, no place to break.
TEST_F(BubbleTest, JapaneseWrapsAtTheFullWidthSpace) {
  useLanguage(5);
  Language& texts = *global->language;
  const std::string wide = texts.wideSpace();
  ASSERT_FALSE(wide.empty());
  // Text 500 in Japanese: two phrases joined by a full-width space.
  const std::string said = menuText(500);
  ASSERT_EQ(said.find(' '), std::string::npos);
  ASSERT_NE(said.find(wide), std::string::npos);
  std::string text = said;
  for (int i = 0; i < 3; ++i) text += wide + said;
  ASSERT_GT(width(text), 266);
  SpeechBubble b(0);
  b.layout(text, 0.0);
  ASSERT_GT(b.lines.size(), 1u);
  std::string joined;
  for (const std::string& line : b.lines) {
    EXPECT_LE(width(line), 266);
    EXPECT_NE(line.substr(0, wide.size()), wide);
    joined += (joined.empty() ? "" : wide) + line;
  }
  EXPECT_EQ(joined, text + " ");

  // One word, too wide for a line: a line of its own.
  texts.setCurrentLanguage(6);
  ASSERT_EQ(texts.wideSpace(), std::string());
  b.layout(text, 0.0);
  EXPECT_EQ(b.lines, std::vector<std::string>{text});
}

TEST_F(BubbleTest, BubblePicture) {
  auto* left = new SpeechBubble(0);
  left->setPosition(-300.0f, 0.0f, 0.0f);
  left->layout("Hello there!|Two lines here.", 0.0);
  auto* right = new SpeechBubble(1);
  right->setPosition(250.0f, 100.0f, 0.0f);
  right->setScale(-1.0f, 1.0f, 1.0f);
  right->layout("A mirrored bubble still reads the right way round.", 0.0);
  screen->append(left);
  screen->append(right);
  game.runFrames(1);
  std::string shot = shotNext("bubble.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  // The left bubble's panel from its bottom-left corner up and right.
  const int w = int(left->image->width), h = int(left->image->height);
  EXPECT_GT(litAround(picture, -300 + w / 2, h / 2, w / 2 - 4, h / 2 - 4), w * h / 3);
  EXPECT_EQ(litAround(picture, -300 - 10, h / 2, 4, 4), 0);
  // The mirrored one opens to the left of its position.
  const int rw = int(right->image->width);
  EXPECT_GT(litAround(picture, 250 - rw / 2, 120, rw / 2 - 4, 10), rw * 10);
  EXPECT_EQ(litAround(picture, 260, 120, 4, 4), 0);
}

// The bubble's light-blue text reads on it: every pixel of the text lies
// inside the bubble's body, which is dark, for both styles, one line, lines
// broken by "|" and wrapped words.
TEST_F(BubbleTest, TheTextStaysInsideTheDarkBody) {
  const char* texts[] = {"Hi!", "Hello there!|Two lines here.|And a third one.",
                         "Words wrapped at a third of the screen make a bubble of several lines."};
  struct Placed {
    SpeechBubble* bubble;
    float x, y;
  };
  std::vector<Placed> placed;
  for (int style : {0, 1})
    for (int t = 0; t < 3; ++t) {
      auto* b = new SpeechBubble(style);
      const float x = style ? 20.0f : -390.0f, y = 180.0f - 190.0f * float(t);
      b->setPosition(x, y, 0.0f);
      b->layout(texts[t], 0.0);
      screen->append(b);
      placed.push_back({b, x, y});
    }
  game.runFrames(1);
  const std::string shot = shotNext("bubble-text.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
  // The text's colour (0x80C0FF) and its blend with the body: strong blue
  // well above red.
  auto isText = [&](uint32_t p) { return channel(p, 0) > 140 && channel(p, 0) - channel(p, 16) > 70; };
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.bubble->lines.front());
    const int w = int(p.bubble->image->width), h = int(p.bubble->image->height);
    int inside = 0, outside = 0;
    // The bubble's box and a margin of 12 around it.
    for (int y = int(p.y) - 12; y <= int(p.y) + h + 12; ++y)
      for (int x = int(p.x) - 12; x <= int(p.x) + w + 12; ++x) {
        if (!isText(picture.at(x, y))) continue;
        // The body: all but the bottom 12 rows (the tail) and a rim of 3.
        const bool inBody = x >= int(p.x) + 3 && x <= int(p.x) + w - 3 && y >= int(p.y) + 13 && y <= int(p.y) + h - 3;
        ++(inBody ? inside : outside);
      }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    // Left of the text, inside the body: dark.
    const uint32_t body = picture.at(int(p.x) + 6, int(p.y) + 13 + (h - 16) / 2);
    EXPECT_LT(channel(body, 16) + channel(body, 8) + channel(body, 0), 3 * 0x50) << std::hex << body;
  }
}

}  // namespace
