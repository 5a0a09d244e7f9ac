#pragma once

#include "platform/OutputSink.h"

// Fuzz targets read outside bytes for their crashes, not their reports.
class DiscardOutput final : public tovan::OutputSink
{
public:
    void output(const QString &, tovan::OutputKind) override {}
};
