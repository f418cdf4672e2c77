#pragma once

#include <QList>
#include <QString>

// One device answering the sweep, in the library's order (ascending host number).
struct SubnetDevice
{
    QString ip;
    QString mac; // may be empty

    bool operator==(const SubnetDevice &other) const = default;
};

// The devices listed in the sweep's result text: whole `{"ip":"…","mac":"…"}` entries in the
// library's exact form, in order; anything else in the text is passed over.
QList<SubnetDevice> parseSweepResult(const QString &text);
