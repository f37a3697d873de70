// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The class share's server: HTTP and WebSocket (Boost.Beast on Boost.Asio) on a thread of
// its own, serving the viewer at http://HOST:PORT/CODE to the pupils' browsers.
//
// The program hands it each new picture (or the rows that changed) and the current run's
// text; these calls copy into a slot under a mutex that the server's thread holds only to
// copy out again, so the program never waits for the network. The server never reads the
// program's state otherwise, and nothing a viewer sends reaches the program.
//
// What each address may do is limited (fair_share.h); when the server is full, the
// connections that hold their slots longest without a request in progress, and those of
// the address that holds most, are let go for a newcomer. Whom it refused and the wrong
// codes it was given are kept for the program, which takes them with TellNews, on its own
// thread.
//
// Each viewer has at most one message on its way; rows that change meanwhile are only
// marked, and go out from the newest picture when the viewer has taken the last message, so
// a slow viewer skips pictures and costs no memory beyond its mark.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/share/fair_share.h"
#include "machine/front_end.h"
#include "machine/graphics_plane.h"
#include "messages/diagnostics.h"
#include "platform/status.h"

namespace share {

inline constexpr uint16_t kDefaultPort = 8765;
inline constexpr int kDefaultMaxConnections = 120;

struct ShareSettings {
  std::string address;           // the IPv4 address to listen on; empty: every interface
  uint16_t port = kDefaultPort;  // 0: a free port
  std::string code;              // the join code; pre: not empty
  int max_connections = kDefaultMaxConnections;  // open at once; more are closed at once
  // How long a connection may take to send a request's header, or stay idle between them.
  std::chrono::milliseconds request_timeout{10000};
  // How long a viewer may stay silent (it answers the server's pings) before it is dropped.
  std::chrono::milliseconds viewer_timeout{30000};
  FairLimits limits;  // what each address may do
  // How often the program is told whom the server refused and the wrong codes it got.
  std::chrono::milliseconds news_every{60000};
};

class ShareServer {
 public:
  // Listens and starts the thread; fails, naming the address, when it cannot listen.
  static platform::Result<std::unique_ptr<ShareServer>> Start(const ShareSettings& settings);
  // Ends every connection (the viewers see the share end) and the thread.
  ~ShareServer();
  ShareServer(const ShareServer&) = delete;
  ShareServer& operator=(const ShareServer&) = delete;

  // The port it listens on (the free one chosen for port 0).
  uint16_t Port() const;
  // Viewers whose WebSocket is open.
  int Viewers() const;
  // Connections open, viewers included.
  int Connections() const;
  // Tells whom the server refused, and the wrong codes it got, since it last told: at once
  // for the first, then at most once every `news_every`. For the program's thread.
  void TellNews(messages::Diagnostics& diagnostics);

  // A new picture, of which the rows `changed` differ from the last one handed over.
  void ShowPicture(const machine::RgbFrame& frame, const machine::ChangedRows& changed);
  // The current run, for the download: the kept run's file name (may be empty) and its text
  // so far; AppendRun adds what was appended to the file since.
  void SetRun(std::string file_name, std::string text);
  void AppendRun(std::string_view text);

 private:
  struct Impl;
  explicit ShareServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace share
