/*
 * Names each target by a reverse look-up through QHostInfo, all look-ups started together.
 * m_pending holds the ids of look-ups not yet answered. answered removes one, so results from
 * stopped runs are ignored. The run finishes when the last answer arrives or when the single-shot
 * window timer fires, whichever comes first. finish calls stop before it emits finished, which
 * clears the timer and the list.
 */
#include "core/identity/reverse_dns_source.h"

#include "core/identity/name_text.h"

#include <QHostInfo>

ReverseDnsSource::ReverseDnsSource(QObject *parent) : NameSource(parent)
{
    m_window.setSingleShot(true);
    connect(&m_window, &QTimer::timeout, this, &ReverseDnsSource::finish);
}

ReverseDnsSource::~ReverseDnsSource()
{
    stop();
}

void ReverseDnsSource::start(const LookupRequest &request)
{
    stop();
    for (const QHostAddress &target : request.targets)
        m_pending.append(QHostInfo::lookupHost(target.toString(), this, &ReverseDnsSource::answered));
    // No targets means no look-ups, so the run finishes at once without starting the timer.
    if (m_pending.isEmpty()) {
        emit finished();
        return;
    }
    m_window.start(request.window);
}

void ReverseDnsSource::stop()
{
    m_window.stop();
    // A look-up that has already reached the resolver still ends there; its answer is dropped.
    for (int id : std::as_const(m_pending))
        QHostInfo::abortHostLookup(id);
    m_pending.clear();
}

void ReverseDnsSource::answered(const QHostInfo &info)
{
    if (!m_pending.removeOne(info.lookupId()))
        return; // from a run that was stopped
    // A failed look-up still counts as answered, so it is removed from m_pending and can end the
    // run.
    if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty()) {
        const QHostAddress address = info.addresses().constFirst();
        const QString name = nameFrom(info.hostName(), address);
        if (!name.isEmpty()) {
            DeviceFacts facts;
            facts.dnsName = name;
            emit factsFound(address.toString(), facts);
        }
    }
    if (m_pending.isEmpty())
        finish();
}

void ReverseDnsSource::finish()
{
    stop();
    emit finished();
}

QString ReverseDnsSource::nameFrom(const QString &hostName, const QHostAddress &address)
{
    QString name = NameText::clean(hostName, 253);
    // A trailing dot is dropped: "printer.lan." becomes "printer.lan".
    while (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty() || QHostAddress(name) == address || !QHostAddress(name).isNull())
        return {};
    return NameText::clean(name);
}
