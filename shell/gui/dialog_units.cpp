// Dialog-unit scaling.
#include "shell/gui/dialog_units.h"

#include <QString>

#include <algorithm>

namespace vexa::gui {
namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int ScaleRounded(int a, int b, int c) {
    // The product is formed in 64 bits, so two large int factors cannot overflow before the
    // division. With 7 * 6 / 4 the product 42 plus half of 4 gives 44 / 4 = 11; with -7 it is -44
    // / 4 = -11.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

int AverageLetterWidth(const QFontMetrics& metrics) {
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters divided by 26 give twice the average, which is then halved with rounding: 390
    // pixels give 15, and 16 / 2 = 8.
    return (width / 26 + 1) / 2;
}

}  // namespace

DialogUnits::DialogUnits(const QFontMetrics& metrics)
    : baseWidth_(AverageLetterWidth(metrics)), baseHeight_(metrics.height()) {}

int DialogUnits::X(int units) const { return ScaleRounded(units, baseWidth_, 4); }

int DialogUnits::Y(int units) const { return ScaleRounded(units, baseHeight_, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

// Y(8) is exactly one base height, the room the template already has. A smaller title gives growth
// 0, so groups do not shrink.
GroupColumnLayout::GroupColumnLayout(const DialogUnits& units, int interiorOffset)
    : units_(units), growth_(std::max(0, interiorOffset - units.Y(8))) {}

QRect GroupColumnLayout::Group(int group, int x, int y, int width, int height) const {
    // With growth 5, group 2 moves down 10 for the two groups above it and becomes 5 taller.
    return units_.Rect(x, y, width, height).translated(0, group * growth_).adjusted(0, 0, 0, growth_);
}

QRect GroupColumnLayout::InGroup(int group, int x, int y, int width, int height) const {
    // A control also clears its own group's title, hence the extra step: in group 2 it moves down
    // 15.
    return units_.Rect(x, y, width, height).translated(0, (group + 1) * growth_);
}

int GroupColumnLayout::DialogHeight(int height, int groups) const { return units_.Y(height) + groups * growth_; }

}  // namespace vexa::gui
