// Progress of a conversion on stderr: a bar that redraws itself on a terminal, plain lines otherwise.
#pragma once

#include "foundation/reportitem.h"

#include <cstdio>

class CCliProgress final : public IReportSink {
public:
    CCliProgress(std::FILE* out, bool terminal) : m_out(out), m_terminal(terminal) {}

    void Item(const _ReportItemInfo& item, std::optional<int> option) override;
    void Progress(int percent) override;
    void Finished(bool succeeded, std::string_view failureText) override;

private:
    std::FILE* m_out;
    bool m_terminal;
    int m_last = -1;
    bool m_barShown = false;
};
