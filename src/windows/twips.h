#pragma once
// The form is laid out in twips; 15 twips make one logical pixel (96 dpi). Qt scales
// logical pixels to the screen's pixel ratio itself.

#include <QRect>
#include <cmath>

namespace windows {

inline constexpr int TwipsPerPixel = 15;

inline int twipsToPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixel));
}

inline QRect twipsRect(int left, int top, int width, int height) {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

}  // namespace windows
