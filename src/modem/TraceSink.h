#pragma once

#include <QString>

// Where the dispatcher writes trace lines. Throws VarnelError when the file cannot be written: once
// for a run of failures, again only after a write has succeeded in between.
class TraceSink
{
public:
    virtual ~TraceSink() = default;
    virtual void TraceWrite(const QString &s) = 0;
    virtual void flush() = 0;
};
