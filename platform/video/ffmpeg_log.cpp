// FFmpeg's own messages, handed to the sink the media library sets.
#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/video/video.h"

extern "C" {
#include <libavutil/log.h>
}

namespace vorn::video {
namespace {

std::atomic<LogSink> g_sink{nullptr};

void ToSink(void* context, int level, const char* format, va_list args) {
    const LogSink sink = g_sink.load(std::memory_order_acquire);
    if (!sink) {
        av_log_default_callback(context, level, format, args);
        return;
    }
    // The same lines FFmpeg would have printed.
    if (level > av_log_get_level()) return;
    // A line that came in pieces gets its "[demuxer @ ...]" prefix once.
    thread_local int printPrefix = 1;
    const int prefixBefore = printPrefix;
    va_list again;
    va_copy(again, args);
    char line[1024];
    const int length = av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
    if (length >= static_cast<int>(sizeof line)) {
        // Longer than the buffer: made again whole, so its line still ends.
        std::string whole(static_cast<size_t>(length) + 1, '\0');
        int prefix = prefixBefore;
        if (av_log_format_line2(context, level, format, again, whole.data(), length + 1, &prefix) >= 0)
            sink(whole.c_str());
    } else if (length > 0) {
        sink(line);
    }
    va_end(again);
}

}  // namespace

void SetLogSink(LogSink sink) {
    // Once: FFmpeg reads its callback unguarded from its own threads.
    static std::once_flag installed;
    if (sink) std::call_once(installed, [] { av_log_set_callback(ToSink); });
    g_sink.store(sink, std::memory_order_release);
}

bool LogSinkSet() {
    return g_sink.load(std::memory_order_acquire) != nullptr;
}

}  // namespace vorn::video
