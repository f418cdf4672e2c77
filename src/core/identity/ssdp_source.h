#pragma once

#include "core/identity/name_source.h"
#include "core/identity/ssdp_reader.h"
#include "core/identity/upnp_description_reader.h"

#include <QList>
#include <QPointer>
#include <QSet>

class DatagramRun;
class QNetworkAccessManager;
class QNetworkDatagram;
class QNetworkReply;

// SSDP and UPnP: a search sent to 239.255.255.250:1900 (twice, the time to live kept to the local
// link), then, for each device that answers, its description fetched over HTTP: only from the
// address that answered, at most once per device, with a size and a time limit, no redirect, no
// proxy.
class SsdpSource : public NameSource
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds fetchTimeout{500};

    explicit SsdpSource(QObject *parent = nullptr);
    ~SsdpSource() override;

    void start(const LookupRequest &request) override;
    void stop() override;

    // Where the description may be fetched from, if anywhere: a plain http URL whose host is the very
    // address that answered, given as a number.
    static bool mayFetch(const QUrl &location, const QHostAddress &sender);
    static DeviceFacts factsOf(const SsdpReader::Answer &answer);
    static DeviceFacts factsOf(const UpnpDescriptionReader::Description &description);

private:
    void read(const QNetworkDatagram &datagram);
    void fetch(const QHostAddress &sender, const QUrl &location);
    void fetched(QNetworkReply *reply, const QHostAddress &sender);
    void finishIfDone();

    QNetworkAccessManager *m_manager = nullptr; // made on first use
    LookupRequest m_request;
    QPointer<DatagramRun> m_run;
    bool m_running = false;   // from start() to finished()
    bool m_searching = false; // the search's window is open
    QSet<quint32> m_fetchedFrom;
    QList<QPointer<QNetworkReply>> m_replies;
};
