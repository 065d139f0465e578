#include "app/gui/platformstart.h"

#include <QMessageLogContext>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct KeptMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

} // namespace

struct CPlatformStartWatch::State {
    std::mutex mutex;
    FailureLine line;
    QtMessageHandler previous = nullptr;
    std::vector<KeptMessage> kept;
};

namespace {

// Qt's message handler is a plain function: it finds the one watch there is here.
CPlatformStartWatch::State* g_watch = nullptr;

std::string FirstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
}

// The platform plugins say in their own words that no display answers: the X11 one names the display it
// tried, the Wayland one the call that failed, under no category of its own (the display is the one the
// environment names).
PlatformFailure ReadFailure(const std::vector<KeptMessage>& kept, const QString& fatalText) {
    PlatformFailure failure;
    static constexpr std::string_view kNoXDisplay = "could not connect to display";
    for (const KeptMessage& message : kept) {
        const std::string text = message.text.toStdString();
        if (message.category == "qt.qpa.xcb" && text.starts_with(kNoXDisplay)) {
            failure.noDisplay = true;
            failure.display = QString::fromStdString(text.substr(kNoXDisplay.size())).trimmed().toStdString();
            return failure;
        }
        if (text.starts_with("Failed to create wl_display")) {
            failure.noDisplay = true;
            if (const char* name = std::getenv("WAYLAND_DISPLAY"))
                failure.display = name;
            return failure;
        }
    }
    for (const KeptMessage& message : kept)
        if (message.type != QtDebugMsg && message.type != QtInfoMsg) {
            failure.qtReason = FirstLine(message.text);
            return failure;
        }
    failure.qtReason = FirstLine(fatalText);
    return failure;
}

void WriteStderr(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void Watch(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    CPlatformStartWatch::State& state = *g_watch;
    const std::lock_guard<std::mutex> guard(state.mutex);
    if (type != QtFatalMsg) {
        state.kept.push_back({type, context.category != nullptr ? context.category : "", text});
        return;
    }
    // Qt aborts once this returns; the application object is half made, so nothing of it is undone: the
    // program says why and ends at once.
    WriteStderr("mavo2qx: " + state.line(ReadFailure(state.kept, text)) + "\n");
    std::_Exit(1);
}

} // namespace

CPlatformStartWatch::CPlatformStartWatch(FailureLine line) : m_state(std::make_unique<State>()) {
    m_state->line = std::move(line);
    g_watch = m_state.get();
    m_state->previous = qInstallMessageHandler(Watch);
}

CPlatformStartWatch::~CPlatformStartWatch() {
    qInstallMessageHandler(m_state->previous);
    std::vector<KeptMessage> kept;
    {
        const std::lock_guard<std::mutex> guard(m_state->mutex);
        kept = std::move(m_state->kept);
        g_watch = nullptr;
    }
    // The platform started: what Qt said on the way is told as Qt would have told it.
    for (const KeptMessage& message : kept) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        if (m_state->previous != nullptr)
            m_state->previous(message.type, context, message.text);
        else
            WriteStderr(qFormatLogMessage(message.type, context, message.text).toStdString() + "\n");
    }
}
