/*
 * Paints the game's sprite sheets from code, one image per resource row. `drawWhole` paints the
 * rows that fill their whole sheet at once (world map, starfields, galaxy) and returns false for
 * any other name. `drawFrame` hands each frame of the other rows to `drawByName`, which picks a
 * painter by the row's name and frame index on a canvas the size of one cell. `finishSheet` then
 * works on the packed pixels of the finished sheet. Scattered detail comes from `Rng` and noise
 * calls with fixed seeds, so a row's pixels depend only on its name, size and frame.
 */
#include "Sprites.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "Text.h"

namespace art {
namespace {

using resources::ResourceRow;

// Colours used across the sheets.
const Color WHITE = rgb(0xFFFFFF), BLACK = rgb(0x000000);
// Indexed by player number. `pushpin` wraps with `f % 4`, but `ring` and `exhaustSpaceship` index
// `PLAYER[f]` directly, so those rows need at most four frames.
const Color PLAYER[4] = {rgb(0x4AA8FF), rgb(0xFF5050), rgb(0x50E060), rgb(0xFFD040)};
// `zorbletBody` picks from these by `variant % 5`. `ZORB[0]` is also the body colour of the
// balloon zorblet.
const Color ZORB[5] = {rgb(0xF2F2F2), rgb(0xFFD23C), rgb(0x7FD0FF), rgb(0xFF8FC8), rgb(0x9CE070)};

// These give the middle of the canvas in pixel units. For a 64-pixel-wide cell the centre is 32.0,
// which lies on the edge between pixels 31 and 32.
float cxOf(const Canvas& c) { return c.w * 0.5f; }
float cyOf(const Canvas& c) { return c.h * 0.5f; }

// Rotates (x, y) about (cx, cy) by angle a.
Pt rot(float x, float y, float cx, float cy, float a) {
  // Standard 2D rotation about (cx, cy). Because y grows downward, a positive angle turns
  // clockwise on screen. For example, with the centre at the origin, (1, 0) turned by PI/2 lands
  // at (0, 1), straight below.
  float s = std::sin(a), co = std::cos(a);
  return Pt{cx + (x - cx) * co - (y - cy) * s, cy + (x - cx) * s + (y - cy) * co};
}
// `p` is taken by value, so the caller's points stay unchanged and the rotated copy is returned.
std::vector<Pt> rotPoly(std::vector<Pt> p, float cx, float cy, float a) {
  for (Pt& q : p) q = rot(q.x, q.y, cx, cy, a);
  return p;
}

// A soft dot of light (particles, flares).
void softDot(Canvas& c, Color col, float radius, float power = 1.6f) {
  // Always centred on the canvas. The radius is in pixels and `power` defaults to 1.6.
  c.glow(cxOf(c), cyOf(c), radius, col, 1.0f, power);
}

// A panel with a border, gradient fill and rounded corners.
void panel(Canvas& c, float x0, float y0, float x1, float y1, float radius, Color fill, Color border,
           float borderWidth = 2) {
  // Converts the corner rectangle into a centre and half extents. For example, `panel(c, 1, 1, 63,
  // 31, ...)` gives cx 32, cy 16, hw 31, hh 15.
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  // The fill runs from the fill colour lightened by 1.25 at y0 to darkened by 0.75 at y1. The area
  // worked on is one pixel larger on every side, so the softened edge is not cut off.
  c.fill([=](float x, float y) { return sdBox(x, y, cx, cy, hw, hh, radius); },
         [=](float, float y) { return mix(shade(fill, 1.25f), shade(fill, 0.75f), clamp01((y - y0) / (y1 - y0))); },
         x0 - 1, y0 - 1, x1 + 1, y1 + 1);
  // The border is the absolute distance to a box shrunk by half the border width, minus that half
  // width. This gives a stroke exactly `borderWidth` wide whose outer side lies on the panel's
  // edge, so the stroke never spills outside the fill.
  c.fillColor([=](float x, float y) { return std::fabs(sdBox(x, y, cx, cy, hw - borderWidth / 2, hh - borderWidth / 2, radius)) - borderWidth / 2; },
              border, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

// ---- Characters ----

// The common enemy: a round feathered bird-like creature, colour and markings by variant.
void zorbletBody(Canvas& c, int variant, bool blinkOnly = false) {
  // The body sits 2 pixels below centre. Its radius is 0.36 of the width, so a 64-pixel cell gives
  // r = 23.04.
  float cx = cxOf(c), cy = cyOf(c) + 2, r = c.w * 0.36f;
  // Colour and marking are separate digits of `variant`. For example, variant 7 takes `ZORB[2]`
  // and mark 1 (spots). Variants 25 and up have mark 5 or more, which matches no branch, so they
  // draw plain.
  Color body = ZORB[variant % 5];
  // Each marking is drawn after the belly and before the eyes, so the eyes and beak always sit on
  // top of it.
  int mark = variant / 5;  // 0 plain, 1 spots, 2 stripe, 3 mask, 4 crown
  if (!blinkOnly) {
    // The body ball comes first, and every later part of the body is laid over it.
    c.ball(cx, cy, r, body);
    // Belly.
    c.ellipse(cx, cy + r * 0.35f, r * 0.55f, r * 0.45f, withAlpha(shade(body, 1.35f), 0.9f));
    // The five spots sit at angles 0.5 + 1.3k on an ellipse 0.7r wide and 0.6r tall. The step of
    // 1.3 radians is less than a fifth of a turn, so the spots bunch on one side rather than ring
    // the body evenly.
    if (mark == 1)
      for (int k = 0; k < 5; k++) c.circle(cx + r * 0.7f * std::cos(k * 1.3f + 0.5f), cy + r * 0.6f * std::sin(k * 1.3f + 0.5f), r * 0.1f, shade(body, 0.6f));
    // The stripe is a rounded box 0.15r above centre, almost the body's full width and thin.
    if (mark == 2) c.box(cx, cy - r * 0.15f, r * 0.95f, r * 0.09f, 2, shade(body, 0.55f));
    if (mark == 3) c.ellipse(cx, cy - r * 0.2f, r * 0.7f, r * 0.22f, withAlpha(rgb(0x303040), 0.85f));
    // The crown's seven points zigzag between about 0.8r and 1.3r above the centre, so it rises
    // above the ball's top edge at -r.
    if (mark == 4)
      c.polygon({{cx - r * 0.4f, cy - r * 0.85f}, {cx - r * 0.25f, cy - r * 1.25f}, {cx - r * 0.05f, cy - r * 0.9f},
                 {cx + r * 0.15f, cy - r * 1.3f}, {cx + r * 0.3f, cy - r * 0.9f}, {cx + r * 0.45f, cy - r * 1.2f},
                 {cx + r * 0.5f, cy - r * 0.8f}},
                rgb(0xFFC020));
    // Tuft.
    c.line(cx, cy - r * 0.95f, cx - r * 0.2f, cy - r * 1.25f, 1.5f, shade(body, 0.7f));
    // Two short strokes from the top of the head, leaning left and right, make the tuft.
    c.line(cx, cy - r * 0.95f, cx + r * 0.15f, cy - r * 1.3f, 1.5f, shade(body, 0.7f));
    // Eyes.
    for (int s = -1; s <= 1; s += 2) {
      // `s` = -1 draws the left eye and +1 the right. The white is centred 0.33r out.
      c.circle(cx + s * r * 0.33f, cy - r * 0.22f, r * 0.22f, WHITE);
      // The pupil sits 0.3r out and slightly lower than the white, so the eyes look inward and
      // down.
      c.circle(cx + s * r * 0.3f, cy - r * 0.18f, r * 0.11f, rgb(0x101018));
      // The small white highlight goes up and toward the middle of each pupil.
      c.circle(cx + s * r * 0.27f, cy - r * 0.24f, r * 0.04f, WHITE);
    }
    // Beak.
    c.polygon({{cx - r * 0.16f, cy + r * 0.02f}, {cx + r * 0.16f, cy + r * 0.02f}, {cx, cy + r * 0.32f}}, rgb(0xFF9A20));
  } else {
    // Closed eyelids over the eyes of the body.
    for (int s = -1; s <= 1; s += 2) {
      // The lids reuse the eye centres with radius 0.23r, just over the whites' 0.22r, so each lid
      // fully hides its eye. Only the lids are painted here, which suits a layer laid over a body
      // frame.
      c.circle(cx + s * r * 0.33f, cy - r * 0.22f, r * 0.23f, rgb(0xD8D8D8));
      // A dark line across each lid marks it closed.
      c.line(cx + s * r * 0.33f - r * 0.2f, cy - r * 0.2f, cx + s * r * 0.33f + r * 0.2f, cy - r * 0.2f, 1.2f, rgb(0x202020));
    }
  }
}

// Frame 0 has the wings raised and the last frame has them lowered. Both wings come from one
// outline mirrored by `s`.
void zorbletWings(Canvas& c, int frame, int frames) {
  // This maps frames evenly onto 0..1 and needs at least two frames, since `frames - 1` is the
  // divisor.
  float t = float(frame) / float(frames - 1);  // 0 up, 1 down
  float cx = cxOf(c), cy = cyOf(c);
  for (int s = -1; s <= 1; s += 2) {
    // The angle runs from -0.7 at t = 0 to +0.5 at t = 1, mirrored by `s` so both wings beat
    // together. For example, t = 0.5 gives -0.1 for the right wing and +0.1 for the left.
    float ang = (-0.7f + 1.2f * t) * float(s);
    // The wing outline reaches from the root 6 pixels off centre to a tip 30 pixels out, with a
    // scalloped trailing edge below.
    std::vector<Pt> wing = {{cx + s * 6.0f, cy}, {cx + s * 30.0f, cy - 6}, {cx + s * 30.0f, cy + 2}, {cx + s * 24.0f, cy + 6},
                            {cx + s * 18.0f, cy + 4}, {cx + s * 12.0f, cy + 6}};
    // The wing pivots at its root, (cx + 6s, cy).
    wing = rotPoly(wing, cx + s * 6.0f, cy, ang);
    // The outline is filled after it is turned, so the whole wing swings about its root.
    c.polygon(wing, rgb(0xF8F8FF));
    // The two vein lines are laid out in the unturned wing and then turned with the same pivot and
    // angle, so they stay on the wing in every frame.
    for (int k = 1; k <= 2; k++) {
      Pt a = rot(cx + s * (6.0f + 8.0f * k), cy, cx + s * 6.0f, cy, ang);
      Pt b = rot(cx + s * (10.0f + 8.0f * k), cy + 5, cx + s * 6.0f, cy, ang);
      // The veins are thin strokes over the wing's fill.
      c.line(a.x, a.y, b.x, b.y, 0.6f, rgb(0xB0B8C8));
    }
  }
}

// Stage 0 hangs from five balloons. Each later stage has one fewer, and stage 5 or more has none.
void zorbletBalloon(Canvas& c, int stage) {
  // A zorblet hanging low in the cell (where its hit sphere sits) from a
  // bunch of 5 - stage balloons; the last stage has none left.
  float cx = cxOf(c), by = float(c.h) - 18.0f, br = 13.0f;
  // The clamp keeps the count at zero once `stage` passes 5.
  int balloons = std::max(0, 5 - stage);
  // There are five tints, one per possible balloon, so `k` below always stays in range.
  static const Color TINTS[5] = {rgb(0xFF4060), rgb(0x40A0FF), rgb(0xFFD020), rgb(0x50E070), rgb(0xC060FF)};
  // Each balloon gets a string, a ball and a knot. They are drawn before the body.
  for (int k = 0; k < balloons; k++) {
    // Spread on an arc above the body, the middle one highest.
    float u = balloons == 1 ? 0.0f : float(k) / float(balloons - 1) * 2.0f - 1.0f;
    // `u` spreads the balloons over [-1, 1] and `y` lifts the middle one highest. For three
    // balloons, u = -1, 0, 1, giving y = 22, 14, 22. A smaller y is higher on screen.
    float x = cx + u * (c.w * 0.3f), y = 14.0f + std::fabs(u) * 8.0f, r = 10.0f;
    // Each string runs from the balloon's bottom to the top of the body, at `by - br`.
    c.line(x, y + r, cx, by - br, 0.8f, rgb(0xE0E0E0));
    // Each balloon is a ball of radius 10 in its own tint.
    c.ball(x, y, r, TINTS[k]);
    // The knot is a small darker triangle under each balloon.
    c.polygon({{x - 3, y + r - 1}, {x + 3, y + r - 1}, {x, y + r + 4}}, shade(TINTS[k], 0.7f));
  }
  // A simplified zorblet of fixed radius 13, 18 pixels above the bottom edge. It has the same
  // belly, eyes and beak proportions as `zorbletBody`, but no marks, tuft or highlights.
  c.ball(cx, by, br, ZORB[0]);
  // The belly uses the same proportions as in `zorbletBody`.
  c.ellipse(cx, by + br * 0.35f, br * 0.55f, br * 0.45f, withAlpha(shade(ZORB[0], 1.35f), 0.9f));
  // Eye whites and pupils only, at the usual offsets.
  for (int s = -1; s <= 1; s += 2) {
    // The white is drawn first so the pupil sits on it.
    c.circle(cx + s * br * 0.33f, by - br * 0.22f, br * 0.22f, WHITE);
    c.circle(cx + s * br * 0.3f, by - br * 0.18f, br * 0.11f, rgb(0x101018));
  }
  // The beak goes last, on top of the body.
  c.polygon({{cx - br * 0.16f, by + br * 0.02f}, {cx + br * 0.16f, by + br * 0.02f}, {cx, by + br * 0.32f}}, rgb(0xFF9A20));
}

// The player's ship seen from above, pointing up, banked by `bank` in [-1, 1].
// The player's ship leaning by `bank` (-1..1), its nose up, or to the right
// with `noseRight` (the game turns that image a quarter to fly it upward).
// `turn`: radians clockwise on the canvas from the nose-up design (used
// without `noseRight`, which is a quarter turn of its own).
void playerShip(Canvas& c, float bank, Color accent, float scale = 1.0f, bool noseRight = false, float turn = 0.0f) {
  // `s` scales the 56-unit-wide design to the canvas. A 56-pixel canvas at scale 1 gives one pixel
  // per unit, and a 112-pixel one gives two.
  float cx = cxOf(c), cy = cyOf(c), s = c.w / 56.0f * scale;
  // `squeeze` narrows the ship across as it banks, down to 0.65 at full bank either way.
  float squeeze = 1 - 0.35f * std::fabs(bank);
  // Computed once here and used by every point and every shading sample.
  const float cs = std::cos(turn), sn = std::sin(turn);
  // Offsets from the centre of the nose-up design, turned when the nose points right or by `turn`.
  auto P = [&](float x, float y) -> Pt {
    // Design coordinates have x to the right and y downward from the ship's centre. Banking also
    // slides the shape up to 3 units toward the bank side.
    float dx = (x * squeeze + bank * 3) * s, dy = y * s;
    // This is a quarter turn clockwise. The nose at design (0, -24) lands at (cx + 24s, cy), to
    // the right, and design right maps to canvas down.
    if (noseRight) return Pt{cx - dy, cy + dx};
    // With no turn, the trigonometry is skipped. Otherwise the offset is rotated clockwise by
    // `turn` using the cosine and sine computed once above.
    if (turn == 0.0f) return Pt{cx + dx, cy + dy};
    // This is the general rotation used for any nonzero `turn`.
    return Pt{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
  };
  // Ellipses need their own handling because a canvas ellipse is axis-aligned. A quarter turn only
  // swaps the radii.
  auto ellipse = [&](float x, float y, float rx, float ry, Color col) {
    // The ellipse's centre goes through the same mapping as every other point.
    Pt at = P(x, y);
    if (noseRight) {
      // Under `noseRight` the design's x and y axes swap on the canvas, so the radii swap too.
      c.ellipse(at.x, at.y, ry * s, rx * s, col);
    } else if (turn == 0.0f) {
      // With no turn, the ellipse is drawn as designed.
      c.ellipse(at.x, at.y, rx * s, ry * s, col);
    } else {
      // For any other angle the ellipse is filled from its distance function. The filled square
      // reaches its larger radius plus 2 pixels, which covers the softened edge.
      const float reach = std::max(rx, ry) * s + 2;
      c.fillColor(
          [&](float px, float py) {
            // The offset of each pixel from the ellipse's centre.
            const float ox = px - at.x, oy = py - at.y;
            // The offset is turned back by `turn` into the ellipse's own axes before the distance
            // is taken. This is the inverse of the rotation in `P`.
            return sdEllipse(ox * cs + oy * sn, -ox * sn + oy * cs, 0, 0, rx * s, ry * s);
          },
          col, at.x - reach, at.y - reach, at.x + reach, at.y + reach);
    }
  };
  // Wings.
  c.polygon({P(-4, -2), P(-24, 14), P(-22, 19), P(-5, 13)}, shade(accent, 0.8f));
  // The right wing mirrors the left. Both are darker than the accent colour.
  c.polygon({P(4, -2), P(24, 14), P(22, 19), P(5, 13)}, shade(accent, 0.8f));
  // Only the wing on the banking side shortens its highlight. At bank -1, lw = 0.7 and rw = 1; at
  // bank +1, the reverse.
  float lw = bank < 0 ? 1 + 0.3f * bank : 1, rw = bank > 0 ? 1 - 0.3f * bank : 1;
  // These light panels are drawn over the dark wings.
  c.polygon({P(-6, 4), P(-24 * lw, 15), P(-6, 11)}, shade(accent, 1.3f));
  // The right highlight stretches to 24 units times `rw`.
  c.polygon({P(6, 4), P(24 * rw, 15), P(6, 11)}, shade(accent, 1.3f));
  // Hull, lit from one side.
  std::vector<Pt> hull = {P(0, -24), P(7, -6), P(8, 14), P(4, 20), P(-4, 20), P(-8, 14), P(-7, -6)};
  // The keel is the ship's centre on the canvas, and the hull's shading is measured from it.
  Pt keel = P(0, 0);
  // The hull outline goes through `P`, so it is already squeezed, shifted and turned. The colour
  // function only has to work out shading.
  c.fill([&](float x, float y) { return sdPolygon(x, y, hull); },
         [&](float x, float y) {
           // `across` is the distance from the keel along the ship's own left-right axis. Under
           // `noseRight` that axis is canvas y; otherwise it is canvas x rotated by `turn`, which
           // reduces to x - keel.x when turn is 0.
           float across = noseRight ? y - keel.y : (x - keel.x) * cs + (y - keel.y) * sn;
           // Dividing by the hull's half-width of 8 units puts the hull's sides near -1 and +1.
           float t = across / (8 * s);
           // The colour blends across the hull at 0.5 + 0.5 * (t - bank/2). On a level ship the
           // keel line gets the midpoint of the two colours; banking shifts where the midpoint
           // falls.
           return mix(rgb(0xF0F4FA), rgb(0x8090A8), clamp01(0.5f + 0.5f * (t - bank * 0.5f)));
         });
  // Cockpit.
  ellipse(0, -5, 3.2f * squeeze, 6, rgb(0x2060C0));
  // A small translucent highlight on the cockpit, offset up and to the left.
  ellipse(-1, -7, 1.2f, 2.5f, withAlpha(WHITE, 0.7f));
  // Engines.
  for (float side : {-3.5f, 3.5f}) {
    // Two engine blocks at the tail's y = 20, 3.5 units either side of the keel.
    Pt e = P(side, 20);
    // The engine boxes are sized by `s` in pixels, so they keep their size whatever the bank.
    c.box(e.x, e.y, 2 * s, 2 * s, 1, rgb(0x505860));
  }
  // A short stripe on the nose, from y = -20 to y = -12.
  Pt a = P(0, -20), b = P(0, -12);
  // The stripe's width also follows the scale.
  c.line(a.x, a.y, b.x, b.y, 0.8f * s, accent);
}

// An asteroid tumbling: the same lumpy rock turned by `turn` (0..1).
void rock(Canvas& c, float turn, bool lava) {
  // The rock's outline stays inside 0.42 of the canvas width.
  float cx = cxOf(c), cy = cyOf(c), r = c.w * 0.42f;
  // `turn` runs from 0 to 1, and a full turn returns the rock to its frame 0 pose.
  float a = turn * 2 * PI;
  // The outline is a 24-point polygon built below.
  std::vector<Pt> outline;
  for (int k = 0; k < 24; k++) {
    float t = float(k) / 24 * 2 * PI;
    // The radius of each point comes from noise sampled on a circle about (5, 5), indexed by the
    // unturned angle `t`. The same lumps are therefore carried round as the rock turns, instead of
    // changing shape. The seed 77 keeps the shape fixed.
    float rr = r * (0.82f + 0.18f * valueNoise(std::cos(t) * 2 + 5, std::sin(t) * 2 + 5, 77));
    // Only the placement adds the turn `a`.
    outline.push_back({cx + rr * std::cos(t + a), cy + rr * std::sin(t + a)});
  }
  // `lava` picks a different base colour, and below it enables glowing veins.
  Color base = lava ? rgb(0x4A2A22) : rgb(0x8A7B6A);
  // The rock is filled from its outline polygon, with the colour worked out per pixel.
  c.fill([&](float x, float y) { return sdPolygon(x, y, outline); },
         [&](float x, float y) {
           // Texture is sampled in the rock's own frame, turned back by -a, so the surface pattern
           // turns with the outline.
           Pt p = rot(x, y, cx, cy, -a);
           // Fractal noise gives the surface grain. It uses seed 31 and 3 octaves.
           float n = fbm(p.x * 0.12f, p.y * 0.12f, 31, 3);
           // `lit` falls as x + y grows, so the upper-left side is lighter and the lower-right
           // darker.
           float lit = clamp01(0.5f - ((x - cx) + (y - cy)) / (3 * r));
           // Brightness is 0.6 plus noise scaled by the lighting.
           Color k = shade(base, 0.6f + 0.8f * n * (0.6f + lit));
           if (lava) {
             // A second noise field, seed 91, sampled in the same turned frame, marks where the
             // lava shows.
             float v = fbm(p.x * 0.09f + 3, p.y * 0.09f, 91, 3);
             // Veins start where that noise passes 0.55 and reach the full vein colour 1/6 above
             // it.
             if (v > 0.55f) k = mix(k, rgb(0xFF7A10), clamp01((v - 0.55f) * 6));
           }
           return k;
         });
  // Craters.
  for (int k = 0; k < 4; k++) {
    // The four craters are placed in the rock's frame and turned by `a`, like the texture.
    Pt p = rot(cx + r * 0.45f * std::cos(k * 1.7f), cy + r * 0.4f * std::sin(k * 2.3f), cx, cy, a);
    // Crater radii grow with k, from 0.1r to 0.22r.
    c.circle(p.x, p.y, r * (0.1f + 0.04f * k), withAlpha(shade(base, 0.55f), 0.8f));
    // A smaller circle offset one pixel up and left sits inside each crater. It is brightened
    // (2.0) on lava rocks and darkened (0.75) on plain ones.
    c.circle(p.x - 1, p.y - 1, r * (0.1f + 0.04f * k) * 0.6f, withAlpha(shade(base, lava ? 2.0f : 0.75f), 0.6f));
  }
}

// `t` runs from 0 to 1 over the explosion's life, and `seed` picks its noise pattern.
void explosionFrame(Canvas& c, float t, uint32_t seed) {
  // `R` is the largest radius the fireball reaches, just under half the cell width.
  float cx = cxOf(c), cy = cyOf(c), R = c.w * 0.48f;
  // The radius grows with sqrt(t), so most of the growth comes early. t = 0 gives 0.35R, t = 0.25
  // gives 0.675R, and t = 1 gives R.
  float r = R * (0.35f + 0.65f * std::sqrt(t));
  // `heat` falls from 1 to 0, cooling the colours over time.
  float heat = 1 - t;
  // The fill reaches 5% past `r`. The alpha below fades before the edge anyway.
  c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, r * 1.05f); },
         [&](float x, float y) {
           // `d` is the distance from the centre as a fraction of the current radius.
           float d = std::hypot(x - cx, y - cy) / r;
           // The noise is in canvas coordinates, so it stays put while the fireball grows over it.
           float n = fbm(x * 0.09f, y * 0.09f, seed, 3);
           // `v` is hottest at the middle, raised by noise, and lowered as t grows.
           float v = clamp01((1 - d) * 1.6f * heat + n * 0.6f - t * 0.5f);
           // The colour ramp has three bands split at 0.33 and 0.66, each band stretched by 3 to a
           // 0..1 blend. For example, v = 0.5 blends 0.51 of the way through the middle band.
           Color col = v > 0.66f ? mix(rgb(0xFFD040), rgb(0xFFFFE0), (v - 0.66f) * 3)
                                 : v > 0.33f ? mix(rgb(0xE04010), rgb(0xFFD040), (v - 0.33f) * 3)
                                             : mix(rgb(0x302020), rgb(0xE04010), v * 3);
           // The alpha is the product of three fades: the outer third of the radius, the time
           // after t = 0.2, and a noise threshold that breaks the ball into ragged holes as t
           // grows.
           float alpha = clamp01((1 - d) * 3) * clamp01(1.2f - t) * smoothstep(0.05f, 0.35f, n + (1 - t) * 0.5f);
           // The colour is returned with the combined alpha.
           return withAlpha(col, alpha);
         });
}

// Each frame is a cluster of six grey glows.
void smokeFrame(Canvas& c, int frame) {
  float cx = cxOf(c), cy = cyOf(c);
  // Seeding with frame + 17 gives each frame its own puff layout, the same on every run.
  Rng g(uint32_t(frame) + 17);
  for (int k = 0; k < 6; k++) {
    // Each puff sits within 12 pixels of the centre, with a radius of 10 to 18.
    float x = cx + g.range(-12, 12), y = cy + g.range(-12, 12), r = g.range(10, 18);
    // The puffs are soft glows at 0.6 strength, so overlaps build up density.
    c.glow(x, y, r, rgb(0xB8B8B8), 0.6f, 1.2f);
  }
}

// `turn` from 0 to 1 rotates the feather through a full circle.
void feather(Canvas& c, float turn) {
  // The quill runs from 13 pixels above the centre to 13 below, before turning.
  float cx = cxOf(c), cy = cyOf(c), a = turn * 2 * PI;
  // Both ends of the quill are turned about the centre.
  Pt tip = rot(cx, cy - 13, cx, cy, a), end = rot(cx, cy + 13, cx, cy, a);
  // The vane is built as one closed outline.
  std::vector<Pt> vane;
  // The right edge is traced top to bottom, bulging out to 6 pixels.
  for (int k = 0; k <= 10; k++) {
    float t = float(k) / 10;
    // Each point is turned as it is made.
    vane.push_back(rot(cx + 6 * std::sin(t * PI), cy - 12 + 22 * t, cx, cy, a));
  }
  // The left edge comes back bottom to top with a 5-pixel bulge, so the vane is slightly lopsided.
  for (int k = 10; k >= 0; k--) {
    float t = float(k) / 10;
    vane.push_back(rot(cx - 5 * std::sin(t * PI), cy - 12 + 22 * t, cx, cy, a));
  }
  // The vane is filled first so the quill line sits over it.
  c.polygon(vane, rgb(0xF4F4F8));
  // The quill is a thin line drawn over the vane.
  c.line(tip.x, tip.y, end.x, end.y, 0.7f, rgb(0xA0A0B0));
}

// `t` from 0 to 1 spins the coin half a turn, which looks the same as a full turn.
void coinFrame(Canvas& c, float t) {
  // The coin's radius is 0.42 of the width.
  float cx = cxOf(c), cy = cyOf(c), r = c.w * 0.42f;
  // `squash` = |cos(PI t)|. It is 1 face-on at t = 0, 0 edge-on at t = 0.5, and 1 again at t = 1.
  float squash = std::fabs(std::cos(t * PI));
  // A floor of 1.5 pixels keeps the edge-on coin visible as a thin sliver.
  float rx = std::max(1.5f, r * squash);
  // A darker copy one pixel to the right, under the face, shows as the coin's thickness.
  c.ellipse(cx + 1, cy, rx, r, rgb(0xA07010));
  // The face is filled over that darker copy.
  c.fill([&](float x, float y) { return sdEllipse(x, y, cx, cy, rx, r); },
         [&](float x, float y) {
           // The light is worked out in coordinates normalised by the current half-widths, so the
           // shading stays the same as the coin narrows. The floor of 1 on `rx` keeps the division
           // away from tiny values.
           float lit = clamp01(0.6f - ((x - cx) / std::max(rx, 1.0f) + (y - cy) / r) * 0.4f);
           // The face blends between two golds by `lit`.
           return mix(rgb(0xE0A020), rgb(0xFFF0A0), lit);
         });
  // The inner rim and the centre mark are drawn only while the face is at least 30% of its full
  // width.
  if (squash > 0.3f) {
    // The inner ring is an outline 1.6 pixels wide at 72% of the face's size.
    c.fillColor([&](float x, float y) { return std::fabs(sdEllipse(x, y, cx, cy, rx * 0.72f, r * 0.72f)) - 0.8f; }, rgb(0xC08818));
    // The centre bar's width follows the squash but never drops below 0.5 pixels.
    c.box(cx, cy, std::max(0.5f, 1.2f * squash), r * 0.4f, 0.5f, rgb(0xB07810));
  }
}

// Kinds 0 to 7 are distinct foods, and any other value draws the golden turkey.
void food(Canvas& c, int kind) {
  // All offsets below are fixed pixels, so the art assumes a cell about 30 pixels or more across.
  float cx = cxOf(c), cy = cyOf(c);
  switch (kind) {
    case 0:  // bean
      c.ellipse(cx, cy, 9, 6, rgb(0x7A3A1A));
      c.ellipse(cx - 2, cy - 2, 4, 1.5f, withAlpha(WHITE, 0.4f));
      break;
    case 1:  // roast drumstick (a big meal)
      c.line(cx + 4, cy + 4, cx + 11, cy + 11, 2.2f, rgb(0xF0E8D8));
      c.circle(cx + 12, cy + 12, 2.6f, rgb(0xF0E8D8));
      c.ball(cx - 2, cy - 2, 10, rgb(0xB8622A));
      break;
    case 2:  // apple
      c.ball(cx, cy + 2, 11, rgb(0xE02828));
      c.line(cx, cy - 8, cx + 2, cy - 13, 1.2f, rgb(0x6A4020));
      c.ellipse(cx + 5, cy - 11, 4, 2, rgb(0x40B040));
      break;
    case 3:  // banana
      // The banana is twelve circles along an arc of radius 11. They are largest in the middle (k
      // = 5.5) and taper toward both ends.
      for (int k = 0; k < 12; k++) {
        float a = 0.3f + k * 0.18f;
        c.circle(cx + 11 * std::cos(a) - 4, cy + 11 * std::sin(a) - 6, 3.2f - std::fabs(k - 5.5f) * 0.25f, rgb(0xFFE040));
      }
      break;
    case 4:  // cheese wedge
      c.polygon({{cx - 12, cy + 8}, {cx + 12, cy + 8}, {cx + 12, cy - 4}, {cx - 12, cy + 2}}, rgb(0xFFC830));
      c.polygon({{cx - 12, cy + 2}, {cx + 12, cy - 4}, {cx + 6, cy - 9}}, rgb(0xFFE070));
      c.circle(cx + 3, cy + 3, 2, rgb(0xD8A020));
      c.circle(cx - 5, cy + 5, 1.5f, rgb(0xD8A020));
      break;
    case 5:  // doughnut
      c.ring(cx, cy, 8, 4.5f, rgb(0xE090B0));
      // Six short sprinkle strokes sit on the ring at steps of 1.1 radians.
      for (int k = 0; k < 6; k++) c.line(cx + 8 * std::cos(k * 1.1f), cy + 8 * std::sin(k * 1.1f), cx + 8 * std::cos(k * 1.1f) + 1.5f, cy + 8 * std::sin(k * 1.1f) + 1, 0.6f, rgb(0x40C0FF));
      break;
    case 6:  // burger
      c.ellipse(cx, cy - 4, 12, 6, rgb(0xE0A050));
      c.box(cx, cy + 2, 12, 2, 1, rgb(0x6A3A1A));
      c.box(cx, cy - 0.5f, 12.5f, 1, 0.5f, rgb(0x50C040));
      c.box(cx, cy + 6, 11, 2.5f, 2, rgb(0xE0A050));
      break;
    case 7:  // cake slice
      c.polygon({{cx - 12, cy + 9}, {cx + 12, cy + 9}, {cx + 12, cy - 5}, {cx - 12, cy + 1}}, rgb(0xFFF0E0));
      c.polygon({{cx - 12, cy + 1}, {cx + 12, cy - 5}, {cx + 4, cy - 10}}, rgb(0xFF80A0));
      c.circle(cx + 5, cy - 10, 3, rgb(0xE02020));
      break;
    default:  // golden turkey, the best meal
      c.ball(cx, cy + 1, 12, rgb(0xE0A030));
      c.line(cx - 9, cy - 6, cx - 14, cy - 12, 2, rgb(0xF8F0E0));
      c.line(cx + 9, cy - 6, cx + 14, cy - 12, 2, rgb(0xF8F0E0));
      // A faint glow over the turkey, drawn last.
      c.glow(cx, cy, 15, rgb(0xFFF080), 0.4f);
      break;
  }
}

// A medal not yet won is drawn in half-transparent black, so only the art's
// coverage shows: the disc and the ribbon fill the cell and are opaque to the
// edge, so that the silhouette reads as a medal on its ribbon.
void medal(Canvas& c, int index) {
  // The disc's radius is 24 and it sits 2 pixels below centre.
  float cx = cxOf(c), cy = cyOf(c) + 2, r = 24;
  // There are four ribbon colours, chosen by `index % 4`.
  const Color ribbons[4] = {rgb(0xD02030), rgb(0x2050D0), rgb(0x20A040), rgb(0x8030C0)};
  Color rib = ribbons[index % 4];
  // Two ribbon strips start at the cell's top edge (y = 0) and cross to meet just inside the
  // disc's top. The right strip is shaded darker.
  c.polygon({{cx - 22, 0}, {cx - 5, 0}, {cx + 8, cy - r + 6}, {cx - 8, cy - r + 6}}, rib);
  c.polygon({{cx + 22, 0}, {cx + 5, 0}, {cx - 8, cy - r + 6}, {cx + 8, cy - r + 6}}, shade(rib, 0.75f));
  // The metal depends on the index: 10 and up take one colour, 8 and 9 another, and lower indices
  // alternate by parity. For example, index 3 is odd and gets the third colour.
  Color metal = index >= 10 ? rgb(0xFFD850) : (index >= 8 ? rgb(0xD8D8E8) : (index % 2 ? rgb(0xE8B048) : rgb(0xC8C8D8)));
  // The disc is a shaded ball in the metal colour.
  c.ball(cx, cy, r, metal);
  // A darker ring 4.5 pixels inside the disc's edge.
  c.ring(cx, cy, r - 4.5f, 1.4f, shade(metal, 0.7f));
  // A different emblem for each medal.
  std::vector<Pt> star;
  // The emblem star has 4 to 7 points, so index 5 gets 5 points.
  int points = 4 + index % 4;
  // The star has 2 * points vertices, starting straight up.
  for (int k = 0; k < points * 2; k++) {
    // The radius alternates 13.5 for the outer points and 6 for the inner.
    float a = -PI / 2 + k * PI / points, sr = (k % 2 ? 6.0f : 13.5f);
    star.push_back({cx + sr * std::cos(a), cy + sr * std::sin(a)});
  }
  // The star is drawn in a darker shade of the metal.
  c.polygon(star, shade(metal, 0.6f));
  // Medals are numbered from 1 on their face.
  std::string num = std::to_string(index + 1);
  // The number is drawn over the star, 5 pixels below the disc's centre.
  drawCaption(c, num, cx, cy + 5, 12, WHITE, withAlpha(BLACK, 0.8f));
}

void giftbox(Canvas& c, float t) {
  // The box bobs 1.5 pixels up and down once per cycle of `t`.
  float cx = cxOf(c), cy = cyOf(c) + 3 + 1.5f * std::sin(t * 2 * PI);
  // The box body is drawn first.
  c.box(cx, cy, 11, 10, 1.5f, rgb(0xE03048));
  // A vertical ribbon and a lid band are drawn over the box.
  c.box(cx, cy, 2.5f, 10, 0, rgb(0xFFE040));
  c.box(cx, cy - 4, 11, 2, 0, rgb(0xFFE040));
  // A faint highlight on the lower left of the box.
  c.box(cx - 5, cy + 3, 3, 4, 1, withAlpha(WHITE, 0.15f));
}

// The bow bobs in step with `giftbox`: same amplitude and phase, 8 pixels higher.
void giftbow(Canvas& c, float t) {
  float cx = cxOf(c), cy = cyOf(c) - 5 + 1.5f * std::sin(t * 2 * PI);
  // The loops flap twice per bob, growing up to 15%.
  float flap = 1 + 0.15f * std::sin(t * 4 * PI);
  // The two loops are ellipses whose width and offset both grow with `flap`.
  c.ellipse(cx - 6 * flap, cy, 6 * flap, 4, rgb(0xFFD020));
  c.ellipse(cx + 6 * flap, cy, 6 * flap, 4, rgb(0xFFD020));
  // The knot at the centre goes last.
  c.circle(cx, cy, 3, rgb(0xE0A010));
}

// `t` from 0 to 1 turns the orbits by PI/3 and sends each electron round once.
void atom(Canvas& c, float t) {
  float cx = cxOf(c), cy = cyOf(c);
  // A soft glow behind the whole atom.
  c.glow(cx, cy, 15, rgb(0x60C0FF), 0.5f);
  for (int k = 0; k < 3; k++) {
    // There are three orbits 60 degrees apart. Turning all of them by PI/3 moves each orbit onto
    // the next, so t = 1 matches t = 0 and the loop is seamless.
    float a = k * PI / 3 + t * PI / 3;
    // Each orbit is an outline of a 13-by-5 ellipse, tested in the orbit's own frame.
    c.fillColor([&](float x, float y) {
      // The pixel is turned back by the orbit's angle before the distance is taken.
      Pt p = rot(x, y, cx, cy, -a);
      return std::fabs(sdEllipse(p.x, p.y, cx, cy, 13, 5)) - 0.8f;
    }, rgb(0xA0E0FF));
    // The electron's phase goes once round the orbit per cycle, offset per orbit by 2.1 radians.
    float e = t * 2 * PI + k * 2.1f;
    // The electron is placed on the unturned ellipse and then turned with its orbit.
    Pt p = rot(cx + 13 * std::cos(e), cy + 5 * std::sin(e), cx, cy, a);
    // The electron is a small white circle.
    c.circle(p.x, p.y, 2, WHITE);
  }
  // The nucleus is drawn last, over all orbits.
  c.ball(cx, cy, 4.5f, rgb(0xFF6040));
}

// `scale` sets the size, `hull` the colour, and `t` from 0 to 1 runs the lights once round.
void flyingSaucer(Canvas& c, float t, float scale, Color hull) {
  // The saucer's centre sits 4 pixels (scaled) below the canvas centre.
  float cx = cxOf(c), cy = cyOf(c) + 4 * scale;
  // The dome is drawn before the hull, so the hull covers its lower half.
  c.ellipse(cx, cy - 8 * scale, 16 * scale, 12 * scale, withAlpha(rgb(0x90E0FF), 0.85f));
  // A translucent highlight on the dome's upper left.
  c.ellipse(cx - 5 * scale, cy - 13 * scale, 5 * scale, 3 * scale, withAlpha(WHITE, 0.6f));
  // The hull is a wide flat ellipse, 44 by 11 units.
  c.fill([&](float x, float y) { return sdEllipse(x, y, cx, cy, 44 * scale, 11 * scale); },
         [&](float, float y) { return mix(shade(hull, 1.3f), shade(hull, 0.6f), clamp01((y - cy + 11 * scale) / (22 * scale))); });
  // There are six lights, spaced evenly in phase around the rim.
  for (int k = 0; k < 6; k++) {
    // Each light's phase is t plus its own sixth of the cycle.
    float ph = t + float(k) / 6;
    // The sine places the light across the rim.
    float x = cx + 36 * scale * std::sin(ph * 2 * PI);
    // Lights whose cosine is negative are on the far side and are skipped. At t = 0, light 0 is in
    // front at the centre and light 3 is hidden.
    if (std::cos(ph * 2 * PI) < 0) continue;
    // The lights alternate between two colours.
    Color l = (k % 2) ? rgb(0xFFE040) : rgb(0xFF4040);
    // Each light is a small circle with a glow over it.
    c.circle(x, cy + 2 * scale, 2.8f * scale, l);
    // The glow is about twice the light's radius.
    c.glow(x, cy + 2 * scale, 6 * scale, l, 0.6f);
  }
}

void fryingPan(Canvas& c, float t) {
  // The pan's body sits left of the centre, where it hits; the handle points right.
  float cx = cxOf(c) - 14, cy = cyOf(c);
  // The pan rocks up to 0.25 radians each way once per cycle.
  float a = 0.25f * std::sin(t * 2 * PI);
  // The handle runs from 18 to 48 pixels right of the pan's centre, turned with the pan.
  Pt h0 = rot(cx + 18, cy, cx, cy, a), h1 = rot(cx + 48, cy, cx, cy, a);
  // The handle is drawn first, so the pan body covers its root.
  c.line(h0.x, h0.y, h1.x, h1.y, 3.5f, rgb(0x2A2A30));
  // The pan body is a 22-by-17 ellipse, tested in the pan's unturned frame.
  c.fill([&](float x, float y) {
    // Each pixel is turned back by the rocking angle before the distance is taken.
    Pt p = rot(x, y, cx, cy, -a);
    return sdEllipse(p.x, p.y, cx, cy, 22, 17);
  }, [&](float x, float y) { return mix(rgb(0x606068), rgb(0x202028), clamp01((x - cx + y - cy) / 40 + 0.5f)); });
  // The inner surface is a smaller ellipse in the same turned frame.
  c.fill([&](float x, float y) {
    // The same reverse turn as for the body.
    Pt p = rot(x, y, cx, cy, -a);
    return sdEllipse(p.x, p.y, cx, cy, 17, 13);
  }, [&](float, float) { return rgb(0x303038); });
  // A fried egg bouncing in the pan.
  float hop = 3 * std::fabs(std::sin(t * 2 * PI));
  // `hop` rises from 0 to 3 pixels twice per cycle, because it takes the absolute value of a sine.
  // The egg white is drawn first.
  c.ellipse(cx, cy - hop, 11, 8, rgb(0xF8F8F0));
  // The yolk sits one pixel right of and above the white.
  c.ball(cx + 1, cy - 1 - hop, 4, rgb(0xFFC020));
}

// A classic egg, flags choose colour and crack.
void egg(Canvas& c, int frame) {
  // `frame` is read as two bits: bit 0 picks the shell colour and bit 1 adds the crack. Frame 3
  // has both.
  float cx = cxOf(c), cy = cyOf(c);
  // Bit 0 of `frame` picks one of two shell colours.
  Color shell = (frame & 1) ? rgb(0xE8D0A8) : rgb(0xFAFAF2);
  // The egg is an ellipse whose width changes at the centre line.
  c.fill([&](float x, float y) {
    // Above the centre the half-width is 7 pixels, below it 0.82 * 6.5 + 0.5, about 5.83.
    float k = y < cy ? 1.0f : 0.82f;
    // The height is 8.5 pixels above and below the centre.
    return sdEllipse(x, y, cx, cy, 6.5f * k + 0.5f, 8.5f);
  }, [&](float x, float y) { return mix(shell, shade(shell, 0.75f), clamp01((x - cx + y - cy) / 14 + 0.5f)); });
  // Bit 1 draws a short crack line across the egg.
  if (frame & 2) c.line(cx - 4, cy, cx + 1, cy + 2, 0.6f, rgb(0x806040));
}

// `t` from 0 to 1 spreads and fades the splash.
void eggBreak(Canvas& c, float t) {
  // The splash is centred on the canvas.
  float cx = cxOf(c), cy = cyOf(c);
  // The splash radius grows from 4 to 15 pixels.
  float r = 4 + 11 * t;
  // The white fades to 40% opacity by t = 1.
  Color white = withAlpha(rgb(0xF8F8F0), 1 - t * 0.6f);
  // Seven overlapping circles make the white, spaced 0.9 radians apart.
  for (int k = 0; k < 7; k++) {
    float a = k * 0.9f;
    // Each circle sits on an ellipse 0.6r wide and 0.5r tall.
    c.circle(cx + r * 0.6f * std::cos(a), cy + r * 0.5f * std::sin(a), r * 0.45f, white);
  }
  // The yolk grows from radius 3 to 4.5 and fades to half opacity.
  c.ball(cx + 1, cy, 3 + 1.5f * t, withAlpha(rgb(0xFFB020), 1 - t * 0.5f));
  // Shell fragments show only in the first half, flying out from 6 to 15 pixels by t = 0.5.
  if (t < 0.5f)
    for (int k = 0; k < 4; k++) {
      // There are four fragments, 1.6 radians apart, starting at 0.3.
      float a = k * 1.6f + 0.3f, d = 6 + 18 * t;
      // Each fragment is a small triangle at its current distance.
      c.polygon({{cx + d * std::cos(a), cy + d * std::sin(a)}, {cx + d * std::cos(a) + 3, cy + d * std::sin(a) + 1}, {cx + d * std::cos(a) + 1, cy + d * std::sin(a) + 3}},
                rgb(0xF0E8D0));
    }
}

// A laser-like band along x: bright core, coloured glow, soft edges (repeats horizontally).
void beamBand(Canvas& c, Color col, float coreHalf, float glowHalf, uint32_t seed, float wobble) {
  // The band runs along the canvas's middle row.
  float cy = cyOf(c);
  // Every pixel of the canvas is worked out.
  c.paintAll([&](float x, float y) {
    // With `wobble` 0 the band is straight. Otherwise noise, sampled every 16 pixels and with `c.w
    // / 16` as its extra argument, shifts the centre line by noise minus 0.5, times wobble.
    float n = wobble > 0 ? (valueNoise(x / 16, 0.5f, seed, c.w / 16) - 0.5f) * wobble : 0;
    // `d` is the distance in pixels from the (possibly shifted) centre line.
    float d = std::fabs(y - cy - n);
    // The core is solid inside `coreHalf` and has a one-pixel soft edge. At d = coreHalf the value
    // is 0.5.
    float core = clamp01((coreHalf - d) + 0.5f);
    // The glow falls to zero at `glowHalf`. The 1.5 power makes it drop faster near the core.
    float glow = std::pow(clamp01(1 - d / glowHalf), 1.5f);
    // The core blends the colour toward white.
    Color k = mix(col, WHITE, core);
    // Alpha is the larger of the core and 90% of the glow, so the core stays opaque over the glow.
    return withAlpha(k, std::max(core, glow * 0.9f));
  });
}

// A fixed zigzag bolt along the middle row.
void lightningBand(Canvas& c) {
  // The bolt is centred on the middle row.
  float cy = cyOf(c);
  // This call uses zero radius and zero strength at the corner.
  c.glow(0, 0, 0, WHITE, 0);
  // The fixed seed 5 gives the same bolt on every run.
  Rng g(5);
  // `y` starts on the middle row.
  float y = cy;
  // The bolt's vertices collect here.
  std::vector<Pt> pts;
  // Vertices come every 8 pixels. The first and last are pinned to the middle row so the band
  // meets itself when repeated side by side. The last pin happens only when the width is a
  // multiple of 8; for 64 that gives nine points, x = 0 to 64.
  for (int x = 0; x <= c.w; x += 8) {
    // The inner points jitter up to 10 pixels above or below the middle row.
    float target = (x == 0 || x == c.w) ? cy : cy + g.range(-10, 10);
    // The vertex takes the target height.
    y = target;
    // The vertex is added to the bolt.
    pts.push_back({float(x), y});
  }
  // Each segment is drawn twice.
  for (size_t i = 1; i < pts.size(); i++) {
    // First as a wide translucent stroke for the glow.
    c.line(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, 4.0f, withAlpha(rgb(0x6080FF), 0.35f));
    // Then as a thin bright core over it.
    c.line(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, 1.3f, rgb(0xE8F0FF));
  }
}

// `white` chooses between two colour values.
void spark(Canvas& c, bool white) {
  // The spark lies along the middle row.
  float cy = cyOf(c);
  // The spark is a segment from x = 2 to w - 2 whose thickness grows from 0.5 to 3 pixels with x.
  // Its alpha grows with x and is full from about 77% of the width, so it brightens toward its
  // right end.
  c.fill([&](float x, float y) { return sdSegment(x, y, 2, cy, float(c.w) - 2, cy, 0.5f + 2.5f * (x / c.w)); },
         [&](float x, float) { return withAlpha(white ? WHITE : rgb(0xFFFFFF), clamp01(x / c.w * 1.3f)); });
}

// `rays` sets the number of spokes, `spin` their starting angle, and `col` the colour of the base
// glow.
void flareStar(Canvas& c, int rays, float spin, Color col) {
  // The star fills the canvas out to half its width.
  float cx = cxOf(c), cy = cyOf(c), r = c.w * 0.5f;
  // A wide glow in `col` sits under the rays.
  c.glow(cx, cy, r * 0.9f, col, 0.7f, 2.2f);
  // One spoke per ray.
  for (int k = 0; k < rays; k++) {
    // The rays are 2 * PI / rays apart from `spin`. For 4 rays: spin, spin + PI/2, spin + PI, spin
    // + 3PI/2.
    float a = spin + k * PI / rays * 2;
    // Even-numbered rays reach 0.95r and odd ones 0.6r, so long and short rays alternate.
    float len = (k % 2) ? r * 0.6f : r * 0.95f;
    // Each ray is a thin segment whose white fades to nothing at its tip.
    c.fill([&](float x, float y) { return sdSegment(x, y, cx, cy, cx + len * std::cos(a), cy + len * std::sin(a), 1.2f); },
           [&](float x, float y) { return withAlpha(WHITE, clamp01(1 - std::hypot(x - cx, y - cy) / len)); });
  }
  // A small white glow caps the centre.
  c.glow(cx, cy, r * 0.25f, WHITE, 1.0f, 1.0f);
}

// `seed` fixes the spatter pattern, so each splat row keeps its own shape.
void splat(Canvas& c, Color col, uint32_t seed) {
  // The splat is centred on the canvas.
  float cx = cxOf(c), cy = cyOf(c);
  // The generator is seeded once for the whole splat.
  Rng g(seed);
  // A central blob of radius 14.
  c.circle(cx, cy, 14, col);
  // Nine rays go out from the blob.
  for (int k = 0; k < 9; k++) {
    // Each ray has a random angle, a length of 12 to 26 and an end-drop radius of 2 to 6, drawn in
    // that order.
    float a = g.range(0, 2 * PI), d = g.range(12, 26), r = g.range(2, 6);
    // A line from the centre to the drop.
    c.line(cx, cy, cx + d * std::cos(a), cy + d * std::sin(a), r * 0.6f, col);
    // The drop at the ray's end.
    c.circle(cx + d * std::cos(a), cy + d * std::sin(a), r, col);
  }
}

// `a` and `b` are the two surface colours, `seed` picks the pattern, and `clouds` adds a cloud
// layer.
void planet(Canvas& c, Color a, Color b, uint32_t seed, bool clouds) {
  // The radius comes from the smaller side, so a wide canvas still holds a round planet.
  float cx = cxOf(c), cy = cyOf(c), r = std::min(c.w, c.h) * 0.47f;
  // An atmosphere glow slightly larger than the disc.
  c.glow(cx, cy, r * 1.06f, shade(a, 1.3f), 0.35f);
  // The disc is filled with colour worked out per pixel.
  c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, r); },
         [&](float x, float y) {
           // `dx` and `dy` are the pixel's offset as a fraction of the radius.
           float dx = (x - cx) / r, dy = (y - cy) / r;
           // `z` is the height of the unit sphere over that point, 1 at the centre and 0 at the
           // rim. It is clamped to 0 outside the disc.
           float z = std::sqrt(std::max(0.0f, 1 - dx * dx - dy * dy));
           // `u` is a longitude-like coordinate from atan2(dx, z), so features crowd toward the
           // rim as on a real sphere. `v` stretches latitude.
           float u = std::atan2(dx, z) * 2, v = dy * 3;
           // Fractal noise over u and v gives the continents.
           float n = fbm(u * 1.5f + 10, v * 1.5f + 10, seed, 4);
           // Noise above 0.52 shows colour `b`, and the rest shows colour `a`.
           Color k = n > 0.52f ? b : a;
           // Colours are lifted slightly as the noise rises past 0.4.
           k = mix(k, shade(k, 1.2f), clamp01((n - 0.4f) * 2));
           // Clouds come from a second noise field with its own seed, `seed + 9`.
           if (clouds) {
             float cl = fbm(u * 2.5f + 40, v * 4 + 3, seed + 9, 3);
             // The cloud field turns white between 0.55 and 0.75, up to 85%.
             k = mix(k, WHITE, smoothstep(0.55f, 0.75f, cl) * 0.85f);
           }
           // The light favours the front (z) and the upper left (negative dx and dy). A floor of
           // 0.25 keeps the dark side visible.
           float light = clamp01(0.25f + 0.9f * (z * 0.6f - dx * 0.35f - dy * 0.35f));
           // Shading is applied last, over land and clouds.
           return shade(k, light * 1.15f);
         });
}

