/*
 * Discovers UPnP devices in two stages. First a multicast search runs in a shortened window. Then
 * each answering target's description is fetched over HTTP in the time that is left. read keeps
 * only answers from targets and emits the type named in ST. It starts at most one fetch per sender
 * address. fetched parses the document and emits its facts. finishIfDone emits finished once the
 * search window has closed and no fetch is outstanding. m_running ensures finished is emitted once
 * per start.
 */
#include "core/identity/ssdp_source.h"

#include "core/identity/datagram_run.h"

#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

namespace {

const QHostAddress group(QStringLiteral("239.255.255.250"));
constexpr quint16 port = 1900;
constexpr int maxWaitSeconds = 1;

// "urn:schemas-upnp-org:device:MediaRenderer:1" and the DIAL device are device types; services and
// "upnp:rootdevice" say nothing of what the device is.
bool isDeviceType(const QString &target)
{
    // The match ignores case, so both "urn:...:device:..." and "URN:...:DEVICE:..." count.
    return target.contains(QLatin1String(":device:"), Qt::CaseInsensitive);
}

} // namespace

SsdpSource::SsdpSource(QObject *parent) : NameSource(parent) {}

SsdpSource::~SsdpSource()
{
    stop();
}

void SsdpSource::start(const LookupRequest &request)
{
    stop();
    m_request = request;
    // Answers come within the wait asked for; what they point at is fetched in what is left.
    LookupRequest search = request;
    // For example, a 3000 ms window gives min(2500, 1200) = 1200 ms, and a 600 ms window gives 100
    // ms.
    search.window =
        std::min(request.window - fetchTimeout, std::chrono::milliseconds(maxWaitSeconds * 1000 + 200));
    // A window of 400 ms would give -100 ms here, so half the window, 200 ms, is used instead.
    if (search.window.count() <= 0)
        search.window = request.window / 2;
    DatagramRun::Plan plan;
    plan.maxDatagramSize = 4096;
    const QByteArray searchRequest = SsdpReader::searchRequest(maxWaitSeconds);
    m_running = true;
    m_searching = true;
    m_run = new DatagramRun(
        search, plan,
        [searchRequest](QUdpSocket &socket) { socket.writeDatagram(searchRequest, group, port); },
        [this](const QNetworkDatagram &datagram) { read(datagram); }, this);
    // Closing the search window alone does not finish the run; fetches still in flight are waited
    // for.
    connect(m_run, &DatagramRun::finished, this, [this] {
        m_searching = false;
        finishIfDone();
    });
}

