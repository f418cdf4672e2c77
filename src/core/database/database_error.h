#pragma once

#include <stdexcept>
#include <string>

// A failure reported by SQLite (opening the file, preparing or running a statement).
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const std::string &message) : std::runtime_error(message), m_reason(message) {}
    // `reason` is SQLite's own account of the failure ("database or disk is full"), without the
    // statement that met it.
    DatabaseError(const std::string &message, const std::string &reason)
        : std::runtime_error(message), m_reason(reason)
    {
    }

    const std::string &reason() const { return m_reason; }

private:
    std::string m_reason;
};
