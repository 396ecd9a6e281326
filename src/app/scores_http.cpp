#include "app/scores_http.h"

#include <httplib.h>

#include <chrono>
#include <ctime>

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include <openssl/x509.h>
#include <signal.h>
#endif

bool HttpsSpoken() {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  return true;
#else
  return false;
#endif
}

namespace {

// Why an exchange got no answer, in words; over TLS, what was wrong with
// the server's certificate rather than a bare "no answer".
std::string NoAnswer(httplib::Client& client, httplib::Error error, const std::string& hostPort) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  if (error == httplib::Error::SSLServerVerification) {
    const long result = client.get_openssl_verify_result();
    if (result != X509_V_OK) {
      return std::string("the scores server's certificate is not trusted (") +
             X509_verify_cert_error_string(result) + ")";
    }
    // The host without its port ("[::1]" keeps its colons).
    const std::string host = hostPort.substr(hostPort.find("//") + 2);
    const size_t port = host.rfind(':');
    const bool hasPort = port != std::string::npos && host.find(']', port) == std::string::npos;
    return "the scores server's certificate is not made out to " + (hasPort ? host.substr(0, port) : host);
  }
  if (error == httplib::Error::SSLConnection) {
    return "no TLS connection with the scores server (is it an https:// server?)";
  }
  if (error == httplib::Error::SSLLoadingCerts) return "the system's trusted certificates cannot be read";
#else
  (void)client;
  (void)hostPort;
#endif
  return "no answer from the scores server (" + httplib::to_string(error) + ")";
}

}  // namespace

HttpAnswer SendHttp(const std::string& hostPort, const std::string& method, const std::string& path,
                    const std::string& key, const std::string& body, const std::string& type, int timeoutMs,
                    size_t largest) {
  HttpAnswer answer;
  httplib::Client client(hostPort);
  if (!client.is_valid()) {
    answer.usable = false;
    answer.why = "the scores server's address cannot be used";
    return answer;
  }
  const time_t seconds = timeoutMs / 1000;
  const time_t micros = (timeoutMs % 1000) * 1000;
  client.set_connection_timeout(seconds, micros);
  client.set_read_timeout(seconds, micros);
  client.set_write_timeout(seconds, micros);
  client.set_keep_alive(false);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  // On by default in the library; said here, as nothing may turn it off.
  client.enable_server_certificate_verification(true);
  // OpenSSL writes to the socket with write(): a server that closes the
  // connection early would end the program with SIGPIPE instead of an error.
  if (hostPort.rfind("https://", 0) == 0) signal(SIGPIPE, SIG_IGN);
#endif

  httplib::Request request;
  request.method = method;
  request.path = path;
  if (!key.empty()) request.headers.emplace("Authorization", "Bearer " + key);
  if (method == "POST" || method == "PUT") {
    request.body = body;
    request.headers.emplace("Content-Type", type);
  }
  bool tooLarge = false;
  bool tooSlow = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  request.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
    if (answer.body.size() + length > largest) {
      tooLarge = true;
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      tooSlow = true;
      return false;
    }
    answer.body.append(data, length);
    return true;
  };
  httplib::Response response;
  httplib::Error error = httplib::Error::Success;
  const bool sent = client.send(request, response, error);
  if (tooLarge || tooSlow) {
    answer.why = tooLarge ? "the scores server's answer is too large" : "the scores server's answer is too slow";
    return answer;
  }
  if (!sent) {
    answer.why = NoAnswer(client, error, hostPort);
    return answer;
  }
  answer.answered = true;
  answer.status = response.status;
  return answer;
}
