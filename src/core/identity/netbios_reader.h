#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// NetBIOS node status (RFC 1002, 4.2.17 and 4.2.18): the names a Windows PC or a file server holds.
// Pure functions over bytes; every text they yield is cleaned (NameText).
namespace NetbiosReader {

struct Name
{
    QString name;      // up to 15 characters, trailing spaces removed
    quint8 suffix = 0; // the service: 0x00 workstation, 0x20 file server, 0x1B/0x1C domain...
    bool group = false;

    bool operator==(const Name &other) const = default;
};

struct NodeStatus
{
    quint16 transactionId = 0;
    QList<Name> names;

    // The machine's own name: its unique workstation name, else its unique file-server name.
    QString machineName() const;
    // The workgroup or domain: its group name for the workstation service.
    QString workgroup() const;
    // It shares files (a unique name for the file-server service).
    bool isFileServer() const;
};

// The request for the status of whoever receives it (the name "*").
QByteArray nodeStatusQuery(quint16 transactionId);

// The status in a node status response, or nothing for bytes that are not a well-formed one.
std::optional<NodeStatus> read(QByteArrayView bytes);

} // namespace NetbiosReader