// `a` and `b` are the two lines of text, and an empty `b` makes it a single line.
void textPanel(Canvas& c, const std::string& a, const std::string& b, Color fill, Color border, Color text) {
  // The panel is inset 3 pixels, with a 10-pixel corner radius and a 4-pixel border.
  panel(c, 3, 3, float(c.w) - 3, float(c.h) - 3, 10, fill, border, 4);
  // The font size is fitted to the longer line.
  size_t longest = std::max(a.size(), b.size());
  // The font size is capped at h/5 and shrunk so the longer line fits in w - 24, taking 0.72 of
  // the size per character, with a floor of 10. For 256 by 128 and "CONSTRUCTION" (12 characters):
  // 232 / 8.64 = 26.85 gives 26, then h/5 = 25, so the size is 25.
  int size = std::max(10, std::min(c.h / 5, int(float(c.w - 24) / (0.72f * float(longest)))));
  if (b.empty()) {
    // A single line is placed 0.4 of its size below the middle.
    drawCaption(c, a, cxOf(c), cyOf(c) + size * 0.4f, size, text, withAlpha(BLACK, 0.6f));
  } else {
    // Two lines go 0.25 of the size above the middle and 1.05 below it, 1.3 sizes apart.
    drawCaption(c, a, cxOf(c), cyOf(c) - size * 0.25f, size, text, withAlpha(BLACK, 0.6f));
    // The second line uses the same font size and shadow as the first.
    drawCaption(c, b, cxOf(c), cyOf(c) + size * 1.05f, size, text, withAlpha(BLACK, 0.6f));
  }
}

