// A font narrowed just enough that each of a few lines fits one display line of a width.
//
// The window scales its layout and its font heights by one factor, but a font height is a
// whole number of pixels, and the hinted widths of the rounded height grow faster than the
// factor: with Arial as Liberation Sans, the read-me's widest line is 653 pixels at 15
// pixels, in the 654 its area leaves it, but 828 at 19 pixels (scale 1.25: 819 of room)
// and 1002 at 23 pixels (1.5: 985). Narrowing the glyphs by two percent keeps the
// hand-broken lines whole and their height as given.
//
//   NarrowedToFit(Arial 15 px, read-me lines, 654) -> unchanged, stretch 100 (653 px)
//   NarrowedToFit(Arial 19 px, read-me lines, 819) -> stretch 98 (811 px)
//   NarrowedToFit(Arial 23 px, read-me lines, 985) -> stretch 98 (981 px)
#pragma once

#include <QFont>
#include <QStringList>

namespace fit {

// The font at the largest stretch from 100 down to kMinStretch percent at which every line
// of `lines`, without its trailing blanks (which hang past the edge of a wrapped line),
// is at most `width` pixels wide; kMinStretch when none is.
inline constexpr int kMinStretch = 50;
QFont NarrowedToFit(QFont font, const QStringList& lines, qreal width);

}  // namespace fit
