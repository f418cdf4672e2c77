/*
 * Reads a UPnP device description with a streaming XML reader. path holds the local names of the
 * open elements. The first element must be root, and any DTD or entity reference refuses the
 * document. Fields are taken from root/device/<field>, and embedded device types from any
 * .../deviceList/device/deviceType. The result needs at least a device type, a friendly name or a
 * manufacturer.
 */
#include "core/identity/upnp_description_reader.h"

#include "core/identity/name_text.h"

#include <QXmlStreamReader>

namespace {

constexpr int maxDepth = 32;
constexpr int maxEmbeddedDevices = 32;

} // namespace

namespace UpnpDescriptionReader {

std::optional<Description> read(QByteArrayView bytes)
{
    // Both an empty document and one over 64 * 1024 bytes are refused before parsing.
    if (bytes.isEmpty() || bytes.size() > maxDocumentSize)
        return std::nullopt;
    QXmlStreamReader xml(bytes.toByteArray());
    // With namespace processing on, name() gives the local name without any prefix.
    xml.setNamespaceProcessing(true);
    Description description;
    QStringList path; // local names of the open elements
    bool sawRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            path.append(xml.name().toString());
            if (path.size() > maxDepth)
                return std::nullopt;
            if (path.size() == 1) {
                // The first element must be named root; any other document element refuses the
                // whole document.
                if (path.first() != QLatin1String("root"))
                    return std::nullopt;
                sawRoot = true;
                break;
            }
            // root/device/<field>: the root device; .../deviceList/device/deviceType: the ones it holds.
            const QString &field = path.last();
            QString *target = nullptr;
            qsizetype limit = NameText::maxLength;
            // For example, root/device/friendlyName gives a path of size 3 with "device" at index
            // 1.
            if (path.size() == 3 && path[1] == QLatin1String("device")) {
                if (field == QLatin1String("deviceType")) {
                    target = &description.deviceType;
                    limit = 128;
                } else if (field == QLatin1String("friendlyName")) {
                    target = &description.friendlyName;
                } else if (field == QLatin1String("manufacturer")) {
                    target = &description.manufacturer;
                } else if (field == QLatin1String("modelName")) {
                    target = &description.modelName;
                } else if (field == QLatin1String("modelDescription")) {
                    target = &description.modelDescription;
                }
            }
            // For example, root/device/deviceList/device/deviceType is a path of size 5 whose last
            // three names match.
            const bool embeddedType = !target && path.size() >= 5 && field == QLatin1String("deviceType") &&
                                      path[path.size() - 2] == QLatin1String("device") &&
                                      path[path.size() - 3] == QLatin1String("deviceList");
            // Other elements stay on the path, and their EndElement pops them later.
            if (!target && !embeddedType)
                break;
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            path.removeLast(); // readElementText consumed the end of the element
            if (xml.hasError())
                return std::nullopt;
            if (target) {
                *target = NameText::clean(text, limit);
            } else {
                const QString type = NameText::clean(text, 128);
                // Empty types are skipped, and only the first 32 embedded types are kept.
                if (!type.isEmpty() && description.embeddedDeviceTypes.size() < maxEmbeddedDevices)
                    description.embeddedDeviceTypes.append(type);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!path.isEmpty())
                path.removeLast();
            break;
        default:
            break;
        }
    }
    // hasError covers malformed or truncated XML, including a missing end tag.
    if (xml.hasError() || !sawRoot)
        return std::nullopt;
    if (description.deviceType.isEmpty() && description.friendlyName.isEmpty() &&
        description.manufacturer.isEmpty())
        return std::nullopt;
    return description;
}

} // namespace UpnpDescriptionReader
