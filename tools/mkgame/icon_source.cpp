// Message icons for \i[n]: small symbols drawn in one colour, and the list
// file that names them.
#include <cmath>

#include "tools/mkgame/image.h"
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

constexpr int kIcon = 24;
const Rgba kIconInk = Rgba::Hex(0x2a1e1a);

// Inside the star of five points around the centre.
bool InStar(double x, double y) {
    // Rows grow downwards, so straight up is -pi/2 for atan2; the added quarter turn makes it 0
    // and puts a tip of the star at the top.
    const double angle = std::atan2(y, x) + M_PI / 2;
    const double r = std::hypot(x, y);
    // The position within one fifth of a turn, from 0 up to 1. The extra 2 pi keeps the argument
    // of fmod positive, as its result takes the sign of that argument.
    const double sector = std::fmod(angle + 2 * M_PI, 2 * M_PI / 5) / (2 * M_PI / 5);
    // The radius is 11 at a tip (sector 0) and falls linearly to 4.5 midway between two tips
    // (sector 0.5).
    const double edge = 4.5 + 6.5 * std::fabs(sector - 0.5) * 2;
    return r <= edge;
}

bool InHeart(double x, double y) {
    x /= 9.0;
    // Flips y because the curve has its lobes upwards; the 0.15 moves the shape down by 0.15 * 9 =
    // 1.35 pixels.
    y = -y / 9.0 + 0.15;
    const double a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
}

}  // namespace

Image DrawIcon(const std::string& shape, Rgba colour, const Statement& where) {
    Image img(kIcon, kIcon);
    // 11.5, between pixels 11 and 12, so the shapes come out even on both sides.
    const double c = (kIcon - 1) / 2.0;
    for (int y = 0; y < kIcon; ++y)
        for (int x = 0; x < kIcon; ++x) {
            // Both run from -11.5 to 11.5, which keeps the shading amount below within 23 / 96,
            // about 0.24, either way.
            const double dx = x - c, dy = y - c;
            bool inside = false;
            if (shape == "star") {
                inside = InStar(dx, dy);
            } else if (shape == "heart") {
                inside = InHeart(dx, dy);
            } else if (shape == "gem") {
                inside = std::fabs(dx) / 8.0 + std::fabs(dy) / 10.0 <= 1.0;
            } else {
                where.Fail("an icon is a star, heart or gem: " + shape);
            }
            // Lit from the top left.
            if (inside) img.Set(x, y, colour.Shade(-(dx + dy) / (4.0 * kIcon)));
        }
    // Comes after the fill, because the outline goes on empty pixels that touch filled ones.
    img.Outline(kIconInk);
    return img;
}

std::vector<uint8_t> IconListFile(const std::vector<Statement>& source, const Statement& list) {
    std::string text;
    const std::string folder = "BasicData/";
    for (const Statement& s : source) {
        // Compares addresses, so list has to be the element of source itself; with a copy the loop
        // would run on and take in icons that come after the list.
        if (&s == &list) break;
        if (s.keyword() != "icon") continue;
        const std::string& name = s.Text(1);
        if (name.compare(0, folder.size(), folder) != 0) s.Fail("an icon of the list lies in BasicData/");
        text += name.substr(folder.size()) + "\r\n";
    }
    if (text.empty()) list.Fail("an icon list needs icons before it");
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace vorn::mkgame
