#pragma once
// The detail record that the list shows beside a session: a snapshot taken when the version's
// sessions are enumerated, owned by the session's node object.
#include <QString>

namespace zel {

struct TZelSessionSummary {
    QString address;  // gateway host address, trimmed
    QString port;     // gateway port, decimal
    QString server;   // gateway server name, trimmed
    QString comment;  // comment, trimmed, first 128 characters
};

}  // namespace zel
