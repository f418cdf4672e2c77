/*
 * Pulls each device entry out of the sweep's result text with one regular expression, in text
 * order.
 */
#include "services/sweep_result.h"

#include <QRegularExpression>

QList<SubnetDevice> parseSweepResult(const QString &text)
{
    // Built once; an empty ip fails the match, an empty mac does not.
    static const QRegularExpression entry(QString::fromUtf8(R"re(\{"ip":"([^"]+)","mac":"([^"]*)"\})re"));
    QList<SubnetDevice> devices;
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        devices.append(SubnetDevice{match.captured(1), match.captured(2)});
    }
    return devices;
}
