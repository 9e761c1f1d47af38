/*
 * Builds the list of named pictures as data: a name, a size and shapes given in fractions of a
 * square, with y growing upward. Later shapes paint over earlier ones, so shadows and faces go in
 * first and symbols last. The helpers append to a picture passed by reference or return points for
 * a polygon; gamePictures() calls them in paint order, then pushes a copy of the finished picture.
 * Changing the local picture after that push does not reach the list.
 */
#include "builder/pictures.h"

#include <cmath>
#include <numbers>

namespace builder {

using platform::Color;
using platform::PictureDef;
using platform::Vec2;
using namespace platform;  // shape builders

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kShade{0, 0, 0, 0.28f};
constexpr Color kGreen{0.22f, 0.78f, 0.36f, 1};
constexpr Color kGold{1.0f, 0.74f, 0.12f, 1};
constexpr Color kRed{0.92f, 0.22f, 0.2f, 1};
constexpr Color kBlue{0.18f, 0.5f, 0.95f, 1};
constexpr Color kNavy{0.1f, 0.16f, 0.3f, 1};
constexpr Color kOrange{1.0f, 0.5f, 0.1f, 1};
constexpr Color kGrey{0.55f, 0.58f, 0.62f, 1};
constexpr Color kDark{0.14f, 0.15f, 0.18f, 1};

// A round button face with a soft drop shadow.
void disc(PictureDef& p, Color face) {
    // The shadow spans y 0 to 0.94 and the face 0.06 to 0.98, so a dark crescent shows at the
    // bottom. A symbol meant for the middle therefore centres on y 0.52, not 0.5, and must be
    // added after this call or the face hides it.
    p.shapes.push_back(circle({0.5f, 0.47f}, 0.47f, kShade));
    p.shapes.push_back(circle({0.5f, 0.52f}, 0.46f, face));
    p.shapes.push_back(ring({0.5f, 0.52f}, 0.46f, 0.04f, Color{1, 1, 1, 0.35f}));
}

// Ten points 36 degrees apart: even ones lie on the outer radius, odd ones on the inner. i = 0 is
// at 90 degrees, so the first tip points straight up; i = 1 is a notch at 126.
std::vector<Vec2> starPoints(Vec2 c, float outer, float inner) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
        const float r = i % 2 ? inner : outer;
        pts.emplace_back(c.x + std::cos(a) * r, c.y + std::sin(a) * r);
    }
    return pts;
}

// Turns its own copy of the points about c, counter-clockwise for positive degrees. The offset d
// is taken before p is overwritten, since both new coordinates need the old ones: (0.2, 0) turned
// by 90 becomes (0, 0.2).
std::vector<Vec2> turned(std::vector<Vec2> pts, Vec2 c, float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180;
    for (Vec2& p : pts) {
        const Vec2 d = p - c;
        p = c + Vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
    }
    return pts;
}

// Goes no further right than x 0.5, which leaves that side of the face to the sound waves or the
// red cross.
void speaker(PictureDef& p) {
    p.shapes.push_back(polygon(
        {{0.22f, 0.42f}, {0.34f, 0.42f}, {0.5f, 0.28f}, {0.5f, 0.76f}, {0.34f, 0.62f}, {0.22f, 0.62f}}, kWhite));
}

void padlock(PictureDef& p, Color body, float shackleShift) {
    // The shackle goes in first so the body covers its foot, and must stay the first shape:
    // gamePictures() later clips shapes[0] of the locked picture.
    p.shapes.push_back(ring({0.5f + shackleShift, 0.6f}, 0.19f, 0.07f, kGrey));
    p.shapes.push_back(rect({0.26f, 0.14f}, {0.74f, 0.56f}, body, 0.06f));
    p.shapes.push_back(circle({0.5f, 0.38f}, 0.06f, kDark));
    p.shapes.push_back(rect({0.47f, 0.22f}, {0.53f, 0.36f}, kDark));
}

std::vector<Vec2> flame(Vec2 c, float s) {
    return {{c.x, c.y + 0.34f * s},
            {c.x + 0.12f * s, c.y + 0.1f * s},
            {c.x + 0.2f * s, c.y - 0.08f * s},
            {c.x + 0.1f * s, c.y - 0.26f * s},
            {c.x - 0.1f * s, c.y - 0.26f * s},
            {c.x - 0.2f * s, c.y - 0.08f * s},
            {c.x - 0.06f * s, c.y + 0.06f * s}};
}

