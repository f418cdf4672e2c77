#pragma once

#include "core/i18n/i18n.h"

#include <QString>

#include <stdexcept>

// Why a device scan ended without a result the person can rely on; the screens and the command line
// turn the kind into their own words, the text is the technical detail.
class ScanFailure : public std::runtime_error
{
public:
    enum class Kind {
        NothingFound, // not even this computer answered: the sweep could not run (no link, no library)
        NotStored,    // the devices were found, and are listed, but storing them failed
    };

    ScanFailure(Kind kind, int found, const QString &detail)
        : std::runtime_error(detail.toStdString()), m_kind(kind), m_found(found)
    {
    }

    Kind kind() const { return m_kind; }
    // What happened, in the person's language.
    QString message() const
    {
        if (m_kind == Kind::NothingFound)
            return I18n::t(QStringLiteral("scanNothingFound"));
        return I18n::t(QStringLiteral("scanNotStored"),
                       {{QStringLiteral("count"), QString::number(m_found)}});
    }

private:
    Kind m_kind;
    int m_found;
};
