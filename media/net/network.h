// The socket and web-connection layer. It is present but never started: no
// entry of the library starts the socket library, so every operation answers
// as a layer that is not running (the steps with 0, the others with -1), and
// library end finds nothing to end.
#pragma once

namespace vorn {

constexpr int kNetworkHandleMax = 4097;
constexpr int kWebConnectionMax = 100;
constexpr unsigned kNetworkSelectMessage = 0x505;

// 1 once the socket library is started; stays 0 in this system.
int GetNetWorkStartedFlag();

int AcceptNetWork();
int GetNetWorkAcceptState(int handle);
int NetWorkRecv(int handle, void* buffer, int length);
int NetWorkRecvToPeek(int handle, void* buffer, int length);
int NetWorkSend(int handle, const void* data, int length);
int GetNetWorkDataLength(int handle);
int NetWorkRecvLine(int handle, char* buffer, int size);
int RecvSocket(int handle);
int SendSocket(int handle);
int CloseNetWork(int handle);
// The per-step pump and the web step, run by the message step.
int ProcessNetWorkMessages(int closeFinished);
int ProcessWebConnections();
// Window message 0x505 from the socket notices.
int NetWorkSelectMessage(unsigned long wParam, long lParam);
int CloseWebConnection(int index);
int DeleteWebConnection(int index);
int DeleteAllWebConnections();
// Clears the web-connection table (library start-up).
int InitWebConnections();
// Library end: logs and closes only when the layer was started.
int EndNetWork();

// Logs "ネットワークログ。%s[%d]" with the text and the last socket error; -1.
int NetWorkLogFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The number after the first blank of an HTTP status line, or -1.
int ParseStatusNumber(const char* text);

}  // namespace vorn
