/*
 * Implements the CCliProgress sink. Item reports are ignored. Progress prints a redrawn bar or a
 * plain line for each new percentage, and Finished ends a shown bar with a newline.
 */
#include "app/cli/cliprogress.h"

#include <algorithm>
#include <string>

namespace {
constexpr int kBarWidth = 40;
}

void CCliProgress::Item(const _ReportItemInfo& /*item*/, std::optional<int> /*option*/) {}

void CCliProgress::Progress(int percent) {
    percent = std::clamp(percent, 0, 100);
    // m_last starts at -1, so the first call always prints, and a repeated percentage prints
    // nothing.
    if (percent == m_last)
        return;
    m_last = percent;
    if (!m_terminal) {
        std::fprintf(m_out, "progress %d%%\n", percent);
        std::fflush(m_out);
        return;
    }
    // With 40 columns, 37% fills 37*40/100 = 14 columns with '#' and 26 with '.'; integer division
    // rounds down.
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    std::fprintf(m_out, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(m_out);
    m_barShown = true;
}

void CCliProgress::Finished(bool /*succeeded*/, std::string_view /*failureText*/) {
    if (m_barShown) {
        std::fputc('\n', m_out);
        std::fflush(m_out);
        m_barShown = false;
    }
}
