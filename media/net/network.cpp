#include "media/net/network.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "media/base/log.h"
#include "media/base/util.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

struct NetworkState {
    int started = 0;
    int webCount = 0;
};

NetworkState& State() {
    static NetworkState* s = new NetworkState;
    return *s;
}

}  // namespace

int GetNetWorkStartedFlag() { return State().started; }

// Before the layer is started every socket operation answers -1 and logs
// nothing; nothing in this system starts it, so no socket exists to act on.
int AcceptNetWork() { return -1; }
int GetNetWorkAcceptState(int) { return -1; }
int NetWorkRecv(int, void*, int) { return -1; }
int NetWorkRecvToPeek(int, void*, int) { return -1; }
int NetWorkSend(int, const void*, int) { return -1; }
int GetNetWorkDataLength(int) { return -1; }
int NetWorkRecvLine(int, char*, int) { return -1; }
int RecvSocket(int) { return -1; }
int SendSocket(int) { return -1; }
int CloseNetWork(int) { return -1; }
int NetWorkSelectMessage(unsigned long, long) { return -1; }

int ProcessNetWorkMessages(int) { return 0; }

int ProcessWebConnections() {
    // No connection can exist without the socket library.
    return 0;
}

int CloseWebConnection(int) { return -1; }
int DeleteWebConnection(int) { return -1; }

int DeleteAllWebConnections() {
    State().webCount = 0;
    return 0;
}

int InitWebConnections() {
    State().webCount = 0;
    return 0;
}

int EndNetWork() {
    // Not started: nothing to close and nothing to log.
    return 0;
}

int NetWorkLogFmt(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    LogFmtAdd(text::Sjis("ネットワークログ。%s[%d]"), buf, errno);
    return -1;
}

int ParseStatusNumber(const char* text) {
    if (!text) return -1;
    const char* blank = StringFindChar(text, ' ');
    if (!blank) return -1;
    return StringToInt(blank + 1);
}

}  // namespace vorn