void boostFace(PictureDef& p, Color face, Color flameColor, const char* label) {
    disc(p, face);
    // The large flame runs from about y 0.35 (0.6 - 0.26 * 0.95) to 0.92, leaving the foot of the
    // disc to the label. The white one, 0.43 to 0.73, fits inside it as a core.
    p.shapes.push_back(polygon(flame({0.5f, 0.6f}, 0.95f), flameColor));
    p.shapes.push_back(polygon(flame({0.5f, 0.56f}, 0.5f), kWhite));
    p.shapes.push_back(text({0.5f, 0.23f}, 0.16f, label, kWhite));
}

void carShape(PictureDef& p, Color body) {
    p.shapes.push_back(polygon({{0.06f, 0.3f},
                                {0.94f, 0.3f},
                                {0.94f, 0.44f},
                                {0.82f, 0.5f},
                                {0.64f, 0.52f},
                                {0.52f, 0.68f},
                                {0.28f, 0.68f},
                                {0.18f, 0.52f},
                                {0.06f, 0.5f}},
                               body));
    p.shapes.push_back(
        polygon({{0.3f, 0.53f}, {0.46f, 0.53f}, {0.46f, 0.64f}, {0.33f, 0.64f}}, Color{0.75f, 0.88f, 1, 1}));
    p.shapes.push_back(polygon({{0.5f, 0.53f}, {0.6f, 0.53f}, {0.5f, 0.64f}}, Color{0.75f, 0.88f, 1, 1}));
    // Wheels centre on the body's lower edge, so the tyres reach down to y 0.19; each hub follows
    // its tyre to lie on top.
    for (float x : {0.27f, 0.75f}) {
        p.shapes.push_back(circle({x, 0.3f}, 0.11f, kDark));
        p.shapes.push_back(circle({x, 0.3f}, 0.05f, kGrey));
    }
}

// Shapes are in fractions, so a new size needs no new coordinates: 8 does for the flat white
// square, 256 for the large wheel.
PictureDef def(const char* name, int size = 128) {
    PictureDef p;
    p.name = name;
    p.size = size;
    return p;
}

}  // namespace

