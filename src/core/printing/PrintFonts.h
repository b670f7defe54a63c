#pragma once

// The faces behind the font names that templates and windows use, and the
// one font measure the print engine compensates with.

#include "core/printing/PrintDevice.h"

#include <QFont>

class QFontMetricsF;

namespace kdd {

// The installed faces that print "宋体" (SimSun), first choice first.
// Templates are calibrated with SimSun: its ideographs fill the cell from
// the top (ascent 0.859 em, descent 0.141 em) and its Latin letters are
// half an em wide. Of the Song faces Debian packages, AR PL SungtiL GB
// comes closest (0.879 / 0.121 em, half-em letters) and covers GB2312;
// AR PL UMing CN (0.896 / 0.152 em) fills in most of GBK. Noto Serif CJK SC
// (ascent 1.151 em, letters 0.557 em) would print about a millimetre low
// and half a millimetre right, and shares one glyph between an ideograph
// and its look-alike radical (舟 and ⾈), so that text copied from a printed
// PDF reads as radicals: it only fills in what the others lack.
inline constexpr const char *kSongFaces[] = {"AR PL SungtiL GB", "AR PL UMing CN", "Noto Serif CJK SC"};
// "黑体" and "微软雅黑": WenQuanYi Micro Hei gives every character a glyph of
// its own too.
inline constexpr const char *kHeiFaces[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC"};

// Maps the Windows face names of templates and windows ("宋体", "SimSun",
// "黑体", "微软雅黑" …) to the faces installed here, whatever the locale.
// Called before any widget exists.
void installFontSubstitutions();

// The Qt font a print font selects.
QFont toQFont(const PrintFont &font);

// The average character width the print engine compensates at the left, in
// the metrics' pixels: the mean advance of the Latin small letters, as
// Windows reports it for the Song faces templates are measured with (half
// an em). The CJK faces' own averages count the ideographs: a full em.
qreal averageCharWidth(const QFontMetricsF &metrics);

// How far right of an item's position the engine starts its text: two
// average character widths of the font, in tenths of a millimetre, measured
// at dpi without rounding to whole device pixels.
double leftCompensation(const PrintFont &font, int dpi);

} // namespace kdd
