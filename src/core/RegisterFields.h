#pragma once

#include <QString>

// What may be stored as a register's address and serial number: the address
// becomes the host of every request URL, the serial a name in files and logs.
namespace RegisterFields
{

// host[:port]: an IPv4 address, a host name or an IPv6 address in brackets,
// then a port 1-65535 if any; no scheme, path, blanks or control characters.
bool isValidAddress(const QString &address);
// An address still being typed that can grow into a valid one.
bool canBecomeAddress(const QString &typed);
// Holds no control characters (line breaks and tabs included).
bool isValidSerial(const QString &serial);

} // namespace RegisterFields
