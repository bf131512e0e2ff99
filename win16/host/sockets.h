// host/sockets.h - local sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/files.h"

namespace win16::host {

// The longest path a local socket's address holds.
constexpr size_t kMaxSocketPathChars = 107;
// A connected pair, each end closed on exec.
int SocketPair(UniqueFd &a, UniqueFd &b);
// Connects to the socket at path.
int ConnectLocal(const std::string &path, UniqueFd &out);
// Listens (without blocking on accept) at path, which names the entry name
// of the open directory dirFd: whatever stood there is replaced, and the
// socket is the owner's alone (mode 0600).
int ListenLocal(int dirFd, const std::string &name, const std::string &path, int backlog, UniqueFd &out);
// A connection that waits, or -EAGAIN when none does.
int AcceptLocal(int listenFd, UniqueFd &out);
// The user and process ids of the process at the other end (of a
// connection not yet accepted: the listener's).
int PeerCredentials(int fd, uint32_t &uid, int &pid);
// Reads and writes on the socket give up after that long.
int SetSocketTimeouts(int fd, int nSeconds);

}  // namespace win16::host
