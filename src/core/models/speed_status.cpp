/*
 * Defines SpeedStatus's member-wise constructor, which moves the strings in, and the idle record.
 */
#include "core/models/speed_status.h"

#include <utility>

SpeedStatus::SpeedStatus(QString status, QString phase, double progress, double download, double upload,
                         double ping, std::optional<QString> error)
    : status(std::move(status)), phase(std::move(phase)), progress(progress), download(download),
      upload(upload), ping(ping), error(std::move(error))
{
}

SpeedStatus SpeedStatus::idle()
{
    // Both status and phase read idle, every figure is zero and there is no error.
    return SpeedStatus(QStringLiteral("idle"), QStringLiteral("idle"), 0, 0, 0, 0);
}