void SsdpSource::stop()
{
    m_running = false;
    m_searching = false;
    if (m_run) {
        m_run->stop();
        m_run->deleteLater();
        m_run = nullptr;
    }
    // The list is emptied before any reply is aborted, so nothing later in this call sees a reply
    // that is being torn down.
    const QList<QPointer<QNetworkReply>> replies = std::exchange(m_replies, {});
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (reply) {
            // Disconnecting first keeps the finished signal that abort() emits from reaching
            // fetched() and finishIfDone().
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    // Clearing this lets the next run fetch again from the same devices.
    m_fetchedFrom.clear();
}

bool SsdpSource::mayFetch(const QUrl &location, const QHostAddress &sender)
{
    bool ok = false;
    // ok is false for a sender that is not IPv4, which refuses the fetch.
    const quint32 ipv4 = sender.toIPv4Address(&ok);
    // A host name does not parse as an address, so only URLs whose host is written as a number can
    // pass.
    const QHostAddress host(location.host());
    return ok && location.isValid() && location.scheme() == QLatin1String("http") &&
           location.userInfo().isEmpty() && !host.isNull() &&
           host.protocol() == QAbstractSocket::IPv4Protocol && host.toIPv4Address() == ipv4;
}

void SsdpSource::read(const QNetworkDatagram &datagram)
{
    // The sender is converted to plain IPv4 form, so it compares equal to targets and to the keys
    // in m_fetchedFrom.
    const QHostAddress sender(datagram.senderAddress().toIPv4Address());
    if (!m_request.isTarget(sender))
        return;
    const std::optional<SsdpReader::Answer> answer = SsdpReader::read(datagram.data());
    if (!answer)
        return;
    const DeviceFacts facts = factsOf(*answer);
    // Answers whose ST names no device type add nothing, so nothing is emitted for them.
    if (facts != DeviceFacts())
        emit factsFound(sender.toString(), facts);
    // Each sender is tried once per run, even if its fetch later fails or it answers again with
    // another location.
    if (!m_fetchedFrom.contains(sender.toIPv4Address()) && mayFetch(answer->location, sender))
        fetch(sender, answer->location);
}

void SsdpSource::fetch(const QHostAddress &sender, const QUrl &location)
{
    m_fetchedFrom.insert(sender.toIPv4Address());
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        m_manager->setProxy(QNetworkProxy::NoProxy);
        // With manual redirects, a 3xx reply arrives as finished and is refused by the status
        // check in fetched().
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // Replies are deleted in fetched() or stop(), not by the manager.
        m_manager->setAutoDeleteReplies(false);
    }
    QNetworkRequest request(location);
    request.setTransferTimeout(int(fetchTimeout.count()));
    // Asked for as it is: nothing to inflate, so the size limit holds for what is read.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *reply = m_manager->get(request);
    // The buffer holds one byte more than the limit, so an overlong body shows up as too many
    // bytes available.
    reply->setReadBufferSize(UpnpDescriptionReader::maxDocumentSize + 1);
    m_replies.append(reply);
    // This aborts as soon as the received bytes, or the size the server announced, pass the limit.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > UpnpDescriptionReader::maxDocumentSize ||
            total > UpnpDescriptionReader::maxDocumentSize)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, sender] { fetched(reply, sender); });
    // The transfer time-out counts only silence; a server that trickles is cut off here.
    QTimer::singleShot(fetchTimeout, reply, [reply] { reply->abort(); });
}

void SsdpSource::fetched(QNetworkReply *reply, const QHostAddress &sender)
{
    m_replies.removeAll(reply);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted or overlong fetch, or one with any status other than 200, emits nothing but still
    // counts as done.
    if (reply->error() == QNetworkReply::NoError && status == 200 &&
        reply->bytesAvailable() <= UpnpDescriptionReader::maxDocumentSize) {
        const QByteArray body = reply->read(UpnpDescriptionReader::maxDocumentSize + 1);
        if (const auto description = UpnpDescriptionReader::read(body))
            emit factsFound(sender.toString(), factsOf(*description));
    }
    finishIfDone();
}

void SsdpSource::finishIfDone()
{
    // This returns while the search window is open or any fetch is pending; after stop() or an
    // earlier finish, m_running is false.
    if (!m_running || m_searching || !m_replies.isEmpty())
        return;
    m_running = false;
    if (m_run) {
        // The run has already finished, so it is only scheduled for deletion.
        m_run->deleteLater();
        m_run = nullptr;
    }
    emit finished();
}

DeviceFacts SsdpSource::factsOf(const SsdpReader::Answer &answer)
{
    DeviceFacts facts;
    if (isDeviceType(answer.searchTarget))
        facts.upnpTypes.append(answer.searchTarget);
    return facts;
}

DeviceFacts SsdpSource::factsOf(const UpnpDescriptionReader::Description &description)
{
    DeviceFacts facts;
    facts.upnpName = description.friendlyName;
    facts.upnpManufacturer = description.manufacturer;
    facts.model = description.modelName;
    if (!description.deviceType.isEmpty())
        facts.upnpTypes.append(description.deviceType);
    // The root type comes first, then the embedded types in document order, each at most once.
    for (const QString &type : description.embeddedDeviceTypes) {
        if (!facts.upnpTypes.contains(type))
            facts.upnpTypes.append(type);
    }
    return facts;
}