// A round boss creature made of the common enemy's look, larger. Without its
// face when the face is a part of its own (the giant zorblet's head).
void bigZorblet(Canvas& c, Color body, float hurt, bool face = true) {
  // The body sits 5% of the height below centre, with a radius of 0.4 of the smaller side.
  float cx = cxOf(c), cy = cyOf(c) + c.h * 0.05f, r = std::min(c.w, c.h) * 0.4f;
  // The body ball comes first.
  c.ball(cx, cy, r, body);
  // The belly is wider and lower than on the small zorblet.
  c.ellipse(cx, cy + r * 0.4f, r * 0.6f, r * 0.4f, withAlpha(shade(body, 1.4f), 0.9f));
  // Without a face, only the body and belly are drawn.
  if (!face) return;
  // The eyes mirror each other through `s`.
  for (int s = -1; s <= 1; s += 2) {
    // The eye whites are 0.2r, set 0.35r from the middle.
    c.circle(cx + s * r * 0.35f, cy - r * 0.25f, r * 0.2f, WHITE);
    // The pupils sit slightly inward and lower.
    c.circle(cx + s * r * 0.32f, cy - r * 0.2f, r * 0.1f, rgb(0x101018));
    // Angry brows.
    c.line(cx + s * r * 0.15f, cy - r * 0.42f, cx + s * r * 0.55f, cy - r * 0.55f, r * 0.05f, rgb(0x402010));
  }
  // The beak is drawn over the face.
  c.polygon({{cx - r * 0.18f, cy}, {cx + r * 0.18f, cy}, {cx, cy + r * 0.3f}}, rgb(0xFF9A20));
  // Bruise marks appear only when `hurt` is positive.
  if (hurt > 0) {
    // The fixed seed 7 keeps the bruise marks in the same places in every frame.
    Rng g(7);
    // The mark count is `hurt` times 6, rounded down, so hurt 0.5 gives 3 marks.
    for (int k = 0; k < int(hurt * 6); k++) {
      // Each mark has an angle and a distance from the centre up to 0.8r.
      float a = g.range(0, 2 * PI), d = g.range(0, r * 0.8f);
      // One draw per statement: the order in which a call's arguments are
      // worked out differs between compilers, and the data must not.
      float ex = g.range(-8, 8), ey = g.range(-8, 8);
      // Each mark is a short dark stroke from its point.
      c.line(cx + d * std::cos(a), cy + d * std::sin(a), cx + d * std::cos(a) + ex, cy + d * std::sin(a) + ey, 1.2f, rgb(0x503020));
    }
  }
}

