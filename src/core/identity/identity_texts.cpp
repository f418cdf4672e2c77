/*
 * Builds the texts a device card shows from a DeviceIdentity, combining IdentityRules' name and
 * kind with texts translated through I18n. displayName falls back step by step, ending in a
 * generic unnamed text. cardLines stacks the name, kind, maker, IP and MAC lines, leaving out
 * empty ones.
 */
#include "core/identity/identity_texts.h"

#include "core/i18n/i18n.h"
#include "core/identity/identity_rules.h"

namespace IdentityTexts {

QString kindName(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Router:
        return I18n::t(QStringLiteral("deviceIconRouter"));
    case DeviceKind::ThisComputer:
        return I18n::t(QStringLiteral("deviceIconThisComputer"));
    case DeviceKind::Computer:
        return I18n::t(QStringLiteral("deviceIconOtherComputer"));
    case DeviceKind::PhoneOrTablet:
        return I18n::t(QStringLiteral("deviceIconPhoneOrTablet"));
    case DeviceKind::Printer:
        return I18n::t(QStringLiteral("deviceIconPrinter"));
    case DeviceKind::MediaPlayer:
        return I18n::t(QStringLiteral("deviceIconMediaPlayer"));
    case DeviceKind::NetworkStorage:
        return I18n::t(QStringLiteral("deviceIconNetworkStorage"));
    case DeviceKind::Other:
        // Other falls out of the switch and shares the final return, which also covers any value
        // not listed.
        break;
    }
    return I18n::t(QStringLiteral("deviceIconOther"));
}

QString kindLabel(const DeviceIdentity &identity)
{
    // The gateway gets the router label whatever kind() would say.
    if (identity.role == DeviceRole::Gateway)
        return IdentityRules::routerLabel;
    return kindName(IdentityRules::kind(identity));
}

QString makerLine(const DeviceIdentity &identity)
{
    switch (identity.maker.origin) {
    case Maker::Origin::Registered:
        return I18n::t(QStringLiteral("deviceMaker"), {{QStringLiteral("maker"), identity.maker.name}});
    case Maker::Origin::PrivateAddress:
        return I18n::t(QStringLiteral("devicePrivateAddress"));
    case Maker::Origin::Unknown:
        break;
    }
    return {};
}

QString displayName(const DeviceIdentity &identity)
{
    const QString name = IdentityRules::bestName(identity);
    if (!name.isEmpty())
        return name;
    // A device in the ThisComputer role always has that kind, so this names the PC when nothing
    // else does.
    if (IdentityRules::kind(identity) == DeviceKind::ThisComputer)
        return kindName(DeviceKind::ThisComputer);
    // A maker's name is used only when it comes from the registry.
    if (identity.maker.origin == Maker::Origin::Registered && !identity.maker.name.isEmpty())
        return identity.maker.name;
    return I18n::t(QStringLiteral("devicesUnnamed"));
}

QStringList cardLines(const DeviceIdentity &identity)
{
    QStringList lines;
    const QString name = IdentityRules::bestName(identity);
    if (!name.isEmpty())
        lines << QStringLiteral("Nome: ") + name;
    const QString kind = kindLabel(identity);
    // The kind line is dropped when it repeats the name: an unnamed gateway has the name
    // "Roteador" and the kind label "Roteador", so only the "Nome:" line shows.
    if (kind != name)
        lines << kind;
    const QString maker = makerLine(identity);
    if (!maker.isEmpty())
        lines << maker;
    lines << QStringLiteral("IP: ") + identity.ip;
    if (!identity.mac.isEmpty())
        lines << QStringLiteral("MAC: ") + identity.mac;
    return lines;
}

} // namespace IdentityTexts
