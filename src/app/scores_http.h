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

// Whether this build's HTTP speaks TLS: the Linux build through Debian's
// cpp-httplib, which is built with OpenSSL; the Windows build takes the
// library's header alone and speaks plain HTTP.
bool HttpsSpoken();

// method and path go to hostPort ("http://host:port" or "https://..."); key,
// when given, as a bearer token; body and type with POST and PUT. The whole exchange
// takes at most timeoutMs: a server that drips its answer is cut off too.
// Over https the server's certificate must be trusted by the system's
// certificates (OpenSSL's default paths, SSL_CERT_FILE and SSL_CERT_DIR
// among them) and made out to the host; a certificate that is not is
// said in why.
HttpAnswer SendHttp(const std::string& hostPort, const std::string& method, const std::string& path,
                    const std::string& key, const std::string& body, const std::string& type, int timeoutMs,
                    size_t largest);