// The giant zorblet's face, drawn over its body: eyes, brows and beak, more
// hurt with each frame (bruises, squinting, then crossed-out eyes).
void bossFace(Canvas& c, float hurt) {
  // The face is centred on the cell.
  float cx = cxOf(c), cy = cyOf(c);
  // The two eyes mirror through `s`.
  for (int s = -1; s <= 1; s += 2) {
    // The eyes sit 20 pixels each side of centre and 6 pixels up.
    float ex = cx + s * 20.0f, ey = cy - 6.0f;
    // Full hurt, which the last frame of `zorbletBossHead` reaches, replaces each eye with a
    // cross.
    if (hurt >= 1.0f) {
      // Two crossing strokes make each cross.
      c.line(ex - 8, ey - 8, ex + 8, ey + 8, 2.2f, rgb(0x101018));
      c.line(ex - 8, ey + 8, ex + 8, ey - 8, 2.2f, rgb(0x101018));
    } else {
      // Below full hurt, the eye's height shrinks by up to 60% and the pupil by up to 40%. At hurt
      // 0.5 the eye is 8.4 pixels tall and the pupil's radius is 4.8.
      c.ellipse(ex, ey, 12, 12 * (1.0f - 0.6f * hurt), WHITE);
      // The pupil is shifted 2 pixels toward the middle and 2 down.
      c.circle(ex - s * 2.0f, ey + 2, 6 * (1.0f - 0.4f * hurt), rgb(0x101018));
    }
    // Angry brows, drooping as it hurts.
    c.line(ex - s * 12.0f, ey - 16 + 6 * hurt, ex + s * 10.0f, ey - 22 + 12 * hurt, 2.4f, rgb(0x402010));
  }
  // The beak is a triangle from 6 to 24 pixels below the centre.
  c.polygon({{cx - 11, cy + 6}, {cx + 11, cy + 6}, {cx, cy + 24}}, rgb(0xFF9A20));
  // Bruises appear only with some hurt.
  if (hurt > 0) {
    // The same fixed seed, 7, keeps bruises in place from frame to frame while more are added.
    Rng g(7);
    // There are hurt times 8 bruises, rounded down, so the last frame has eight.
    for (int k = 0; k < int(hurt * 8); k++) {
      // Each bruise sits within 40 by 34 pixels of the centre.
      float x = cx + g.range(-40, 40), y = cy + g.range(-34, 34);
      // The bruises are translucent circles of radius 3 to 6.
      c.circle(x, y, g.range(3, 6), withAlpha(rgb(0x8050A0), 0.6f));
    }
  }
}

// The giant zorblet's foot, in the body's frame: a leg under the body's right
// side ending in three toes (the other foot is its mirror image).
void bossFoot(Canvas& c) {
  // The offsets are fixed pixels from the centre, so the foot lands in the right place only in a
  // cell the size of the body's.
  float cx = cxOf(c), cy = cyOf(c);
  // The leg and toes share one colour.
  Color k = rgb(0xFF9A20);
  // The leg runs from (cx + 28, cy + 56) down to the ankle at (cx + 32, cy + 70).
  c.line(cx + 28, cy + 56, cx + 32, cy + 70, 3.5f, k);
  // Three toes fan out from the ankle, 12 pixels apart at their ends.
  for (int t = -1; t <= 1; t++) c.line(cx + 32, cy + 70, cx + 32 + t * 12.0f, cy + 77, 2.5f, k);
}

// The clothed boss's pieces. The overlays are drawn in their own cells; their
// side files place them on the body when drawn at the boss's origin. Frame 0
// of the gloves is a whole wing in its glove (it replaces the wing's strip),
// frame 1 the glove alone (the falling piece); boots replace the feet.
void clothing(Canvas& c, const std::string& piece, int frame) {
  // Most pieces mix positions relative to the centre with fixed pixel positions, so they assume
  // the cell sizes of their rows.
  float cx = cxOf(c), cy = cyOf(c), w = float(c.w), h = float(c.h);
  // `piece` is matched against these lowercase names. Any other string draws the bare body.
  if (piece == "gloves") {
    // The gloves' colour.
    Color g = rgb(0xE03030);
    // Frame 0 of the gloves is a whole wing with its glove; any other frame is the glove alone.
    if (frame == 0) {
      // This wing outline follows the shape of `zorbletBossWing`'s outline, with different insets.
      c.polygon({{4, cy}, {w - 40, 8}, {w - 46, cy}, {w - 40, h - 8}, {w * 0.5f, h - 4}, {w * 0.25f, cy + 14}}, rgb(0xF0F0F8));
      // The glove sits 30 pixels in from the wing's right end.
      float gx = w - 30;
      // The glove's palm.
      c.ellipse(gx, cy, 22, 20, g);
      // Three fingers, 12 pixels apart, run down the glove's right side.
      for (int k = 0; k < 3; k++) c.ellipse(gx + 18, cy - 12 + 12 * k, 8, 5, g);
      // A light cuff on the glove's left.
      c.box(gx - 22, cy, 5, 16, 2, rgb(0xFFFFFF));
    } else {
      // The falling glove: a palm, a thumb, three fingers along the top, and a cuff below.
      c.ellipse(cx, cy + 4, 16, 18, g);
      c.ellipse(cx + 16, cy - 2, 7, 10, g);
      for (int k = 0; k < 3; k++) c.ellipse(cx - 9 + 9 * k, cy - 16, 4.5f, 9, g);
      c.box(cx, cy + 22, 14, 5, 2, rgb(0xFFFFFF));
    }
  } else if (piece == "scarf") {
    // The scarf's colour.
    Color s = rgb(0x30A0E0);
    // The wrap is a wide band 10 pixels above centre.
    c.box(cx, cy - 10, w * 0.42f, 8, 7, s);
    // The hanging end goes down on the right.
    c.box(cx + 30, cy + 12, 9, 18, 4, s);
    // Five light stripes spaced 0.17w across the band.
    for (int k = 0; k < 5; k++) c.box(cx - w * 0.35f + k * w * 0.17f, cy - 10, 4, 8, 0, rgb(0xFFFFFF));
  } else if (piece == "boots") {
    // A boot in the body's frame, where the foot stands.
    Color b = rgb(0x603818);
    // Any nonzero frame mirrors the boot (s = -1), so one drawing serves both feet.
    float s = frame ? -1.0f : 1.0f;
    // The shaft of the boot.
    c.box(cx - s * 2, cy - 6, 9, 14, 3, b);
    // The toe is pushed toward the side given by `s`.
    c.ellipse(cx + s * 6, cy + 12, 16, 8, b);
    // The boot's cuff.
    c.box(cx - s * 2, cy - 20, 10, 3, 1, rgb(0xF0F0F0));
  } else if (piece == "cap") {
    // The cap's crown fills most of the cell.
    c.ellipse(cx, cy + 6, w * 0.38f, h * 0.38f, rgb(0x2040C0));
    // A band under the crown.
    c.box(cx, cy + 14, w * 0.45f, 6, 3, rgb(0x2040C0));
    // The brim sticks out 22 pixels to the right.
    c.ellipse(cx + 22, cy + 20, 22, 6, rgb(0x102070));
    // A pompom on top.
    c.circle(cx, cy - h * 0.32f, 5, rgb(0xFFFFFF));
  } else if (piece == "pants") {
    // The trousers' colour.
    Color p = rgb(0x30507A);
    // The waistband is a box across the top.
    c.box(cx, cy - h * 0.3f, w * 0.42f, h * 0.12f, 3, p);
    // Short legs, so the boots show below them.
    c.polygon({{cx - w * 0.42f, cy - h * 0.3f}, {cx - 2, cy - h * 0.3f}, {cx - 4, cy + h * 0.1f}, {cx - w * 0.4f, cy + h * 0.1f}}, p);
    // The right leg mirrors the left leg drawn just above.
    c.polygon({{cx + w * 0.42f, cy - h * 0.3f}, {cx + 2, cy - h * 0.3f}, {cx + 4, cy + h * 0.1f}, {cx + w * 0.4f, cy + h * 0.1f}}, p);
    // A belt line along the top of the waistband.
    c.box(cx, cy - h * 0.36f, w * 0.42f, 3, 0, rgb(0x5A3010));
  } else if (piece == "coat") {
    // Open in front, so the face stays in sight.
    Color k = rgb(0x8A2030);
    // Each loop pass draws one half of the coat, mirrored by `s`.
    for (int s = -1; s <= 1; s += 2) {
      // The coat's panel is a five-point shape reaching from y = 14 down to the bottom margin.
      c.polygon({{cx + s * 36.0f, 14}, {cx + s * 70.0f, 24}, {cx + s * w * 0.47f, h - 6}, {cx + s * 30.0f, h - 6}, {cx + s * 40.0f, 90}}, k);
      // The lapel over the panel's upper edge.
      c.polygon({{cx + s * 36.0f, 14}, {cx + s * 52.0f, 18}, {cx + s * 42.0f, 60}}, rgb(0xF0E8D8));
      // Three buttons at y = 100, 120 and 140 on each half.
      for (int b = 0; b < 3; b++) c.circle(cx + s * 38.0f, 100 + b * 20.0f, 3.5f, rgb(0xFFD040));
    }
  } else if (piece == "shirt") {
    // The shirt's colour.
    Color k = rgb(0x40A060);
    // One outline covers the body and the sleeves, with a V neck dipping to y = 46.
    c.polygon({{cx - w * 0.3f, 30}, {cx - 14, 30}, {cx, 46}, {cx + 14, 30}, {cx + w * 0.3f, 30}, {cx + w * 0.46f, 52}, {cx + w * 0.34f, 62}, {cx + w * 0.3f, h - 6}, {cx - w * 0.3f, h - 6}, {cx - w * 0.34f, 62}, {cx - w * 0.46f, 52}}, k);
    // Four lighter lines across the front, 18 pixels apart from y = 58.
    for (int s = 0; s < 4; s++) c.box(cx, 58 + s * 18.0f, w * 0.3f, 2, 0, shade(k, 1.3f));
  } else if (piece == "underwear") {
    // The underwear's outline.
    c.polygon({{cx - w * 0.42f, 8}, {cx + w * 0.42f, 8}, {cx + w * 0.3f, h - 6}, {cx + 10, h - 14}, {cx - 10, h - 14}, {cx - w * 0.3f, h - 6}}, rgb(0xF0F0F8));
    // Six dots in a zigzag of two rows.
    for (int k = 0; k < 6; k++) c.circle(cx - 36 + k * 14.0f, 24 + (k % 2) * 12.0f, 4, rgb(0xFF6090));
  } else if (piece == "undershirt") {
    // The undershirt is one outline with a V neck and short sleeves.
    c.polygon({{cx - w * 0.2f, 16}, {cx - 16, 16}, {cx, 30}, {cx + 16, 16}, {cx + w * 0.2f, 16}, {cx + w * 0.36f, 32}, {cx + w * 0.34f, h - 6}, {cx - w * 0.34f, h - 6}, {cx - w * 0.36f, 32}}, rgb(0xF8F8F0));
  } else {  // naked: the body under the clothes, its face a part of its own
    // With `face` false, `bigZorblet` stops after the body and belly.
    bigZorblet(c, rgb(0xFFD8B0), 0, false);
  }
}

