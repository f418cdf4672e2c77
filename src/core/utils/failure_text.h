#pragma once

#include <QString>

#include <exception>

// The text of a caught failure, for the one debug-log line written where it is caught.
QString failureText(const std::exception_ptr &failure);
// The same for the exception being handled; call it inside a catch block only.
QString currentFailureText();
