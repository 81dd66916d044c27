#pragma once

// Why the console is not, or no longer, publishing: one cause the operator can act on, told
// once however many times the connection is tried again.
enum class MqttFault {
    None,
    Unreachable,  // no answer at the host and port, or the host name is unknown
    TlsRefused,   // the TLS handshake failed: certificate, authority or a port without TLS
    LoginRefused, // the broker refused the user name or password
    Refused,      // the broker refused the connection for another reason
    Closed,       // the broker closed a working connection
    Slow,         // the broker does not answer in time
};
