#pragma once

#include <stdexcept>
#include <string>

// A failure reported by SQLite (opening the file, preparing or running a statement).
class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