// `level` picks the accent colour (`level % 5`) and makes the barrel grow.
void laserGun(Canvas& c, int level) {
  // The gun is centred on the cell.
  float cx = cxOf(c), cy = cyOf(c);
  // Five accent colours, indexed by `level % 5`.
  const Color tints[5] = {rgb(0xE04040), rgb(0x40C0E0), rgb(0x60E060), rgb(0x808890), rgb(0xC060FF)};
  Color t = tints[level % 5];
  // The gun's round body.
  c.ball(cx, cy, 15, rgb(0x707880));
  // The barrel thickens by 0.6 pixels per level.
  c.box(cx + 12, cy, 12, 4 + level * 0.6f, 2, rgb(0x505860));
  // The muzzle tip in the accent colour.
  c.box(cx + 22, cy, 3, 5 + level * 0.6f, 1, t);
  // A core in the accent colour on the body.
  c.circle(cx, cy, 6, t);
  // A glow over the core.
  c.glow(cx, cy, 10, t, 0.5f);
}

// The bubble's text is drawn light blue (0xFF80C0FF) over it, so the body is
// dark with a light rim. The body fills the frame but for a one-pixel margin
// and the bottom 12 rows, where the tail points down-left inside the mesh's
// fixed left and bottom borders; the text block, centred 5 units above the
// panel's middle, then sits in the middle of the body.
void speechBubbleFrame(Canvas& c, int style) {
  // Working in floats keeps the half-pixel centres exact.
  const float w = float(c.w), h = float(c.h);
  const Color rim = rgb(0xE0E8F4);
  // Any nonzero `style` picks the second body colour.
  const Color fill = style ? rgb(0x3A2452) : rgb(0x14284C);
  // The body stops 13 rows above the bottom edge. The rows below it hold the tail.
  const float bodyBottom = h - 13.0f;
  // The rim box spans x from 1 to w - 1 and y from 1 to `bodyBottom`. For h = 64 that is a centre
  // y of 26 and a half height of 25.
  c.box(w / 2, (1.0f + bodyBottom) / 2, w / 2 - 1, (bodyBottom - 1.0f) / 2, 10, rim);
  // The fill is inset 2 pixels with a slightly smaller corner radius, leaving a rim 2 pixels wide.
  c.box(w / 2, (1.0f + bodyBottom) / 2, w / 2 - 3, (bodyBottom - 1.0f) / 2 - 2, 8, fill);
  // The tail triangle runs from the body's lower edge down to (5, h - 1), near the bottom-left
  // corner.
  c.polygon({{8, bodyBottom - 2}, {24, bodyBottom - 2}, {5, h - 1}}, rim);
  // A smaller fill triangle inside the tail overlaps the body's fill, so no rim line shows where
  // the tail joins.
  c.polygon({{10, bodyBottom - 3}, {21, bodyBottom - 3}, {7.5f, h - 4}}, fill);
}

// `language` indexes a flag design, and any index past 3 falls to the default.
void flag(Canvas& c, int language) {
  // The flag fills the whole cell.
  float w = float(c.w), h = float(c.h);
  // `stripeV` paints three vertical thirds, left to right.
  auto stripeV = [&](Color a, Color b, Color d) {
    // Each third is a box of half-width w/6.
    c.box(w / 6, h / 2, w / 6, h / 2, 0, a);
    // The middle third.
    c.box(w / 2, h / 2, w / 6, h / 2, 0, b);
    // The right third.
    c.box(5 * w / 6, h / 2, w / 6, h / 2, 0, d);
  };
  // The flag design is chosen by `language`.
  switch (language) {
    case 0: {  // English: blue field, white and red saltire and cross
      // The field fills the whole cell.
      c.box(w / 2, h / 2, w / 2, h / 2, 0, rgb(0x1A3A8A));
      // The white diagonals are drawn first, 4 pixels wide.
      c.line(0, 0, w, h, 4, WHITE);
      c.line(w, 0, 0, h, 4, WHITE);
      // The thinner diagonals on top leave white edging.
      c.line(0, 0, w, h, 1.4f, rgb(0xD02030));
      c.line(w, 0, 0, h, 1.4f, rgb(0xD02030));
      // The white cross is 12 pixels wide.
      c.box(w / 2, h / 2, w / 2, 6, 0, WHITE);
      c.box(w / 2, h / 2, 6, h / 2, 0, WHITE);
      // A 7-pixel cross over it leaves white borders.
      c.box(w / 2, h / 2, w / 2, 3.5f, 0, rgb(0xD02030));
      c.box(w / 2, h / 2, 3.5f, h / 2, 0, rgb(0xD02030));
      break;
    }
    // Case 1: three vertical stripes.
    case 1: stripeV(rgb(0x1A3A9A), WHITE, rgb(0xE02030)); break;
    // Case 2: three horizontal thirds, each a box of half-height h/6.
    case 2:
      c.box(w / 2, h / 6, w / 2, h / 6, 0, rgb(0x101010));
      c.box(w / 2, h / 2, w / 2, h / 6, 0, rgb(0xE02020));
      c.box(w / 2, 5 * h / 6, w / 2, h / 6, 0, rgb(0xFFCC00));
      break;
    // Case 3: three vertical stripes.
    case 3: stripeV(rgb(0x10A040), WHITE, rgb(0xE02030)); break;
    // Any other value: three horizontal thirds.
    default:
      c.box(w / 2, h / 6, w / 2, h / 6, 0, rgb(0xC81020));
      c.box(w / 2, h / 2, w / 2, h / 6, 0, rgb(0xFFC400));
      c.box(w / 2, 5 * h / 6, w / 2, h / 6, 0, rgb(0xC81020));
      break;
  }
  // A one-pixel half-transparent outline just inside the cell's edge. The absolute distance to a
  // box inset by half a pixel, minus 0.5, leaves a one-pixel-wide stroke.
  c.fillColor([&](float x, float y) { return std::fabs(sdBox(x, y, w / 2, h / 2, w / 2 - 0.5f, h / 2 - 0.5f)) - 0.5f; }, withAlpha(BLACK, 0.5f));
}

// `heading` is in radians.
void scooter(Canvas& c, float heading) {
  // The scooter is centred on the cell.
  float cx = cxOf(c), cy = cyOf(c);
  // A small round pod with a windshield facing its direction of travel.
  c.ball(cx, cy, 10, rgb(0xE07030));
  // `dy` is negated because y grows downward. Heading 0 faces right and PI/2 faces up the screen.
  float dx = std::cos(heading), dy = -std::sin(heading);
  // The windshield sits 5 pixels ahead along the heading.
  c.circle(cx + dx * 5, cy + dy * 5, 4.5f, rgb(0x80D0FF));
  // A dark circle 9 pixels behind.
  c.circle(cx - dx * 9, cy - dy * 9, 3, rgb(0x505050));
  // The exhaust glow 12 pixels behind.
  c.glow(cx - dx * 12, cy - dy * 12, 5, rgb(0xFFA040), 0.8f);
}

// The whole sheet is one equirectangular world map.
void mapDraw(Canvas& c) {
  // The map spans the whole sheet.
  float w = float(c.w), h = float(c.h);
  // The ocean fills every pixel.
  c.paintAll([&](float x, float y) {
    // Ocean depth comes from fractal noise at a 40-pixel scale, blended between two blues.
    float n = fbm(x / 40, y / 40, 3, 3, int(w / 40));
    return mix(rgb(0x0B2E5C), rgb(0x174A86), n);
  });
  // Continents as rough outlines in longitude and latitude degrees.
  auto P = [&](float lon, float lat) { return Pt{(lon + 180) / 360 * w, (90 - lat) / 180 * h}; };
  // Each outline is a closed list of (longitude, latitude) points. They are mapped by `P`, which
  // sends lon -180 to x 0 and lat 90 to y 0; for example lon 0, lat 0 lands at (w/2, h/2).
  const std::vector<std::vector<std::pair<float, float>>> lands = {
      {{-168, 66}, {-140, 70}, {-95, 72}, {-80, 63}, {-60, 56}, {-55, 48}, {-70, 43}, {-76, 35}, {-81, 25}, {-97, 27},
       {-97, 19}, {-87, 15}, {-80, 8}, {-92, 15}, {-105, 20}, {-112, 30}, {-124, 40}, {-125, 49}, {-135, 58}, {-152, 59}, {-166, 60}},
      {{-80, 9}, {-75, 11}, {-62, 10}, {-50, 0}, {-35, -6}, {-39, -15}, {-48, -26}, {-58, -38}, {-66, -55}, {-72, -50},
       {-74, -40}, {-71, -18}, {-81, -5}},
      {{-10, 36}, {-9, 43}, {-2, 47}, {-5, 48}, {2, 51}, {8, 54}, {10, 58}, {5, 62}, {15, 69}, {28, 71}, {60, 70},
       {80, 73}, {110, 76}, {140, 72}, {170, 66}, {160, 60}, {142, 52}, {135, 43}, {122, 40}, {121, 30}, {110, 20},
       {106, 10}, {100, 14}, {98, 8}, {92, 21}, {80, 15}, {77, 8}, {72, 20}, {66, 25}, {57, 25}, {52, 27}, {48, 30},
       {35, 33}, {27, 37}, {26, 41}, {23, 37}, {20, 40}, {16, 38}, {12, 44}, {8, 44}, {3, 43}, {-5, 36}},
      {{-17, 21}, {-16, 12}, {-8, 4}, {5, 5}, {9, 3}, {13, -5}, {12, -18}, {18, -34}, {26, -34}, {33, -25}, {40, -15},
       {40, -5}, {51, 11}, {43, 12}, {32, 30}, {20, 32}, {10, 37}, {-6, 36}},
      {{114, -22}, {122, -18}, {130, -12}, {137, -12}, {142, -11}, {146, -19}, {153, -26}, {150, -37}, {140, -38},
       {130, -32}, {116, -35}, {114, -29}},
      {{-50, 60}, {-40, 60}, {-20, 70}, {-20, 80}, {-60, 82}, {-70, 76}, {-55, 68}},
      {{-180, -72}, {180, -72}, {180, -90}, {-180, -90}},
      {{130, 31}, {140, 35}, {142, 40}, {141, 45}, {138, 37}, {131, 34}},
      {{-6, 50}, {1, 51}, {-1, 55}, {-3, 58}, {-6, 56}},
  };
  // Each land outline is filled in turn.
  for (const auto& land : lands) {
    // The outline's pixel positions.
    std::vector<Pt> poly;
    // Each (lon, lat) pair goes through `P`.
    for (auto& ll : land) poly.push_back(P(ll.first, ll.second));
    // The fill tests against the polygon's outline.
    c.fill([&](float x, float y) { return sdPolygon(x, y, poly); },
           [&](float x, float y) {
             // Land colour comes from noise at a 25-pixel scale.
             float n = fbm(x / 25, y / 25, 8, 3);
             // The pixel row is turned back into latitude (0 at the middle row, 90 at top or
             // bottom), so ice follows real latitude whatever the sheet's size.
             float lat = std::fabs(90 - y / h * 180);
             // Greens give way to tans as the noise rises.
             Color k = mix(rgb(0x3C8A3A), rgb(0xB8A060), clamp01((n - 0.45f) * 3));
             // Above 62 degrees the land blends toward ice, fully iced from 68.
             if (lat > 62) k = mix(k, rgb(0xEEF2F6), clamp01((lat - 62) / 6));
             return k;
           });
  }
  // Meridians and parallels.
  for (int lon = -150; lon <= 150; lon += 30) c.line(P(float(lon), 90).x, 0, P(float(lon), 90).x, h, 0.3f, withAlpha(WHITE, 0.25f));
  // Parallels every 30 degrees from -60 to 60. Together with the meridians before it, this draws a
  // faint grid.
  for (int lat = -60; lat <= 60; lat += 30) c.line(0, P(0, float(lat)).y, w, P(0, float(lat)).y, 0.3f, withAlpha(WHITE, 0.25f));
}

void starfieldDraw(Canvas& c, bool hyperspace) {
  // The sheet is cleared to near black first, so the later layers blend onto a known background.
  c.paintAll([&](float, float) { return rgb(0x000004); });
  // Faint nebula, tileable.
  if (!hyperspace)
    c.paintAll([&](float x, float y) {
      // The nebula uses noise at a 64-pixel scale with a y stretch factor. It shows only where the
      // noise passes 0.45.
      float n = fbm(x / 64, y / 64.0f * (512.0f / 381.0f), 12, 4, 8);
      // The nebula's alpha ramps in above that threshold.
      return withAlpha(mix(rgb(0x201040), rgb(0x102848), n), clamp01((n - 0.45f) * 1.4f));
    });
  // Each mode has its own seed, so each sheet's stars are fixed.
  Rng g(hyperspace ? 99 : 42);
  // Hyperspace has 140 streaks; the plain field has 420 stars.
  int count = hyperspace ? 140 : 420;
  // Each star is placed once and then drawn at its copies.
  for (int k = 0; k < count; k++) {
    // The x and y positions are drawn in separate declarations, so they are taken in a fixed
    // order.
    float x = g.range(0, float(c.w)), y = g.range(0, float(c.h));
    // `b` sets the brightness, and the next draw the tint.
    float b = g.f();
    // The tint blends between two colours.
    Color tint = mix(rgb(0xA0C0FF), rgb(0xFFE8C0), g.f());
    // Each star is drawn at nine copies shifted by the sheet's width and height. A star near an
    // edge then also appears across the opposite edge, so the sheet repeats without seams.
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++) {
        // The copy's position.
        float ox = x + float(dx * c.w), oy = y + float(dy * c.h);  // wrap so the tile repeats
        // In hyperspace each star becomes a streak.
        if (hyperspace) {
          // Streaks run downward for 20 to 80 pixels. They are brighter and thicker with `b`, and
          // their alpha grows toward the lower end.
          float len = 20 + 60 * b;
          // The streak is a segment from the star down by its length.
          c.fill([&](float px, float py) { return sdSegment(px, py, ox, oy, ox, oy + len, 0.6f + b); },
                 [&](float, float py) { return withAlpha(tint, clamp01((py - oy) / len) * (0.4f + 0.6f * b)); },
                 ox - 4, oy - 4, ox + 4, oy + len + 4);
        } else if (b > 0.93f) {
          // Only stars with `b` above 0.93 get a glow and a white core.
          c.glow(ox, oy, 5, tint, 0.9f, 2.5f);
          c.circle(ox, oy, 1.1f, WHITE);
        } else {
          // Other stars are dots whose size and opacity both grow with `b`.
          c.circle(ox, oy, 0.35f + 0.6f * b, withAlpha(tint, 0.35f + 0.65f * b));
        }
      }
  }
}

void galaxyDraw(Canvas& c) {
  // The galaxy is centred on the sheet.
  float cx = cxOf(c), cy = cyOf(c);
  // The sheet is cleared to a dark background.
  c.paintAll([&](float, float) { return rgb(0x02020A); });
  // The galaxy is painted over every pixel.
  c.paintAll([&](float x, float y) {
    // The offset is scaled to an ellipse 0.45w wide and 0.3h tall, so r = 1 is the galaxy's edge.
    float dx = (x - cx) / (c.w * 0.45f), dy = (y - cy) / (c.h * 0.3f);
    // `r` is the scaled distance and `a` the angle.
    float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    // cos(2a - 5r) gives two arms that wind outward.
    float arm = 0.5f + 0.5f * std::cos(2 * a - 5 * r);
    // Fractal noise at a 30-pixel scale.
    float n = fbm(x / 30, y / 30, 21, 4);
    // Brightness fades to 0 at r = 1, is boosted along the arms, and is varied by noise.
    float v = clamp01((1 - r) * 1.2f) * (0.35f + 0.65f * arm) * (0.6f + 0.6f * n);
    // The colour blends by brightness.
    Color k = mix(rgb(0x3040A0), rgb(0xE0C0FF), v);
    // Within r < 0.25 the colour whitens toward a bright core.
    k = mix(k, rgb(0xFFF0D0), clamp01(1 - r * 4));
    // Alpha follows brightness.
    return withAlpha(k, clamp01(v * 1.3f));
  });
  // The fixed seed 3 gives the same 300 background stars every run.
  Rng g(3);
  // 300 stars.
  for (int k = 0; k < 300; k++) {
    // Draws in declarations, not as call arguments: compilers work out a
    // call's arguments in different orders, and the data must not differ.
    float x = g.range(0, float(c.w)), y = g.range(0, float(c.h)), r = g.range(0.3f, 1.1f), alpha = g.range(0.3f, 1);
    // Each star is a white dot with its own alpha.
    c.circle(x, y, r, withAlpha(WHITE, alpha));
  }
}

