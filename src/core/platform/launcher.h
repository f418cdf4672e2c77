#pragma once

#include <QUrl>

// Hands an address to the operating system: a web page to the browser, a mailto: address to the
// mail program, a local file to its default application, a settings page of the system. Screens
// receive one (see ViewContext) so tests can watch what would be opened, or make it fail.
class Launcher
{
public:
    virtual ~Launcher() = default;
    // False when nothing could take the address.
    virtual bool open(const QUrl &url) = 0;
};
