/*
 * Asks each target for its NetBIOS node status and turns each matching answer into device facts.
 * start gives every IPv4 target its own transaction id, counting up from a random one, and hands a
 * DatagramRun a send callback and a read callback. Each call to send queries every address still
 * in m_waiting. read drops any datagram whose sender or id does not match, then removes that
 * address, so a second answer from it is ignored. The run is ended early once the table is empty,
 * and stop clears both the table and the run.
 */
#include "core/identity/netbios_source.h"

#include "core/identity/datagram_run.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>

namespace {

constexpr quint16 port = 137;

} // namespace

NetbiosSource::~NetbiosSource()
{
    stop();
}

void NetbiosSource::start(const LookupRequest &request)
{
    stop();
    // A random first id, so that a late answer to an earlier run is not taken for one of this run.
    quint16 id = quint16(QRandomGenerator::global()->bounded(0x10000));
    // Ids wrap past 0xFFFF as quint16 values. A target listed twice keeps only the later id,
    // because insert replaces the value for the same key.
    for (const QHostAddress &target : request.targets)
        m_waiting.insert(target.toIPv4Address(), id++);
    // With no targets there is nothing to send, so finished is emitted at once and no run is made.
    if (m_waiting.isEmpty()) {
        emit finished();
        return;
    }
    DatagramRun::Plan plan;
    // For 3 targets this allows 3 * 16 + 64 = 112 datagrams in the run.
    plan.maxDatagrams = int(m_waiting.size()) * 16 + 64; // room for answers that are refused
    plan.maxDatagramSize = 1500;
    m_run = new DatagramRun(
        request, plan, [this](QUdpSocket &socket) { send(socket); },
        [this](const QNetworkDatagram &datagram) { read(datagram); }, this);
    connect(m_run, &DatagramRun::finished, this, &NameSource::finished);
}

void NetbiosSource::stop()
{
    m_waiting.clear();
    if (m_run) {
        m_run->stop();
        m_run->deleteLater();
        m_run = nullptr;
    }
}

void NetbiosSource::send(QUdpSocket &socket)
{
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it)
        socket.writeDatagram(NetbiosReader::nodeStatusQuery(it.value()), QHostAddress(it.key()), port);
}

void NetbiosSource::read(const QNetworkDatagram &datagram)
{
    const quint32 sender = datagram.senderAddress().toIPv4Address();
    const auto waiting = m_waiting.constFind(sender);
    // The address is removed on its first good answer, so a repeat answer lands here too.
    if (waiting == m_waiting.cend())
        return; // not asked, or answered already
    const std::optional<NetbiosReader::NodeStatus> status = NetbiosReader::read(datagram.data());
    // A response whose id differs from the one this address was asked with is dropped, and the
    // address stays waiting.
    if (!status || status->transactionId != waiting.value())
        return;
    m_waiting.erase(waiting);
    emit factsFound(QHostAddress(sender).toString(), factsOf(*status));
    // With every target answered, there is nothing left to wait for, so the run ends before its
    // window does.
    if (m_waiting.isEmpty() && m_run)
        m_run->end();
}

DeviceFacts NetbiosSource::factsOf(const NetbiosReader::NodeStatus &status)
{
    DeviceFacts facts;
    facts.netbiosAnswered = true;
    facts.netbiosName = status.machineName();
    facts.netbiosWorkgroup = status.workgroup();
    facts.netbiosFileServer = status.isFileServer();
    return facts;
}
