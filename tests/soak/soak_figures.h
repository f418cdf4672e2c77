/*
 * Reads this process's open descriptors, threads and resident memory from /proc and judges a long
 * run by them. The caller files each sample under the warm-up or the run after it. last gives the
 * newest sample of the run, or of the warm-up until the run has one. verdict compares the run
 * against the warm-up and returns a pass flag together with a printable report.
 */
#pragma once

// What a long run samples of its own process, and whether it stayed flat after its warm-up.
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <limits>

struct ProcessSample
{
    qint64 fds = 0;
    qint64 threads = 0;
    qint64 rssKb = 0;

    static ProcessSample read()
    {
        ProcessSample sample;
        // System is needed because descriptor entries for sockets and pipes are symlinks to
        // nothing, which QDir would otherwise leave out.
        sample.fds =
            static_cast<qint64>(QDir(QStringLiteral("/proc/self/fd"))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                                    .size());
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                // simplified collapses the tab and padding after the key, so a VmRSS line splits
                // into the key, the count in kilobytes and "kB".
                const QList<QByteArray> fields = line.simplified().split(' ');
                // Skips lines with fewer than two fields, such as the empty one after the final
                // newline. If the file cannot be opened, threads and memory stay 0.
                if (fields.size() < 2)
                    continue;
                if (fields[0] == "Threads:")
                    sample.threads = fields[1].toLongLong();
                else if (fields[0] == "VmRSS:")
                    sample.rssKb = fields[1].toLongLong();
            }
        }
        return sample;
    }
};

struct SoakVerdict
{
    bool flat = true;
    QString report;
};

class SoakFigures
{
public:
    void add(const ProcessSample &sample, bool warmingUp) { (warmingUp ? m_warmUp : m_after) << sample; }
    const ProcessSample &last() const
    {
        // Must not be called before the first add, since both lists would be empty.
        return m_after.isEmpty() ? m_warmUp.constLast() : m_after.constLast();
    }

    // A leak raises the floor: the fewest descriptors and threads of the last quarter of the run may
    // not exceed the most the warm-up needed (scans and tests end with lookups and workers still
    // winding down, so single samples may). Resident memory never more than `driftMb` above where the
    // warm-up left it.
    SoakVerdict verdict(double driftMb) const
    {
        SoakVerdict verdict;
        if (m_warmUp.isEmpty() || m_after.isEmpty()) {
            verdict.report = QStringLiteral("soak: too few samples to judge (%1 in the warm-up, %2 after)\n")
                                 .arg(m_warmUp.size())
                                 .arg(m_after.size());
            verdict.flat = false;
            return verdict;
        }
        verdict.report = QStringLiteral("soak: %1 samples after a warm-up of %2\n")
                             .arg(m_after.size())
                             .arg(m_warmUp.size());
        // First index of the last quarter, which always holds at least one sample. With 10 samples
        // after the warm-up it is 10 - 2 = 8, so samples 8 and 9 set the floor; with 3 samples it
        // is 2.
        const qsizetype lastQuarter = m_after.size() - std::max<qsizetype>(1, m_after.size() / 4);
        // A pointer to member lets the same check run on descriptors and on threads.
        const auto judge = [&](const char *what, qint64 ProcessSample::*member) {
            qint64 warmUpMost = 0;
            for (const ProcessSample &s : m_warmUp)
                warmUpMost = std::max(warmUpMost, s.*member);
            qint64 most = 0, floor = std::numeric_limits<qint64>::max();
            for (qsizetype i = 0; i < m_after.size(); ++i) {
                most = std::max(most, m_after[i].*member);
                if (i >= lastQuarter)
                    floor = std::min(floor, m_after[i].*member);
            }
            // Only the floor decides the result; peaks above the warm-up appear in the report but
            // do not fail the check.
            const bool ok = floor <= warmUpMost;
            verdict.report +=
                QStringLiteral("  %1: warm-up at most %2, then at most %3, fewest in the last quarter %4, "
                               "last %5: %6\n")
                    .arg(QLatin1String(what))
                    .arg(warmUpMost)
                    .arg(most)
                    .arg(floor)
                    .arg(m_after.constLast().*member)
                    .arg(ok ? QStringLiteral("flat") : QStringLiteral("GREW"));
            verdict.flat = verdict.flat && ok;
        };
        judge("open descriptors", &ProcessSample::fds);
        judge("threads", &ProcessSample::threads);

        // The baseline is the last warm-up sample, not its peak. The test is strict: with driftMb
        // 5, a rise of 5119 kB passes and 5120 kB fails.
        const qint64 base = m_warmUp.constLast().rssKb;
        qint64 most = 0;
        for (const ProcessSample &s : m_after)
            most = std::max(most, s.rssKb);
        const bool ok = most - base < static_cast<qint64>(driftMb * 1024);
        verdict.report +=
            QStringLiteral("  resident memory: %1 MB after the warm-up, then at most %2 MB, last %3 MB: "
                           "drift %4 MB (allowed under %5 MB): %6\n")
                .arg(base / 1024.0, 0, 'f', 1)
                .arg(most / 1024.0, 0, 'f', 1)
                .arg(m_after.constLast().rssKb / 1024.0, 0, 'f', 1)
                .arg((most - base) / 1024.0, 0, 'f', 1)
                .arg(driftMb)
                .arg(ok ? QStringLiteral("flat") : QStringLiteral("GREW"));
        verdict.flat = verdict.flat && ok;
        return verdict;
    }

private:
    QList<ProcessSample> m_warmUp;
    QList<ProcessSample> m_after;
};