std::vector<PictureDef> gamePictures() {
    std::vector<PictureDef> all;

    // The first four pictures are plain white, so the colour a scene sets beside the picture name
    // can tint them.
    PictureDef white = def("white", 8);
    white.shapes.push_back(rect({0, 0}, {1, 1}, kWhite));
    all.push_back(white);

    PictureDef round = def("circle");
    round.shapes.push_back(circle({0.5f, 0.5f}, 0.49f, kWhite));
    all.push_back(round);

    PictureDef panel = def("panel");
    panel.shapes.push_back(rect({0.02f, 0.02f}, {0.98f, 0.98f}, kWhite, 0.16f));
    all.push_back(panel);

    PictureDef bar = def("bar");  // a rounded bar to tint and fill
    // Runs the full width from 0 to 1, so a horizontal fill fraction matches the visible length.
    // The corner radius of 0.2 is half the height of 0.4, which rounds the ends completely.
    bar.shapes.push_back(rect({0.0f, 0.3f}, {1.0f, 0.7f}, kWhite, 0.2f));
    all.push_back(bar);

    PictureDef play = def("play");
    disc(play, kGreen);
    play.shapes.push_back(polygon({{0.4f, 0.3f}, {0.74f, 0.52f}, {0.4f, 0.74f}}, kWhite));
    all.push_back(play);

    PictureDef buy = def("purchase");
    buy.shapes.push_back(rect({0.04f, 0.16f}, {0.96f, 0.84f}, kShade, 0.2f));
    buy.shapes.push_back(rect({0.04f, 0.2f}, {0.96f, 0.88f}, kGold, 0.2f));
    buy.shapes.push_back(text({0.5f, 0.54f}, 0.3f, "BUY", kNavy));
    all.push_back(buy);

    PictureDef locked = def("locked");
    padlock(locked, kGold, 0);
    all.push_back(locked);

    PictureDef unlocked = def("unlocked");
    unlocked.shapes.push_back(clipped(ring({0.62f, 0.68f}, 0.19f, 0.07f, kGrey), {0, 0.6f}, {1, 1}));
    // One leg carries the raised arch down to the body while its left side ends in the air. The
    // span follows the ring: 0.62 + 0.19 = 0.81, less the width of 0.07, is 0.74.
    unlocked.shapes.push_back(rect({0.74f, 0.5f}, {0.81f, 0.68f}, kGrey));
    unlocked.shapes.push_back(rect({0.26f, 0.14f}, {0.74f, 0.56f}, kGreen, 0.06f));
    unlocked.shapes.push_back(circle({0.5f, 0.38f}, 0.06f, kDark));
    unlocked.shapes.push_back(rect({0.47f, 0.22f}, {0.53f, 0.36f}, kDark));
    // The next step finds "locked" as the last but one, index 6 of eight, so these two pictures
    // must stay neighbours and nothing may be pushed before that step.
    all.push_back(unlocked);
    // The locked shackle closes over the body; keep it only above the body.
    all[all.size() - 2].shapes[0] = clipped(all[all.size() - 2].shapes[0], {0, 0.56f}, {1, 1});

    PictureDef soundOn = def("sound_on");
    disc(soundOn, kBlue);
    speaker(soundOn);
    // Both rings share the disc's centre; the clip keeps what lies right of x 0.56, leaving two
    // arcs in front of the cone.
    for (float r : {0.14f, 0.24f})
        soundOn.shapes.push_back(clipped(ring({0.5f, 0.52f}, r, 0.05f, kWhite), {0.56f, 0}, {1, 1}));
    all.push_back(soundOn);

    PictureDef soundOff = def("sound_off");
    disc(soundOff, kGrey);
    speaker(soundOff);
    soundOff.shapes.push_back(line({0.58f, 0.4f}, {0.78f, 0.64f}, 0.07f, kRed));
    soundOff.shapes.push_back(line({0.58f, 0.64f}, {0.78f, 0.4f}, 0.07f, kRed));
    all.push_back(soundOff);

    PictureDef tilt = def("steer_tilt");
    disc(tilt, kBlue);
    // A navy slab 0.04 smaller on each side leaves a white frame. Both turn by the same angle
    // about the same point, so the frame stays even; -20 leans it clockwise.
    tilt.shapes.push_back(
        polygon(turned({{0.3f, 0.38f}, {0.7f, 0.38f}, {0.7f, 0.66f}, {0.3f, 0.66f}}, {0.5f, 0.52f}, -20), kWhite));
    tilt.shapes.push_back(
        polygon(turned({{0.34f, 0.42f}, {0.66f, 0.42f}, {0.66f, 0.62f}, {0.34f, 0.62f}}, {0.5f, 0.52f}, -20), kNavy));
    tilt.shapes.push_back(clipped(ring({0.5f, 0.52f}, 0.33f, 0.04f, kWhite), {0, 0.62f}, {1, 1}));
    all.push_back(tilt);

    PictureDef wheelIcon = def("steer_wheel");
    disc(wheelIcon, kBlue);
    wheelIcon.shapes.push_back(ring({0.5f, 0.52f}, 0.28f, 0.07f, kWhite));
    wheelIcon.shapes.push_back(line({0.24f, 0.52f}, {0.76f, 0.52f}, 0.07f, kWhite));
    wheelIcon.shapes.push_back(line({0.5f, 0.52f}, {0.5f, 0.26f}, 0.07f, kWhite));
    wheelIcon.shapes.push_back(circle({0.5f, 0.52f}, 0.08f, kWhite));
    all.push_back(wheelIcon);

    PictureDef buttonsIcon = def("steer_buttons");
    disc(buttonsIcon, kBlue);
    buttonsIcon.shapes.push_back(polygon({{0.2f, 0.52f}, {0.44f, 0.36f}, {0.44f, 0.68f}}, kWhite));
    buttonsIcon.shapes.push_back(polygon({{0.8f, 0.52f}, {0.56f, 0.36f}, {0.56f, 0.68f}}, kWhite));
    all.push_back(buttonsIcon);

    // The on-screen steering wheel itself, large.
    PictureDef wheel = def("wheel", 256);
    // Centred on 0.5, not on the 0.52 of the button faces, so the rim keeps its place when the
    // picture is turned about its middle.
    wheel.shapes.push_back(ring({0.5f, 0.5f}, 0.48f, 0.12f, kDark));
    wheel.shapes.push_back(ring({0.5f, 0.5f}, 0.46f, 0.03f, kGrey));
    wheel.shapes.push_back(line({0.08f, 0.52f}, {0.92f, 0.52f}, 0.1f, kDark));
    wheel.shapes.push_back(line({0.5f, 0.5f}, {0.5f, 0.06f}, 0.1f, kDark));
    wheel.shapes.push_back(circle({0.5f, 0.5f}, 0.13f, kDark));
    wheel.shapes.push_back(circle({0.5f, 0.5f}, 0.06f, kRed));
    wheel.shapes.push_back(rect({0.46f, 0.9f}, {0.54f, 0.99f}, kRed));
    all.push_back(wheel);

    // This picture and the next two share boostFace(), so flame and label stay put if one is
    // swapped for another.
    PictureDef race = def("race");
    boostFace(race, kBlue, kOrange, "NITRO");
    all.push_back(race);

    PictureDef boost = def("boost");
    boostFace(boost, kOrange, kGold, "BOOST");
    boost.shapes.push_back(ring({0.5f, 0.52f}, 0.49f, 0.05f, kGold));
    all.push_back(boost);

    PictureDef glow = def("glow");
    glow.shapes.push_back(circle({0.5f, 0.5f}, 0.5f, Color{0.5f, 0.8f, 1, 0.45f}));
    boostFace(glow, Color{0.35f, 0.65f, 1, 1}, kGold, "NITRO");
    all.push_back(glow);

    PictureDef car = def("car");
    carShape(car, kRed);
    all.push_back(car);

    PictureDef star = def("star");
    star.shapes.push_back(polygon(starPoints({0.5f, 0.47f}, 0.47f, 0.2f), kShade));
    star.shapes.push_back(polygon(starPoints({0.5f, 0.52f}, 0.46f, 0.19f), kGold));
    all.push_back(star);

    PictureDef starEmpty = def("star_empty");
    // The same points as the gold star, so either can stand in the other's place without a shift.
    starEmpty.shapes.push_back(polygon(starPoints({0.5f, 0.52f}, 0.46f, 0.19f), Color{0.2f, 0.22f, 0.28f, 0.6f}));
    all.push_back(starEmpty);

    PictureDef left = def("arrow_left");
    disc(left, kNavy);
    left.shapes.push_back(polygon({{0.26f, 0.52f},
                                   {0.56f, 0.28f},
                                   {0.56f, 0.42f},
                                   {0.74f, 0.42f},
                                   {0.74f, 0.62f},
                                   {0.56f, 0.62f},
                                   {0.56f, 0.76f}},
                                  kWhite));
    all.push_back(left);

    PictureDef right = def("arrow_right");
    disc(right, kNavy);
    // The left arrow mirrored, each x becoming 1 - x (0.26 to 0.74), with the points in reverse
    // order so the outline still runs counter-clockwise. Change both arrows together.
    right.shapes.push_back(polygon({{0.74f, 0.52f},
                                    {0.44f, 0.76f},
                                    {0.44f, 0.62f},
                                    {0.26f, 0.62f},
                                    {0.26f, 0.42f},
                                    {0.44f, 0.42f},
                                    {0.44f, 0.28f}},
                                   kWhite));
    all.push_back(right);

    PictureDef pause = def("pause");
    disc(pause, kNavy);
    pause.shapes.push_back(rect({0.34f, 0.32f}, {0.45f, 0.72f}, kWhite, 0.03f));
    pause.shapes.push_back(rect({0.55f, 0.32f}, {0.66f, 0.72f}, kWhite, 0.03f));
    all.push_back(pause);

    // Pedals look like pedals: a metal pad with rubber ribs on a dark round plate,
    // green-rimmed for the throttle (long and narrow), red-rimmed for the brake (wide).
    auto pedal = [&](const char* name, Color accent, const std::vector<Vec2>& pad, const std::vector<float>& ribs,
                     float x0, float x1) {
        PictureDef p = def(name);
        p.shapes.push_back(circle({0.5f, 0.47f}, 0.47f, kShade));
        p.shapes.push_back(circle({0.5f, 0.52f}, 0.46f, kDark));
        p.shapes.push_back(ring({0.5f, 0.52f}, 0.46f, 0.06f, accent));
        std::vector<Vec2> shadow = pad;
        for (Vec2& v : shadow) v += Vec2(0.02f, -0.03f);
        p.shapes.push_back(polygon(shadow, Color{0, 0, 0, 0.5f}));
        p.shapes.push_back(polygon(pad, Color{0.78f, 0.8f, 0.84f, 1}));
        // Each entry of ribs is the lower edge of a rib. All ribs share x0 and x1, so these must
        // fit the pad's narrowest part: the throttle's foot spans 0.39 to 0.61, its ribs 0.41 to
        // 0.59.
        for (float y : ribs) p.shapes.push_back(rect({x0, y}, {x1, y + 0.035f}, Color{0.2f, 0.21f, 0.24f, 1}, 0.015f));
        return p;
    };
    all.push_back(pedal("pedal_gas", kGreen, {{0.39f, 0.2f}, {0.61f, 0.2f}, {0.65f, 0.84f}, {0.35f, 0.84f}},
                        {0.3f, 0.4f, 0.5f, 0.6f, 0.7f}, 0.41f, 0.59f));
    all.push_back(pedal("pedal_brake", kRed, {{0.27f, 0.3f}, {0.73f, 0.3f}, {0.76f, 0.72f}, {0.24f, 0.72f}},
                        {0.38f, 0.47f, 0.56f, 0.65f}, 0.31f, 0.69f));

    // The finish on the course-progress strip: a chequered flag on a pole.
    PictureDef flag = def("flag");
    flag.shapes.push_back(rect({0.14f, 0.04f}, {0.22f, 0.96f}, kGrey, 0.02f));
    flag.shapes.push_back(rect({0.22f, 0.46f}, {0.92f, 0.94f}, kWhite));
    // Four columns of 0.175 and three rows of 0.16 fill the 0.7 by 0.48 cloth exactly. Squares
    // with an even row + col turn dark, six of twelve; the white cloth shows as the rest.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row + col) % 2 == 0)
                flag.shapes.push_back(
                    rect({0.22f + 0.175f * static_cast<float>(col), 0.46f + 0.16f * static_cast<float>(row)},
                         {0.22f + 0.175f * static_cast<float>(col + 1), 0.46f + 0.16f * static_cast<float>(row + 1)},
                         kDark));
    all.push_back(flag);

    // The front end's round buttons: settings, quit, rate, more games, privacy.
    PictureDef gear = def("gear");
    disc(gear, kNavy);
    // Eight teeth 45 degrees apart, each a thick stroke from radius 0.16 to 0.3. The body of
    // radius 0.22 covers their inner ends, so no gap shows between them.
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
        const Vec2 d{std::cos(a), std::sin(a)};
        gear.shapes.push_back(
            line({0.5f + d.x * 0.16f, 0.52f + d.y * 0.16f}, {0.5f + d.x * 0.3f, 0.52f + d.y * 0.3f}, 0.1f, kWhite));
    }
    gear.shapes.push_back(circle({0.5f, 0.52f}, 0.22f, kWhite));
    gear.shapes.push_back(circle({0.5f, 0.52f}, 0.09f, kNavy));
    all.push_back(gear);

    PictureDef power = def("power");
    disc(power, kRed);
    // One clip keeps one rectangle, so the open ring takes three: all below y 0.62, then what lies
    // left of x 0.38 and right of 0.62 above it. The gap of 0.24 makes room for the stem.
    power.shapes.push_back(clipped(ring({0.5f, 0.5f}, 0.22f, 0.07f, kWhite), {0, 0}, {1, 0.62f}));
    power.shapes.push_back(clipped(ring({0.5f, 0.5f}, 0.22f, 0.07f, kWhite), {0, 0.62f}, {0.38f, 1}));
    power.shapes.push_back(clipped(ring({0.5f, 0.5f}, 0.22f, 0.07f, kWhite), {0.62f, 0.62f}, {1, 1}));
    power.shapes.push_back(line({0.5f, 0.5f}, {0.5f, 0.8f}, 0.08f, kWhite));
    all.push_back(power);

    PictureDef rate = def("rate");
    disc(rate, kOrange);
    rate.shapes.push_back(polygon(starPoints({0.5f, 0.51f}, 0.3f, 0.13f), kWhite));
    all.push_back(rate);

    PictureDef more = def("more");
    disc(more, kGreen);
    // Squares of 0.16 at these offsets leave gaps of 0.06 and centre the block on (0.5, 0.52).
    for (float x : {0.31f, 0.53f})
        for (float y : {0.33f, 0.55f}) more.shapes.push_back(rect({x, y}, {x + 0.16f, y + 0.16f}, kWhite, 0.04f));
    all.push_back(more);

    PictureDef shield = def("shield");
    disc(shield, kGrey);
    shield.shapes.push_back(
        polygon({{0.5f, 0.22f}, {0.72f, 0.38f}, {0.72f, 0.7f}, {0.5f, 0.78f}, {0.28f, 0.7f}, {0.28f, 0.38f}}, kWhite));
    shield.shapes.push_back(line({0.39f, 0.5f}, {0.47f, 0.41f}, 0.06f, kGreen));
    shield.shapes.push_back(line({0.47f, 0.41f}, {0.62f, 0.6f}, 0.06f, kGreen));
    all.push_back(shield);

    return all;
}

}  // namespace builder