// Four frames: 0 is the title's glow layer, 1 the plain title, 2 the subtitle's glow layer, 3 the
// plain subtitle.
void logoFrame(Canvas& c, int frame) {
  // Even frames are glow layers. Frames 0 and 1 are the title.
  bool glow = frame % 2 == 0, title = frame < 2;
  // The text is drawn on a separate canvas `t` so the glow frames can blur it before it goes onto
  // `c`.
  Canvas t(c.w, c.h);
  if (title) {
    // The title is drawn in large type.
    drawCaption(t, "QMXDEMO", cxOf(c), cyOf(c) + 30, 84, glow ? rgb(0x40A0FF) : rgb(0xFFF4D0), glow ? Color{} : rgb(0xC04010));
  } else {
    // The subtitle is drawn smaller.
    drawCaption(t, "A  SPACE  SHOOTER", cxOf(c), cyOf(c) + 14, 36, glow ? rgb(0xFF8040) : rgb(0xFFFFFF), glow ? Color{} : rgb(0x2050B0));
  }
  // The glow layer is blurred over 6 pixels.
  if (glow) t.blur(6);
  // The layer goes onto the frame.
  c.draw(t, 0, 0);
  // In glow frames the blurred layer goes on a second time, which makes the glow denser.
  if (glow) c.draw(t, 0, 0);
}

