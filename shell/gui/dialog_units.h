// Dialog units: positions of the dialog template turned into pixels from the
// metrics of the dialog's font, the way a dialog manager scales a template,
// and the adjustment of a column of group boxes to the style's group titles.
#pragma once

#include <QFontMetrics>
#include <QRect>

namespace vexa::gui {

class DialogUnits {
public:
    // Base units: the average width of the Latin letters and the line height.
    explicit DialogUnits(const QFontMetrics& metrics);
    DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

    // A horizontal unit is a quarter of the base width, a vertical unit an
    // eighth of the base height; results are rounded to the nearest pixel.
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

private:
    int baseWidth_;
    int baseHeight_;
};

// A template whose controls sit in a column of group boxes, numbered from the
// top. The template expects a group's interior to start one text line below
// the group's top. Where the style's group title takes more room, every group
// grows by the difference and everything below it moves down by as much.
class GroupColumnLayout {
public:
    // interiorOffset: pixels from a group's top to its interior in the style.
    GroupColumnLayout(const DialogUnits& units, int interiorOffset);

    QRect Group(int group, int x, int y, int width, int height) const;
    // A control inside the group.
    QRect InGroup(int group, int x, int y, int width, int height) const;
    // The dialog's height for a template height and the number of groups.
    int DialogHeight(int height, int groups) const;

private:
    DialogUnits units_;
    int growth_;
};

}  // namespace vexa::gui
