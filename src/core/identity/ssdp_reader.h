#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <optional>

// SSDP (the discovery part of UPnP): the search request and the answers to it. Pure functions over
// bytes.
namespace SsdpReader {

struct Answer
{
    QUrl location;        // where the device description lies; only plain http URLs are kept
    QString searchTarget; // ST: "upnp:rootdevice", "urn:schemas-upnp-org:device:MediaRenderer:1"...
    QString server;       // SERVER: operating system and product, cleaned
};

// An M-SEARCH for every device and service ("ssdp:all"), asking for answers within `maxWaitSeconds`.
QByteArray searchRequest(int maxWaitSeconds);

// The answer in an "HTTP/1.1 200 OK" search response, or nothing for anything else.
std::optional<Answer> read(QByteArrayView bytes);

} // namespace SsdpReader