// This chooses a painter by the row's name. Unknown names fall through to the last branch.
void drawByName(const ResourceRow& row, int f, Canvas& c) {
  // The row's name as a string, for the comparisons below.
  std::string n = row.name;
  // The cell's centre, shared by most painters.
  float cx = cxOf(c), cy = cyOf(c);
  // `t` = f / frames, so it never reaches 1 and a looping animation's last frame leads back into
  // frame 0. Eight frames give 0, 0.125, up to 0.875. A single-frame row gets 0.
  float t = row.frames > 1 ? float(f) / float(row.frames) : 0.0f;
  // The three bar rows share one drawing: frame 0 is the empty trough and any other frame is the
  // fill.
  if (n == "progressBar" || n == "percentageBar" || n == "progressBoss") {
    // Only the fill colour differs between the three bars.
    Color fillCol = n == "progressBoss" ? rgb(0xE03040) : (n == "percentageBar" ? rgb(0x40C060) : rgb(0x40A0FF));
    // The trough's corner radius is half the height less one, which gives round ends.
    if (f == 0) panel(c, 1, 1, float(c.w) - 1, float(c.h) - 1, float(c.h) / 2 - 1, rgb(0x182030), rgb(0x8090B0), 2);
    else c.box(cx, cy, cx - 3, cy - 3, float(c.h) / 2 - 3, fillCol), c.box(cx, cy - c.h * 0.15f, cx - 6, c.h * 0.12f, 2, withAlpha(WHITE, 0.35f));
  } else if (n == "mousePointer") {
    // An arrow with its tip at the frame's top left corner; pressed frames shrink and tint.
    float s = 1.4f - 0.08f * float(f), x0 = 1.5f, y0 = 1.5f;
    // The arrow shrinks by 0.08 per frame: frame 0 has s = 1.4 and frame 3 has s = 1.16. The tip
    // stays at (1.5, 1.5).
    std::vector<Pt> arrow = {{x0, y0}, {x0, y0 + 14 * s}, {x0 + 4 * s, y0 + 10 * s}, {x0 + 7 * s, y0 + 15.5f * s},
                             {x0 + 9.5f * s, y0 + 14.5f * s}, {x0 + 6.5f * s, y0 + 9 * s}, {x0 + 11 * s, y0 + 9 * s}};
    // The full-size arrow is drawn black and becomes the outline.
    c.polygon(arrow, BLACK);
    // `inner` is a copy of the arrow's points.
    std::vector<Pt> inner = arrow;
    // The inner arrow is scaled to 78% about the tip and shifted (1, 2), leaving a black edge
    // around it.
    for (Pt& p : inner) p = {x0 + (p.x - x0) * 0.78f + 1.0f, y0 + (p.y - y0) * 0.78f + 2.0f};
    // The inner arrow's tint goes from white toward a blue-ish colour by f / 3.
    c.polygon(inner, mix(WHITE, rgb(0x80C0FF), float(f) / 3));
  } else if (n == "quarnelco") {
    // The emblem is at x = 48 and the lettering is centred at x = 170, so this art needs a wide
    // cell.
    c.ball(48, cy, 34, rgb(0x3070D0));
    // A ring inside the emblem.
    c.ring(48, cy, 26, 3, rgb(0xFFD040));
    // A vertical bar across the emblem.
    c.line(48, cy - 26, 48, cy + 26, 3, rgb(0xFFD040));
    // The first caption.
    drawCaption(c, "QUARNEL", 170, cy + 2, 30, WHITE, rgb(0x203060));
    // The smaller second caption, with its last argument false.
    drawCaption(c, "games", 170, cy + 30, 20, rgb(0xFFD040), rgb(0x203060), false);
  } else if (n == "languageFlags") {
    // The frame index doubles as the language index.
    flag(c, f);
  } else if (n == "autoConfigure") {
    // Frame 0: a single white texel at (3, 3) for the texel alignment test;
    // frame 1: opaque white; frame 2: grey; frame 3: fully transparent blue.
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        // The canvas pixels are stored as floats, four per pixel, in rows. No branch here writes
        // frame 3, so `finishSheet` sets that frame on the finished sheet.
        float* p = &c.px[(size_t(y) * c.w + x) * 4];
        if (f == 0) {
          // Frame 0: a single white texel at (3, 3) with zero elsewhere.
          float v = (x == 3 && y == 3) ? 1.0f : 0.0f;
          // Colour channels.
          p[0] = p[1] = p[2] = v;
          // Alpha.
          p[3] = v;
        } else if (f == 1) {
          // Frame 1: opaque white.
          p[0] = p[1] = p[2] = p[3] = 1;
        } else if (f == 2) {
          // Frame 2: mid grey.
          p[0] = p[1] = p[2] = 0.5f;
          // Frame 2 is fully opaque.
          p[3] = 1;
        }
      }
  } else if (n == "networkPredictor") {
    // A translucent ring of radius 18.
    c.ring(cx, cy, 18, 1.5f, withAlpha(rgb(0x80FF80), 0.8f));
    // Four ticks outside the ring.
    for (int k = 0; k < 4; k++) {
      // The ticks are at right angles, starting to the right.
      float a = k * PI / 2;
      // Each tick runs from 12 to 22 pixels out.
      c.line(cx + 12 * std::cos(a), cy + 12 * std::sin(a), cx + 22 * std::cos(a), cy + 22 * std::sin(a), 1.2f, withAlpha(rgb(0x80FF80), 0.8f));
    }
  } else if (n == "crosshair") {
    // The crosshair's ring has radius 10.
    c.ring(cx, cy, 10, 1.4f, rgb(0xFF3030));
    // Four arms at right angles.
    for (int k = 0; k < 4; k++) {
      // The arm directions.
      float a = k * PI / 2;
      // Each arm runs from 5 to 15 pixels, crossing the ring.
      c.line(cx + 5 * std::cos(a), cy + 5 * std::sin(a), cx + 15 * std::cos(a), cy + 15 * std::sin(a), 1.0f, rgb(0xFF3030));
    }
  } else if (n == "pushpin") {
    // The pin runs from the centre down to 2 pixels above the bottom.
    c.line(cx, cy, cx, float(c.h) - 2, 1, rgb(0xC0C0C0));
    // The head takes the player colour of `f % 4`.
    c.ball(cx, cy - 6, 6.5f, PLAYER[f % 4]);
  } else if (n == "ladder") {
    // Two rails with rungs every 16 pixels.
    c.box(cx, 2.5f, cx, 1.5f, 0, rgb(0xD8C080));
    // The two rails run along the top and bottom edges, the full width.
    c.box(cx, float(c.h) - 2.5f, cx, 1.5f, 0, rgb(0xD8C080));
    // Rungs every 16 pixels, starting at x = 8.
    for (int x = 8; x < c.w; x += 16) c.box(float(x), cy, 1.5f, cy - 2, 0, rgb(0xB89850));
  } else if (n == "mapMarker") {
    // A light disc.
    c.ball(cx, cy, 9, rgb(0xE0E0E0));
    // A dark ring just outside it.
    c.ring(cx, cy, 10, 1, rgb(0x404040));
  } else if (n == "logo") {
    logoFrame(c, f);
  } else if (n == "debugCircle") {
    // A circle outline 2 pixels inside the cell.
    c.ring(cx, cy, cx - 2, 1, rgb(0x00FF00));
  } else if (n == "debugGroup") {
    // A one-pixel-wide square outline 2 pixels inside the edge.
    c.fillColor([&](float x, float y) { return std::fabs(sdBox(x, y, cx, cy, cx - 2, cy - 2)) - 1; }, rgb(0xFF00FF));
    // A diagonal from corner to corner.
    c.line(4, 4, float(c.w) - 4, float(c.h) - 4, 0.8f, rgb(0xFF00FF));
    // The other diagonal.
    c.line(float(c.w) - 4, 4, 4, float(c.h) - 4, 0.8f, rgb(0xFF00FF));
  } else if (n == "editbox") {
    // Frame 0 is the resting look, frame 1 the focused one with a lighter border, and 2 or more a
    // third fill.
    Color fill = f == 0 ? rgb(0x101828) : (f == 1 ? rgb(0x203860) : rgb(0x304878));
    // The panel is slightly translucent.
    panel(c, 1, 1, float(c.w) - 1, float(c.h) - 1, 8, withAlpha(fill, 0.9f), f == 1 ? rgb(0x80C0FF) : rgb(0x5070A0), 2);
  } else if (n == "button") {
    // The resting body is deep enough for the dim blue-grey of panel titles to read on.
    Color fill = f == 0 ? rgb(0x0E1A34) : (f == 1 ? rgb(0x3A70C8) : rgb(0xD89028));
    // Frame 0 rests, frame 1 gets its own fill and a lighter border, and 2 or more a third fill.
    panel(c, 1, 1, float(c.w) - 1, float(c.h) - 1, 14, fill, f == 1 ? rgb(0xC0E0FF) : rgb(0x10203A), 2.5f);
    // A soft highlight strip near the top of every button frame.
    c.box(cx, 9, cx - 14, 3, 3, withAlpha(WHITE, 0.25f));
  } else if (n == "speechBubble") {
    // The frame index is the bubble style.
    speechBubbleFrame(c, f);
  } else if (n == "scoreboard") {
    // A translucent panel.
    panel(c, 1, 1, float(c.w) - 1, float(c.h) - 1, 8, withAlpha(rgb(0x102040), 0.75f), rgb(0x4070B0), 2);
  } else if (n == "hud") {
    if (f == 0) {  // player panel: score plate and heat gauge trough
      // The panel starts at -10 so its left and top rounded corners fall off the canvas, leaving
      // only the lower-right corner rounded.
      panel(c, -10, -10, float(c.w) - 1, float(c.h) - 1, 10, withAlpha(rgb(0x142038), 0.85f), rgb(0x5080C0), 2);
      // The gauge trough sits at a fixed position: x = 209, y = 14.
      c.box(209, 14, 40, 6, 3, rgb(0x080C14));
      // A flame beside the gauge (no lettering: the panel is also drawn mirrored).
      c.ellipse(156, 16, 5, 7, rgb(0xFF7020));
      c.polygon({{151, 14}, {156, 3}, {161, 14}}, rgb(0xFF7020));
      // A smaller inner ellipse over the flame.
      c.ellipse(156, 18, 2.5f, 4, rgb(0xFFE060));
    } else if (f == 1 || f == 2) {  // counter panels: lives, missiles, weapon, food icons
      // Frame 1 is the left panel and frame 2 the right.
      bool left = f == 1;
      // Each panel runs past the bottom edge and past its outer side edge (left for frame 1, right
      // for frame 2), so only its inner upper corner shows rounded.
      panel(c, left ? -10.0f : 1.0f, 1, left ? float(c.w) - 1 : float(c.w) + 10, float(c.h) + 10, 10, withAlpha(rgb(0x142038), 0.85f), rgb(0x5080C0), 2);
      // Icons 10 pixels left of where the display writes each count.
      float base = left ? 82 : 37;
      // Four icons, 40 pixels apart. For the left panel they are centred at x = 86, 126, 166 and
      // 206.
      for (int k = 0; k < 4; k++) {
        // All icons are centred on row 14.
        float x = base + 40.0f * float(k) + 4, y = 14;
        // Icon 0 is a triangle.
        if (k == 0) c.polygon({{x, y - 7}, {x + 6, y + 6}, {x - 6, y + 6}}, PLAYER[0]);
        // Icon 1 is a missile body with a nose.
        if (k == 1) c.box(x, y, 6, 2.5f, 2, rgb(0xE0E0E0)), c.polygon({{x + 6, y - 2.5f}, {x + 10, y}, {x + 6, y + 2.5f}}, rgb(0xFF4040));
        // Icon 2 is a lightning-bolt shape.
        if (k == 2) c.polygon({{x - 2, y - 7}, {x + 4, y - 7}, {x + 1, y - 1}, {x + 5, y - 1}, {x - 3, y + 8}, {x, y + 1}, {x - 4, y + 1}}, rgb(0xFFD040));
        // Icon 3 is an apple with a stem.
        if (k == 3) c.ball(x, y + 1, 5.5f, rgb(0xE02828)), c.line(x, y - 4, x + 1, y - 7, 0.8f, rgb(0x6A4020));
      }
    } else if (f == 3) {  // heat gauge fill
      // A ramp between two colours across the width.
      c.paintAll([&](float x, float) { return mix(rgb(0x40E060), rgb(0xFF3020), x / float(c.w)); });
    } else {  // bonus notice panel, its left end at the screen edge
      // Starting at -12 hides the left corners off the canvas.
      panel(c, -12, 1, float(c.w) - 1, float(c.h) - 1, 10, rgb(0xFFFFFF), rgb(0xFFFFFF), 1);
    }
  } else if (n == "medals") {
    // The frame index is the medal index.
    medal(c, f);
  } else if (n == "circleBlur") {
    // The glow's power rises 0.5 per frame from 0.6.
    float power = 0.6f + 0.5f * float(f);
    // The glow reaches the cell's half-width.
    c.glow(cx, cy, cx, WHITE, 1.0f, power);
  } else if (n == "smoke") {
    // The frame index seeds the smoke.
    smokeFrame(c, f);
  } else if (n == "explosion") {
    // The fixed seed 55 keeps the fireball's pattern the same from frame to frame.
    explosionFrame(c, t, 55);
  } else if (n == "ring") {
    // One band per player, as wide as the sheet: the ring runs the width
    // around its circle; the top row is its outer edge, the bottom its inner.
    c.paintAll([&](float, float y) {
      // `t` is the row's fraction of the height. The alpha rises linearly over the top 20%, then
      // falls with a 1.6 power and a small linear tail. At t = 0.2 the alpha is 0.85 + 0.12 =
      // 0.97.
      const float t = y / float(c.h);
      // At t = 1 both terms are 0, so the bottom row is clear.
      const float a = t < 0.2f ? t / 0.2f : std::pow(1.0f - (t - 0.2f) / 0.8f, 1.6f) * 0.85f + 0.15f * (1.0f - t);
      // The white core peaks at t = 0.2 and fades to nothing 0.1 either side.
      const float core = clamp01(1.0f - std::fabs(t - 0.2f) / 0.1f);
      // The player colour is whitened toward the core.
      return withAlpha(mix(PLAYER[f], WHITE, core * 0.8f), clamp01(a));
    });
  } else if (n == "ring2") {
    // Alpha peaks on the middle row and is 0 at the top and bottom, with a 1.5 power.
    c.paintAll([&](float, float y) { return withAlpha(WHITE, std::pow(clamp01(1 - std::fabs(y - cy) / cy), 1.5f)); });
  } else if (n == "glint") {
    // Four rays, no spin.
    flareStar(c, 4, 0, rgb(0xFFFFFF));
  } else if (n == "warningStrip") {
    c.paintAll([&](float x, float y) {
      // Diagonal stripes with a 16-pixel period along x + y.
      bool stripe = int(std::floor((x + y) / 16)) % 2 == 0;
      // The stripes alternate between two colours.
      return stripe ? rgb(0xFFD020) : rgb(0x181818);
    });
    // Dark bands along the top and bottom edges.
    c.box(cx, 1, cx, 1, 0, rgb(0x303030));
    c.box(cx, float(c.h) - 1, cx, 1, 0, rgb(0x303030));
  } else if (n == "feather") {
    // `t` is the turn.
    feather(c, t);
  } else if (n == "particle1") {
    // A white soft dot of radius 8.
    softDot(c, WHITE, 8);
  } else if (n == "exhaust") {
    // A wide glow.
    c.glow(cx, cy, 15, rgb(0xFFC060), 1, 1.4f);
    // A small white core glow over it.
    c.glow(cx, cy, 7, WHITE, 1, 1.2f);
  } else if (n == "energyPull") {
    // Like `spark`, but thicker: from 1 to 5 pixels.
    c.fill([&](float x, float y) { return sdSegment(x, y, 2, cy, float(c.w) - 3, cy, 1 + 4 * (x / c.w)); },
           [&](float x, float) { return withAlpha(rgb(0xB0E0FF), clamp01(x / c.w * 1.5f)); });
  } else if (n == "energyPull2") {
    // No wobble, and seed 4.
    beamBand(c, rgb(0x80C0FF), 1.5f, 7, 4, 0);
  } else if (n == "spark") {
    // Frame 1 passes true.
    spark(c, f == 1);
  } else if (n == "flareBig") {
    // Eight rays, spin 0.2.
    flareStar(c, 8, 0.2f, rgb(0x80C0FF));
  } else if (n == "flareSmall") {
    // One colour per frame, so the row needs at most four frames.
    const Color cols[4] = {rgb(0x60FF60), rgb(0xFFC040), rgb(0xFF6060), rgb(0x80A0FF)};
    // The spin rises 0.3 per frame.
    flareStar(c, 6, f * 0.3f, cols[f]);
  } else if (n == "splatWhite") {
    // Seed 1.
    splat(c, rgb(0xF8F8F0), 1);
    // A yolk-like ball near the centre.
    c.ball(cx + 2, cy, 7, rgb(0xFFB020));
  } else if (n == "splatVesk") {
    // Seed 2.
    splat(c, rgb(0xA040E0), 2);
    // A ball over the splat.
    c.ball(cx, cy, 6, rgb(0x60FF80));
  } else if (n == "blackHole") {
    c.paintAll([&](float x, float y) {
      // `d` is the distance from the centre as a fraction of the half-width, and `a` the angle.
      float d = std::hypot(x - cx, y - cy) / cx, a = std::atan2(y - cy, x - cx);
      // A swirl of three arms winding inward.
      float swirl = 0.5f + 0.5f * std::sin(a * 3 + d * 14);
      // The colour blends by the swirl and fades toward the edge.
      Color k = mix(rgb(0x6020A0), rgb(0xFFB060), swirl * clamp01(1.2f - d));
      // Inside d < 0.28 the hole is opaque black. Outside it, alpha falls to 0 at the half-width.
      float alpha = d < 0.28f ? 1.0f : clamp01(1 - d) * (0.5f + 0.5f * swirl);
      // Black inside, swirl colour outside.
      return withAlpha(d < 0.28f ? BLACK : k, alpha);
    });
  } else if (n == "sun") {
    // A disc of 0.95 of the half-width.
    c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, cx * 0.95f); },
           [&](float x, float y) {
             // Noise at a 10-pixel scale.
             float nn = fbm(x / 10, y / 10, 4, 3);
             // Brighter in noisy spots and toward the middle.
             return mix(rgb(0xFF8010), rgb(0xFFF0A0), clamp01(nn * 1.2f + 0.3f - std::hypot(x - cx, y - cy) / cx * 0.5f));
           });
  } else if (n == "sunCorona") {
    // A wide glow under the rays.
    c.glow(cx, cy, cx, rgb(0xFFB040), 0.9f, 2.5f);
    // Sixteen rays at PI/8 steps.
    for (int k = 0; k < 16; k++) {
      // The ray angle.
      float a = k * PI / 8;
      // Each ray is a segment 3 pixels thick, reaching 0.95 of the half-width.
      c.fill([&](float x, float y) { return sdSegment(x, y, cx, cy, cx + cx * 0.95f * std::cos(a), cy + cx * 0.95f * std::sin(a), 3); },
             [&](float x, float y) { return withAlpha(rgb(0xFFD080), 0.35f * clamp01(1 - std::hypot(x - cx, y - cy) / cx)); });
    }
  } else if (n == "earth") {
    // Seed 17, with clouds.
    planet(c, rgb(0x1850A8), rgb(0x2E8A3A), 17, true);
  } else if (n == "saturn") {
    Canvas body(c.w, c.h);
    // The planet's radius is 0.32 of the height.
    float r = c.h * 0.32f;
    // The ring is drawn whole first, as an outline of a flat ellipse.
    c.fillColor([&](float x, float y) { return std::fabs(sdEllipse(x, y, cx, cy, c.w * 0.46f, c.h * 0.16f)) - 5; }, withAlpha(rgb(0xD8C8A0), 0.8f));
    // The planet then covers the middle of the ring.
    c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, r); },
           [&](float x, float y) { return shade(mix(rgb(0xE0C080), rgb(0xB08850), 0.5f + 0.5f * std::sin((y - cy) / 4)), clamp01(1.1f - (x - cx + y - cy) / (3 * r))); });
    // Only the lower half of the ring (y > cy) is drawn again over the planet, so the ring passes
    // in front below and behind above. Returning 1e9 keeps the upper half out.
    c.fillColor([&](float x, float y) { return y > cy ? std::fabs(sdEllipse(x, y, cx, cy, c.w * 0.46f, c.h * 0.16f)) - 5 : 1e9f; }, withAlpha(rgb(0xE8D8B0), 0.9f));
  } else if (n == "asteroid" || n == "asteroidLava") {
    // `t` is the turn. The lava rows get the veins.
    rock(c, t, n == "asteroidLava");
  } else if (n == "comet") {
    // A wide glow.
    c.glow(cx, cy, cx, rgb(0x80D0FF), 0.6f, 2.0f);
    // The nucleus.
    c.ball(cx, cy, cx * 0.35f, rgb(0xC8E8FF));
    // A white glow over the nucleus.
    c.glow(cx, cy, cx * 0.4f, WHITE, 0.8f, 1.0f);
  } else if (n == "cometTail") {
    c.paintAll([&](float x, float y) {
      // The tail is 28 pixels tall at x = 0 and narrows to 4 at the right. It grows whiter and
      // more opaque toward the right, where the head would be.
      float u = x / c.w, spread = 4 + 24 * (1 - u);
      // `d` is the distance from the middle row as a fraction of the spread.
      float d = std::fabs(y - cy) / spread;
      // Noise varies the opacity along the tail.
      float n2 = valueNoise(x / 12, y / 6, 9);
      // The tail fades out at its edges.
      return withAlpha(mix(rgb(0x60A0FF), WHITE, u), clamp01(1 - d) * u * (0.6f + 0.4f * n2));
    });
  } else if (n == "flyingSaucer") {
    // A smaller saucer.
    flyingSaucer(c, t, 0.6f, rgb(0xA8B0C0));
  } else if (n == "bossUfo") {
    // A larger saucer.
    flyingSaucer(c, t, 1.35f, rgb(0x9090A8));
  } else if (n == "giftbox") {
    // Driven by `t`.
    giftbox(c, t);
  } else if (n == "giftbow") {
    // Driven by `t`.
    giftbow(c, t);
  } else if (n == "atom") {
    // Driven by `t`.
    atom(c, t);
  } else if (n == "coin") {
    // The coin divides by `frames - 1` rather than `frames`, so its last frame reaches t = 1.
    coinFrame(c, float(f) / float(row.frames - 1));
  } else if (n == "eggBreak") {
    // Driven by `t`.
    eggBreak(c, t);
  } else if (n == "introVeskStar") {
    // Frames 0 and 1: the angry star and a loose station part; 2..5: the station growing.
    if (f == 0) {
      // A ten-point star.
      std::vector<Pt> star;
      for (int k = 0; k < 10; k++) {
        // The points alternate between radius 56 and 24, starting straight up.
        float a = -PI / 2 + k * PI / 5, r = k % 2 ? 24.0f : 56.0f;
        star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
      }
      // The star is filled first.
      c.polygon(star, rgb(0xFFD030));
      for (int s = -1; s <= 1; s += 2) {
        // Eyes and brows over the star.
        c.circle(cx + s * 10.0f, cy - 4, 6, WHITE);
        c.circle(cx + s * 9.0f, cy - 3, 3, BLACK);
        c.line(cx + s * 4.0f, cy - 12, cx + s * 16.0f, cy - 16, 2, rgb(0x603000));
      }
      // A frowning mouth line.
      c.line(cx - 8, cy + 12, cx + 8, cy + 12, 2, rgb(0x603000));
    } else if (f == 1) {
      // The loose station part: a body between two side panels.
      c.box(cx, cy, 18, 8, 2, rgb(0xA0A8B8));
      c.box(cx - 14, cy, 4, 12, 1, rgb(0x4060C0));
      c.box(cx + 14, cy, 4, 12, 1, rgb(0x4060C0));
    } else {
      // Frames 2 to 5 are stages 0 to 3.
      int stage = f - 2;
      // The ring's alpha rises from 0.3 to 0.99.
      c.ring(cx, cy, 40, 5, withAlpha(rgb(0xA0A8B8), 0.3f + 0.23f * stage));
      // Stage n adds spokes at PI/4 steps, 2n + 2 of them, so stage 3 has eight.
      for (int k = 0; k <= stage * 2 + 1; k++) {
        // The spoke angle.
        float a = k * PI / 4;
        // Each spoke runs from the centre to the ring.
        c.line(cx, cy, cx + 40 * std::cos(a), cy + 40 * std::sin(a), 2.5f, rgb(0x8890A0));
      }
      // The hub, over the spokes.
      c.ball(cx, cy, 14, rgb(0xB0B8C8));
      // Only the last stage glows.
      if (stage == 3) c.glow(cx, cy, 60, rgb(0x80C0FF), 0.4f);
    }
  } else if (n == "introBoss") {
    // A big zorblet with its face, unhurt.
    bigZorblet(c, rgb(0xF0F0F0), 0);
    // A crown shape across the top, at fixed y.
    c.polygon({{cx - 40, 30}, {cx - 20, 6}, {cx, 26}, {cx + 20, 6}, {cx + 40, 30}}, rgb(0xFFC020));
  } else if (n == "spaceBurger") {
    // A diner in space shaped like a burger; frame 1 is its neon sign lit.
    if (f == 0) {
      // Frame 0: the building as a stack of burger layers.
      c.ellipse(cx, cy - 14, 56, 26, rgb(0xE0A050));
      // Eight seed specks on the bun.
      for (int k = 0; k < 8; k++) c.ellipse(cx - 40 + k * 11.0f, cy - 24 + (k % 2) * 6.0f, 2, 1.2f, rgb(0xFFF4D0));
      // The lettuce layer.
      c.box(cx, cy + 10, 58, 5, 3, rgb(0x50C040));
      // The patty layer.
      c.box(cx, cy + 18, 56, 7, 3, rgb(0x6A3A1A));
      // The bottom bun.
      c.box(cx, cy + 30, 52, 8, 5, rgb(0xE0A050));
      // Five windows on the patty layer.
      for (int k = 0; k < 5; k++) c.box(cx - 36 + k * 18.0f, cy + 18, 4, 3, 1, rgb(0xFFF080));
    } else {
      // Frame 1: the lit sign text.
      drawCaption(c, "EAT!", cx, cy + 16, 40, rgb(0xFF60A0), rgb(0xFFFFFF));
    }
  } else if (n == "introEgg") {
    // The egg is a 34-pixel half-width above the centre and 40 below, 56 tall, with its centre 6
    // pixels low.
    c.fill([&](float x, float y) { return sdEllipse(x, y, cx, cy + 6, y < cy ? 34.0f : 40.0f, 56); },
           [&](float x, float y) { return mix(rgb(0xFFFFF4), rgb(0xC8C0A8), clamp01((x - cx + y - cy) / 100 + 0.5f)); });
  } else if (n == "underConstruction") {
    // Two lines.
    textPanel(c, "UNDER", "CONSTRUCTION", rgb(0xFFC020), rgb(0x202020), rgb(0x202020));
  } else if (n == "roadSignFood") {
    // The signpost.
    c.box(cx, cy + 30, 4, 34, 1, rgb(0x808890));
    // The sign's square plate.
    c.fill([&](float x, float y) { return sdBox(x, y, cx, cy - 14, 44, 44, 8); }, [](float, float) { return rgb(0x1A60D0); });
    // A white inner border.
    c.fillColor([&](float x, float y) { return std::fabs(sdBox(x, y, cx, cy - 14, 40, 40, 6)) - 2; }, WHITE);
    // The fork's handle.
    c.line(cx - 14, cy - 36, cx - 14, cy + 8, 2.5f, WHITE);
    // Three tines.
    for (int k = -1; k <= 1; k++) c.line(cx - 14 + k * 6.0f, cy - 36, cx - 14 + k * 6.0f, cy - 22, 1.5f, WHITE);
    // The spoon's bowl.
    c.ellipse(cx + 14, cy - 24, 7, 13, WHITE);
    // The spoon's handle.
    c.line(cx + 14, cy - 14, cx + 14, cy + 8, 2.5f, WHITE);
  } else if (n == "spaceship") {
    // Frame k leans by k / (frames - 1) one way; the game mirrors it for the other.
    playerShip(c, float(f) / float(row.frames - 1), PLAYER[0], 1.0f, true);
  } else if (n == "spaceship360") {
    // The story hero seen from above, half a turn of headings: frame 0 faces
    // straight down, the middle one right, the last straight up; the game
    // mirrors them for the headings that face left.
    float heading = -PI / 2 + PI * float(f) / float(std::max(1, row.frames - 1));
    // `turn` = PI/2 - heading. Heading -PI/2 gives turn PI (nose down), heading 0 gives PI/2
    // clockwise (nose right), and heading PI/2 gives 0 (nose up).
    playerShip(c, 0.0f, PLAYER[0], 0.85f, false, PI / 2 - heading);
  } else if (n == "bulletDefault") {
    // Frame 1 and up take the second colour.
    softDot(c, f ? rgb(0xFFE060) : rgb(0x60C0FF), 8, 1.4f);
    // A white core over the dot.
    c.circle(cx, cy, 2.5f, WHITE);
  } else if (n == "bulletFork") {
    // The colour depends on the frame.
    c.ellipse(cx, cy, 6, 3, f ? rgb(0xFF8040) : rgb(0xFFB040));
    // A glow over the ellipse.
    c.glow(cx, cy, 8, rgb(0xFF9030), 0.7f);
  } else if (n == "bulletNeutron") {
    // One colour per frame, so the row needs at most three frames.
    const Color cols[3] = {rgb(0x40FF80), rgb(0x40E0FF), rgb(0xC060FF)};
    // The glow's colour follows the frame.
    c.glow(cx, cy, 8, cols[f], 1.0f, 1.2f);
    // A white ring over the glow.
    c.ring(cx, cy, 4, 1, WHITE);
  } else if (n == "bulletGatling") {
    // The thin tapered streak.
    spark(c, true);
    // Frame 0 is then faded by 0.7.
    if (f == 0) c.fade(0.7f);
  } else if (n == "bulletPurpleBolt") {
    // A purple glow.
    c.glow(cx, cy, 8, rgb(0xC040FF), 1, 1.2f);
    // A light core over the glow.
    c.circle(cx, cy, 2.5f, rgb(0xF0D0FF));
  } else if (n == "bulletZigZag") {
    // Three strokes make a zigzag from x = 2 to 14.
    c.line(2, cy + 4, 6, cy - 4, 1.2f, rgb(0x80FF40));
    // The second stroke.
    c.line(6, cy - 4, 10, cy + 4, 1.2f, rgb(0x80FF40));
    // The third stroke.
    c.line(10, cy + 4, 14, cy - 4, 1.2f, rgb(0x80FF40));
  } else if (n == "lightning") {
    lightningBand(c);
  } else if (n == "laser") {
    const Color cols[4] = {rgb(0xFF4040), rgb(0xFF8020), rgb(0xFF40C0), rgb(0xFFFFFF)};
    // The core widens 0.6 pixels per frame, with four colours for four frames.
    beamBand(c, cols[f], 1.0f + 0.6f * f, 7, 0, 0);
  } else if (n == "laserGreen") {
    // No wobble.
    beamBand(c, rgb(0x40FF60), 1.5f, 7, 0, 0);
  } else if (n == "thickLaser") {
    // A wide core and glow.
    beamBand(c, rgb(0xFF6040), 5, 15, 0, 0);
  } else if (n == "taperBeamRed") {
    // The three tapered beams share widths and wobble and differ in colour and seed.
    beamBand(c, rgb(0xFF3030), 3, 15, 1, 3);
  } else if (n == "taperBeamGreen") {
    // Seed 2.
    beamBand(c, rgb(0x30FF50), 3, 15, 2, 3);
  } else if (n == "taperBeamVesk") {
    // Seed 3.
    beamBand(c, rgb(0xB040FF), 3, 15, 3, 3);
  } else if (n == "plasmaSmooth") {
    // No wobble.
    beamBand(c, rgb(0x40C0FF), 4, 15, 0, 0);
  } else if (n == "plasmaNoise") {
    c.paintAll([&](float x, float y) {
      // Noise at 12 by 6 pixels, with `c.w / 12` as its extra argument.
      float nn = fbm(x / 12, y / 6, 44, 3, c.w / 12);
      // `d` is the distance from the middle row as a fraction of the half-height.
      float d = std::fabs(y - cy) / cy;
      // Alpha falls toward the top and bottom, and is scaled again by the noise so the beam breaks
      // up.
      return withAlpha(mix(rgb(0x2080FF), WHITE, nn), clamp01((1 - d) * 1.5f) * nn);
    });
  } else if (n == "tentacle") {
    // A ringed arm that thins towards its tip: purple, or green for the second.
    const Color ringA = f == 0 ? rgb(0x9040B0) : rgb(0x308040);
    // Frame 0 takes one pair of ring colours and other frames the other.
    const Color ringB = f == 0 ? rgb(0xB060D0) : rgb(0x50B060);
    c.paintAll([&](float x, float y) {
      // The arm's half-thickness goes from 10 pixels at the left to 5 at the right.
      float u = x / c.w, half = 10 - 5 * u;
      float d = std::fabs(y - cy);
      // Outside the arm the pixel gets a default `Color`.
      if (d > half) return Color{};
      // Bands alternate every 10 pixels.
      bool ring = int(x / 10) % 2 == 0;
      // Each band is darker toward the arm's edge.
      return shade(ring ? ringA : ringB, 1.1f - d / half * 0.5f);
    });
  } else if (n == "exhaustSpaceship") {
    // One player colour per frame, so the row needs at most four frames.
    c.glow(cx, cy, 15, PLAYER[f], 1, 1.3f);
    // A white core.
    c.glow(cx, cy, 6, WHITE, 1, 1);
  } else if (n == "superMissile") {
    // The missile's body.
    c.box(cx - 2, cy, 20, 5, 4, rgb(0xE0E4EC));
    // The nose.
    c.polygon({{cx + 17, cy - 5}, {cx + 28, cy}, {cx + 17, cy + 5}}, rgb(0xE03030));
    // The upper fin.
    c.polygon({{cx - 20, cy - 5}, {cx - 26, cy - 11}, {cx - 14, cy - 5}}, rgb(0xE03030));
    // The lower fin.
    c.polygon({{cx - 20, cy + 5}, {cx - 26, cy + 11}, {cx - 14, cy + 5}}, rgb(0xE03030));
    // The exhaust glow's radius alternates between 6 and 8 on even and odd frames.
    c.glow(cx - 26, cy, 6 + 2 * float(f % 2), rgb(0xFFB040), 1, 1.2f);
  } else if (n == "fryingPan") {
    // Driven by `t`.
    fryingPan(c, t);
  } else if (n == "food") {
    // The frame index is the food kind.
    food(c, f);
  } else if (n == "egg") {
    // The frame index carries the egg's bits.
    egg(c, f);
  } else if (n == "present") {
    // White, so that the game's random colours tint box and lid.
    if (f == 0) {
      // Frame 0: the box.
      c.box(cx, cy + 10, 38, 32, 3, rgb(0xFFFFFF));
      c.box(cx, cy + 10, 7, 32, 0, rgb(0xC8C8C8));
      c.box(cx - 22, cy + 4, 6, 14, 2, withAlpha(WHITE, 0.5f));
    } else {
      // Frame 1: the lid and bow.
      c.box(cx, cy - 24, 43, 9, 3, rgb(0xFFFFFF));
      c.box(cx, cy - 24, 7, 9, 0, rgb(0xC8C8C8));
      c.ellipse(cx - 13, cy - 38, 13, 7, rgb(0xE0E0E0));
      c.ellipse(cx + 13, cy - 38, 13, 7, rgb(0xE0E0E0));
      c.circle(cx, cy - 36, 5, rgb(0xC8C8C8));
    }
  } else if (n == "zorbletWings") {
    // The wings need the row's frame count to spread the beat.
    zorbletWings(c, f, row.frames);
  } else if (n == "zorbletBody") {
    // The frame index is the variant.
    zorbletBody(c, f);
  } else if (n == "zorbletBlink") {
    // Variant 0, lids only.
    zorbletBody(c, 0, true);
  } else if (n == "zorbletBalloon") {
    // The frame index is the stage.
    zorbletBalloon(c, f);
  } else if (n == "zorbletBoss") {
    // Frame 0 is the bare body without a face, and any other frame is the foot.
    if (f == 0) bigZorblet(c, rgb(0xF4F4F4), 0, false);
    else bossFoot(c);
  } else if (n == "zorbletBossHead") {
    // The last frame reaches full hurt.
    bossFace(c, float(f) / float(row.frames - 1));
  } else if (n == "zorbletBossWing") {
    // A wing outline with a point at each right corner.
    c.polygon({{4, cy}, {float(c.w) - 4, 6}, {float(c.w) - 12, cy}, {float(c.w) - 4, float(c.h) - 8}, {float(c.w) * 0.6f, float(c.h) - 4}, {float(c.w) * 0.3f, cy + 14}}, rgb(0xF0F0F8));
    // Four vein lines fanning out from the wing root.
    for (int k = 0; k < 4; k++) c.line(10, cy, float(c.w) - 14 - k * 8.0f, 10 + k * 14.0f, 0.8f, rgb(0xB0B8C8));
  } else if (n.rfind("bossClothes", 0) == 0) {
    // This drops the 11-character prefix, a trailing "_0", and capitals so the name matches
    // `clothing`'s names. For example, "bossClothesGloves_0" becomes "gloves".
    std::string piece = n.substr(11);
    // Only a trailing "_0" is removed.
    if (piece.size() > 2 && piece.substr(piece.size() - 2) == "_0") piece.resize(piece.size() - 2);
    // The name is lowercased to match `clothing`.
    for (char& ch : piece) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // The frame passes through to `clothing`.
    clothing(c, piece, f);
  } else if (n == "lasergun") {
    // The frame index is the level.
    laserGun(c, f);
  } else if (n == "rocket") {
    // The rocket's body.
    c.box(cx - 2, cy, 20, 6, 5, rgb(0xD0D8E0));
    // The nose.
    c.polygon({{cx + 16, cy - 6}, {cx + 30, cy}, {cx + 16, cy + 6}}, rgb(0xFF5020));
    // The upper fin.
    c.polygon({{cx - 18, cy - 6}, {cx - 26, cy - 12}, {cx - 12, cy - 6}}, rgb(0xFF5020));
    // The lower fin.
    c.polygon({{cx - 18, cy + 6}, {cx - 26, cy + 12}, {cx - 12, cy + 6}}, rgb(0xFF5020));
    // A window.
    c.circle(cx + 6, cy, 3, rgb(0x60B0FF));
  } else if (n == "bossMotherZorblet") {
    // Frame 0 is the crowned mother. Any other frame is only scratch marks, with no body.
    if (f == 0) {
      // A big zorblet with its face.
      bigZorblet(c, rgb(0xE8D8F8), 0);
      // A crown across the top.
      c.polygon({{cx - 50, 40}, {cx - 30, 10}, {cx - 10, 34}, {cx + 10, 4}, {cx + 30, 34}, {cx + 50, 10}, {cx + 60, 44}}, rgb(0xFFC020));
    } else {
      // The fixed seed 11 puts the marks in the same places every run.
      Rng g(11);
      // Fourteen marks.
      for (int k = 0; k < 14; k++) {
        // Each mark has an angle and a distance of 10 to 70 from the centre.
        float a = g.range(0, 2 * PI), d = g.range(10, 70);
        // Vertical offsets are squeezed to 0.9.
        float x = cx + d * std::cos(a), y = cy + d * std::sin(a) * 0.9f;
        float ex = g.range(-18, 18), ey = g.range(-18, 18);  // in order, not as call arguments
        // Each mark is a short stroke.
        c.line(x, y, x + ex, y + ey, 1.6f, rgb(0x402030));
      }
    }
  } else if (n == "eggShip") {
    // The egg-shaped hull.
    c.fill([&](float x, float y) { return sdEllipse(x, y, cx, cy, 40, 30); },
           [&](float x, float y) { return mix(rgb(0xFFFFF4), rgb(0xB8B098), clamp01((x - cx + y - cy) / 80 + 0.5f)); });
    // A band around the hull.
    c.box(cx, cy + 4, 46, 6, 3, rgb(0x6070A0));
    // Five lights on the band, 14 pixels apart.
    for (int k = -2; k <= 2; k++) c.circle(cx + k * 14.0f, cy + 4, 2.5f, rgb(0xFFE060));
    // A window on top.
    c.ellipse(cx, cy - 14, 12, 7, rgb(0x80D0FF));
  } else if (n == "bugle") {
    // The bell widens from the thin pipe at x = 60 to 36 pixels tall at x = 88.
    c.fill([&](float x, float y) { return sdPolygon(x, y, {{8, cy - 3}, {60, cy - 4}, {88, cy - 18}, {88, cy + 18}, {60, cy + 4}, {8, cy + 3}}); },
           [&](float, float y) { return mix(rgb(0xFFE070), rgb(0xC08820), clamp01((y - cy + 18) / 36)); });
    // The bell's mouth.
    c.ellipse(88, cy, 4, 18, rgb(0x805010));
    // A loop on the pipe.
    c.ring(30, cy + 8, 7, 1.5f, rgb(0xD8A030));
  } else if (n == "scooter") {
    // The heading steps by 2 * PI / (frames + 1), so the last frame stops short of a full turn.
    // With 7 frames the steps are PI/4, from 0 to 3PI/2.
    scooter(c, float(f) * 2 * PI / float(row.frames + 1));
  } else if (n == "sphereship") {
    // The sphere's body.
    c.ball(cx, cy, cx * 0.85f, rgb(0x8890A8));
    // Eight lights at PI/4 steps.
    for (int k = 0; k < 8; k++) {
      // The light angle.
      float a = k * PI / 4;
      // Each light sits at 0.6 of the half-width.
      c.circle(cx + cx * 0.6f * std::cos(a), cy + cx * 0.6f * std::sin(a), 8, rgb(0xFF4030));
      // A glow over each light.
      c.glow(cx + cx * 0.6f * std::cos(a), cy + cx * 0.6f * std::sin(a), 14, rgb(0xFF6040), 0.5f);
    }
    // A ring joining the lights.
    c.ring(cx, cy, cx * 0.6f, 2, rgb(0x505868));
    // A core on top.
    c.circle(cx, cy, 18, rgb(0x40E0FF));
  } else if (n == "veskRaygun") {
    // A purple blob of a gun whose muzzle end (right) carries the weight.
    c.box(cx - 30, cy, 22, 8, 4, rgb(0x7030A0));
    // The muzzle ball is larger than the grip.
    c.ball(cx + 40, cy, 22, rgb(0x8A40C0));
    // A block joining grip and muzzle.
    c.box(cx + 10, cy, 18, 12, 6, rgb(0x9A50D0));
    // The muzzle glow.
    c.glow(cx + 58, cy, 10, rgb(0x60FF80), 1);
    // A circle on the muzzle ball.
    c.circle(cx + 40, cy - 6, 6, rgb(0x60FF80));
  } else if (n == "veskSurface") {
    // The lower arc of a giant egg (radius 750) whose lowest point is the
    // middle of the picture (the egg's frame starts there); below it, space.
    float R = 750, ecx = cx, ecy = float(c.h) / 2 - R;
    // The circle's centre is R above the canvas's middle row, so its lowest point falls exactly on
    // that row. Everything below it is left empty.
    c.fill([&](float x, float y) { return sdCircle(x, y, ecx, ecy, R); },
           [&](float x, float y) {
             // Noise at an 18-pixel scale.
             float nn = fbm(x / 18, y / 18, 61, 4);
             // The colour shades across the width.
             Color k = mix(rgb(0xF4EEDC), rgb(0xD8CCB0), clamp01((x - cx) / float(c.w) + 0.5f));
             // Purple patches where the noise passes 0.62.
             if (nn > 0.62f) k = mix(k, rgb(0x8A40C0), clamp01((nn - 0.62f) * 8));
             // `rim` goes from 0 to 1 over the last 40 pixels inside the edge and darkens the
             // shell by up to 35%.
             float rim = clamp01((std::hypot(x - ecx, y - ecy) - (R - 40)) / 40);
             // The shade is applied last.
             return shade(k, 1.0f - 0.35f * rim);
           });
  } else if (n == "veskVesk") {
    // The head.
    c.ball(cx, cy, cx * 0.8f, rgb(0x40E070));
    // The eye whites.
    c.circle(cx - 10, cy - 6, 7, WHITE);
    c.circle(cx + 12, cy - 6, 7, WHITE);
    // The pupils.
    c.circle(cx - 9, cy - 5, 3, BLACK);
    c.circle(cx + 13, cy - 5, 3, BLACK);
  } else if (n == "veskWhite") {
    // Noise times 4 is added to the circle's distance, which roughens the blob's edge.
    c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, cx * 0.92f) + 4 * valueNoise(x / 10, y / 10, 3); },
           [&](float x, float y) { return withAlpha(mix(rgb(0xFFFFFF), rgb(0xC8D0E0), clamp01((x - cx + y - cy) / c.w + 0.5f)), 0.85f); });
  } else if (n == "billboard") {
    // Two posts under the board.
    c.box(cx - 60, cy + 40, 4, 24, 1, rgb(0x707880));
    c.box(cx + 60, cy + 40, 4, 24, 1, rgb(0x707880));
    // The board's two lines.
    textPanel(c, "FREE REFILLS", "NEXT EXIT", rgb(0x2040A0), rgb(0xF0F0F0), rgb(0xFFE040));
  } else if (n == "enterprise") {
    // A chunky cargo hauler with a long boom and a round cabin.
    c.box(cx + 10, cy, 60, 10, 4, rgb(0xB0B8C8));
    // The round cabin.
    c.ball(cx - 56, cy, 22, rgb(0xD0D8E0));
    // Five boxes along the boom.
    for (int k = 0; k < 5; k++) c.box(cx - 20 + k * 20.0f, cy - 16, 8, 6, 1, rgb(0xE0A040));
    // A glow at the far end.
    c.glow(cx + 74, cy, 12, rgb(0x80C0FF), 0.8f);
    // A window on the cabin.
    c.circle(cx - 50, cy - 6, 6, rgb(0x60A0E0));
  } else if (n == "confusingSign") {
    // The signpost.
    c.box(cx, cy + 40, 3, 24, 1, rgb(0x808890));
    // Four arrows.
    for (int k = 0; k < 4; k++) {
      // The arrows point at -1.2, -0.4, 0.4 and 1.2 radians, about a point 20 pixels above centre.
      float a = k * 0.8f - 1.2f;
      // Each arrow's end is 40 pixels out, turned about that point.
      Pt e = rot(cx + 40, cy - 20, cx, cy - 20, a);
      // The shaft. Odd and even arrows alternate colours.
      c.line(cx, cy - 20, e.x, e.y, 6, k % 2 ? rgb(0x20A040) : rgb(0x2060D0));
      // The arrowhead is a triangle whose tip lies 8 pixels past the shaft's end, along its angle.
      c.polygon({{e.x + 8 * std::cos(a), e.y + 8 * std::sin(a)}, {e.x - 6 * std::sin(a), e.y + 6 * std::cos(a)}, {e.x + 6 * std::sin(a), e.y - 6 * std::cos(a)}}, k % 2 ? rgb(0x20A040) : rgb(0x2060D0));
    }
    // A question mark over the arrows.
    drawCaption(c, "?", cx, cy - 8, 28, WHITE, BLACK);
  } else if (n == "grandOpening") {
    // One line only.
    textPanel(c, "GRAND OPENING!", "", rgb(0xE02040), rgb(0xFFD040), rgb(0xFFFFFF));
  } else {
    // Names with no branch draw a plain ball.
    c.ball(cx, cy, std::min(cx, cy) * 0.8f, rgb(0xFF00FF));
  }
}

}  // namespace

