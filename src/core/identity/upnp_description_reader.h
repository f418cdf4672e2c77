#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// A UPnP device description (the XML document an SSDP answer points at): what the root device says
// of itself. A pure function over bytes; every text it yields is cleaned (NameText). Documents with a
// document type declaration are refused whole, so no entity, external or not, is ever expanded.
namespace UpnpDescriptionReader {

struct Description
{
    QString deviceType; // "urn:schemas-upnp-org:device:MediaRenderer:1"
    QString friendlyName;
    QString manufacturer;
    QString modelName;
    QString modelDescription;
    QStringList embeddedDeviceTypes; // the types of the devices it holds, in document order

    bool operator==(const Description &other) const = default;
};

constexpr qsizetype maxDocumentSize = 64 * 1024;

std::optional<Description> read(QByteArrayView bytes);

} // namespace UpnpDescriptionReader
