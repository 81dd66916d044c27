#pragma once

#include <QString>

// Where the dispatcher writes trace lines; throws VarnelError when the file cannot be written.
class TraceSink
{
public:
    virtual ~TraceSink() = default;
    virtual void TraceWrite(const QString &s) = 0;
    virtual void flush() = 0;
};
