#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// A 48-bit hardware (MAC) address.
class HardwareAddress
{
public:
    // Six two-digit hexadecimal bytes separated by ":" or "-", or twelve digits in a row; either case.
    // Anything else gives nothing.
    static std::optional<HardwareAddress> parse(QStringView text);
    static HardwareAddress fromValue(std::uint64_t value)
    {
        return HardwareAddress(value & 0xffffffffffffULL);
    }

    std::uint64_t value() const { return m_value; }
    // The first `bits` bits (1..48), right-aligned.
    std::uint64_t prefix(int bits) const { return m_value >> (48 - bits); }
    // "AA:BB:CC:DD:EE:FF": the form devices are stored and keyed by.
    QString toString() const;
    // Set by the device itself rather than assigned by a maker: phones and computers pick such
    // random addresses to be harder to follow.
    bool isLocallyAdministered() const { return (m_value >> 40) & 0x02; }
    bool isGroup() const { return (m_value >> 40) & 0x01; }

    bool operator==(const HardwareAddress &other) const = default;

private:
    explicit HardwareAddress(std::uint64_t value) : m_value(value) {}
    std::uint64_t m_value = 0;
};

// "AA:BB:CC:DD:EE:FF" for six two-digit hexadecimal bytes separated by ":" or "-" (either case);
// empty for anything else, which then identifies no device. Stored devices are matched in this form
// (DevicesDao::sameMac).
QString macKey(const QString &mac);