// Returns true if the row's name is one of the four whole-sheet pictures and has been painted on
// `c`. Returns false, with nothing drawn, for any other name.
bool drawWhole(const ResourceRow& row, Canvas& c) {
  // The row's name as a string.
  std::string n = row.name;
  if (n == "worldmap") mapDraw(c);
  else if (n == "starfield") starfieldDraw(c, false);
  else if (n == "starfieldHyperspace") starfieldDraw(c, true);
  else if (n == "galaxy") galaxyDraw(c);
  else return false;
  // Reached only after one of the four painters ran.
  return true;
}

// Draws one frame of a row. All the choosing by name happens in `drawByName`.
void drawFrame(const ResourceRow& row, int frame, Canvas& c) { drawByName(row, frame, c); }

// Works on the finished sheet's packed pixels, rows `row.width` wide.
void finishSheet(const ResourceRow& row, std::vector<uint32_t>& pixels) {
  // Every row but `autoConfigure` is left as it is.
  if (std::strcmp(row.name, "autoConfigure") != 0) return;
  // Frame 3 of the graphics self-test: pure blue with zero alpha. Drawn with a
  // working alpha operation it leaves nothing; where the alpha operation is
  // broken it shows blue, and the test reads red below blue.
  resources::FrameRect f = resources::frameRect(row, 3);
  // Each pixel of frame 3's rectangle is set to the same packed value. The index is row times
  // sheet width plus column.
  for (int y = f.top; y < f.top + f.height; y++)
    for (int x = f.left; x < f.left + f.width; x++) pixels[size_t(y) * size_t(row.width) + size_t(x)] = 0x000000FF;
}

}  // namespace art
