// One HTTP exchange with the scores server, through cpp-httplib. Plain
// types only: on Windows the library brings Winsock and the real system's
// headers, which must meet nothing of the game's stand-in for them.
#pragma once

#include <cstddef>
#include <string>

struct HttpAnswer {
  bool usable = true;     // false: the address cannot be used at all
  bool answered = false;  // a whole answer came, of at most `largest` bytes
  int status = 0;
  std::string body;
  std::string why;  // when not answered: what went wrong, in words
};

// method and path go to hostPort ("http://host:port"); key, when given, as
// a bearer token; body and type with POST and PUT. The whole exchange
// takes at most timeoutMs: a server that drips its answer is cut off too.
HttpAnswer SendHttp(const std::string& hostPort, const std::string& method, const std::string& path,
                    const std::string& key, const std::string& body, const std::string& type, int timeoutMs,
                    size_t largest);
