#pragma once

#include <QStringList>

#include <initializer_list>

// A QStringList from UTF-8 literals (the build forbids implicit conversions from char strings).
inline QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}
