#include "PaperUnits.h"

#include <cfenv>
#include <cmath>

namespace kdd {

qint64 roundHalfEven(double value)
{
    // nearbyint follows the rounding mode; the default is to-nearest-even,
    // but a plug-in may have changed it.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return qint64(r);
}

qint64 paperToDevice(double tenthsMm, int dpi)
{
    const qint64 micro = roundHalfEven(tenthsMm * double(dpi) * 1000.0 / 25.4);
    const qint64 tenths = roundHalfEven(double(micro) / 1000.0);
    return roundHalfEven(double(tenths) / 10.0);
}

qint64 deviceX(double tenthsMm, int dpiX, quint16 averageCharWidth)
{
    return paperToDevice(tenthsMm, dpiX) + 2 * qint64(averageCharWidth);
}

qint64 deviceY(double tenthsMm, int dpiY, int physicalOffsetY)
{
    return paperToDevice(tenthsMm, dpiY) - physicalOffsetY;
}

} // namespace kdd
