// The travel-time text of a number of days: at most two units, largest first.
#include "overland/clsmap.h"

#include "platform/basic.h"
#include "platform/trap.h"

#include <algorithm>
#include <cmath>

QString clsMap::GetMapScale(double nDays) {
    QString text;
    veld::Trap(QStringLiteral("clsMap.GetMapScale"), [&] {
        // Counts are cut to whole units after rounding away the last bits that
        // floating point arithmetic adds (a calibrated 2 days read back as
        // 1.9999999999999996), so the same scale always gives the same caption.
        const auto fix = [](double x) {
            return std::trunc(QString::number(x, 'g', 12).toDouble());
        };
        // An absurd calibration gives a count beyond any integer: it is held at the largest.
        const auto n = [](double x) {
            constexpr double kLargest = 9.0e18;
            return QString::number(
                static_cast<qlonglong>(std::isnan(x) ? 0.0 : std::clamp(x, -kLargest, kLargest)));
        };
        double d = nDays;
        int count = 0;
        if (fix(d) >= 720) {
            text += n(fix(d / 360)) + QStringLiteral(" Years ");
            d -= fix(d / 360) * 360;
            count = 1;
        }
        if (fix(d) >= 360 && count < 2) {
            text += QStringLiteral("1 Year ");
            d -= 360;
            ++count;
        }
        if (fix(d) >= 60 && count < 2) {
            text += n(fix(d / 30)) + QStringLiteral(" Months ");
            d -= fix(d / 30) * 30;
            ++count;
        }
        if (fix(d) >= 30 && count < 2) {
            text += QStringLiteral("1 Month ");
            d -= 30;
            ++count;
        }
        if (fix(d) >= 14 && count < 2) {
            text += n(fix(d / 7)) + QStringLiteral(" Weeks ");
            d -= fix(d / 7) * 7;
            ++count;
        }
        if (fix(d) >= 7 && count < 2) {
            text += QStringLiteral("1 Week ");
            d -= 7;
            ++count;
        }
        if (fix(d) >= 2 && count < 2) {
            text += n(fix(d)) + QStringLiteral(" Days ");
            d -= fix(d);
            ++count;
        }
        if (fix(d) >= 1 && count < 2) {
            text += QStringLiteral("1 Day ");
            d -= 1;
            ++count;
            const double h = d * 24;
            if (fix(h) >= 2 && count < 2)
                text += n(fix(h)) + QStringLiteral(" Hours");
            else if (fix(h) >= 1 && count < 2)
                text += n(fix(h)) + QStringLiteral(" Hour");
        }
        if (vb::Trim(text).isEmpty()) {
            const double h = d * 24;
            const double m = h * 60;
            if (fix(h) >= 2)
                text = n(fix(h)) + QStringLiteral(" Hours");
            else if (fix(h) >= 1)
                text = n(fix(h)) + QStringLiteral(" Hour");
            else if (fix(m) >= 2)
                text = n(fix(m)) + QStringLiteral(" Minutes");
            else if (fix(m) >= 1)
                text = n(fix(m)) + QStringLiteral(" Minute");
        }
    });
    return text;
}
